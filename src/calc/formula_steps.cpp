#include "calc/formula_steps.h"

#include <cmath>

#include "calc/numbers.h"
#include "calc/requirement.h"
#include "calc/text_util.h"

namespace calc::formula_detail {

void stop_formula(std::string text, std::string focus, std::string title) {
    throw Stopped{{std::move(title), std::move(text), std::move(focus)}};
}

Coefficients Formula::read_coefficients() const {
    if (!data_.coefficients()) stop_formula(data_.coefficient_problem(), data_.coefficient_focus());
    return *data_.coefficients();
}

// A content text as the formula reads it for the form, read once.
const ParsedContent& Formula::parsed(const std::string& text) {
    if (const ParsedContent* known = data_.parsed(text)) return *known;
    for (const auto& [own, content] : own_parsed_)
        if (own == text) return content;
    return own_parsed_.emplace_back(text, data_.parse(text)).second;
}

// The catalogue's entry of a box's choice, as a replacement scan looks it up.
const ResolvedFertilizer& Formula::content_map_of_choice(Box b, const std::string& choice) const {
    const ResolvedFertilizer* entry = data_.catalogue().find(choice);
    if (!entry || !entry->has_map)
        stop_formula(std::string(box_field(b)) + "的可选肥料" + in_quotes(choice) + "不在" +
                         肥料形态_ + "肥料数据库中（或没有养分数据），无法判断能否用它替换" +
                         in_quotes(box(b).name) + "。请重新选择" + box_field(b) + "。",
                     box_field(b));
    return *entry;
}

// Shows the first choice of a box whose content map `fits`; nothing changes
// when none fits.
void Formula::replace_by_first_choice(Box b, bool (*fits)(const ResolvedFertilizer& map)) {
    const std::vector<std::string>& choices = in_.boxes[index(b)].choices;
    for (const std::string& choice : choices) {
        const ResolvedFertilizer& entry = content_map_of_choice(b, choice);
        if (fits(entry)) {
            show(b, choice, entry.text);
            return;
        }
    }
}

// The fifteen contents of a box's content text; stops when a nutrient name
// is there only in a spelling whose content cannot be read.
Contents15 Formula::contents(Box b, const std::string& label) {
    const ShownBox& s = boxes_[index(b)];
    const Contents15& c = parsed(s.content).contents;
    // Only a content the formula goes on to use stops it: chlorine is never
    // balanced, and silicon only for crops without a cobalt field, so a
    // calcium-magnesium phosphate listing "SiO₂" still serves peanut.
    const bool uses_silicon = !(in_.作物 == "花生" || in_.作物 == "大豆");
    for (const auto& [mark, missing] : c.unreadable) {
        if (mark == "Cl" || (mark == "Si" && !uses_silicon)) continue;
        stop_formula(label + in_quotes(s.name) + "的有效成分" + in_quotes(s.content) + "中有含" +
                         in_quotes(mark) + "的养分名，却没有" + in_quotes(missing) +
                         "，无法读取它的含量。请把养分名写作" + in_quotes(missing) +
                         "并按回车键保存。",
                     content_field(b));
    }
    return c;
}

// The content of the nutrient a fertilizer must supply; stops unless it is
// above 0.
double Formula::required_content(Box b, const std::string& label, const std::string& nutrient,
                                 const ContentMap& map, double value) const {
    if (value > 0) return value;
    const ShownBox& s = boxes_[index(b)];
    if (s.name.empty() && s.content.empty())
        stop_formula("没有选择" + label + "，无法计算" + label + "用量。请选择" + label +
                         "并填写它的有效成分。",
                     box_field(b));
    std::string text = label + in_quotes(s.name) + "的有效成分" + in_quotes(s.content);
    if (!map.find(nutrient)) {
        text += "中没有" + in_quotes(nutrient) + "的含量";
    } else {
        text += "中" + in_quotes(nutrient) + "的含量" + (value == 0 ? "为0" : "小于0");
        if (value == 0 && solid_) text += "（固态肥的含量是百分数，低于0.5%按0计算）";
    }
    text += "，无法计算" + label + "用量。请填写" + in_quotes(nutrient + ":含量") +
            "并按回车键保存，或另选" + label + "。";
    stop_formula(text, content_field(b));
}

// Fertilizer for a need: need / (rate × content), and for a liquid form in
// litres, need × 1000 / (rate × content).
double Formula::amount(double need, double rate, double content, const std::string& label) const {
    const double value = solid_ ? need / (rate * content) : need * 1000 / (rate * content);
    if (!std::isfinite(value))
        stop_formula(label + "用量超出计算范围，请检查目标产量、土壤化验值和肥料的有效成分。");
    return value;
}

std::string Formula::row(const std::string& name, const std::string& content, double amount,
                         const std::string& label, long long holes) const {
    if (!std::isfinite(amount * 1000))
        stop_formula(label + "用量超出计算范围，请检查目标产量、土壤化验值和肥料的有效成分。");
    return 需肥量(name, content, amount, 肥料形态_, holes, 行距_);
}

// The price of a row's fertilizer in the catalogue the formula uses. A
// special-fertilizer row may name several fertilizers joined by ","; its
// price is then that of the named fertilizer whose content text the row shows.
// A row in litres has no price when the fertilizer's price is per kg (the
// pH-lowering agent chosen as a liquid fertilizer).
std::optional<double> Formula::price_of(const std::string& name, const std::string& content) const {
    auto price = [&](const ResolvedFertilizer& one) -> std::optional<double> {
        if (priced_per_litre(养分含量类型_, one.name) != !solid_) return std::nullopt;
        return one.price;
    };
    const ResolvedCatalogue& catalogue = data_.catalogue();
    if (const ResolvedFertilizer* whole = catalogue.find(name)) return price(*whole);
    const std::vector<std::string_view> parts = split(name, ',');
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        const ResolvedFertilizer* one = catalogue.find(std::string(*part));
        if (parts.size() > 1 && one && one->text == content) return price(*one);
    }
    return std::nullopt;
}

bool without_P(const ResolvedFertilizer& fertilizer) {
    return !contains(fertilizer.names, "P");
}
bool without_P_and_Ca(const ResolvedFertilizer& fertilizer) {
    return !contains(fertilizer.names, "P") && !contains(fertilizer.names, "Ca");
}
bool simple(const ResolvedFertilizer& fertilizer) {
    return fertilizer.size < 3;
}

}  // namespace calc::formula_detail
