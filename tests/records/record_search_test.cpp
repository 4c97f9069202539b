// Which records a find text matches, and the records table's order.
#include "records/record_search.h"

#include <gtest/gtest.h>

#include "records/record_table.h"

namespace {

using calc::Json;

// Three plots: two in 大店镇 with sample numbers and farmers, one in 筵宾镇
// without them.
const Json kBank = Json::parse(R"({"土壤养分": [
  {"省": "山东省", "市": "临沂市", "县": "莒南县", "乡": "大店镇", "村": "前岭村", "屯": "",
   "地块": "岭地1号", "样品编号": "S0012", "农户": "张三", "面积": 12.5, "磷": 18.0},
  {"省": "山东省", "市": "临沂市", "县": "莒南县", "乡": "大店镇", "村": "后岭村", "屯": "",
   "地块": "岭地10号", "样品编号": "JN-1037", "农户": "李四", "面积": 3, "磷": 9.5},
  {"省": "山东省", "市": "临沂市", "县": "莒南县", "乡": "筵宾镇", "村": "西山村", "屯": "",
   "地块": 2.0, "磷": ""}
]})");

TEST(FindRecords, AnyTextOfPlaceSampleOrFarmer) {
    struct Case {
        const char* text;
        std::vector<std::size_t> hits;
    } cases[] = {
        {"大店镇", {0, 1}},
        {"大店镇前岭村", {0}},    // levels read as one place
        {"岭地1", {0, 1}},        // a part of a name
        {"s0012", {0}},           // Latin letters in any case
        {"ｊｎ－１０３７", {1}},  // full-width forms
        {"李四", {1}},
        {"大店镇　张三", {0}},  // every word somewhere, apart by an ideographic space
        {"张三 李四", {}},      // both in no record
        {"筵宾镇 2", {2}},      // a place held as a number
        {"王五", {}},
        {"   ", {}},  // no word finds nothing
        {"", {}},
        {"镇前", {0}},      // across the levels' join
        {"S0012张三", {}},  // the fields are not joined
    };
    for (const Case& c : cases) EXPECT_EQ(records::find_records(kBank, c.text), c.hits) << c.text;
    EXPECT_TRUE(records::find_records(Json::object(), "张三").empty());
}

TEST(FindRecords, HitsNameThePlaceSampleAndFarmer) {
    const Json& list = kBank["土壤养分"];
    EXPECT_EQ(records::hit_text(list[0]), "山东省临沂市莒南县大店镇前岭村岭地1号　S0012　张三");
    EXPECT_EQ(records::hit_text(list[2]), "山东省临沂市莒南县筵宾镇西山村2.0");
}

records::TableColumn column_named(std::string_view title) {
    for (const records::TableColumn& column : records::table_columns("花生"))
        if (column.title == title) return column;
    ADD_FAILURE() << "no column " << title;
    return {};
}

TEST(RecordTable, SortsByValueOrTextWithBlanksLast) {
    const std::vector<std::size_t> rows = {0, 1, 2};
    struct Case {
        const char* column;
        bool descending;
        std::vector<std::size_t> order;
    } cases[] = {
        {"序号", true, {2, 1, 0}},     {"面积(亩)", false, {1, 0, 2}},  // 3 before 12.5; none last
        {"面积(亩)", true, {0, 1, 2}},                                  // none last also downwards
        {"地块", false, {2, 0, 1}},  // 2.0, 岭地1号, 岭地10号
        {"地块", true, {1, 0, 2}},     {"样品编号", false, {1, 0, 2}},
        {"乡", false, {0, 1, 2}},  // equal keys keep their order
    };
    for (const Case& c : cases)
        EXPECT_EQ(records::table_order(kBank, rows, column_named(c.column), c.descending), c.order)
            << c.column << (c.descending ? " descending" : "");
    // The rows of a filter: indices into them, not positions.
    EXPECT_EQ(records::table_order(kBank, {2, 0}, column_named("面积(亩)"), false),
              (std::vector<std::size_t>{1, 0}));
    EXPECT_TRUE(records::text_before("岭地2号", "岭地10号"));
    EXPECT_FALSE(records::text_before("岭地10号", "岭地2号"));
    EXPECT_TRUE(records::text_before("S2", "S02a"));
}

TEST(RecordTable, CellsShowWhatTheMainWindowShows) {
    const Json& list = kBank["土壤养分"];
    EXPECT_EQ(records::table_text(list[1], 1, column_named("序号")), "2");
    EXPECT_EQ(records::table_text(list[0], 0, column_named("面积(亩)")), "12.5");
    EXPECT_EQ(records::table_text(list[2], 2, column_named("地块")), "2.0");
    EXPECT_EQ(records::table_text(list[2], 2, column_named("农户")), "");
}

}  // namespace
