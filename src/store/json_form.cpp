#include "store/json_form.h"

#include <charconv>
#include <cmath>

#include "calc/numbers.h"

namespace store {
namespace {

constexpr char kHex[] = "0123456789abcdef";

char* put_escape(char* o, unsigned code) {
    o[0] = '\\';
    o[1] = 'u';
    o[2] = kHex[(code >> 12) & 15];
    o[3] = kHex[(code >> 8) & 15];
    o[4] = kHex[(code >> 4) & 15];
    o[5] = kHex[code & 15];
    return o + 6;
}

// Decodes one UTF-8 sequence starting at s[i]; returns the code point and
// advances i. Malformed bytes come back as U+FFFD, one byte at a time.
unsigned decode_utf8(std::string_view s, size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    int len = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    unsigned code = b0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        code = (code << 6) | (b & 0x3F);
    }
    bool overlong = (len == 3 && code < 0x800) || (len == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return code;
}

bool needs_escape(unsigned char c) { return c < 0x20 || c >= 0x7F || c == '"' || c == '\\'; }

void write_string(std::string_view s, std::string& out) {
    // At most 6 output bytes per input byte (a control byte becomes \u00XX);
    // write straight into the reserved space.
    size_t at = out.size();
    out.resize(at + 2 + 6 * s.size());
    char* o = out.data() + at;
    *o++ = '"';
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (!needs_escape(c)) {
            *o++ = static_cast<char>(c);
            ++i;
            continue;
        }
        const char* short_escape = nullptr;
        switch (c) {
            case '"': short_escape = "\\\""; break;
            case '\\': short_escape = "\\\\"; break;
            case '\n': short_escape = "\\n"; break;
            case '\r': short_escape = "\\r"; break;
            case '\t': short_escape = "\\t"; break;
            case '\b': short_escape = "\\b"; break;
            case '\f': short_escape = "\\f"; break;
            default: break;
        }
        if (short_escape) {
            *o++ = short_escape[0];
            *o++ = short_escape[1];
            ++i;
            continue;
        }
        if (c < 0x80) {
            o = put_escape(o, c);
            ++i;
            continue;
        }
        unsigned code = decode_utf8(s, i);
        if (code >= 0x10000) {
            code -= 0x10000;
            o = put_escape(o, 0xD800 + (code >> 10));
            o = put_escape(o, 0xDC00 + (code & 0x3FF));
        } else {
            o = put_escape(o, code);
        }
    }
    *o++ = '"';
    out.resize(static_cast<size_t>(o - out.data()));
}

}  // namespace

void write_json(const Json& value, std::string& out) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ", ";
                first = false;
                write_string(it.key(), out);
                out += ": ";
                write_json(it.value(), out);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) out += ", ";
                first = false;
                write_json(item, out);
            }
            out += ']';
            break;
        }
        case Json::value_t::string:
            write_string(value.get_ref<const std::string&>(), out);
            break;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::number_integer: {
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, value.get<std::int64_t>());
            out.append(buf, r.ptr);
            break;
        }
        case Json::value_t::number_unsigned: {
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, value.get<std::uint64_t>());
            out.append(buf, r.ptr);
            break;
        }
        case Json::value_t::number_float: {
            double d = value.get<double>();
            // JSON has no text for these; they never belong in the data bank.
            if (!std::isfinite(d))
                out += "null";
            else
                calc::append_shortest_text(d, out);
            break;
        }
        case Json::value_t::null:
        case Json::value_t::discarded:
        case Json::value_t::binary:
            out += "null";
            break;
    }
}

std::string to_file_form(const Json& value) {
    std::string out;
    out.reserve(1 << 16);
    write_json(value, out);
    return out;
}

std::optional<Json> parse_json(std::string_view text) {
    Json result = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (result.is_discarded()) return std::nullopt;
    return result;
}

}  // namespace store
