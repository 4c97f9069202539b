// The main window's plot fields: what they show of a record and what a text
// typed there stores.
#include "records/plot_entry.h"

#include <gtest/gtest.h>

#include "records/records_fixture.h"

namespace {

using calc::Json;
using records_test::record;
using records_test::state_with;

TEST(PlotEntry, ATypedTextIsStoredAsAnImportStoresItsCell) {
    struct Case {
        const char* field;
        const char* text;
        Json stored;  // null: the field removed
        const char* note;
    } cases[] = {
        {"经度", "117°23'45.6\"", 117.396, ""},
        {"纬度", "N35度30分", 35.5, ""},
        {"经度", "１１７．５", 117.5, ""},
        {"经度", "117度2x", "117度2x", "读不出坐标，地图上不画这个地块"},  // kept as typed
        {"纬度", "60.5", 60.5, "坐标不在中国境内"},
        {"面积", "12.5", 12.5, ""},
        {"面积", "0", 0.0, "读不出面积（亩），不计入总量"},
        {"面积", "十亩", "十亩", "读不出面积（亩），不计入总量"},
        {"农户", "  张三　", "张三", ""},
        {"样品编号", "S001", "S001", ""},
        {"经度", "", nullptr, ""},  // the record again one without the field
    };
    for (const Case& c : cases) {
        store::AppState state = state_with(2);
        record(state, 1)["经度"] = 118.25;
        state.current_record_index = 1;
        records::plot_field_out(state, c.field, c.text, true);
        const Json& r = record(state, 1);
        if (c.stored.is_null()) {
            EXPECT_FALSE(r.contains(c.field)) << c.text;
        } else {
            ASSERT_TRUE(r.contains(c.field)) << c.text;
            EXPECT_EQ(r[c.field].type(), c.stored.type()) << c.text;
            if (c.stored.is_number())
                EXPECT_NEAR(r[c.field].get<double>(), c.stored.get<double>(), 1e-9) << c.text;
            else
                EXPECT_EQ(r[c.field], c.stored) << c.text;
        }
        EXPECT_EQ(state.data_change, 1) << c.text;
        EXPECT_FALSE(record(state, 0).contains(c.field)) << c.text;
        EXPECT_EQ(records::plot_field_note(c.field, c.text), c.note) << c.text;
    }
}

TEST(PlotEntry, NothingIsStoredThatTheUserDidNotChange) {
    store::AppState state = state_with(1);
    record(state, 0)["面积"] = 3;  // an integer from an old file
    record(state, 0)["纬度"] = 35.123456789;
    const Json before = state.data_bank_施肥;
    // Not changed by the user; the text the field shows; the same value in
    // another form; a blank over a missing field.
    records::plot_field_out(state, "面积", "7", false);
    records::plot_field_out(state, "面积", records::plot_field_text(record(state, 0), "面积"),
                            true);
    records::plot_field_out(state, "纬度", records::plot_field_text(record(state, 0), "纬度"),
                            true);
    records::plot_field_out(state, "农户", " ", true);
    EXPECT_EQ(state.data_bank_施肥, before);
    EXPECT_EQ(state.data_change, 0);
    EXPECT_EQ(records::plot_field_text(record(state, 0), "纬度"), "35.123457");
    EXPECT_EQ(records::plot_field_text(record(state, 0), "面积"), "3");

    // Without a record at the index nothing is stored; the flag is raised.
    state.current_record_index = 5;
    records::plot_field_out(state, "农户", "张三", true);
    EXPECT_EQ(state.data_bank_施肥, before);
    EXPECT_EQ(state.data_change, 1);
}

}  // namespace
