// Soil data import from the four file kinds, and the export workbook.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <string>

#include "calc/json.h"
#include "store/app_state.h"
#include "store/import_table.h"
#include "store/soil_export.h"
#include "store/soil_import.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using calc::Json;
using testing_support::source_dir;
using testing_support::TempDir;
using testing_support::write_text;
namespace reason = store::import::reason;

// JSON text as the data bank holds it: keys in the order written.
Json J(const char* text) {
    // Malformed text makes parse throw, so a slip in an expected value fails the test instead of
    // comparing as something else.
    return Json::parse(text);
}

// Builds the path of a checked-in sample table from the source tree, not from the folder the tests
// are started in.
std::string fixture(const std::string& name) {
    return (source_dir() / "tests/data/import" / name).string();
}

// A record holding only its non-empty fields, for short comparisons.
Json filled(const Json& record) {
    // Only empty strings are dropped. A null, a 0 or an empty list stays, so an unexpected one
    // still shows in a comparison. {"省":"河北省","硒":"","磷":0.0} becomes {"省":"河北省","磷":0.0}.
    Json out = Json::object();
    // The is_string test has to come first, because get_ref to a string throws for a value of
    // another kind.
    for (const auto& [key, value] : record.items())
        if (!(value.is_string() && value.get_ref<const std::string&>().empty())) out[key] = value;
    return out;
}

// The order of the record is kept, so comparing the result with a list of fields checks the order
// of the columns as well as their names.
std::vector<std::string> keys(const Json& record) {
    std::vector<std::string> out;
    for (const auto& [key, value] : record.items()) out.push_back(key);
    return out;
}

// A zip package with the given parts, for workbooks no spreadsheet program
// writes quite like this.
void write_package(const fs::path& path, const std::map<std::string, std::string>& parts) {
    // The functions of libzip report through return values, so each is checked. A failed ASSERT
    // leaves only this helper, not the calling test, which then goes on without a complete
    // package.
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, content] : parts) {
        // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees
        // it. The strings must therefore live until zip_close has read them, which holds because
        // parts outlives this whole function.
        zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // The package reaches the disk only here. Adding a part merely notes it, so a source that
    // cannot be read or a full disk shows up in this result.
    ASSERT_EQ(zip_close(zip), 0);
}

// The soil table written by LibreOffice from soil-table.csv: a title row
// above the column-name row, 全氮 before 碱解氮, 乡镇 for 乡, pH值 for pH, a
// plot 12, a 磷 of 0 and a 钾 of 0, and a row of empty cells.
TEST(SoilImport, TableFromEachKind) {
    // One expectation serves the three kinds of file, and only the value for a 0 differs between
    // them.
    struct Case {
        std::string file;
        Json zero;  // what a cell holding 0 gives
    };
    // A workbook keeps a 0 as the number 0.0, while the same cell in this CSV file gives an empty
    // text, as if nothing had been entered.
    for (const Case& c :
         {Case{"soil-table.xlsx", 0.0}, Case{"soil-table.xls", 0.0}, Case{"soil-table.csv", ""}}) {
        SCOPED_TRACE(c.file);
        store::ImportOutcome outcome = store::read_soil_file(fixture(c.file));
        EXPECT_EQ(outcome.reason, "");
        // Neither the title row nor the row of empty cells counts as a record, and each record has
        // the full set of fields in the fixed order, whatever columns the table has.
        ASSERT_EQ(outcome.records.size(), 3u);
        for (const Json& record : outcome.records)
            EXPECT_EQ(keys(record), store::soil_record_fields());

        const Json& first = outcome.records[0];
        EXPECT_EQ(first["乡"], "院上镇");
        // Json compares 12 and 12.0 as equal, so the kind of the number and its written form are
        // checked apart from its value. The check of the type of 磷 below is there for the same
        // reason.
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
    // With column A empty, each row has an empty cell, so no row of the workbook qualifies as the
    // column-name row. The import then gives no records at all and names the reason.
    for (const char* file : {"column-b.xlsx", "column-b.xls"}) {
        SCOPED_TRACE(file);
        store::ImportOutcome outcome = store::read_soil_file(fixture(file));
        EXPECT_TRUE(outcome.records.empty());
        EXPECT_EQ(outcome.reason, reason::no_header);
    }
    // A CSV file then takes its first row as the column-name row.
    store::ImportOutcome csv = store::read_soil_file(fixture("column-b.csv"));
    ASSERT_EQ(csv.records.size(), 1u);
    EXPECT_EQ(csv.records[0]["地块"], 12.0);
}

// Cells of other kinds as LibreOffice writes them: a whole number, true and
// false, a formula, a date, a date with time and a time.
TEST(SoilImport, SheetCellKinds) {
    // These are the cells as the table reader gives them, before any column is matched to a soil
    // field: numbers are reals, true and false are 1.0 and 0.0, a formula is its text, and dates
    // and times are texts.
    Json expected = Json::parse(R"([
        ["名称","数","真","假","公式","日期","日期时间","时间","文字数"],
        ["甲",12.0,1.0,0.0,"=1+2","2024-05-01","2024-05-01 08:30:00","08:30:00","'45"]])");
    store::import::Table xlsx = store::import::read_xlsx(fixture("cell-kinds.xlsx"), {});
    EXPECT_EQ(Json(xlsx), expected);
    // The comparison above would also accept an integer 12.
    EXPECT_TRUE(xlsx[1][1].is_number_float());

    // FreeXL reads no formula cells and reports booleans as numbers.
    store::import::Table xls = store::import::read_xls(fixture("cell-kinds.xls"), {});
    // The expected table is reused for the older format with this one cell changed, so all other
    // cells must come out the same from both readers.
    expected[1][4] = nullptr;
    EXPECT_EQ(Json(xls), expected);
}

// A workbook with two sheets of which the second is active, namespace
// prefixes, sparse rows, cells without references, rich text with phonetic
// runs, inline strings, a shared formula, error cells, the 1904 date system
// and a quoted "日" that does not make a format a date format.
TEST(SoilImport, HandMadeWorkbook) {
    // The package is written by hand so that each oddity is there for certain. The fixtures saved
    // by a spreadsheet program cover only what that program writes.
    TempDir dir;
    fs::path path = dir / "hand.xlsx";
    const std::string ns = R"(xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    // activeTab counts from 0, so 1 means the second sheet, whose rId2 leads to
    // worksheets/data.xml. Were the first sheet read instead, its single cell would come out.
    // Relationship targets appear in both forms, absolute for the workbook and relative to the xl
    // folder for its parts. Only the data sheet uses the x: prefix, so elements must be matched by
    // local name or namespace, not by their raw tag.
    write_package(path, {
                            {"_rels/.rels",
                             R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/xl/workbook.xml"/></Relationships>)"},
                            {"xl/workbook.xml",
                             R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="1"/><bookViews><workbookView activeTab="1"/></bookViews><sheets><sheet name="说明" sheetId="1" r:id="rId1"/><sheet name="数据" sheetId="2" r:id="rId2"/></sheets></workbook>)"},
                            {"xl/_rels/workbook.xml.rels",
                             R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/data.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
                            {"xl/sharedStrings.xml",
                             R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>省</t></si><si><r><t>碱解</t></r><r><rPr><b/></rPr><t>氮</t></r><rPh sb="0" eb="1"><t>ジ</t></rPh></si><si><t xml:space="preserve"> 12 </t></si><si><t>a_x000D_b &amp; c</t></si></sst>)"},
                            {"xl/styles.xml", R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="2"><numFmt numFmtId="200" formatCode="0.0&quot; 日&quot;"/><numFmt numFmtId="201" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts><cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="200"/><xf numFmtId="201"/><xf numFmtId="22"/></cellXfs></styleSheet>)"},
                            {"xl/worksheets/sheet1.xml",
                             R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>不是这一张</t></is></c></row></sheetData></worksheet>)"},
                            {"xl/worksheets/data.xml",
                             "<?xml version=\"1.0\"?><x:worksheet " + ns +
                                 R"(><x:sheetData>)"
                                 R"(<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="B1" t="s"><x:v>1</x:v></x:c><x:c r="C1" t="inlineStr"><x:is><x:t>地块</x:t></x:is></x:c><x:c r="D1" t="s"><x:v>2</x:v></x:c></x:row>)"
                                 R"(<x:row r="3"><x:c r="B3" s="1"><x:v>5</x:v></x:c><x:c r="C3"><x:v>1.5E1</x:v></x:c><x:c r="D3"><x:f t="shared" ref="D3:D4" si="0">B3*2+$C$1+SUM(B3:C3)</x:f><x:v>0</x:v></x:c><x:c r="E3" s="2"><x:v>0</x:v></x:c><x:c r="F3" t="e"><x:v>#DIV/0!</x:v></x:c><x:c r="G3" t="b"><x:v>1</x:v></x:c></x:row>)"
                                 R"(<x:row><x:c t="inlineStr"><x:is><x:r><x:t>河</x:t></x:r><x:r><x:t>北</x:t></x:r></x:is></x:c><x:c><x:v>7</x:v></x:c><x:c r="D4"><x:f t="shared" si="0"/><x:v>0</x:v></x:c><x:c r="E4" s="3"><x:v>1.5</x:v></x:c><x:c r="F4" t="str"><x:f>"a"&amp;"b"</x:f><x:v>ab</x:v></x:c><x:c r="G4" t="s"><x:v>3</x:v></x:c><x:c r="J4" s="1"/></x:row>)"
                                 "</x:sheetData></x:worksheet>"},
                        });
    // Row 2 is not in the file and is filled with nulls. The row without a number follows row 3,
    // and its first two cells take columns A and B. The shared formula moves down one row in D4,
    // so B3 becomes B4 while $C$1 stays. In the 1904 system day 0 is 1904-01-01, and 1.5 is noon
    // of the next day. B3 stays 5.0 because 日 is quoted in its format. The phonetic ジ is left out,
    // and the styled but empty J4 does not widen the table beyond column G.
    Json expected = Json::parse(R"J([
        ["省","碱解氮","地块"," 12 ",null,null,null],
        [null,null,null,null,null,null,null],
        [null,5.0,15.0,"=B3*2+$C$1+SUM(B3:C3)","1904-01-01","#DIV/0!",1.0],
        ["河北",7.0,null,"=B4*2+$C$1+SUM(B4:C4)","1904-01-02 12:00:00","=\"a\"&\"b\"","a\rb & c"]])J");
    // The reader is called directly here because the soil import would reject this table before
    // its cells could be compared.
    EXPECT_EQ(Json(store::import::read_xlsx(path.string(), {})), expected);

    // The column-name row is the first one without an empty cell: none here,
    // since row 1 ends in empty cells.
    EXPECT_EQ(store::read_soil_file(path.string()).reason, reason::no_header);
}

// A workbook whose texts are not UTF-8 is damaged: nothing of it is taken.
TEST(SoilImport, WorkbookWithBrokenTextIsRejected) {
    // The byte FF occurs in no UTF-8 text. It stands in the only cell, inside otherwise plain
    // markup.
    TempDir dir;
    fs::path path = dir / "broken.xlsx";
    write_package(
        path,
        {
            {"xl/workbook.xml",
             R"(<workbook xmlns:r="r"><sheets><sheet r:id="rId1"/></sheets></workbook>)"},
            {"xl/_rels/workbook.xml.rels",
             R"(<Relationships><Relationship Id="rId1" Type="t/worksheet" Target="sheet.xml"/></Relationships>)"},
            {"xl/sheet.xml",
             "<worksheet><sheetData><row><c "
             "t=\"inlineStr\"><is><t>\xFF</t></is></c></row></sheetData></worksheet>"},
        });
    // One bad cell gives the same reason as a file that is no workbook at all. The cell is neither
    // skipped nor repaired.
    EXPECT_EQ(store::read_soil_file(path.string()).reason, reason::not_xlsx);
}

// Checks the CSV parser alone, on text in memory: quoting, line ends and which cells become
// numbers.
TEST(SoilImport, CsvCells) {
    using store::import::parse_csv;
    struct Case {
        std::string text;
        Json rows;
    };
    // Quotes guard commas and line breaks, and a doubled quote stands for one. An empty line is a
    // row of no cells, while a lone comma makes two empty ones. Spaces around a number are
    // ignored, so " 2 " gives 2.0, and 1e3 gives 1000.0, but nan, inf, 0x10 and 1_0 stay texts. A
    // quote inside an unquoted cell is an ordinary character, and text after a closing quote joins
    // the cell, so "q"d gives qd. The last row needs no line end.
    const Case cases[] = {
        {"a,\"b,c\",\"say \"\"hi\"\"\"\r\n1, 2 ,x\n",
         J(R"([["a","b,c","say \"hi\""],[1.0,2.0,"x"]])")},
        {"\"two\nlines\",z\n\n,\n", J(R"([["two\nlines","z"],[],["",""]])")},
        {"nan,inf,1e3,-3.5,0x10,1_0,\"\"\n", J(R"([["nan","inf",1000.0,-3.5,"0x10","1_0",""]])")},
        {"ab\"c\",\"q\"d", J(R"([["ab\"c\"","qd"]])")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Json(parse_csv(c.text)), c.rows);
    }
}

// Runs whole CSV files through the import: first how the bytes become text, then how the
// column-name row is found, then the reasons for giving no records.
TEST(SoilImport, CsvEncodingsAndFallback) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string bytes;
        Json records;  // filled fields of each record
        std::string reason;
    };
    // In bom.csv the 0 of the first record turns into an empty text, so filled drops it, and the
    // row of one comma gives no record. In gaps.csv the trailing comma leaves even the first row
    // with an empty cell, so the fallback applies and the 0 stays 0.0. In short.csv one short row
    // rejects the file, including the good row before it. The bytes of binary.csv are given with
    // their length, since a plain literal would end at the zero byte.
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
        store::ImportOutcome outcome = store::read_soil_file((dir / c.name).string());
        // Records carry all soil fields, mostly empty, so they are reduced to the filled ones
        // before comparing. A rejected file leaves the array empty, which matches Json::array().
        Json got = Json::array();
        for (const Json& record : outcome.records) got.push_back(filled(record));
        EXPECT_EQ(got, c.records);
        EXPECT_EQ(outcome.reason, c.reason);
    }
}

// Text files hold JSON and bypass the column matching of the table kinds. The other cases cover
// files whose ending and content do not agree.
TEST(SoilImport, TextFilesAndFailures) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string bytes;
        Json records;
        std::string reason;
    };
    // Objects are taken as written, so the unknown key x and the text "45" survive, while the 7
    // between them is dropped. A list left with no object is an error of its own, apart from text
    // that is not a list. The last ending decides the kind: table.csv.xlsx is opened as a
    // workbook, and notes.doc is refused although its content would do as CSV.
    const Case cases[] = {
        {"list.txt", R"([{"省":"山东","钾":"45","x":[1]}, 7, {"氮":12}])",
         J(R"([{"省":"山东","钾":"45","x":[1]},{"氮":12}])"), ""},
        {"object.txt", R"({"省":"山东"})", Json::array(), reason::not_list},
        {"broken.txt", "[{", Json::array(), reason::not_list},
        {"numbers.txt", "[1, 2]", Json::array(), reason::no_objects},
        {"empty.txt", "[]", Json::array(), reason::no_objects},
        {"latin1.txt", "[\"\xE9\"]", Json::array(), reason::not_utf8},
        {"notes.doc", "省,氮\n山东,1\n", Json::array(), reason::kind},
        {"table.csv.xlsx", "省,氮\n山东,1\n", Json::array(), reason::not_xlsx},
        {"table.xls", "省,氮\n山东,1\n", Json::array(), reason::not_xls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(dir / c.name, c.bytes);
        // A line end after the path must not matter. It is added for each case, so the recognition
        // of the ending and the opening of the file both have to cope with it.
        store::ImportOutcome outcome = store::read_soil_file((dir / c.name).string() + "\n");
        EXPECT_EQ(outcome.records, c.records);
        EXPECT_EQ(outcome.records.dump(), c.records.dump());  // 12 stays an integer
        EXPECT_EQ(outcome.reason, c.reason);
    }
    // A file that cannot be opened gives one and the same reason for each kind, not the reason for
    // damaged content of that kind.
    for (const char* missing : {"missing.xlsx", "missing.xls", "missing.csv", "missing.txt"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(store::read_soil_file((dir / missing).string()).reason, reason::unreadable);
        // This call returns data without a reason, so a failure shows only as an empty result.
        EXPECT_TRUE(store::获取数据((dir / missing).string()).empty());
    }
}

TEST(SoilImport, DataListToLineDict) {
    // A list that begins with an object counts as already converted and comes back unchanged, even
    // with the [2] in it.
    Json objects = J(R"([{"a":1},[2]])");
    EXPECT_EQ(store::data_list_to_line_dict(objects), objects);
    // A list of lists has the column names in its first row. 有效磷 contains 磷 and so fills that
    // field, and the text "3" becomes the number 3.0. The fields come out in record order, 村
    // before 磷, not in column order.
    Json records = store::data_list_to_line_dict(J(R"([["有效磷","村"],["3","大李村"]])"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(filled(records[0]), J(R"({"村":"大李村","磷":3.0})"));
    // At this level a bad table throws instead of returning a reason: first for a column name that
    // is a number, then for a row shorter than the names.
    EXPECT_THROW(store::data_list_to_line_dict(J(R"([["省",1],["a","b"]])")), std::runtime_error);
    EXPECT_THROW(store::data_list_to_line_dict(J(R"([["省","氮"],["a"]])")), std::runtime_error);
    EXPECT_EQ(store::csv_to_list(fixture("column-b.csv"))[1][8], 80.0);
}

// Takes the records by value, so a caller that still needs its own list passes a copy and others
// hand over a temporary.
Json bank_with(Json records) {
    Json bank = Json::object();
    bank["土壤养分"] = std::move(records);
    return bank;
}

TEST(SoilExport, TableNormalisesNumericColumns) {
    // The first record has one example of each kind a numeric column may meet: a real, a number as
    // text, an integer, a text that is no number, an empty text and a null. The second lacks
    // nearly all fields.
    Json bank = bank_with(J(R"([
        {"省":"山东","地块":3.0,"钾":"45","氮":12,"磷":"abc","pH":"","硒":5,"钙":null},
        {"钾":" 7 "}])"));
    // The bank is changed by this call as well as read: the numbers made for the table are also
    // stored back into the records, which the checks further down rely on.
    Json table = store::export_table(bank);
    // One row of column names and one row for each record.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0][21], "有机质");
    EXPECT_EQ(table[0][23], "硅");
    EXPECT_EQ(
        table[1],
        J(R"(["山东","","","","","",3.0,12.0,"",45.0,"","","","","","","","","","","","","",""])"));
    EXPECT_EQ(table[1][7].dump(), "12.0");
    // Numeric columns are now reals or empty texts: "45" is 45.0, and "abc" and null are "". The 硒
    // of 5 stays an integer and is missing from the table row. Key order is kept, and fields the
    // second record lacked are not added to it, though its table row has a cell for each column.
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
    Json table = store::export_table(bank);
    fs::path path = dir / "耕地参数表.xlsx";
    // The target exists beforehand, so the write has to replace a file and not merely create one.
    write_text(path, "old");
    int calls = 0;
    EXPECT_EQ(store::write_export_workbook(table, path.string(),
                                           [&](std::size_t, std::size_t) { ++calls; }),
              "");
    // How often progress is reported is left open. Only that it is reported at all is fixed.
    EXPECT_GT(calls, 0);
    // A single entry in the folder means that the temporary file of the write has not stayed
    // beside the workbook.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    store::ImportOutcome outcome = store::read_soil_file(path.string());
    ASSERT_EQ(outcome.records.size(), 1u);
    EXPECT_EQ(filled(outcome.records[0]),
              J(R"({"省":"山东省","市":"青岛市","村":"大李村","地块":12.0,"氮":80.0,"钾":45.0,
                  "有机质":15.5,"pH":6.5})"));
    // The bank had 0.5 and 3.0 here, but these two values do not travel through the workbook. The
    // import still gives the fields, as empty texts.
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
        // Text columns contain <&>, which breaks the sheet unless it is escaped in writing and
        // restored in reading. Numbers are eighths, which binary reals hold exactly, so they can
        // be compared for equality: record 1 in column 7 gets (31 + 7) / 8 = 4.75.
        for (std::size_t c = 0; c < store::kExportColumns.size(); ++c) {
            std::string column(store::kExportColumns[c]);
            if (c < store::kFirstNumericExportColumn)
                r[column] = column + "<&>" + std::to_string(i * 7 + c);
            else
                r[column] = (i * 31 + static_cast<int>(c)) / 8.0;
        }
        // The plot is the record's own index, so a lost, doubled or shifted row shows at once.
        r["地块"] = static_cast<double>(i);
        records.push_back(std::move(r));
    }
    // The records are copied into the bank, because the export changes the bank and the originals
    // are needed for the comparison.
    Json bank = bank_with(records);
    fs::path path = dir / "big.xlsx";
    ASSERT_EQ(store::write_export_workbook(store::export_table(bank), path.string()), "");
    store::ImportOutcome outcome = store::read_soil_file(path.string());
    // The sizes must agree before the loop may index both lists.
    ASSERT_EQ(outcome.records.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The expected record gets empty texts for the two fields that the workbook does not
        // carry. The result is then rebuilt with the same keys in the same order, so field order
        // plays no part, and a field missing from the import would appear as null and fail.
        Json expected = records[i];
        expected["硒"] = "";
        expected["钠"] = "";
        Json got = Json::object();
        for (const auto& [key, value] : expected.items()) got[key] = outcome.records[i][key];
        ASSERT_EQ(got, expected) << "record " << i;
    }
}

TEST(SoilExport, FailedWriteLeavesNothing) {
    TempDir dir;
    // A bank without records gives a table of column names only, which is enough to attempt a
    // write.
    Json bank = bank_with(Json::array());
    Json table = store::export_table(bank);
    EXPECT_NE(store::write_export_workbook(table, (dir / "no-such-folder" / "x.xlsx").string()),
              "");

    // A folder where the workbook should go: the rename fails and the
    // temporary file is removed.
    fs::create_directory(dir / "耕地参数表.xlsx");
    // With a file inside, the folder cannot be removed the way an empty one could, so it stays in
    // the way.
    write_text(dir / "耕地参数表.xlsx" / "keep", "x");
    EXPECT_NE(store::write_export_workbook(table, (dir / "耕地参数表.xlsx").string()), "");
    // Only the folder made above is left. The first attempt did not create the missing folder
    // either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
