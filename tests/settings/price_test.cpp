// The price of a catalogue entry ("价格"): stored from the settings window's
// price field like a content text, and never added to a data bank that has
// none.
#include <gtest/gtest.h>

#include "calc/formula.h"
#include "calc/formula_json.h"
#include "settings/settings_rules.h"
#include "store/json_form.h"
#include "support/seed_bank.h"

namespace {

using store::Json;

TEST(Price, StoredAsANumberOrRemovedWhenTheFieldIsEmptied) {
    const char* urea = R"j({"养分":{"N":46.0},"酸碱性":"中性"})j";
    const char* priced = R"j({"养分":{"N":46.0},"酸碱性":"中性","价格":2.3})j";
    const struct {
        const char* before;  // the entry 尿素
        const char* typed;
        settings::PriceStored result;
        const char* after;
        int flag;
    } cases[] = {
        {urea, "2.3", settings::PriceStored::stored, priced, 1},
        {urea, " 2.30 ", settings::PriceStored::stored, priced, 1},
        {urea, "0", settings::PriceStored::stored,
         R"j({"养分":{"N":46.0},"酸碱性":"中性","价格":0.0})j", 1},
        {priced, "", settings::PriceStored::removed, urea, 1},
        {priced, "  ", settings::PriceStored::removed, urea, 1},
        {urea, "", settings::PriceStored::unchanged, urea, 0},
        {priced, "2.3元", settings::PriceStored::refused, priced, 0},
        {priced, "-1", settings::PriceStored::refused, priced, 0},
        {priced, "nan", settings::PriceStored::refused, priced, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.typed + "' on " + c.before);
        store::AppState state;
        state.data_bank_施肥["肥料养分"]["百分比(%)"]["尿素"] = Json::parse(c.before);
        EXPECT_EQ(settings::store_price(state, "百分比(%)", "尿素", c.typed), c.result);
        EXPECT_EQ(state.data_bank_施肥["肥料养分"]["百分比(%)"]["尿素"].dump(), c.after);
        EXPECT_EQ(state.data_change, c.flag);
    }

    // A name the catalogue lacks gets an entry, as a content text does; an
    // entry that is not an object is left alone.
    store::AppState state;
    state.data_bank_施肥 = Json::parse(R"j({"肥料养分":{"克/升":{"坏":"x"}}})j");
    EXPECT_EQ(settings::store_price(state, "克/升", "液体钙肥", "15"),
              settings::PriceStored::stored);
    EXPECT_EQ(state.data_bank_施肥["肥料养分"]["克/升"]["液体钙肥"].dump(),
              R"j({"养分":{},"价格":15.0})j");
    EXPECT_EQ(settings::store_price(state, "克/升", "坏", "15"), settings::PriceStored::refused);
    EXPECT_EQ(state.data_bank_施肥["肥料养分"]["克/升"]["坏"], "x");

    // The field shows the stored number in its shortest form, nothing without one.
    EXPECT_EQ(settings::price_text(state.data_bank_施肥, "克/升", "液体钙肥"), "15.0");
    state.data_bank_施肥["肥料养分"]["克/升"]["液体钙肥"]["价格"] = 15;
    EXPECT_EQ(settings::price_text(state.data_bank_施肥, "克/升", "液体钙肥"), "15");
    EXPECT_EQ(settings::price_text(state.data_bank_施肥, "克/升", "坏"), "");
    EXPECT_EQ(settings::price_text(state.data_bank_施肥, "百分比(%)", "尿素"), "");
}

// An older data bank holds no prices: formulas and the settings window read
// it, and the save writes back the very bytes it was loaded from.
TEST(Price, OldDataBankWithoutPricesRoundTripsByteForByte) {
    Json old = testing_support::seed_bank();
    for (auto& [type, catalogue] : old["肥料养分"].items())
        for (auto& [name, entry] : catalogue.items()) entry.erase("价格");
    const std::string file = store::to_file_form(old);
    ASSERT_EQ(file.find("\\u4ef7\\u683c"), std::string::npos);  // "价格"

    Json bank = store::parse_json(file).value();
    for (size_t record = 0; record < bank["土壤养分"].size(); ++record) {
        for (int button : {0, 1}) {
            Json input = {{"record", record}, {"button_index", button}};
            auto parsed = calc::formula_input_from_json(input, bank);
            ASSERT_TRUE(std::holds_alternative<calc::FormulaInput>(parsed));
            auto out = calc::施肥配方(std::get<calc::FormulaInput>(parsed), bank);
            ASSERT_FALSE(out.stopped()) << out.stop().text;
            EXPECT_TRUE(out.result().肥料成本.lines.empty());
        }
    }
    for (const char* type : {"百分比(%)", "克/升"})
        for (const std::string& name : settings::fertilizer_names(bank, type))
            EXPECT_EQ(settings::price_text(bank, type, name), "") << name;
    EXPECT_EQ(store::to_file_form(bank), file);
}

}  // namespace
