/*
 * Copies what a formula needs for one crop and one form out of the data bank, so that repeated
 * formulas do not have to walk the JSON again. The constructor of FormulaData does nearly all of
 * this: it resolves the catalogue first, since later lookups use its type, then fills needs,
 * coefficients, agent, compound, critical values, calibration and technique. Coefficients that
 * cannot be used do not raise an error; they leave an empty optional beside a problem text. The
 * accessors then only read members, apart from needs, which scales to a yield, and parse, which
 * reads a text afresh.
 */
#include "calc/formula_data.h"

#include <cmath>
#include <utility>

#include "calc/advice.h"
#include "calc/cost.h"
#include "calc/json_access.h"
#include "calc/numbers.h"
#include "calc/three_methods.h"

namespace calc {

namespace {

std::string in_quotes(const std::string& text) {
    return "“" + text + "”";
}

// The position in this list is the index into the needs arrays, so reordering it would shift the
// nutrients. Sulfur (4) stands before magnesium (5) here, while the soil value lists have
// magnesium first.
constexpr const char* kNeedKeys[15] = {"氮(N)",  "磷(P₂O₅)", "钾(K₂O)", "钙(Ca)", "硫(S)",
                                       "镁(Mg)", "硼(B)",    "铁(Fe)",  "锌(Zn)", "锰(Mn)",
                                       "铜(Cu)", "钼(Mo)",   "氯(Cl)",  "钴(Co)", "硅(Si)"};

}  // namespace

ResolvedCatalogue::ResolvedCatalogue(const Json& bank, const std::string& 养分含量类型)
    : type_(养分含量类型) {
    const Json* catalogues = member(bank, "肥料养分");
    const Json* catalogue = catalogues ? member(*catalogues, 养分含量类型) : nullptr;
    // The type is already set, so a missing catalogue leaves an empty one in which find returns
    // nullptr.
    if (!catalogue || !catalogue->is_object()) return;
    fertilizers_.reserve(catalogue->size());
    for (const auto& [name, entry] : catalogue->items()) {
        ResolvedFertilizer f;
        f.name = name;
        const Json* map = member(entry, "养分");
        if (map && map->is_object()) {
            f.has_map = true;
            f.size = map->size();
            for (const auto& item : map->items()) f.names += item.key();
        }
        f.text = map ? content_text_of_map(*map) : "";
        f.price = entry_price(entry);
        // Must come before the push_back: size() is still the position the new entry will get.
        // Positions, unlike pointers, stay valid when the vector is copied.
        index_.emplace(name, fertilizers_.size());
        fertilizers_.push_back(std::move(f));
    }
}

// The pointer leads into fertilizers_, so it must not outlive this catalogue.
const ResolvedFertilizer* ResolvedCatalogue::find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &fertilizers_[it->second];
}

namespace {

// The coefficients of the crop map for the form, or the reason they cannot
// be used (the text of the formula's stop and its focus).
std::optional<Coefficients> read_coefficients(const Json& crop, const std::string& 作物,
                                              const std::string& 肥料形态, std::string& problem,
                                              std::string& focus) {
    const Json* map = member(crop, 肥料形态);
    if (!map || !map->is_object()) {
        problem = in_quotes(作物) + "没有" + in_quotes(肥料形态) +
                  "的计算系数，无法计算施肥配方。请在设置窗口中填写该肥料形态的计算系数，"
                  "或把肥料形态改为“固态肥”或“液态肥”。";
        focus = "肥料形态";
        return std::nullopt;
    }
    const char* missing = nullptr;
    // Remembers only the first key without a number and returns 0, so the reading runs on and the
    // message names that first key.
    auto read = [&](const char* key) {
        auto value = number_of(member(*map, key));
        if (!value && !missing) missing = key;
        return value.value_or(0);
    };
    Coefficients k{};
    k.耕层厚度 = read("耕层厚度");
    k.土壤容重 = read("土壤容重");
    k.根瘤菌供氮比 = read("根瘤菌供氮比");
    k.校正系数 = read("校正系数");
    k.氮肥利用率 = read("氮肥利用率");
    k.磷肥利用率 = read("磷肥利用率");
    k.钾肥利用率 = read("钾肥利用率");
    k.钙肥利用率 = read("钙肥利用率");
    if (missing) {
        problem = in_quotes(作物) + "的" + 肥料形态 + "计算系数中没有" + in_quotes(missing) +
                  "的数值，无法计算施肥配方。请在设置窗口中填写。";
        return std::nullopt;
    }
    // A missing or non-finite own coefficient is no problem, it falls back to 校正系数. That is why
    // this runs after 校正系数 has been read and checked.
    auto own = [&](const char* key) {
        auto value = number_of(member(*map, key));
        return value && std::isfinite(*value) ? *value : k.校正系数;
    };
    k.氮校正系数 = own("氮校正系数");
    k.磷校正系数 = own("磷校正系数");
    k.钾校正系数 = own("钾校正系数");
    // Every amount is divided by a utilisation rate.
    for (auto [key, rate] : {std::pair{"氮肥利用率", k.氮肥利用率},
                             {"磷肥利用率", k.磷肥利用率},
                             {"钾肥利用率", k.钾肥利用率},
                             {"钙肥利用率", k.钙肥利用率}})
        if (!(rate > 0)) {
            // Reached for zero and negative rates and also for NaN, for which rate > 0 is false.
            problem = in_quotes(作物) + "的" + 肥料形态 + "计算系数" + in_quotes(key) + "为" +
                      shortest_text(rate) +
                      "，利用率必须大于0，无法计算施肥配方。请在设置窗口中修改。";
            return std::nullopt;
        }
    return k;
}

// The technique text when 获取施肥技术 would find it without storing
// anything.
std::optional<std::string> technique_as_stored(const Json& bank, const std::string& 作物,
                                               const std::string& 肥料形态) {
    const Json* techniques = member(bank, "施肥技术");
    if (!techniques) return std::nullopt;
    // A level that exists with the wrong type gives the default text; only an absent key gives no
    // value, which sends the formula to the lookup that stores the default.
    if (!techniques->is_object()) return std::string(kDefaultTechnique);
    const Json* crop = member(*techniques, 作物);
    if (!crop) return std::nullopt;
    if (!crop->is_object()) return std::string(kDefaultTechnique);
    const Json* text = member(*crop, 肥料形态);
    if (!text) return std::nullopt;
    return text->is_string() ? text->get<std::string>() : std::string(kDefaultTechnique);
}

}  // namespace

FormulaData::FormulaData(const Json& bank, const std::string& 作物, const std::string& 肥料形态,
                         bool read_contents)
    : 作物_(作物),
      肥料形态_(肥料形态),
      solid_(is_solid_form(肥料形态)),
      catalogue_(bank, catalogue_of_form(肥料形态)) {
    const Json* crops = member(bank, "作物养分");
    const Json* crop = crops ? member(*crops, 作物) : nullptr;
    // For an absent or empty crop both needs_ and coefficients_ stay unset and the problem text
    // stays empty, which tells this case from unusable coefficients.
    if (crop && crop->is_object() && !crop->empty()) {
        std::array<double, 15> per_100kg{};
        for (int i = 0; i < 15; ++i)
            per_100kg[i] = number_of(member(*crop, kNeedKeys[i])).value_or(0);
        needs_ = per_100kg;
        coefficients_ =
            read_coefficients(*crop, 作物, 肥料形态, coefficient_problem_, coefficient_focus_);
    }

    static const Json kEmpty = Json::object();
    const Json* catalogues = member(bank, "肥料养分");
    const Json* own = catalogues ? member(*catalogues, catalogue_.type()) : nullptr;
    agent_ = resolve_降碱剂(own && own->is_object() ? *own : kEmpty, bank);
    if (!agent_.name.empty()) {
        agent_price_ = fertilizer_price(bank, catalogue_.type(), agent_.name);
        if (!agent_price_) agent_price_ = fertilizer_price(bank, kPercent, agent_.name);
    }
    const Json* percent = catalogues ? member(*catalogues, kPercent) : nullptr;
    has_compound_ = percent && member(*percent, kCompound);
    compound_text_ = 肥料养分_text_get(bank, kCompound, kPercent);

    criticals_ = critical_values(bank, 作物);
    const Json* calibrations = member(bank, kCalibrationKey);
    // The calibration is copied, so the pointer from calibration() does not depend on the bank.
    if (const Json* c = calibrations ? member(*calibrations, 作物) : nullptr) calibration_ = *c;
    technique_ = technique_as_stored(bank, 作物, 肥料形态);

    // Without read_contents parsed_ stays empty, parsed returns nullptr for every text and the
    // caller has to use parse.
    if (!read_contents) return;
    auto keep = [&](const std::string& text) {
        if (!parsed_.count(text)) parsed_.emplace(text, parse(text));
    };
    // The empty text gets an entry too, so looking up a box without content succeeds.
    keep("");
    for (const ResolvedFertilizer& f : catalogue_.fertilizers()) keep(f.text);
    keep(compound_text_);
    keep(agent_.text);
}

// Turns kg per mu into kg per hectare (15 mu) and scales the needs per 100 kg. A yield of 450
// gives 6750 kg/ha, and a need of 5 per 100 kg becomes 6750 / 100 * 5 = 337.5. Results are rounded
// to three decimals.
std::optional<std::array<double, 15>> FormulaData::needs(double 目标产量) const {
    if (!needs_) return std::nullopt;
    const double 公顷产量 = 目标产量 * 15;
    std::array<double, 15> needs{};
    for (int i = 0; i < 15; ++i) {
        const double value = (*needs_)[i];
        needs[i] = value != 0 ? round_half_even(公顷产量 / 100 * value, 3) : 0;
    }
    return needs;
}

const ParsedContent* FormulaData::parsed(const std::string& text) const {
    auto it = parsed_.find(text);
    return it == parsed_.end() ? nullptr : &it->second;
}

// The map and the fifteen contents depend on the form; major is taken from the raw text alone.
ParsedContent FormulaData::parse(std::string_view text) const {
    ParsedContent p;
    p.map = f_content(text, 肥料形态_);
    p.contents = 肥料养分含量(p.map);
    p.major = major_percent(std::string(text));
    return p;
}

}  // namespace calc
