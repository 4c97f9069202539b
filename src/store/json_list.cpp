#include "store/json_list.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

namespace store {

namespace {

constexpr std::size_t kPiece = std::size_t{4} << 20;

// The bytes of a text that dump() copies as they are: UTF-8 without
// control characters, quotes or backslashes.
bool plain(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 || c == '"' || c == '\\') return false;
            ++p;
            continue;
        }
        std::size_t n = 0;
        std::uint32_t code = 0, min = 0;
        if ((c & 0xE0) == 0xC0) {
            n = 1, min = 0x80, code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, min = 0x800, code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, min = 0x10000, code = c & 0x07u;
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - p) <= n) return false;
        for (std::size_t i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3Fu);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += n + 1;
    }
    return true;
}

}  // namespace

// nlohmann's own serializer, for what the plain form below does not cover:
// its output goes to the piece being written.
struct JsonListText::Writer {
    struct Output final : nlohmann::detail::output_adapter_protocol<char> {
        void write_character(char c) override { out->push_back(c); }
        void write_characters(const char* s, std::size_t n) override { out->append(s, n); }
        std::string* out = nullptr;
    };
    std::shared_ptr<Output> output = std::make_shared<Output>();
    nlohmann::detail::serializer<calc::Json> json{output, ' ',
                                                  calc::Json::error_handler_t::replace};

    void dump(const calc::Json& value, unsigned indent, std::string& out) {
        output->out = &out;
        json.dump(value, true, false, 2, indent);
    }
};

JsonListText::JsonListText() : writer_(std::make_unique<Writer>()) {}
JsonListText::~JsonListText() = default;

std::string& JsonListText::piece() {
    if (pieces_.empty() || pieces_.back().size() >= kPiece) {
        pieces_.emplace_back();
        pieces_.back().reserve(kPiece + kPiece / 8);
    }
    return pieces_.back();
}

void JsonListText::text(const std::string& s, std::string& out) {
    if (!plain(s)) {
        writer_->dump(calc::Json(s), 0, out);
        return;
    }
    out += '"';
    out += s;
    out += '"';
}

// The serializer's own form of a finite real.
void JsonListText::real(double x, std::string& out) {
    std::array<char, 64> digits;  // NOLINT(cppcoreguidelines-pro-type-member-init): written
    char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), x);
    out.append(digits.data(), end);
}

// As the serializer writes a value `in` spaces in: texts, reals, booleans
// and nulls here, anything else by the serializer.
void JsonListText::value(const calc::Json& v, unsigned in, std::string& out) {
    switch (v.type()) {
        case calc::Json::value_t::string:
            text(v.get_ref<const std::string&>(), out);
            return;
        case calc::Json::value_t::number_float: {
            const double x = v.get<double>();
            if (!std::isfinite(x)) {
                out += "null";
                return;
            }
            real(x, out);
            return;
        }
        case calc::Json::value_t::null:
            out += "null";
            return;
        case calc::Json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            return;
        default:
            writer_->dump(v, in, out);
            return;
    }
}

// An element one level in, an object as the serializer writes it.
void JsonListText::add(const calc::Json& element) {
    std::string& out = piece();
    out += count_++ == 0 ? "[\n  " : ",\n  ";
    if (!element.is_object() || element.empty()) {
        value(element, 2, out);
        return;
    }
    out += "{\n";
    bool first = true;
    for (const auto& [key, item] : element.get_ref<const calc::Json::object_t&>()) {
        if (!first) out += ",\n";
        first = false;
        out += "    ";
        text(key, out);
        out += ": ";
        value(item, 4, out);
    }
    out += "\n  }";
}

void JsonListText::add(calc::Json&& element) {
    add(std::as_const(element));
    // The values of an object freed one by one: its own destructor would
    // first move them all to a list of its own (so as never to recurse).
    if (element.is_object()) element.get_ref<calc::Json::object_t&>().clear();
}

void JsonListText::clear() {
    pieces_.clear();
    count_ = 0;
}

void JsonListText::write(std::ostream& out) const {
    for (const std::string& piece : pieces_)
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    out << (count_ == 0 ? "[]\n" : "\n]\n");
}

}  // namespace store
