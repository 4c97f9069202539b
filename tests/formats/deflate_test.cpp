// The deflate of the writers' archives: streams made non-final and joined,
// a part deflated in chunks, and a workbook sheet that goes past a chunk.
#include "formats/deflate.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "formats/deflate_join.h"
#include "formats/table.h"
#include "formats/xlsx_writer.h"
#include "support/temp_dir.h"

namespace {

namespace deflate = formats::deflate;

// The bytes of a raw deflate stream, and whether it ends where its final
// block does (nothing left over, nothing missing).
std::string inflate_all(const std::string& packed, bool& whole) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    std::string out;
    std::string buffer(1 << 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = static_cast<uInt>(buffer.size());
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer.data(), buffer.size() - z.avail_out);
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    whole = status == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return out;
}

// Text of a sheet's kind, random bytes (stored blocks), runs of one byte.
std::string sample(const std::string& kind, std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out;
    while (out.size() < size) {
        if (kind == "random") {
            out += static_cast<char>(rng() & 0xFF);
        } else if (kind == "run") {
            out += 'a';
        } else {
            out += "<c r=\"B" + std::to_string(rng() % 100000) + "\"><v>" +
                   std::to_string(rng() % 20000 / 100.0) + "</v></c>";
        }
    }
    out.resize(size);
    return out;
}

// A stream made non-final is followed by another in one entry: the two
// inflate to both texts and end with the second. Short texts take fixed
// codes, random ones stored blocks, others dynamic codes; the sizes and
// levels put the last block's end on every bit of a byte.
TEST(DeflateJoin, StreamsMadeNonFinalFollowOneAnother) {
    unsigned seed = 1;
    for (const std::string kind : {"xml", "random", "run"})
        for (std::size_t size : {0, 1, 2, 5, 17, 100, 1000, 5000, 70000, 300000})
            for (int level : {1, 5, 7, 12}) {
                const std::string first = sample(kind, size, ++seed);
                const std::string second = sample("xml", 300, seed);
                const std::string joined =
                    deflate::non_final(first, level) + deflate::whole(second);
                bool whole = false;
                EXPECT_EQ(inflate_all(joined, whole), first + second)
                    << kind << " " << size << " level " << level;
                EXPECT_TRUE(whole) << kind << " " << size << " level " << level;
                // Alone, a stream made non-final has no end.
                inflate_all(deflate::non_final(first, level), whole);
                EXPECT_FALSE(whole) << kind << " " << size << " level " << level;
            }
}

TEST(DeflateJoin, StreamThatDoesNotReadIsLeftAsItIs) {
    for (std::string bad :
         {std::string(), std::string("\x07"), std::string("\xFF\xFF\xFF"),
          deflate::whole(sample("xml", 5000, 3)).substr(0, 100), deflate::whole("abc") + "x"}) {
        const std::string before = bad;
        EXPECT_FALSE(deflate::make_non_final(bad));
        EXPECT_EQ(bad, before);
    }
}

// A part larger than a chunk, given in pieces of every size, comes out of
// the packer as one stream of the same bytes with their CRC-32, ended by a
// final block or followed by another stream; an empty part is held (and
// deflated whole to nothing).
TEST(DeflatePacker, RoundTripOfAPartLargerThanAChunkAndOfAnEmptyPart) {
    const std::string part =
        sample("xml", 2 * deflate::kHoldMost + 12345, 5) + sample("random", 100000, 6);
    for (bool last : {true, false}) {
        std::string packed;
        std::size_t spills = 0;
        deflate::Packer packer(
            [&](std::string_view bytes) {
                packed.append(bytes);
                ++spills;
            },
            deflate::kSheetLevel);
        std::mt19937 rng(9);
        for (std::size_t at = 0; at < part.size();) {
            const std::size_t piece = std::min<std::size_t>(part.size() - at, rng() % 300000);
            packer.add(std::string_view(part).substr(at, piece));
            at += piece;
        }
        EXPECT_TRUE(packer.streaming());
        packer.end_stream(last);
        EXPECT_GE(spills, 3u);
        if (!last) packed += deflate::whole("</end>");
        bool whole = false;
        EXPECT_EQ(inflate_all(packed, whole), last ? part : part + "</end>");
        EXPECT_TRUE(whole);
        EXPECT_EQ(packer.size(), part.size());
        EXPECT_EQ(packer.crc(), crc32(0, reinterpret_cast<const Bytef*>(part.data()),
                                      static_cast<uInt>(part.size())));
    }

    deflate::Packer empty([](std::string_view) { ADD_FAILURE() << "nothing to spill"; },
                          deflate::kSheetLevel);
    empty.add("");
    EXPECT_FALSE(empty.streaming());
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.crc(), 0u);
    bool whole = false;
    EXPECT_EQ(inflate_all(deflate::whole(empty.held()), whole), "");
    EXPECT_TRUE(whole);
}

// A sheet larger than a chunk is deflated as its rows come and a small one
// after it whole: the archive is consistent (CRC-32 and sizes), and the
// rows read back as written.
TEST(XlsxWriter, SheetLargerThanAChunkReadsBack) {
    testing_support::TempDir dir;
    const std::string path = (dir / "big.xlsx").string();
    constexpr int kRows = 40000;
    formats::XlsxStream book(path, "大");
    for (int r = 0; r < kRows; ++r)
        ASSERT_TRUE(
            book.add_row(calc::Json::array({r, "第" + std::to_string(r) + "行 <&>", r * 0.25})));
    ASSERT_TRUE(book.add_sheet("小"));
    ASSERT_TRUE(book.add_row(calc::Json::array({"x"})));
    ASSERT_EQ(book.finish(), "");

    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << error;
    std::string sheet;
    for (const char* name : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat(archive, name, 0, &st), 0) << name;
        std::string bytes(st.size, '\0');
        zip_file_t* file = zip_fopen(archive, name, 0);
        ASSERT_NE(file, nullptr);
        // libzip checks the CRC-32 when the last byte is read.
        EXPECT_EQ(zip_fread(file, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
        char more = 0;
        EXPECT_EQ(zip_fread(file, &more, 1), 0) << name;
        zip_fclose(file);
        if (sheet.empty()) sheet = bytes;
    }
    zip_close(archive);
    EXPECT_GT(sheet.size(), 2 * deflate::kHoldMost);
    EXPECT_NE(sheet.find("<dimension ref=\"A1:C40000\"/>"), std::string::npos);
    EXPECT_NE(sheet.find("<t>第39999行 &lt;&amp;&gt;</t>"), std::string::npos);

    const formats::Table table = formats::read_xlsx(path, {});
    ASSERT_EQ(table.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(table[12345][1], "第12345行 <&>");
    EXPECT_EQ(table[kRows - 1][2], (kRows - 1) * 0.25);
}

}  // namespace
