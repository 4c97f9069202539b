/*
 * Checks the JSON text form in which data banks are kept. Parsing gives a value, or nothing when
 * the text is malformed or nested too deeply, and writing turns a value into one line of ASCII
 * with fixed separators. Key order and the difference between integers and reals have to survive
 * both directions. The comparison of two values is held to the same standard: it must say yes
 * exactly when their written forms agree.
 */
#include "store/json_form.h"

#include <gtest/gtest.h>

namespace {

using store::Json;

TEST(JsonFileForm, WritesOneEscapedLineWithTheProgramsSeparators) {
    Json bank = Json::object();
    bank["土壤养分"] = Json::array({Json{{"省", "山东"}, {"氮", 75.0}, {"pH", ""}}});
    bank["reals"] = Json::array({0.1, 450.0, 1e-05, 1e16, 0.1 + 0.2});
    bank["integers"] = Json::array({0, 450, -3});
    bank["beyond 16 bits"] = "𠀀";
    bank["controls"] = std::string("a\"b\\c\n\t\x01\x7f");
    bank["empty"] = Json::object();
    bank["list"] = Json::array();
    bank["flags"] = Json::array({true, false, nullptr});

    EXPECT_EQ(
        store::to_file_form(bank),
        R"({"\u571f\u58e4\u517b\u5206": [{"\u7701": "\u5c71\u4e1c", "\u6c2e": 75.0, "pH": ""}], )"
        R"("reals": [0.1, 450.0, 1e-05, 1e+16, 0.30000000000000004], )"
        R"("integers": [0, 450, -3], "beyond 16 bits": "\ud840\udc00", )"
        R"("controls": "a\"b\\c\n\t\u0001\u007f", "empty": {}, "list": [], )"
        R"("flags": [true, false, null]})");
}

TEST(JsonFileForm, RoundTripKeepsKeyOrderKindsAndBytes) {
    // Keys deliberately out of alphabetical order, integer next to real.
    const std::string text =
        R"j({"z": 1, "a": 1.0, "\u82b1\u751f": {"\u94be(K\u2082O)": 3.8, "b": [2, 2.5, "x"]}, "m": "\ud83c\udf31"})j";
    // The text is already in the written form, so reading and writing it again must give the same
    // bytes.
    auto parsed = store::parse_json(text);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE((*parsed)["z"].is_number_integer());
    EXPECT_TRUE((*parsed)["a"].is_number_float());
    EXPECT_EQ(parsed->begin().key(), "z");
    EXPECT_EQ((*parsed)["m"], "🌱");
    EXPECT_EQ(store::to_file_form(*parsed), text);
}

TEST(JsonFileForm, ReaderAcceptsAnyValidJson) {
    auto raw = store::parse_json("{\n  \"省\" : \"山东\",\"n\":[ 1 , 2e2 ]\n}");
    ASSERT_TRUE(raw);
    EXPECT_EQ((*raw)["省"], "山东");
    // Free spacing and 2e2 are accepted but not preserved: the writer puts out 200.0.
    EXPECT_EQ(store::to_file_form(*raw), R"({"\u7701": "\u5c71\u4e1c", "n": [1, 200.0]})");
    EXPECT_FALSE(store::parse_json("{\"a\": 1"));
    EXPECT_FALSE(store::parse_json(""));
    EXPECT_FALSE(store::parse_json("{} trailing"));
}

// Lists and objects nested deeper than a data bank ever needs are refused
// when read, wherever the nesting sits; the writer and the comparison need
// no stack for depth.
TEST(JsonFileForm, NestingIsBoundedWhenReadAndSafeWhenWritten) {
    // Wraps the inner text in depth brackets, so a depth of 2 around "1" gives [[1]].
    auto nested = [](size_t depth, const std::string& inside) {
        return std::string(depth, '[') + inside + std::string(depth, ']');
    };
    EXPECT_TRUE(store::parse_json(nested(store::kMaxJsonDepth, "")));
    EXPECT_FALSE(store::parse_json(nested(store::kMaxJsonDepth + 1, "")));
    EXPECT_FALSE(store::parse_json("{\"a\": " + nested(200000, "1") + "}"));
    EXPECT_FALSE(store::parse_json(std::string(200000, '[')));  // not even JSON
    // Brackets inside texts are no nesting.
    EXPECT_TRUE(store::parse_json("[\"" + std::string(1000, '[') + "\\\"{\"]"));

    // The deep value is built in memory because the parser would refuse it. The pointer follows
    // the newest list, which stays in place since nothing more is added to its parent. The
    // outermost list brings the depth to 200001.
    Json deep = Json::array();
    Json* inner = &deep;
    for (int i = 0; i < 200000; ++i) {
        inner->push_back(Json::array());
        inner = &inner->back();
    }
    inner->push_back(1);
    EXPECT_EQ(store::to_file_form(deep), nested(200001, "1"));
    EXPECT_TRUE(store::identical(deep, deep));
}

TEST(JsonFileForm, IdenticalMeansTheSameFileForm) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {R"({"a": 1, "b": [1.5, "x", null]})", R"({"a": 1, "b": [1.5, "x", null]})", true},
        {"1", "1.0", false},
        {"[1, -1]", "[1, -1]", true},  // signed and unsigned below
        {"0.0", "-0.0", false},
        {R"({"a": 1, "b": 2})", R"({"b": 2, "a": 1})", false},
        {"[1, [2]]", "[1, [2, 3]]", false},
        {R"([{"a": true}])", R"([{"a": false}])", false},
        {"[]", "{}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        Json a = Json::parse(c.a), b = Json::parse(c.b);
        // The parser stores 1 as unsigned. Making one side signed checks that this inner
        // difference, invisible in the file, does not count.
        if (a.is_array() && !a.empty() && a[0].is_number_unsigned()) a[0] = std::int64_t{1};
        // The second check ties the comparison to the writer, so neither can change its rules
        // alone.
        EXPECT_EQ(store::identical(a, b), c.same);
        EXPECT_EQ(store::to_file_form(a) == store::to_file_form(b), c.same);
    }
}

}  // namespace
