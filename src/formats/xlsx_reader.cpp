// ".xlsx" workbooks: the active sheet, read with libzip and a scanner of the
// sheet's XML; the workbook's small parts (relationships, styles, shared
// strings) with pugixml.
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "formats/table.h"

namespace formats {

namespace {

constexpr std::size_t kMaxRows = 1048576;
constexpr std::size_t kMaxColumns = 16384;

// ---------------------------------------------------------------- package

class Package {
  public:
    explicit Package(const std::string& path) {
        int error = 0;
        zip_ = ::zip_open(path.c_str(), ZIP_RDONLY, &error);
        if (!zip_) {
            if (error == ZIP_ER_OPEN || error == ZIP_ER_READ || error == ZIP_ER_NOENT)
                throw Failure(reason::unreadable);
            throw Failure(reason::not_xlsx);
        }
    }
    ~Package() {
        if (zip_) ::zip_discard(zip_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // A part opened for reading, with its size when known (else 0); null
    // when there is no such part.
    zip_file_t* open(const std::string& name, std::size_t& size) const {
        zip_int64_t index = ::zip_name_locate(zip_, name.c_str(), 0);
        if (index < 0) index = ::zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE);
        if (index < 0) return nullptr;
        zip_stat_t st;
        zip_stat_init(&st);
        if (::zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0)
            throw Failure(reason::not_xlsx);
        zip_file_t* file = ::zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
        if (!file) throw Failure(reason::not_xlsx);
        size = (st.valid & ZIP_STAT_SIZE) ? static_cast<std::size_t>(st.size) : 0;
        return file;
    }

    // The whole content of a part, or no value when there is none.
    std::optional<std::string> read(const std::string& name) const {
        std::size_t size = 0;
        zip_file_t* file = open(name, size);
        if (!file) return std::nullopt;
        std::string bytes;
        std::size_t done = 0;
        bytes.resize(size);
        while (true) {
            if (done == bytes.size())
                bytes.resize(std::max<std::size_t>(bytes.size() * 2, 1 << 16));
            zip_int64_t n = ::zip_fread(file, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                ::zip_fclose(file);
                throw Failure(reason::not_xlsx);
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
        ::zip_fclose(file);
        return bytes;
    }

  private:
    zip_t* zip_ = nullptr;
};

// ---------------------------------------------------------------- small parts

std::string_view local_name(const char* name) {
    std::string_view n = name;
    auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node child(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node c : node.children())
        if (local_name(c.name()) == name) return c;
    return {};
}

pugi::xml_attribute attribute(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute a : node.attributes())
        if (local_name(a.name()) == name) return a;
    return {};
}

pugi::xml_document parse_part(const std::string& bytes) {
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        throw Failure(reason::not_xlsx);
    return doc;
}

std::string folder_of(const std::string& part) {
    auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

// A relationship target as a part name.
std::string resolve(const std::string& folder, const std::string& target) {
    std::string joined = !target.empty() && target[0] == '/'
                             ? target.substr(1)
                             : (folder.empty() ? target : folder + "/" + target);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : "/") + part;
    return out;
}

struct Relationship {
    std::string type;
    std::string target;  // as a part name
};

// The relationships of `part`, by id.
std::map<std::string, Relationship> relationships(const Package& package, const std::string& part) {
    std::map<std::string, Relationship> out;
    std::string folder = folder_of(part);
    std::string name = part.substr(part.rfind('/') == std::string::npos ? 0 : part.rfind('/') + 1);
    auto bytes = package.read((folder.empty() ? "" : folder + "/") + "_rels/" + name + ".rels");
    if (!bytes) return out;
    pugi::xml_document doc = parse_part(*bytes);
    for (pugi::xml_node r : doc.document_element().children()) {
        if (local_name(r.name()) != "Relationship") continue;
        if (std::string_view(attribute(r, "TargetMode").value()) == "External") continue;
        out[attribute(r, "Id").value()] = {attribute(r, "Type").value(),
                                           resolve(folder, attribute(r, "Target").value())};
    }
    return out;
}

const Relationship* of_type(const std::map<std::string, Relationship>& rels,
                            std::string_view type) {
    for (const auto& [id, rel] : rels) {
        std::string_view t = rel.type;
        if (t.size() >= type.size() && t.substr(t.size() - type.size()) == type) return &rel;
    }
    return nullptr;
}

// Texts may carry characters as "_xHHHH_".
std::string unescape_text(std::string text) {
    if (text.find("_x") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned code = 0;
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
            std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16).ptr ==
                text.data() + i + 6 &&
            (code < 0xD800 || code > 0xDFFF)) {
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The text of a string item: plain or in rich-text runs; phonetic runs left out.
void string_item_text(pugi::xml_node node, std::string& out) {
    for (pugi::xml_node c : node.children()) {
        std::string_view name = local_name(c.name());
        if (name == "t")
            out += c.child_value();
        else if (name == "r")
            string_item_text(c, out);
    }
}

std::vector<std::string> shared_strings(const Package& package, const std::string& part) {
    std::vector<std::string> out;
    auto bytes = package.read(part);
    if (!bytes) return out;
    pugi::xml_document doc = parse_part(*bytes);
    for (pugi::xml_node si : doc.document_element().children()) {
        if (local_name(si.name()) != "si") continue;
        std::string text;
        string_item_text(si, text);
        out.push_back(unescape_text(std::move(text)));
        if (!is_utf8(out.back())) throw Failure(reason::not_xlsx);
    }
    return out;
}

// ---------------------------------------------------------------- dates

enum class DateKind : std::uint8_t { none, date, time, date_time };

DateKind builtin_date_kind(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) ||
        id == 57 || id == 58)
        return DateKind::date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 ||
        id == 56)
        return DateKind::time;
    if (id == 22) return DateKind::date_time;
    return DateKind::none;
}

// A number format code shows a date or a time when it holds y, m, d, h or s
// outside quoted texts, escaped characters and bracketed sections (other
// than the elapsed-time ones [h], [mm], [ss]).
DateKind format_date_kind(std::string_view code) {
    bool y_or_d = false, m = false, h_or_s = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == '"') {
            auto end = code.find('"', i + 1);
            if (end == std::string_view::npos) break;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            auto end = code.find(']', i + 1);
            if (end == std::string_view::npos) break;
            std::string_view inside = code.substr(i + 1, end - i - 1);
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) {
                if (inside.find_first_of("hHsS") != std::string_view::npos)
                    h_or_s = true;
                else
                    m = true;
            }
            i = end;
        } else {
            switch (c | 0x20) {
                case 'y':
                case 'd':
                    y_or_d = true;
                    break;
                case 'm':
                    m = true;
                    break;
                case 'h':
                case 's':
                    h_or_s = true;
                    break;
                default:
                    break;
            }
        }
    }
    bool date = y_or_d || (m && !h_or_s);
    if (date && h_or_s) return DateKind::date_time;
    if (date) return DateKind::date;
    if (h_or_s) return DateKind::time;
    return DateKind::none;
}

// For each cell format (the cells' "s" attribute), its kind of date.
std::vector<DateKind> cell_date_kinds(const Package& package, const std::string& part) {
    std::vector<DateKind> out;
    auto bytes = package.read(part);
    if (!bytes) return out;
    pugi::xml_document doc = parse_part(*bytes);
    pugi::xml_node root = doc.document_element();
    std::map<int, DateKind> custom;
    for (pugi::xml_node f : child(root, "numFmts").children())
        if (local_name(f.name()) == "numFmt")
            custom[attribute(f, "numFmtId").as_int(-1)] =
                format_date_kind(attribute(f, "formatCode").value());
    for (pugi::xml_node xf : child(root, "cellXfs").children()) {
        if (local_name(xf.name()) != "xf") continue;
        int id = attribute(xf, "numFmtId").as_int(0);
        auto it = custom.find(id);
        out.push_back(it != custom.end() ? it->second : builtin_date_kind(id));
    }
    return out;
}

// Days since 1970-01-01 as year, month, day (proleptic Gregorian).
void civil_from_days(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(year + (m <= 2));
}

// A date serial number as ISO text, or no value when it is out of range.
std::optional<std::string> date_text(double serial, bool date1904, DateKind kind) {
    if (!(serial >= 0) || serial > 2958466) return std::nullopt;
    auto days = static_cast<std::int64_t>(std::floor(serial));
    auto seconds =
        static_cast<std::int64_t>(std::llround((serial - static_cast<double>(days)) * 86400));
    if (seconds >= 86400) ++days, seconds -= 86400;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    if (kind == DateKind::time && days == 0) return std::string(time);

    // 1900 system: day 1 is 1900-01-01, and day 60 the 29 February 1900 that
    // the format counts but the calendar lacks; from day 61 on, day 25569 is
    // 1970-01-01.
    std::int64_t unix_days = date1904 ? days - 24107 : (days >= 61 ? days - 25569 : days - 25568);
    int y;
    unsigned m, d;
    civil_from_days(unix_days, y, m, d);
    char date[48];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", y, m, d);
    std::string text = date;
    if (kind != DateKind::date || seconds != 0) text += std::string(" ") + time;
    return text;
}

// ---------------------------------------------------------------- formulas

bool is_name_char(char c) {
    auto u = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || u >= 0x80;
}

std::string column_letters(std::size_t column) {  // 1 -> "A"
    std::string s;
    while (column > 0) {
        s.insert(s.begin(), static_cast<char>('A' + (column - 1) % 26));
        column = (column - 1) / 26;
    }
    return s;
}

// The formula of a shared-formula cell: the first cell's formula with its
// relative cell references moved by the distance between the cells.
std::string translate_formula(std::string_view f, std::int64_t rows, std::int64_t columns) {
    std::string out;
    std::size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < f.size()) {
                if (f[j] == c) {
                    if (j + 1 < f.size() && f[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, f.size());
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        if ((c == '$' || (c >= 'A' && c <= 'Z')) && (i == 0 || !is_name_char(f[i - 1]))) {
            std::size_t j = i;
            bool abs_col = f[j] == '$';
            if (abs_col) ++j;
            std::size_t letters = j;
            while (j < f.size() && f[j] >= 'A' && f[j] <= 'Z' && j - letters < 3) ++j;
            std::size_t letters_end = j;
            bool abs_row = j < f.size() && f[j] == '$';
            if (abs_row) ++j;
            std::size_t digits = j;
            while (j < f.size() && f[j] >= '0' && f[j] <= '9') ++j;
            bool follows = j < f.size() && (is_name_char(f[j]) || f[j] == '(');
            if (letters_end > letters && j > digits && !follows) {
                std::int64_t col = 0;
                for (std::size_t k = letters; k < letters_end; ++k)
                    col = col * 26 + (f[k] - 'A' + 1);
                std::int64_t row = 0;
                std::from_chars(f.data() + digits, f.data() + j, row);
                if (!abs_col) col += columns;
                if (!abs_row) row += rows;
                if (col < 1 || row < 1 || col > static_cast<std::int64_t>(kMaxColumns) ||
                    row > static_cast<std::int64_t>(kMaxRows)) {
                    out += "#REF!";
                } else {
                    if (abs_col) out += '$';
                    out += column_letters(static_cast<std::size_t>(col));
                    if (abs_row) out += '$';
                    out += std::to_string(row);
                }
                i = j;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// ---------------------------------------------------------------- sheet

void append_decoded(std::string_view raw, std::string& out) {
    std::size_t amp = raw.find('&');
    if (amp == std::string_view::npos) {
        out.append(raw);
        return;
    }
    while (!raw.empty()) {
        amp = raw.find('&');
        out.append(raw.substr(0, amp));
        if (amp == std::string_view::npos) return;
        raw.remove_prefix(amp);
        std::size_t semi = raw.find(';');
        if (semi == std::string_view::npos) {
            out.append(raw);
            return;
        }
        std::string_view entity = raw.substr(1, semi - 1);
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (!entity.empty() && entity[0] == '#') {
            unsigned code = 0;
            bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
            std::string_view digits = entity.substr(hex ? 2 : 1);
            std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (code >> 18));
                out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
        } else {
            out.append(raw.substr(0, semi + 1));
        }
        raw.remove_prefix(semi + 1);
    }
}

// Equality of short names, without a call to memcmp.
bool is(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Calls visit(local name, raw value) for each attribute in a tag's attribute
// text.
template <class Visit>
void for_each_attribute(std::string_view attrs, Visit&& visit) {
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < attrs.size()) {
        while (i < attrs.size() && blank(attrs[i])) ++i;
        std::size_t start = i;
        while (i < attrs.size() && attrs[i] != '=' && !blank(attrs[i])) ++i;
        std::string_view key = attrs.substr(start, i - start);
        while (i < attrs.size() && (blank(attrs[i]) || attrs[i] == '=')) ++i;
        if (i >= attrs.size()) return;
        char quote = attrs[i];
        if (quote != '"' && quote != '\'') return;
        std::size_t end = attrs.find(quote, i + 1);
        if (end == std::string_view::npos) return;
        std::string_view value = attrs.substr(i + 1, end - i - 1);
        i = end + 1;
        auto colon = key.find(':');
        if (colon != std::string_view::npos) key.remove_prefix(colon + 1);
        visit(key, value);
    }
}

// The raw value of the attribute of that local name.
std::optional<std::string_view> find_attribute(std::string_view attrs, std::string_view name) {
    std::optional<std::string_view> found;
    for_each_attribute(attrs, [&](std::string_view key, std::string_view value) {
        if (!found && is(key, name)) found = value;
    });
    return found;
}

// "C5" -> column 3, row 5; a reference without digits leaves `row` as it is.
bool parse_reference(std::string_view ref, std::size_t& column, std::size_t& row) {
    std::size_t i = 0, col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z')
        col = col * 26 + static_cast<std::size_t>(ref[i++] - 'A' + 1);
    if (col == 0 || col > kMaxColumns) return false;
    column = col;
    if (i < ref.size()) {
        std::size_t r = 0;
        auto res = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
        if (res.ptr != ref.data() + ref.size() || r == 0 || r > kMaxRows) return false;
        row = r;
    }
    return true;
}

struct SharedFormula {
    std::string formula;
    std::size_t row = 0;
    std::size_t column = 0;
};

struct SheetContext {
    const std::vector<std::string>& strings;
    const std::vector<DateKind>& date_kinds;
    bool date1904 = false;
};

// Reads the cells of a sheet's XML, handed over in parts that each end
// with a row.
class SheetScanner {
  public:
    SheetScanner(const SheetContext& context, const Progress& progress, std::size_t size)
        : context_(context), report_(progress, size, std::max<std::size_t>(size / 100, 1 << 16)) {}

    // Reads one part; false once the sheet's data has ended.
    bool scan(std::string_view xml) {
        std::size_t p = 0;
        while (true) {
            std::size_t lt = xml.find('<', p);
            if (lt == std::string_view::npos) break;
            if (capture) append_decoded(xml.substr(p, lt - p), *capture);
            std::string_view rest = xml.substr(lt);
            if (lt + 1 < xml.size() && (xml[lt + 1] == '!' || xml[lt + 1] == '?')) {
                if (rest.starts_with("<!--")) {
                    auto end = xml.find("-->", lt);
                    if (end == std::string_view::npos) break;
                    p = end + 3;
                    continue;
                }
                if (rest.starts_with("<![CDATA[")) {
                    auto end = xml.find("]]>", lt);
                    if (end == std::string_view::npos) break;
                    if (capture) capture->append(xml.substr(lt + 9, end - lt - 9));
                    p = end + 3;
                    continue;
                }
                auto end = xml.find('>', lt);
                if (end == std::string_view::npos) break;
                p = end + 1;
                continue;
            }
            // The end of the tag; attribute values may hold '>'.
            std::size_t gt = lt + 1;
            char quote = 0;
            for (; gt < xml.size(); ++gt) {
                char c = xml[gt];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (gt >= xml.size()) throw Failure(reason::not_xlsx);
            p = gt + 1;
            bool closing = xml[lt + 1] == '/';
            bool self_closing = xml[gt - 1] == '/';
            std::size_t name_start = lt + 1 + (closing ? 1 : 0);
            std::size_t name_end = name_start;
            while (name_end < gt && xml[name_end] != ' ' && xml[name_end] != '\t' &&
                   xml[name_end] != '\n' && xml[name_end] != '\r' && xml[name_end] != '/' &&
                   xml[name_end] != '>')
                ++name_end;
            std::string_view name = xml.substr(name_start, name_end - name_start);
            if (auto colon = name.find(':'); colon != std::string_view::npos)
                name.remove_prefix(colon + 1);
            std::string_view attrs = xml.substr(name_end, gt - name_end - (self_closing ? 1 : 0));

            if (closing) {
                if (is(name, "c")) {
                    if (in_cell) finish_cell();
                    in_cell = false;
                    capture = nullptr;
                } else if (is(name, "v") || is(name, "f") || is(name, "t")) {
                    capture = nullptr;
                } else if (is(name, "is")) {
                    in_is = false;
                } else if (is(name, "rPh")) {
                    in_phonetic = false;
                } else if (is(name, "sheetData")) {
                    return false;
                }
                continue;
            }
            if (is(name, "row")) {
                auto r = find_attribute(attrs, "r");
                std::size_t number = 0;
                if (r &&
                    std::from_chars(r->data(), r->data() + r->size(), number).ec == std::errc() &&
                    number > 0) {
                    if (number > kMaxRows) throw Failure(reason::not_xlsx);
                    row = number;
                } else {
                    ++row;
                }
                column = 0;
                report_(offset_ + lt);
            } else if (is(name, "c")) {
                if (row == 0) row = 1;
                std::optional<std::string_view> r;
                type = "n";
                style = {};
                for_each_attribute(attrs, [&](std::string_view key, std::string_view value) {
                    if (is(key, "r"))
                        r = value;
                    else if (is(key, "t"))
                        type = value;
                    else if (is(key, "s"))
                        style = value;
                });
                std::size_t next_column = column + 1;
                if (r) {
                    if (!parse_reference(*r, next_column, row)) throw Failure(reason::not_xlsx);
                } else if (next_column > kMaxColumns) {
                    throw Failure(reason::not_xlsx);
                }
                column = next_column;
                has_v = has_f = has_is = false;
                in_is = in_phonetic = false;
                v_text.clear();
                f_text.clear();
                is_text.clear();
                capture = nullptr;
                in_cell = !self_closing;
            } else if (!in_cell) {
                continue;
            } else if (is(name, "v")) {
                has_v = true;
                capture = self_closing ? nullptr : &v_text;
            } else if (is(name, "f")) {
                has_f = true;
                f_type = find_attribute(attrs, "t").value_or("");
                f_si = find_attribute(attrs, "si").value_or("");
                f_ref = find_attribute(attrs, "ref").value_or("");
                capture = self_closing ? nullptr : &f_text;
            } else if (is(name, "is")) {
                in_is = has_is = !self_closing;
                has_is = true;
            } else if (is(name, "rPh")) {
                in_phonetic = !self_closing;
            } else if (is(name, "t") && in_is && !in_phonetic) {
                capture = self_closing ? nullptr : &is_text;
            }
        }
        offset_ += xml.size();
        return true;
    }

    // Every row from the first to the last used one, each as wide as the
    // widest.
    Table finish() {
        report_(report_.total());
        for (Row& cells : table) cells.resize(max_column);
        return std::move(table);
    }

  private:
    void finish_cell() {
        Json value;
        if (has_f) {
            std::string formula = std::move(f_text);
            if (is(f_type, "shared") && !f_si.empty()) {
                auto it = shared.find(f_si);
                if (!f_ref.empty() || it == shared.end()) {
                    shared[std::string(f_si)] = {formula, row, column};
                } else if (formula.empty()) {
                    formula = translate_formula(
                        it->second.formula,
                        static_cast<std::int64_t>(row) - static_cast<std::int64_t>(it->second.row),
                        static_cast<std::int64_t>(column) -
                            static_cast<std::int64_t>(it->second.column));
                }
            }
            value = "=" + formula;
        } else if (is(type, "inlineStr")) {
            if (has_is) value = unescape_text(std::move(is_text));
        } else if (has_v) {
            if (is(type, "s")) {
                std::size_t index = 0;
                auto res = std::from_chars(v_text.data(), v_text.data() + v_text.size(), index);
                if (res.ec != std::errc() || index >= context_.strings.size())
                    throw Failure(reason::not_xlsx);
                value = context_.strings[index];
            } else if (is(type, "str") || is(type, "e")) {
                value = unescape_text(std::move(v_text));
            } else if (is(type, "b")) {
                value = (v_text == "1" || v_text == "true") ? 1.0 : 0.0;
            } else if (is(type, "d")) {
                std::string text = std::move(v_text);
                std::replace(text.begin(), text.end(), 'T', ' ');
                value = text;
            } else {
                std::string_view digits = v_text;
                while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
                while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
                if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
                double number = 0;
                auto res = std::from_chars(digits.data(), digits.data() + digits.size(), number);
                if (res.ec != std::errc() || res.ptr != digits.data() + digits.size() ||
                    !std::isfinite(number)) {
                    value = std::move(v_text);
                } else {
                    value = number;
                    std::size_t s = 0;
                    if (!style.empty() &&
                        std::from_chars(style.data(), style.data() + style.size(), s).ec ==
                            std::errc() &&
                        s < context_.date_kinds.size() &&
                        context_.date_kinds[s] != DateKind::none) {
                        if (auto text =
                                date_text(number, context_.date1904, context_.date_kinds[s]))
                            value = std::move(*text);
                    }
                }
            }
        }
        if (value.is_null()) return;
        // Shared strings were checked when they were read.
        if (value.is_string() && !is(type, "s") && !is_utf8(value.get_ref<const std::string&>()))
            throw Failure(reason::not_xlsx);
        if (table.size() < row) table.resize(row);
        Row& cells = table[row - 1];
        if (cells.size() < column) {
            if (cells.capacity() < column) cells.reserve(std::max(column, max_column));
            cells.resize(column);
        }
        cells[column - 1] = std::move(value);
        max_column = std::max(max_column, column);
    }

    const SheetContext& context_;
    Reporter report_;
    std::size_t offset_ = 0;
    Table table;
    std::size_t max_column = 0;
    std::map<std::string, SharedFormula, std::less<>> shared;
    std::size_t row = 0, column = 0;
    // The cell being read.
    bool in_cell = false, in_is = false, in_phonetic = false;
    bool has_v = false, has_f = false, has_is = false;
    std::string_view type, style, f_type, f_si, f_ref;
    std::string v_text, f_text, is_text;
    std::string* capture = nullptr;
};

// Where the last complete row of `xml` ends ("</row>", with any prefix), or 0.
std::size_t end_of_last_row(std::string_view xml) {
    std::size_t pos = xml.rfind("row>");
    while (pos != std::string_view::npos && pos > 0) {
        std::size_t lt = xml.rfind('<', pos);
        if (lt != std::string_view::npos && lt + 1 < xml.size() && xml[lt + 1] == '/' &&
            (pos == lt + 2 || xml[pos - 1] == ':'))
            return pos + 4;
        pos = xml.rfind("row>", pos - 1);
    }
    return 0;
}

// Decompresses the sheet a megabyte at a time and reads each stretch of
// whole rows as it comes.
Table scan_sheet(const Package& package, const std::string& part, const SheetContext& context,
                 const Progress& progress) {
    std::size_t size = 0;
    zip_file_t* file = package.open(part, size);
    if (!file) throw Failure(reason::not_xlsx);
    SheetScanner scanner(context, progress, size);
    constexpr std::size_t kChunk = 1 << 20;
    std::string buffer;
    try {
        while (true) {
            std::size_t kept = buffer.size();
            buffer.resize(kept + kChunk);
            zip_int64_t n = ::zip_fread(file, buffer.data() + kept, kChunk);
            if (n < 0) throw Failure(reason::not_xlsx);
            buffer.resize(kept + static_cast<std::size_t>(n));
            bool done = n == 0;
            std::size_t cut = done ? buffer.size() : end_of_last_row(buffer);
            if (cut > 0) {
                if (!scanner.scan(std::string_view(buffer).substr(0, cut))) break;
                buffer.erase(0, cut);
            }
            if (done) break;
        }
    } catch (...) {
        ::zip_fclose(file);
        throw;
    }
    ::zip_fclose(file);
    return scanner.finish();
}

}  // namespace

Table read_xlsx(const std::string& path, const Progress& progress) {
    Package package(path);

    std::string workbook = "xl/workbook.xml";
    auto root_rels = relationships(package, "");
    if (const Relationship* office = of_type(root_rels, "/officeDocument"))
        workbook = office->target;
    auto workbook_bytes = package.read(workbook);
    if (!workbook_bytes) throw Failure(reason::not_xlsx);
    pugi::xml_document doc = parse_part(*workbook_bytes);
    pugi::xml_node root = doc.document_element();
    auto rels = relationships(package, workbook);

    // The active sheet: bookViews' activeTab, counted over every sheet.
    std::size_t active = 0;
    if (pugi::xml_node view = child(child(root, "bookViews"), "workbookView"))
        active = attribute(view, "activeTab").as_uint(0);
    std::vector<std::string> sheet_ids;
    for (pugi::xml_node sheet : child(root, "sheets").children())
        if (local_name(sheet.name()) == "sheet")
            sheet_ids.push_back(attribute(sheet, "id").value());
    if (sheet_ids.empty()) throw Failure(reason::not_xlsx);
    if (active >= sheet_ids.size()) active = 0;
    auto sheet_rel = rels.find(sheet_ids[active]);
    if (sheet_rel == rels.end()) throw Failure(reason::not_xlsx);
    std::string_view date1904 = attribute(child(root, "workbookPr"), "date1904").value();

    std::vector<std::string> strings;
    if (const Relationship* sst = of_type(rels, "/sharedStrings"))
        strings = shared_strings(package, sst->target);
    std::vector<DateKind> date_kinds;
    if (const Relationship* styles = of_type(rels, "/styles"))
        date_kinds = cell_date_kinds(package, styles->target);

    SheetContext context{strings, date_kinds, date1904 == "1" || date1904 == "true"};
    return scan_sheet(package, sheet_rel->second.target, context, progress);
}

}  // namespace formats
