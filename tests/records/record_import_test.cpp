#include "records/record_import.h"

#include <gtest/gtest.h>

#include "records/records_fixture.h"
#include "records/soil_import.h"
#include "support/temp_dir.h"

namespace {

using calc::Json;
using records_test::state_with;

Json J(const char* text) {
    return Json::parse(text);
}

TEST(RenewData, AppendsOnlyRecordsNotAlreadyThere) {
    store::AppState state = state_with(0);
    state.data_bank_施肥["土壤养分"] = J(R"([{"省":"山东","地块":12,"氮":""}])");
    Json imported = J(R"([
        {"氮":"","省":"山东","地块":12.0},
        {"省":"山东","地块":"12","氮":""},
        {"省":"河北","地块":3.0},
        {"地块":3.0,"省":"河北"},
        {"省":"河北","地块":3.0,"氮":0}])");
    EXPECT_EQ(records::renew_data(state, imported), 3u);
    const Json& list = state.data_bank_施肥["土壤养分"];
    // Equal fields in another order and 12 against 12.0 count as the same
    // record; the text "12" and a missing or extra field do not.
    EXPECT_EQ(list, J(R"([{"省":"山东","地块":12,"氮":""},
                          {"省":"山东","地块":"12","氮":""},
                          {"省":"河北","地块":3.0},
                          {"省":"河北","地块":3.0,"氮":0}])"));
    EXPECT_EQ(state.data_change, 1);
    EXPECT_EQ(state.current_record_index, 3);

    // Nothing new: the flag is raised and the last record shown all the same.
    state.data_change = 0;
    state.current_record_index = 0;
    EXPECT_EQ(records::renew_data(state, imported), 0u);
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(state.data_change, 1);
    EXPECT_EQ(state.current_record_index, 3);
}

TEST(RenewData, NoRecordsChangeNothing) {
    store::AppState state = state_with(2);
    state.current_record_index = 1;
    Json before = state.data_bank_施肥;
    EXPECT_EQ(records::renew_data(state, Json::array()), 0u);
    EXPECT_EQ(state.data_bank_施肥, before);
    EXPECT_EQ(state.data_change, 0);
    EXPECT_EQ(state.current_record_index, 1);

    // A data bank without a record list gets one.
    store::AppState empty;
    EXPECT_EQ(records::renew_data(empty, J(R"([{"省":"山东"}])")), 1u);
    EXPECT_EQ(empty.data_bank_施肥["土壤养分"].size(), 1u);
    EXPECT_EQ(empty.current_record_index, 0);
}

TEST(RenewData, ImportingAFileTwiceAddsItOnce) {
    store::AppState state = state_with(1);
    std::string file =
        (testing_support::source_dir() / "tests/data/import/soil-table.xlsx").string();
    EXPECT_EQ(records::renew_data(state, records::获取数据(file)), 3u);
    EXPECT_EQ(records::renew_data(state, records::获取数据(file)), 0u);
    EXPECT_EQ(state.data_bank_施肥["土壤养分"].size(), 4u);
    EXPECT_EQ(state.current_record_index, 3);
}

}  // namespace
