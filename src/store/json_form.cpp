#include "store/json_form.h"

#include <charconv>
#include <cmath>

#include "calc/numbers.h"

namespace store {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_escape(std::string& out, unsigned code) {
    char buf[6] = {'\\', 'u', kHex[(code >> 12) & 15], kHex[(code >> 8) & 15],
                   kHex[(code >> 4) & 15], kHex[code & 15]};
    out.append(buf, 6);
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

void write_string(std::string_view s, std::string& out) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        // Copy the longest run of characters that need no escape in one go.
        size_t run = i;
        while (run < s.size()) {
            auto c = static_cast<unsigned char>(s[run]);
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
            ++run;
        }
        out.append(s.data() + i, run - i);
        i = run;
        if (i >= s.size()) break;
        auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '"': out += "\\\""; ++i; continue;
            case '\\': out += "\\\\"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            case '\b': out += "\\b"; ++i; continue;
            case '\f': out += "\\f"; ++i; continue;
            default: break;
        }
        if (c < 0x80) {
            append_escape(out, c);
            ++i;
            continue;
        }
        unsigned code = decode_utf8(s, i);
        if (code >= 0x10000) {
            code -= 0x10000;
            append_escape(out, 0xD800 + (code >> 10));
            append_escape(out, 0xDC00 + (code & 0x3FF));
        } else {
            append_escape(out, code);
        }
    }
    out += '"';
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
                out += calc::shortest_text(d);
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
    write_json(value, out);
    return out;
}

std::optional<Json> parse_json(std::string_view text) {
    Json result = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (result.is_discarded()) return std::nullopt;
    return result;
}

}  // namespace store
