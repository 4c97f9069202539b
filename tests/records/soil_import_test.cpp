// Soil records from the four file kinds, and the export workbook.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "calc/json.h"
#include "formats/table.h"
#include "formats/xlsx_writer.h"
#include "records/soil_export.h"
#include "records/soil_import.h"
#include "store/app_state.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using calc::Json;
using testing_support::source_dir;
using testing_support::TempDir;
using testing_support::write_text;
namespace reason {
using namespace formats::reason;
using namespace records::import_reason;
}  // namespace reason

// JSON text as the data bank holds it: keys in the order written.
Json J(const char* text) {
    return Json::parse(text);
}

std::string fixture(const std::string& name) {
    return (source_dir() / "tests/data/import" / name).string();
}

// A record holding only its non-empty fields, for short comparisons.
Json filled(const Json& record) {
    Json out = Json::object();
    for (const auto& [key, value] : record.items())
        if (!(value.is_string() && value.get_ref<const std::string&>().empty())) out[key] = value;
    return out;
}

std::vector<std::string> keys(const Json& record) {
    std::vector<std::string> out;
    for (const auto& [key, value] : record.items()) out.push_back(key);
    return out;
}

// The soil table written by LibreOffice from soil-table.csv: a title row
// above the column-name row, 全氮 before 碱解氮, 乡镇 for 乡, pH值 for pH, a
// plot 12, a 磷 of 0 and a 钾 of 0, and a row of empty cells.
TEST(SoilImport, TableFromEachKind) {
    struct Case {
        std::string file;
        Json zero;  // what a cell holding 0 gives
    };
    for (const Case& c :
         {Case{"soil-table.xlsx", 0.0}, Case{"soil-table.xls", 0.0}, Case{"soil-table.csv", ""}}) {
        SCOPED_TRACE(c.file);
        records::ImportOutcome outcome = records::read_soil_file(fixture(c.file));
        EXPECT_EQ(outcome.reason, "");
        ASSERT_EQ(outcome.records.size(), 3u);
        for (const Json& record : outcome.records)
            EXPECT_EQ(keys(record), store::soil_record_fields());

        const Json& first = outcome.records[0];
        EXPECT_EQ(first["乡"], "院上镇");
        EXPECT_TRUE(first["地块"].is_number_float());
        EXPECT_EQ(first["地块"].dump(), "12.0");
        EXPECT_EQ(first["氮"], 1.25);  // from 全氮, the first column holding 氮
        EXPECT_EQ(first["磷"], c.zero);
        EXPECT_EQ(first["磷"].type(), c.zero.type());
        EXPECT_EQ(first["pH"], 6.5);
        EXPECT_EQ(first["硒"], "");
        EXPECT_EQ(outcome.records[1]["钾"], c.zero);
        EXPECT_EQ(filled(outcome.records[2]),
                  J(R"({"省":"河北省","市":"保定市","县":"清苑区","乡":"冉庄镇",
                      "村":"东村","地块":7.0,"氮":1.1,"磷":21.0,"钾":95.0,"pH":5.8})"));
    }
}

TEST(SoilImport, TableStartingInColumnBHasNoColumnNameRow) {
    for (const char* file : {"column-b.xlsx", "column-b.xls"}) {
        SCOPED_TRACE(file);
        records::ImportOutcome outcome = records::read_soil_file(fixture(file));
        EXPECT_TRUE(outcome.records.empty());
        EXPECT_EQ(outcome.reason, reason::no_header);
    }
    // A CSV file then takes its first row as the column-name row.
    records::ImportOutcome csv = records::read_soil_file(fixture("column-b.csv"));
    ASSERT_EQ(csv.records.size(), 1u);
    EXPECT_EQ(csv.records[0]["地块"], 12.0);
}

TEST(SoilImport, CsvEncodingsAndFallback) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string bytes;
        Json records;  // filled fields of each record
        std::string reason;
    };
    const Case cases[] = {
        // GB18030 bytes of "省,市,氮\n山东省,青岛市,5.5\n".
        {"gb.csv",
         "\xCA\xA1,\xCA\xD0,\xB5\xAA\n\xC9\xBD\xB6\xAB\xCA\xA1,\xC7\xE0\xB5\xBA\xCA\xD0,5.5\n",
         J(R"([{"省":"山东省","市":"青岛市","氮":5.5}])"), ""},
        {"bom.csv", "\xEF\xBB\xBF省,氮\n山东省,0\n,\n河北省,3\n",
         J(R"([{"省":"山东省"},{"省":"河北省","氮":3.0}])"), ""},
        // A blank first line is a row without empty cells; from it on, empty
        // rows are dropped, so the next row names the columns.
        {"blank.csv", "\n省,氮\n山东省,4\n", J(R"([{"省":"山东省","氮":4.0}])"), ""},
        {"blank-no-rows.csv", "\n省,氮\n", Json::array(), reason::no_rows},
        // No row without empty cells: the first row names the columns and the
        // later rows are taken as they stand, zeros included.
        {"gaps.csv", "省,氮,磷,\n山东省,,0,\n", J(R"([{"省":"山东省","磷":0.0}])"), ""},
        {"short.csv", "省,氮\n山东省,1\n河北省\n", Json::array(), reason::short_row},
        {"number-name.csv", "省,2024\n山东省,5\n", Json::array(), reason::header_not_text},
        {"header-only.csv", "省,氮\n", Json::array(), reason::no_rows},
        {"empty.csv", "", Json::array(), reason::empty},
        {"binary.csv", std::string("\xFF\xFE\x00\x41", 4), Json::array(), reason::not_text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(dir / c.name, c.bytes);
        records::ImportOutcome outcome = records::read_soil_file((dir / c.name).string());
        Json got = Json::array();
        for (const Json& record : outcome.records) got.push_back(filled(record));
        EXPECT_EQ(got, c.records);
        EXPECT_EQ(outcome.reason, c.reason);
        // One row number for each record, the line it was on.
        EXPECT_EQ(outcome.rows.size(), outcome.records.size());
        if (c.name == "blank.csv") {
            EXPECT_EQ(outcome.rows, std::vector<std::size_t>{3});
        }
    }
}

TEST(SoilImport, TextFilesAndFailures) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string bytes;
        Json records;
        std::string reason;
    };
    const Case cases[] = {
        {"list.txt", R"([{"省":"山东","钾":"45","x":[1]}, 7, {"氮":12}])",
         J(R"([{"省":"山东","钾":"45","x":[1]},{"氮":12}])"), ""},
        {"object.txt", R"({"省":"山东"})", Json::array(), reason::not_list},
        {"broken.txt", "[{", Json::array(), reason::not_list},
        {"numbers.txt", "[1, 2]", Json::array(), reason::no_objects},
        {"empty.txt", "[]", Json::array(), reason::no_objects},
        {"latin1.txt", "[\"\xE9\"]", Json::array(), reason::not_utf8},
        // The list, a record and 14 lists inside it are 16 levels; one more
        // is refused, and so is nesting that would overflow the stack.
        {"deep16.txt", "[{\"x\": " + std::string(14, '[') + std::string(14, ']') + "}]",
         J(R"([{"x": [[[[[[[[[[[[[[]]]]]]]]]]]]]]}])"), ""},
        {"deep17.txt", "[{\"x\": " + std::string(15, '[') + std::string(15, ']') + "}]",
         Json::array(), reason::too_deep},
        {"deep.txt", std::string(100000, '[') + std::string(100000, ']'), Json::array(),
         reason::too_deep},
        {"notes.doc", "省,氮\n山东,1\n", Json::array(), reason::kind},
        {"table.csv.xlsx", "省,氮\n山东,1\n", Json::array(), reason::not_xlsx},
        {"table.xls", "省,氮\n山东,1\n", Json::array(), reason::not_xls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(dir / c.name, c.bytes);
        records::ImportOutcome outcome = records::read_soil_file((dir / c.name).string() + "\n");
        EXPECT_EQ(outcome.records, c.records);
        EXPECT_EQ(outcome.records.dump(), c.records.dump());  // 12 stays an integer
        EXPECT_EQ(outcome.reason, c.reason);
    }
    for (const char* missing : {"missing.xlsx", "missing.xls", "missing.csv", "missing.txt"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(records::read_soil_file((dir / missing).string()).reason, reason::unreadable);
        EXPECT_TRUE(records::获取数据((dir / missing).string()).empty());
    }
}

TEST(SoilImport, DataListToLineDict) {
    Json objects = J(R"([{"a":1},[2]])");
    EXPECT_EQ(records::data_list_to_line_dict(objects), objects);
    Json records = records::data_list_to_line_dict(J(R"([["有效磷","村"],["3","大李村"]])"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(filled(records[0]), J(R"({"村":"大李村","磷":3.0})"));
    EXPECT_THROW(records::data_list_to_line_dict(J(R"([["省",1],["a","b"]])")), std::runtime_error);
    EXPECT_THROW(records::data_list_to_line_dict(J(R"([["省","氮"],["a"]])")), std::runtime_error);
    EXPECT_EQ(records::csv_to_list(fixture("column-b.csv"))[1][8], 80.0);
}

Json bank_with(Json records) {
    Json bank = Json::object();
    bank["土壤养分"] = std::move(records);
    return bank;
}

TEST(SoilExport, TableNormalisesNumericColumns) {
    Json bank = bank_with(J(R"([
        {"省":"山东","地块":3.0,"钾":"45","氮":12,"磷":"abc","pH":"","硒":5,"钙":null},
        {"钾":" 7 "}])"));
    Json table = records::export_table(bank);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0][21], "有机质");
    EXPECT_EQ(table[0][23], "硅");
    EXPECT_EQ(
        table[1],
        J(R"(["山东","","","","","",3.0,12.0,"",45.0,"","","","","","","","","","","","","",""])"));
    EXPECT_EQ(table[1][7].dump(), "12.0");
    const Json& record = bank["土壤养分"][0];
    EXPECT_EQ(record.dump(),
              R"({"省":"山东","地块":3.0,"钾":45.0,"氮":12.0,"磷":"","pH":"","硒":5,"钙":""})");
    EXPECT_EQ(bank["土壤养分"][1].dump(), R"({"钾":7.0})");
}

TEST(SoilExport, WorkbookReadsBack) {
    TempDir dir;
    Json bank = bank_with(J(R"([
        {"省":"山东省","市":"青岛市","县":"","乡":"","村":"大李村","屯":"","地块":"12","氮":80,
         "磷":"abc","钾":"45","钙":"","镁":"","硫":"","硼":"","钼":"","铁":"","锌":"","铜":"",
         "锰":"","氯":"","钴":"","硅":"","硒":0.5,"钠":3.0,"有机质":15.5,"pH":6.5}])"));
    Json table = records::export_table(bank);
    fs::path path = dir / "耕地参数表.xlsx";
    write_text(path, "old");
    int calls = 0;
    EXPECT_EQ(formats::write_xlsx(table, path.string(), [&](std::size_t, std::size_t) { ++calls; }),
              "");
    EXPECT_GT(calls, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    records::ImportOutcome outcome = records::read_soil_file(path.string());
    ASSERT_EQ(outcome.records.size(), 1u);
    EXPECT_EQ(filled(outcome.records[0]),
              J(R"({"省":"山东省","市":"青岛市","村":"大李村","地块":12.0,"氮":80.0,"钾":45.0,
                  "有机质":15.5,"pH":6.5})"));
    EXPECT_EQ(outcome.records[0]["硒"], "");
    EXPECT_EQ(outcome.records[0]["钠"], "");
}

// Thousands of records: the sheet is read a stretch at a time, and rows must
// come through whole wherever a stretch ends.
TEST(SoilExport, LargeWorkbookRoundTrip) {
    TempDir dir;
    Json records = Json::array();
    for (int i = 0; i < 6000; ++i) {
        Json r = Json::object();
        for (std::size_t c = 0; c < records::kExportColumns.size(); ++c) {
            std::string column(records::kExportColumns[c]);
            if (c < records::kFirstNumericExportColumn)
                r[column] = column + "<&>" + std::to_string(static_cast<std::size_t>(i) * 7 + c);
            else
                r[column] = (i * 31 + static_cast<int>(c)) / 8.0;
        }
        r["地块"] = static_cast<double>(i);
        records.push_back(std::move(r));
    }
    Json bank = bank_with(records);
    fs::path path = dir / "big.xlsx";
    ASSERT_EQ(formats::write_xlsx(records::export_table(bank), path.string()), "");
    records::ImportOutcome outcome = records::read_soil_file(path.string());
    ASSERT_EQ(outcome.records.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        Json expected = records[i];
        expected["硒"] = "";
        expected["钠"] = "";
        Json got = Json::object();
        for (const auto& [key, value] : expected.items()) got[key] = outcome.records[i][key];
        ASSERT_EQ(got, expected) << "record " << i;
    }
}

}  // namespace
