// The formula on the data bank's data read once gives what the formula on the
// data bank gives, for every path through it, formula after formula on the
// same data: the catalogue's lookups, the content texts read once, the
// pH-lowering agent, the compound, the coefficients, the critical values, the
// calibration and the technique text the first formula stores.
#include "calc/formula_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formula_paths.h"

namespace {

using calc::Json;
using calc_test::seed_bank;
using calc_test::seed_input;

// Runs every input of every variant in turn on one data bank per variant and
// form, through `formula`, and gives the outcomes' digests, a line each:
// "variant|form|input digest".
std::vector<std::string> digests(
    const std::function<calc::FormulaOutcome(const calc::FormulaInput&, Json&)>& formula,
    std::vector<std::string>* outcomes = nullptr) {
    std::vector<std::string> out;
    for (const calc_test::Variant& v : calc_test::variants())
        for (const char* form : {"固态肥", "液态肥"}) {
            Json bank = seed_bank();
            const std::vector<calc::FormulaInput> all = calc_test::inputs(bank, form);
            v.change(bank);
            for (size_t i = 0; i < all.size(); ++i) {
                const std::string text = calc_test::everything(formula(all[i], bank)).dump();
                out.push_back(std::string(v.what) + "|" + form + "|" + std::to_string(i) + " " +
                              calc_test::digest(text));
                if (outcomes) outcomes->push_back(text);
            }
        }
    return out;
}

// The digests recorded in tests/data/formula_outcomes.txt by the formula as
// it read the data bank for each formula, before its data was read once.
// ARDAVEL_WRITE_OUTCOMES=FILE writes the digests of today's formula there.
TEST(FormulaData, EveryPathGivesTheRecordedOutcome) {
    std::vector<std::string> outcomes;
    const std::vector<std::string> now =
        digests([](const calc::FormulaInput& in, Json& bank) { return calc::施肥配方(in, bank); },
                &outcomes);
    if (const char* path = std::getenv("ARDAVEL_WRITE_OUTCOMES")) {
        std::ofstream file(path);
        for (const std::string& line : now) file << line << "\n";
    }
    const char* root = std::getenv("ARDAVEL_SOURCE_DIR");
    std::ifstream file(std::string(root ? root : ".") + "/tests/data/formula_outcomes.txt");
    std::vector<std::string> recorded;
    for (std::string line; std::getline(file, line);) recorded.push_back(line);
    ASSERT_EQ(recorded.size(), now.size());
    int shown = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(now[i], recorded[i]);
        if (now[i] != recorded[i] && shown++ < 3) ADD_FAILURE() << outcomes[i];
    }
}

// The same data serves formula after formula: what one formula stores (the
// default technique text) and what each box shows are those of the formula
// that reads the data bank afresh each time.
TEST(FormulaData, DataReadOnceServesEveryFormulaAfterIt) {
    for (const calc_test::Variant& v : calc_test::variants())
        for (const char* form : {"固态肥", "液态肥"}) {
            SCOPED_TRACE(std::string(v.what) + ", " + form);
            Json seed = seed_bank();
            const std::vector<calc::FormulaInput> all = calc_test::inputs(seed, form);
            v.change(seed);
            Json on_data = seed, on_bank = seed;
            const calc::FormulaData data(on_data, "花生", form);
            for (size_t i = 0; i < all.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(calc_test::everything(calc::施肥配方(all[i], data, on_data)),
                          calc_test::everything(calc::施肥配方(all[i], on_bank)));
            }
            EXPECT_EQ(on_data, on_bank);
        }
}

TEST(FormulaData, EachFertilizerOfTheCatalogueIsReadOnce) {
    Json bank = seed_bank();
    const calc::FormulaData data(bank, "花生", "液态肥");
    EXPECT_EQ(data.catalogue().type(), calc::kGramsPerLitre);
    ASSERT_EQ(data.catalogue().fertilizers().size(), bank["肥料养分"]["克/升"].size());
    const calc::ResolvedFertilizer* first = data.catalogue().find("尿素硝铵溶液");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "N:420.0");
    EXPECT_EQ(first->price, 8.0);
    EXPECT_FALSE(data.catalogue().find("尿素"));  // of the other catalogue
    // Every content text of the catalogue is read for the form when resolving:
    // grams per litre as they stand.
    const calc::ParsedContent* parsed = data.parsed("N:420.0");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed->map.find("N"), 420.0);
    EXPECT_EQ(parsed->contents[calc::cN], 420.0);
    EXPECT_EQ(parsed->major, (std::array<double, 3>{420.0, 0, 0}));
    EXPECT_FALSE(data.parsed("N:1"));
    // The compound of the quick formula is always that of "百分比(%)".
    EXPECT_TRUE(data.has_compound());
    EXPECT_EQ(data.compound_text(), "N:15.0,P₂O₅:15.0,K₂O:15.0,S:5.4");
    EXPECT_TRUE(data.parsed(data.compound_text()));
}

}  // namespace
