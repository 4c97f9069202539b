#include "store/json_list.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

namespace {

using calc::Json;

std::string text_of(const store::JsonListText& list) {
    std::ostringstream out;
    list.write(out);
    return out.str();
}

// The list's text is the one-shot dump of the same list, whatever its
// elements hold: texts needing escapes or not UTF-8, reals in every form,
// integers, nested values, empty ones.
TEST(JsonListText, IsTheDumpOfTheWholeList) {
    const double inf = std::numeric_limits<double>::infinity();
    Json record = Json::object();
    record["省"] = "山东省";
    record["地块"] = 12.0;
    record["氮"] = 45.47;
    record["钾"] = 0.1 + 0.2;
    record["tiny"] = 1e-05;
    record["huge"] = 1e16;
    record["negative zero"] = -0.0;
    record["not finite"] = inf;
    record["integer"] = 450;
    record["unsigned"] = 7u;
    record["escapes"] = std::string("a\"b\\c\n\t\x01\x7f/");
    record["not UTF-8"] = std::string("ab\xff\xc3(\xed\xa0\x80z");
    record[std::string("key\n\xff")] = "";
    record["beyond 16 bits"] = "𠀀";
    record["flags"] = Json::array({true, false, nullptr});
    record["nested"] = {{"a", Json::array({1.5, Json::object(), Json::array()})},
                        {"b", {{"c", "d"}}}};
    record["empty object"] = Json::object();

    const Json elements = Json::array({record, Json::object(), Json::array(), "text", 2.5, nullptr,
                                       Json::array({1, "x", Json::object({{"k", 1.0}})}), record});
    store::JsonListText list;
    Json whole = Json::array();
    EXPECT_EQ(text_of(list), "[]\n");
    for (const Json& element : elements) {
        list.add(element);
        whole.push_back(element);
        ASSERT_EQ(text_of(list), whole.dump(2, ' ', false, Json::error_handler_t::replace) + "\n")
            << whole.size() << " elements";
    }
    EXPECT_EQ(list.size(), elements.size());
    list.clear();
    EXPECT_EQ(text_of(list), "[]\n");
    list.add(2.5);
    EXPECT_EQ(text_of(list), "[\n  2.5\n]\n");
}

// A list longer than one piece of the text keeps every element in order.
TEST(JsonListText, ManyPiecesJoinInOrder) {
    store::JsonListText list;
    Json whole = Json::array();
    for (int i = 0; i < 60000; ++i) {
        Json element = {{"i", static_cast<double>(i)}, {"pad", std::string(100, 'x')}};
        list.add(element);
        whole.push_back(std::move(element));
    }
    EXPECT_EQ(text_of(list), whole.dump(2) + "\n");
}

}  // namespace
