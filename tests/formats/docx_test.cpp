// The ".docx" package writer: a complete, consistent package, and texts that
// XML cannot hold. Also the two documents of the installation folder, which
// must be what their sources give: the user's manual docs/manual.md and
// data/docs/作物营养特点和施肥原理.md.
#include "formats/docx.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/files.h"
#include "formats/deflate.h"
#include "formats/markup.h"
#include "formats/table.h"
#include "report/report.h"
#include "support/docx_reader.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using calc::Json;
using docx_reader::attr;
using testing_support::source_dir;
using testing_support::TempDir;

// Tests build on this shape: the body holds exactly one paragraph with one run, so body[0] is the
// text and blocks appended later start at index 1. The one run object serves three times because
// push_back stores a copy; changing its text afterwards leaves the header and footer as they were.
formats::docx::Document small_document() {
    formats::docx::Document doc;
    formats::docx::Paragraph header;
    header.style = formats::docx::kHeader;
    formats::docx::Run run;
    run.text = "\t页眉";
    header.runs.push_back(run);
    doc.header.push_back(header);
    formats::docx::Paragraph footer;
    footer.style = formats::docx::kFooter;
    footer.runs.push_back(run);
    doc.footer.push_back(footer);
    formats::docx::Paragraph body;
    run.text = "正文";
    body.runs.push_back(run);
    doc.body.push_back(body);
    return doc;
}

// The folder of a part, for resolving the targets of its relationships.
std::string folder_of(const std::string& part) {
    // The slash stays in the result, so a target can be appended directly: "word/document.xml"
    // gives "word/". A name without a slash lies in the package root and gives "".
    size_t slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// Checks what a word processor checks before it shows a package: every part
// is XML and has a content type, every relationship points at a part, and
// the main document's header and footer references resolve.
void expect_complete_package(const std::string& bytes) {
    auto package = docx_reader::open(bytes);
    ASSERT_TRUE(package.ok);
    ASSERT_FALSE(package.names.empty());
    EXPECT_EQ(package.names.front(), "[Content_Types].xml");

    auto types = docx_reader::xml(package, "[Content_Types].xml");
    std::set<std::string> overrides, defaults;
    for (auto o : types->child("Types").children("Override"))
        overrides.insert(attr(o, "PartName").substr(1));
    for (auto d : types->child("Types").children("Default")) defaults.insert(attr(d, "Extension"));
    for (const std::string& name : package.names) {
        SCOPED_TRACE(name);
        std::string extension = name.substr(name.rfind('.') + 1);
        pugi::xml_document doc;
        if (extension == "xml" || extension == "rels") {
            EXPECT_TRUE(
                doc.load_buffer(package.parts.at(name).data(), package.parts.at(name).size()));
        }
        EXPECT_TRUE(overrides.count(name) || defaults.count(extension));
    }
    for (const std::string& part : overrides) EXPECT_TRUE(package.has(part)) << part;

    std::map<std::string, std::map<std::string, std::string>> targets;  // rels part -> id -> type
    for (const std::string& name : package.names) {
        if (name.size() < 5 || name.substr(name.size() - 5) != ".rels") continue;
        // "word/_rels/document.xml.rels" describes "word/document.xml".
        std::string source_folder = folder_of(name.substr(0, name.find("_rels/")));
        auto rels = docx_reader::xml(package, name);
        for (auto r : rels->child("Relationships").children("Relationship")) {
            // A chart reaches its workbook by "../embeddings/…".
            std::string target = std::filesystem::path(source_folder + attr(r, "Target"))
                                     .lexically_normal()
                                     .generic_string();
            EXPECT_TRUE(package.has(target)) << name << " -> " << target;
            targets[name][attr(r, "Id")] = attr(r, "Type");
        }
    }
    auto main_type = targets["_rels/.rels"];
    EXPECT_EQ(main_type["rId1"],
              "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");

    auto document = docx_reader::xml(package, "word/document.xml");
    auto sect = document->child("w:document").child("w:body").last_child();
    EXPECT_STREQ(sect.name(), "w:sectPr");
    auto& doc_rels = targets["word/_rels/document.xml.rels"];
    for (const char* kind : {"header", "footer"}) {
        auto ref = sect.child((std::string("w:") + kind + "Reference").c_str());
        ASSERT_TRUE(ref) << kind;
        EXPECT_EQ(
            doc_rels[attr(ref, "r:id")],
            std::string("http://schemas.openxmlformats.org/officeDocument/2006/relationships/") +
                kind);
    }

    // Our own definitions of the styles the documents use, under the names
    // word processors know them by.
    auto styles = docx_reader::xml(package, "word/styles.xml");
    std::map<std::string, std::pair<std::string, std::string>> defined;  // id -> type, name
    for (auto s : styles->child("w:styles").children("w:style"))
        defined[attr(s, "w:styleId")] = {attr(s, "w:type"), attr(s.child("w:name"), "w:val")};
    const std::vector<std::tuple<std::string, std::string, std::string>> wanted = {
        {"Normal", "paragraph", "Normal"},      {"Title", "paragraph", "Title"},
        {"Heading2", "paragraph", "heading 2"}, {"Header", "paragraph", "header"},
        {"Footer", "paragraph", "footer"},      {"TableGrid", "table", "Table Grid"},
    };
    for (const auto& [id, type, name] : wanted)
        EXPECT_EQ(defined[id], std::make_pair(type, name)) << id;
}

TEST(DocxPackage, ReportAndSmallDocumentAreCompletePackages) {
    {
        SCOPED_TRACE("small document");
        expect_complete_package(formats::docx::package(small_document()));
    }
    SCOPED_TRACE("report");
    // Close to the least a report can hold: a table with nothing but its heading row, and a crop
    // name.
    report::ReportInput in;
    in.data_list = {{std::string("肥料类型"), std::string("肥料品种、有效成分及用量")}};
    in.作物名称 = "花生";
    expect_complete_package(report::report_package(in, {"花生Ardavel", "V4.0", "现在"}));
}

TEST(DocxPackage, PicturesArePartsReferencedFromTheirParagraphs) {
    formats::docx::Document doc = small_document();
    // The second text holds a zero byte, so its length is given: 4 + 1 + 6 = 11. Without it the
    // string would end after "PNG". Neither text is a real image, so the sizes checked below can
    // come only from the fields set here, not from the picture data.
    const std::string png1 = "\x89PNG first", png2 = std::string("\x89PNG\0second", 11);
    formats::docx::Picture chart;
    chart.png = png1;
    chart.width_px = 1800;
    chart.height_px = 900;
    chart.style = formats::docx::kHeading3;
    formats::docx::Run title;
    title.text = "土壤养分状况";
    chart.title.push_back(title);
    // The angle brackets show that the description is escaped when it is written into an
    // attribute; it is read back unchanged below.
    chart.description = "图<1>";
    doc.body.push_back(chart);
    formats::docx::Picture plain;
    plain.png = png2;
    plain.width_px = plain.height_px = 10;
    plain.width_cm = 5;
    doc.body.push_back(plain);
    const std::string bytes = formats::docx::package(doc);
    expect_complete_package(bytes);

    auto package = docx_reader::open(bytes);
    EXPECT_EQ(package.parts["word/media/picture1.png"], png1);
    EXPECT_EQ(package.parts["word/media/picture2.png"], png2);
    auto types = docx_reader::xml(package, "[Content_Types].xml");
    EXPECT_EQ(attr(types->child("Types").find_child_by_attribute("Default", "Extension", "png"),
                   "ContentType"),
              "image/png");
    // The same relationship part also lists the header and footer, so only the image type is kept;
    // otherwise the count of two would not hold.
    std::map<std::string, std::string> targets;  // id -> target of the image relationships
    auto rels = docx_reader::xml(package, "word/_rels/document.xml.rels");
    for (auto r : rels->child("Relationships").children("Relationship"))
        if (attr(r, "Type") ==
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image")
            targets[attr(r, "Id")] = attr(r, "Target");
    ASSERT_EQ(targets.size(), 2u);

    // Each picture in a paragraph of its own after the text, the title on
    // the line above it; the size in EMU (360000 per cm), the height in the
    // pixels' proportion.
    auto document = docx_reader::xml(package, "word/document.xml");
    std::vector<pugi::xml_node> paragraphs;
    for (auto p : document->child("w:document").child("w:body").children("w:p"))
        paragraphs.push_back(p);
    ASSERT_EQ(paragraphs.size(), 3u);
    struct Expected {
        const char* target;
        const char* cx;
        const char* cy;
    };
    // The chart sets no width and gets the default: 6660000 / 360000 = 18.5 cm, and with 900 to
    // 1800 pixels half of that in height, 3330000. The second is 5 cm wide, 5 × 360000 = 1800000,
    // and square.
    const Expected expected[] = {{"media/picture1.png", "6660000", "3330000"},
                                 {"media/picture2.png", "1800000", "1800000"}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Paragraph 0 is the body text, hence i + 1. pugixml does not resolve namespaces, so the
        // queries match the prefix as written; a writer using another prefix than "wp" would fail
        // here.
        auto inline_ = paragraphs[i + 1].select_node(".//wp:inline").node();
        ASSERT_TRUE(inline_);
        EXPECT_EQ(attr(inline_.child("wp:extent"), "cx"), expected[i].cx);
        EXPECT_EQ(attr(inline_.child("wp:extent"), "cy"), expected[i].cy);
        auto blip = inline_.select_node(".//a:blip").node();
        EXPECT_EQ(targets[attr(blip, "r:embed")], expected[i].target);
    }
    auto first = paragraphs[1];
    EXPECT_EQ(attr(first.child("w:pPr").child("w:pStyle"), "w:val"), "Heading3");
    EXPECT_EQ(attr(first.child("w:pPr").child("w:jc"), "w:val"), "center");
    EXPECT_EQ(first.select_node(".//w:t").node().text().as_string(), std::string("土壤养分状况"));
    EXPECT_TRUE(first.select_node(".//w:br").node());
    EXPECT_EQ(attr(first.select_node(".//wp:docPr").node(), "descr"), "图<1>");
    // A picture without a title must not leave an empty text element behind.
    EXPECT_FALSE(paragraphs[2].select_node(".//w:t").node());
}

// Charts beside pictures: each chart its own part reached from the
// document, every drawing its own id (the pictures' as without charts),
// the values cached in the part, a blank value left out and texts that XML
// cannot hold taken out; a chart in a body made piece by piece is refused.
TEST(DocxPackage, ChartsArePartsOfTheirOwnBesidePictures) {
    formats::docx::Document doc = small_document();
    formats::docx::Picture picture;
    picture.png = std::string("\x89PNG\0\0\0\0 picture", 16);
    picture.width_px = picture.height_px = 10;
    formats::docx::Chart upright;
    upright.categories = {"a", "b"};
    upright.bars = {{"bars", {1.5, std::nullopt}, "D33A2C", {"1.5", ""}}};
    upright.lines = {{"line", {1.0, 1.0}, "000000", {}}};
    upright.height_cm = 5;
    formats::docx::Chart across;
    across.categories = {"<甲&乙>\x01"};
    across.bars = {{"一级", {3.0}, "1A7837", {}}, {"二级", {1.0}, "5AAE61", {}}};
    across.horizontal = true;
    across.grouping = formats::docx::Grouping::percent_stacked;
    doc.body = {picture, upright, picture, across};
    const std::string bytes = formats::docx::package(doc);
    expect_complete_package(bytes);

    auto package = docx_reader::open(bytes);
    auto document = docx_reader::xml(package, "word/document.xml");
    std::vector<std::string> ids, kinds;
    for (auto inline_ : document->select_nodes("//wp:inline")) {
        ids.push_back(attr(inline_.node().child("wp:docPr"), "id"));
        kinds.push_back(attr(inline_.node().select_node(".//a:graphicData").node(), "uri"));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "3", "2", "4"}));
    const std::string chart_uri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
    EXPECT_EQ(kinds[1], chart_uri);
    EXPECT_EQ(kinds[3], chart_uri);
    EXPECT_NE(kinds[0], chart_uri);

    auto first = docx_reader::xml(package, "word/charts/chart1.xml");
    ASSERT_TRUE(first);
    auto bar = first->select_node("//c:barChart/c:ser").node();
    EXPECT_EQ(std::string(bar.select_node("c:val//c:ptCount").node().attribute("val").value()),
              "2");
    auto points = bar.select_nodes("c:val//c:pt");
    ASSERT_EQ(points.size(), 1u);  // the blank value has no point
    EXPECT_EQ(std::string(points.first().node().child("c:v").text().as_string()), "1.5");
    EXPECT_TRUE(first->select_node("//c:lineChart/c:ser").node());

    auto second = docx_reader::xml(package, "word/charts/chart2.xml");
    ASSERT_TRUE(second);
    EXPECT_EQ(attr(second->select_node("//c:barDir").node(), "val"), "bar");
    EXPECT_EQ(attr(second->select_node("//c:grouping").node(), "val"), "percentStacked");
    EXPECT_EQ(attr(second->select_node("//c:catAx/c:scaling/c:orientation").node(), "val"),
              "maxMin");  // the first category on top
    EXPECT_FALSE(second->select_node("//c:lineChart").node());
    EXPECT_EQ(std::string(second->select_node("//c:cat//c:pt/c:v").node().text().as_string()),
              "<甲&乙>");
    EXPECT_FALSE(package.has("word/charts/chart3.xml"));

    formats::docx::Document pieces = small_document();
    pieces.more_body = [&](std::vector<formats::docx::Block>& blocks) {
        blocks.emplace_back(upright);
        return false;
    };
    EXPECT_THROW(formats::docx::package(pieces), std::runtime_error);
}

// Each chart's data in the workbook embedded beside it, read back with our
// own reader: the series' names in row 1, the categories in column A and
// each series' values below its name, a blank value a blank cell, texts as
// the chart caches them; the chart reaches it by a package relationship and
// leaves its cached values as they are on opening.
TEST(DocxPackage, EachChartCarriesAWorkbookOfItsValues) {
    formats::docx::Document doc = small_document();
    formats::docx::Chart upright;
    upright.categories = {"a\nkg", "b"};
    upright.bars = {{"bars", {1.5, std::nullopt}, "D33A2C", {}},
                    {"more", {0.1, 1e21}, "1A7837", {}}};
    upright.lines = {{"line", {1.0, 1.0}, "000000", {}}};
    formats::docx::Chart across;
    across.categories = {"<甲&乙>\x01"};
    across.bars = {{"一级", {3.0}, "1A7837", {}}};
    across.horizontal = true;
    doc.body = {upright, across};
    auto package = docx_reader::open(formats::docx::package(doc));
    ASSERT_TRUE(package.ok);

    const std::vector<Json> wanted = {
        Json::parse(R"([[null,"bars","more","line"],["a\nkg",1.5,0.1,1.0],)"
                    R"(["b",null,1e21,1.0]])"),
        Json::parse(R"([[null,"一级"],["<甲&乙>",3.0]])"),
    };
    TempDir dir;
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const std::string chart = "word/charts/chart" + std::to_string(n) + ".xml";
        auto space = docx_reader::xml(package, chart);
        auto data = space->child("c:chartSpace").last_child();
        EXPECT_STREQ(data.name(), "c:externalData");
        EXPECT_EQ(attr(data.child("c:autoUpdate"), "val"), "0");
        auto rels =
            docx_reader::xml(package, "word/charts/_rels/chart" + std::to_string(n) + ".xml.rels");
        auto rel = rels->child("Relationships")
                       .find_child_by_attribute("Relationship", "Id", attr(data, "r:id").c_str());
        EXPECT_EQ(attr(rel, "Type"),
                  "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package");
        const std::string book =
            "embeddings/Microsoft_Excel_Worksheet" + std::to_string(n) + ".xlsx";
        EXPECT_EQ(attr(rel, "Target"), "../" + book);
        const fs::path file = dir / ("book" + std::to_string(n) + ".xlsx");
        files::write_file_atomic(file, package.parts.at("word/" + book));
        EXPECT_EQ(Json(formats::read_xlsx(file.string(), {})), wanted[static_cast<size_t>(n - 1)]);
    }
}

// The archive: one document always gives the same bytes, whatever was
// packaged before it (the parts that recur are packed once and kept); a
// picture is stored as it is, every other part deflated, all with one time.
TEST(DocxPackage, ArchiveIsTheSameForTheSameDocumentAndStoresPictures) {
    formats::docx::Document a4 = small_document();
    formats::docx::Picture picture;
    // Zero bytes again need the explicit length: 4 + 8 + 8 = 20.
    picture.png = std::string("\x89PNG\0\0\0\0\0\0\0\0 picture", 20);
    picture.width_px = picture.height_px = 10;
    a4.body.push_back(picture);
    formats::docx::Document a5 = small_document();
    a5.page = formats::docx::kA5;

    // The A5 document goes between the two A4 ones on purpose: a kept part that wrongly depended
    // on the last page size would change the third package, which two A4 calls in a row could not
    // show.
    const std::string first = formats::docx::package(a4);
    const std::string a5_bytes = formats::docx::package(a5);
    EXPECT_EQ(formats::docx::package(a4), first);

    // The styles follow each document's page, not the one packaged before.
    auto tab_stop = [](const std::string& bytes) {
        auto styles = docx_reader::xml(docx_reader::open(bytes), "word/styles.xml");
        return attr(
            styles->select_node("//w:style[@w:styleId='Header']//w:tab[@w:val='right']").node(),
            "w:pos");
    };
    // The right tab stop of the header sits at the text width, which makes it a value that differs
    // with the page. The first document sets no page, so the default one is expected.
    EXPECT_EQ(tab_stop(first), std::to_string(formats::docx::Page{}.text_width()));
    EXPECT_EQ(tab_stop(a5_bytes), std::to_string(formats::docx::kA5.text_width()));

    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which belongs to the string; that string must
    // outlive the archive.
    zip_source_t* source = zip_source_buffer_create(first.data(), first.size(), 0, &error);
    ASSERT_TRUE(source);
    // ZIP_CHECKCONS makes libzip compare the archive's own records with each other and refuse to
    // open it if they disagree. Once opened, the archive owns the source, and zip_close releases
    // both.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_TRUE(archive);
    std::set<time_t> times;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st), 0);
        const std::string name = st.name;
        SCOPED_TRACE(name);
        EXPECT_EQ(st.comp_method,
                  name == "word/media/picture1.png" ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
        times.insert(st.mtime);
    }
    // A set keeps equal times once, so one element means every entry carries the same time; which
    // time it is stays open.
    EXPECT_EQ(times.size(), 1u);
    zip_close(archive);
    zip_error_fini(&error);
}

// A body made a piece at a time is the same document as the body given
// whole, across the pieces the writer puts out; a picture there, which no
// relationship could name, is refused.
TEST(DocxPackage, BodyMadePieceByPieceIsTheSameDocument) {
    formats::docx::Document whole = small_document();
    whole.page = formats::docx::kA4TwoA5;
    for (int i = 0; i < 20000; ++i) {  // past two chunks of the deflater's
        formats::docx::Paragraph p;
        p.break_before = i % 3 == 0 ? formats::docx::Break::column : formats::docx::Break::none;
        if (i % 5 == 0) p.frame = formats::docx::Frame{794, 11000 + i, 6803};
        formats::docx::Run run;
        run.text = "第" + std::to_string(i) + "段 <&>";
        p.runs.push_back(run);
        whole.body.push_back(p);
        if (i % 50 == 0) {
            formats::docx::Table table;
            table.rows.push_back({0.6, false, {formats::docx::Cell{{p}, true}}});
            whole.body.push_back(table);
        }
    }
    formats::docx::Document pieces = whole;
    pieces.body.resize(300);  // past one piece of the writer's
    std::size_t next = 300;
    pieces.more_body = [&](std::vector<formats::docx::Block>& blocks) {
        for (int k = 0; k < 7 && next < whole.body.size(); ++k)
            blocks.push_back(whole.body[next++]);
        return next < whole.body.size();
    };
    const auto a = docx_reader::open(formats::docx::package(whole));
    const auto b = docx_reader::open(formats::docx::package(pieces));
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_GT(a.parts.at("word/document.xml").size(), 2 * formats::deflate::kHoldMost);
    EXPECT_TRUE(a.parts.at("word/document.xml") == b.parts.at("word/document.xml"));
    EXPECT_NE(a.parts.at("word/document.xml").find("<w:cols w:num=\"2\" w:space=\"1644\"/>"),
              std::string::npos);
    expect_complete_package(formats::docx::package(pieces));

    formats::docx::Document picture = small_document();
    picture.more_body = [](std::vector<formats::docx::Block>& blocks) {
        blocks.push_back(formats::docx::Picture{});
        return false;
    };
    EXPECT_THROW(formats::docx::package(picture), std::runtime_error);
}

TEST(DocxPackage, TextIsEscapedAndWhatXmlCannotHoldIsLeftOut) {
    formats::docx::Document doc = small_document();
    auto& run = std::get<formats::docx::Paragraph>(doc.body[0]).runs[0];
    // The control characters 01 and 0B vanish, the invalid byte FF becomes the replacement
    // character, and both "\r\n" and a lone "\r" become one "\n". The tab and the last blank stay.
    run.text = "<a & \"b\">\x01x\x0b\xff y\r\nz\rw\t ";
    auto package = docx_reader::open(formats::docx::package(doc));
    auto xml = docx_reader::xml(package, "word/document.xml");
    // Only the first run is read, so line breaks and tabs must stay inside one run and not split
    // the text into several.
    auto r = xml->child("w:document").child("w:body").child("w:p").child("w:r");
    ASSERT_TRUE(r);
    EXPECT_EQ(docx_reader::text_of(r), "<a & \"b\">x\xEF\xBF\xBD y\nz\nw\t ");
    // Blanks at the ends of a piece survive.
    EXPECT_EQ(attr(r.child("w:t"), "xml:space"), "preserve");
    // U+FFFE and an encoded surrogate are well-placed bytes that XML still forbids; their six
    // bytes leave three replacement characters together. The valid four-byte character passes
    // unchanged.
    EXPECT_EQ(formats::docx::xml_safe("\xEF\xBF\xBE\xED\xA0\x80ok\xF0\x9F\x8C\xB1"),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDok\xF0\x9F\x8C\xB1");
}

// A table's separator row may give each column its width in cm; a width
// that is no number, or none a page could hold, leaves the column to share
// the rest.
TEST(Markup, SeparatorRowsGiveTheWidthsAPageCanHold) {
    const std::string huge(400, '9');
    // A 0 means no width given. The dashes are the rule and not a minus sign, so "-2-" is 2.
    // "1.2.3" is refused whole, not read as 1.2. The 400 nines exceed the range of a double,
    // 99999999 is a number but too wide, and 100 is still accepted.
    const std::vector<std::pair<std::string, std::vector<double>>> cases = {
        {"|---|---|", {0, 0}},
        {"| --3.5-- | :-: |", {3.5, 0}},
        {"|-.-|-2-|", {0, 2}},
        {"|--1.2.3--|-0-|", {0, 0}},
        {"|-" + huge + "-|-99999999-|-100-|", {0, 0, 100}},
    };
    for (const auto& [separator, widths] : cases) {
        SCOPED_TRACE(separator);
        formats::docx::Document doc =
            formats::markup::parse("| a | b |\n" + separator + "\n| c | d |\n");
        const formats::docx::Table* table = nullptr;
        // The body may hold other blocks beside the table, so the first block that is one is
        // taken; get_if gives null for the rest.
        for (const formats::docx::Block& block : doc.body)
            if (!table) table = std::get_if<formats::docx::Table>(&block);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->column_widths_cm, widths);
        // The heading row and one data row: the separator gives widths but is not a row itself.
        EXPECT_EQ(table->rows.size(), 2u);
        EXPECT_TRUE(formats::docx::package(doc).starts_with("PK"));
    }
}

TEST(ShippedDocuments, AreTheirSourcesWrittenByOurWriter) {
    const std::vector<std::pair<std::string, std::string>> documents = {
        {"docs/manual.md", "Tolvane帮助.docx"},
        {"data/docs/作物营养特点和施肥原理.md", "作物营养特点和施肥原理.docx"},
    };
    for (const auto& [source, shipped] : documents) {
        SCOPED_TRACE(shipped);
        auto text = files::read_file(source_dir() / source);
        auto bytes = files::read_file(source_dir() / "data" / shipped);
        ASSERT_TRUE(text && bytes);
        formats::docx::Document doc = formats::markup::parse(*text);
        doc.creator = "花生Ardavel";
        auto fresh = docx_reader::open(formats::docx::package(doc));
        auto present = docx_reader::open(*bytes);
        EXPECT_EQ(present.names, fresh.names);
        for (const auto& [name, part] : fresh.parts)
            EXPECT_TRUE(present.parts[name] == part)
                << name << " differs; rebuild it: ardavel-cli document " << source << " data/"
                << shipped;
        expect_complete_package(*bytes);
        EXPECT_FALSE(doc.title.empty());
    }
}

}  // namespace
