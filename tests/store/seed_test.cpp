// The seed data bank shipped in the installation folder: its file form, and
// whether a fresh installation can make a formula from it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "files/files.h"
#include "store/json_form.h"
#include "support/temp_dir.h"

namespace {

using store::Json;
using testing_support::source_dir;

// EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. After a
// failure the caller goes on with empty text.
std::string read_or_fail(const std::filesystem::path& path) {
    auto text = files::read_file(path);
    EXPECT_TRUE(text) << "cannot read " << path;
    return text.value_or("");
}

// The member `key` of an object, or null when there is none.
const Json& at(const Json& object, const std::string& key) {
    static const Json missing;
    if (!object.is_object()) return missing;
    auto found = object.find(key);
    return found == object.end() ? missing : *found;
}

// Shares one parsed copy of the shipped seed among the tests, which read it and never change it.
// The pointers are valid only between the suite's set-up and tear-down.
class Seed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shipped_text =
            new std::string(read_or_fail(source_dir() / "data" / "data_bank_施肥(begin).txt"));
        // Text that does not parse becomes an empty object, so bank is never null during the
        // tests. The parse failure itself is reported by the first test.
        auto parsed = store::parse_json(*shipped_text);
        bank = new Json(parsed.value_or(Json::object()));
    }
    static void TearDownTestSuite() {
        delete shipped_text;
        delete bank;
    }
    static inline std::string* shipped_text = nullptr;
    static inline const Json* bank = nullptr;

    // An absent type yields null, and looping over its items runs zero times; loops over a
    // catalogue therefore pass unless something else requires entries.
    static const Json& catalogue(const std::string& type) {
        return at(at(*bank, "肥料养分"), type);
    }
};

// Keys come out in stored order, so comparing the result with a list checks the order as well as
// the names.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The first fertilizer that the automatic choice offers for a nutrient at a
// soil pH: the catalogue's order, the nutrient-list conditions on the joined
// content names, and the pH filter on the nitrogen, phosphorus, potassium
// and calcium lists.
std::string automatic_choice(const Json& catalogue, const std::string& nutrient, double pH) {
    // Names in these two sets count as acid or alkaline whatever the entry's own 酸碱性 says; the
    // entry can add a class but not remove one.
    static const std::set<std::string> built_in_acid = {"硫酸铵",     "氯化铵", "过磷酸钙",
                                                        "重过磷酸钙", "氯化钾", "硫酸钾"};
    static const std::set<std::string> built_in_alkaline = {"碳酸氢铵", "钙镁磷肥", "生石灰",
                                                            "熟石灰",   "碳酸石灰", "钢渣磷肥",
                                                            "脱氟磷肥", "磷矿粉",   "硝酸钙"};
    // Only these four nutrients depend on pH. For the others, such as Mg or S, the first listed
    // fertilizer is taken.
    const bool filtered =
        nutrient == "N" || nutrient == "P₂O₅" || nutrient == "K₂O" || nutrient == "Ca";
    for (const auto& [name, entry] : catalogue.items()) {
        // The symbols are joined without a separator, so {N, S} becomes "NS" and the test below is
        // a plain substring search.
        std::string names;
        for (const auto& content : at(entry, "养分").items()) names += content.key();
        bool listed = contains(names, nutrient);
        // "Ni" also contains "N", and "Si" contains "S". The exclusion covers the whole entry: one
        // with both S and Si is not offered for S.
        if (nutrient == "N") listed = listed && !contains(names, "Ni");
        if (nutrient == "S") listed = listed && !contains(names, "Si");
        if (!listed) continue;
        // An entry without a reaction counts as neutral and passes the filter at either side of pH
        // 7.
        const std::string reaction = entry.value("酸碱性", "中性");
        const bool acid = built_in_acid.count(name) || contains(reaction, "酸性");
        const bool alkaline = built_in_alkaline.count(name) || contains(reaction, "碱性");
        // The last search runs the other way round: the fertilizer's name must be part of 硫酸钾. So
        // 硫酸钾 itself passes, but 硫酸钾复合肥 does not.
        const bool potash_exception = (nutrient == "K₂O" || nutrient == "Ca") &&
                                      contains(names, "K₂O") &&
                                      contains(std::string("硫酸钾"), name);
        // A pH of exactly 7 belongs to the alkaline side: 6.99 skips acid fertilizers, 7.0 skips
        // alkaline ones.
        if (filtered && pH < 7 && acid && !potash_exception) continue;
        if (filtered && pH >= 7 && alkaline) continue;
        // The first entry to pass wins, so reordering the catalogue can change the choice.
        return name;
    }
    return "";
}

TEST_F(Seed, ShippedFileIsTheSourceInTheProgramsFileForm) {
    ASSERT_TRUE(store::parse_json(*shipped_text)) << "the shipped seed is not valid JSON";
    // Compares bytes, so spacing, escapes and number forms must be what the program's own
    // serializer writes.
    EXPECT_EQ(store::to_file_form(*bank), *shipped_text);

    auto source =
        store::parse_json(read_or_fail(source_dir() / "data" / "seed" / "data_bank_seed.json"));
    ASSERT_TRUE(source);
    EXPECT_EQ(store::to_file_form(*source), *shipped_text)
        << "data/seed/data_bank_seed.json changed without regenerating the shipped seed";
    // The order counts too: moving a top-level member fails here even if its content is unchanged.
    EXPECT_EQ(keys_of(*bank), (std::vector<std::string>{"土壤养分", "作物养分", "肥料养分",
                                                        "临界养分", "施肥技术"}));
}

TEST_F(Seed, PeanutEntryHoldsItsCoefficientsThenTheProductThenTheNeeds) {
    const Json& peanut = at(at(*bank, "作物养分"), "花生");
    EXPECT_EQ(keys_of(peanut), (std::vector<std::string>{
                                   "固态肥", "液态肥", "收获物", "氮(N)", "磷(P₂O₅)", "钾(K₂O)",
                                   "钙(Ca)", "硫(S)", "镁(Mg)", "硼(B)", "铁(Fe)", "锌(Zn)",
                                   "锰(Mn)", "铜(Cu)", "钼(Mo)", "氯(Cl)", "钴(Co)", "硅(Si)"}));
    // The keys of a new crop entry's maps, in their order, with the integer
    // 20; the values of data/README.md: rhizobia 0.6, and the fertilizer
    // rates of the reference's ranges (solid N 0.4, P 0.25, K 0.5; liquid N
    // 0.5, P 0.25, K 0.6).
    EXPECT_EQ(at(peanut, "固态肥").dump(),
              R"({"耕层厚度":20,"土壤容重":1.2,"根瘤菌供氮比":0.6,"校正系数":0.55,)"
              R"("钙肥利用率":0.2,"氮肥利用率":0.4,"磷肥利用率":0.25,"钾肥利用率":0.5})");
    // dump() without arguments puts no spaces in, so the text fixes key order and number type: 20
    // must not become 20.0. Compared with the solid form, only nitrogen (0.5 for 0.4) and
    // potassium (0.6 for 0.5) differ.
    EXPECT_EQ(at(peanut, "液态肥").dump(),
              R"({"耕层厚度":20,"土壤容重":1.2,"根瘤菌供氮比":0.6,"校正系数":0.55,)"
              R"("钙肥利用率":0.2,"氮肥利用率":0.5,"磷肥利用率":0.25,"钾肥利用率":0.6})");
    EXPECT_EQ(at(peanut, "收获物"), "荚果");
    for (const auto& [key, value] : peanut.items()) {
        // Skips the two coefficient maps and the product name, which leaves the 15 nutrient needs.
        // Each must be stored as a float, so a plain 7 would fail.
        if (value.is_object() || key == "收获物") continue;
        EXPECT_TRUE(value.is_number_float() && value.get<double>() > 0) << key;
    }
}

TEST_F(Seed, CatalogueHoldsWhatTheFormulaLooksUpWithReadableContents) {
    // Lists the least an entry must contain; further nutrients in the catalogue are accepted.
    struct Required {
        std::string name;
        std::vector<std::string> nutrients;
    };
    const std::vector<Required> solid = {
        {"尿素", {"N"}},
        {"碳酸氢铵", {"N"}},
        {"硫酸铵", {"N", "S"}},
        {"磷酸二铵", {"N", "P₂O₅"}},
        {"磷酸一铵", {"N", "P₂O₅"}},
        {"过磷酸钙", {"P₂O₅"}},
        {"重过磷酸钙", {"P₂O₅"}},
        {"钙镁磷肥", {"P₂O₅"}},
        {"氯化钾", {"K₂O"}},
        {"硫酸钾", {"K₂O", "S"}},
        {"硫酸钾复合肥", {"N", "P₂O₅", "K₂O", "S"}},
        {"磷酸脲", {"N", "P₂O₅"}},
        {"石膏", {"Ca", "S"}},
        {"生石灰", {"Ca"}},
        {"硫酸镁", {"Mg", "S"}},
        {"硼砂", {"B"}},
        {"钼酸铵", {"Mo"}},
        {"硫酸亚铁", {"Fe"}},
        {"硫酸锌", {"Zn"}},
        {"硫酸锰", {"Mn"}},
        {"硫酸铜", {"Cu"}},
        {"硫酸钴", {"Co"}},
        {"硅肥", {"SiO₂"}},
    };
    for (const auto& fertilizer : solid) {
        // A missing fertilizer ends up as null, and contains() on null is false, so it is reported
        // as lacking its nutrients instead of throwing.
        const Json& contents = at(at(catalogue("百分比(%)"), fertilizer.name), "养分");
        for (const auto& nutrient : fertilizer.nutrients)
            EXPECT_TRUE(contents.contains(nutrient)) << fertilizer.name << " lacks " << nutrient;
    }
    // The pH-lowering agent is looked up in the catalogue of the form in use.
    for (const char* type : {"百分比(%)", "克/升"}) {
        const Json& urea_phosphate = at(at(catalogue(type), "磷酸脲"), "养分");
        // value() throws on anything but an object, so this has to stop the test first.
        ASSERT_TRUE(urea_phosphate.is_object()) << type;
        EXPECT_EQ(urea_phosphate.value("N", 0.0), 17.0) << type;
        EXPECT_EQ(urea_phosphate.value("P₂O₅", 0.0), 44.0) << type;
    }
    // Every content is stored under a name that the formula reads exactly
    // ("SiO₂" only for the special fertilizer: elsewhere the formula finds
    // "Si" in the names but no value under it), and no content comes near
    // the 0.5 % below which a solid content reads as none. Every entry has
    // one of the three reaction classes.
    // Every fertilizer has its approximate price (元 per kg, or per litre in
    // "克/升" except for the pH-lowering agent, weighed in kg in every form).
    for (const char* type : {"百分比(%)", "克/升"}) {
        for (const auto& [name, entry] : catalogue(type).items()) {
            const Json& price = at(entry, "价格");
            EXPECT_TRUE(price.is_number_float() && price.get<double>() > 0) << type << " " << name;
        }
    }

    const std::set<std::string> read_names = {"N",  "P₂O₅", "K₂O", "Ca", "Mg", "S",  "Si", "B",
                                              "Mo", "Fe",   "Zn",  "Mn", "Cu", "Co", "Cl"};
    for (const char* type : {"百分比(%)", "克/升"}) {
        for (const auto& [name, entry] : catalogue(type).items()) {
            const std::string reaction = entry.value("酸碱性", "");
            EXPECT_TRUE(reaction == "酸性" || reaction == "碱性" || reaction == "中性") << name;
            // An empty map would let the loop below pass without checking anything.
            ASSERT_TRUE(at(entry, "养分").is_object() && !at(entry, "养分").empty()) << name;
            for (const auto& [symbol, value] : at(entry, "养分").items()) {
                EXPECT_TRUE(read_names.count(symbol) || (name == "硅肥" && symbol == "SiO₂"))
                    << name << " " << symbol;
                EXPECT_TRUE(value.is_number_float() && value.get<double>() >= 1.0)
                    << type << " " << name << " " << symbol;
            }
        }
    }
}

TEST_F(Seed, AutomaticChoiceOffersASuitableFertilizerForEveryNutrientAtEveryPh) {
    const std::vector<std::string> nutrients = {"N", "P₂O₅", "K₂O", "Ca", "Mg", "S",
                                                "B", "Mo",   "Fe",  "Zn", "Mn", "Cu"};
    for (const char* type : {"百分比(%)", "克/升"}) {
        // 6.99 and 7.0 lie on either side of the point where the filter changes; the outer values
        // check that nothing else depends on the distance from it.
        for (double pH : {4.5, 6.99, 7.0, 8.7}) {
            for (const auto& nutrient : nutrients) {
                const std::string name = automatic_choice(catalogue(type), nutrient, pH);
                ASSERT_FALSE(name.empty()) << type << " pH " << pH << ": nothing for " << nutrient;
                // The choice goes by substring, so it could return an entry where the nutrient is
                // merely part of another symbol. This requires the exact key.
                EXPECT_TRUE(at(at(catalogue(type), name), "养分").contains(nutrient))
                    << type << " pH " << pH << ": " << name << " read as a " << nutrient
                    << " fertilizer";
            }
        }
    }
    const Json& solid = catalogue("百分比(%)");
    // Each list runs parallel to majors below. At pH 6.0 the acid 过磷酸钙 is skipped, so phosphorus
    // comes from 钙镁磷肥; at 8.0 it is the reverse. 硫酸钾 counts as acid and stays in the acid list
    // only through the potash exception.
    const std::vector<std::string> acid_soil = {"尿素",   "钙镁磷肥", "硫酸钾",
                                                "生石灰", "硫酸镁",   "石膏"};
    const std::vector<std::string> alkaline_soil = {"尿素", "过磷酸钙", "硫酸钾",
                                                    "石膏", "硫酸镁",   "石膏"};
    const std::vector<std::string> majors = {"N", "P₂O₅", "K₂O", "Ca", "Mg", "S"};
    for (size_t i = 0; i < majors.size(); ++i) {
        EXPECT_EQ(automatic_choice(solid, majors[i], 6.0), acid_soil[i]) << majors[i];
        EXPECT_EQ(automatic_choice(solid, majors[i], 8.0), alkaline_soil[i]) << majors[i];
    }
}

TEST_F(Seed, CriticalValuesTechniqueTextsAndSoilRecordsAreComplete) {
    const Json& critical = at(at(*bank, "临界养分"), "花生");
    for (const char* key :
         {"碱解氮", "有效磷", "有效钾", "交换性钙", "交换性镁", "有效硫", "有效硼", "有效钼",
          "有效铁", "有效锌", "有效铜", "有效锰", "氯离子", "有效钴", "有效硅", "有机质", "pH"})
        EXPECT_TRUE(at(critical, key).is_number_float()) << key;

    for (const char* form : {"固态肥", "液态肥"}) {
        const Json& text = at(at(at(*bank, "施肥技术"), "花生"), form);
        ASSERT_TRUE(text.is_string()) << form;
        // size() counts bytes, and a Chinese character takes three in UTF-8, so the limit is about
        // 333 characters.
        EXPECT_GT(text.get<std::string>().size(), 1000u) << form;
        EXPECT_TRUE(contains(text.get<std::string>(), "根瘤菌")) << form;
    }

    // The first seven names are places and the rest measurements, which is why the value loop
    // below starts at index 7.
    const std::vector<std::string> para_name = {
        "省", "市", "县", "乡", "村", "屯", "地块", "氮", "磷", "钾", "钙", "镁",     "硫",
        "硼", "钼", "铁", "锌", "铜", "锰", "氯",   "钴", "硅", "硒", "钠", "有机质", "pH"};
    const Json& records = at(*bank, "土壤养分");
    ASSERT_TRUE(records.is_array());
    EXPECT_GE(records.size(), 10u);
    std::set<std::string> provinces;
    int acid = 0, alkaline_8_to_8_5 = 0, above_8_5 = 0;
    for (const Json& record : records) {
        // Names and order must match exactly. This stops the test before the typed reads below,
        // which would throw on a missing field.
        ASSERT_EQ(keys_of(record), para_name) << record.dump();
        provinces.insert(at(record, "省").get<std::string>());
        for (size_t i = 7; i < para_name.size(); ++i) {
            const bool optional = para_name[i] == "硒" || para_name[i] == "钠";
            const Json& value = at(record, para_name[i]);
            // Only 硒 and 钠 may be left as empty text; elsewhere that would fail.
            EXPECT_TRUE(value.is_number_float() || (optional && value == "")) << para_name[i];
        }
        const double pH = at(record, "pH").get<double>();
        // Each comparison adds 0 or 1. Both 8.0 and 8.5 fall in the middle count, while a pH from
        // 7 up to 8 falls in none.
        acid += pH < 7;
        alkaline_8_to_8_5 += pH >= 8.0 && pH <= 8.5;
        above_8_5 += pH > 8.5;
    }
    EXPECT_EQ(provinces.size(), 2u);
    EXPECT_GT(acid, 0);
    EXPECT_GT(alkaline_8_to_8_5, 0);
    EXPECT_GT(above_8_5, 0);
}

}  // namespace
