// The parts that describe a .docx package, and the archive (a zip file)
// that holds them.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "formats/docx_parts.h"

namespace formats::docx::parts {

std::string picture_id(int n) {
    return "rIdPicture" + std::to_string(n);
}

std::string picture_part(int n) {
    return "media/picture" + std::to_string(n) + ".png";
}

std::string content_types_part(bool header, bool footer, bool pictures, int charts) {
    auto override_part = [](const char* part, const char* type) {
        return std::string("<Override PartName=\"") + part + "\" ContentType=\"" + type + "\"/>";
    };
    const std::string wml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    std::string text =
        std::string(kDeclaration) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
        (pictures ? "<Default Extension=\"png\" ContentType=\"image/png\"/>" : "") +
        (charts > 0 ? "<Default Extension=\"xlsx\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.spreadsheetml.sheet\"/>"
                    : "") +
        override_part("/word/document.xml", (wml + "document.main+xml").c_str()) +
        override_part("/word/styles.xml", (wml + "styles+xml").c_str()) +
        override_part("/word/settings.xml", (wml + "settings+xml").c_str()) +
        override_part("/word/fontTable.xml", (wml + "fontTable+xml").c_str());
    if (header) text += override_part("/word/header1.xml", (wml + "header+xml").c_str());
    if (footer) text += override_part("/word/footer1.xml", (wml + "footer+xml").c_str());
    for (int n = 1; n <= charts; ++n)
        text += override_part(("/word/" + chart_part(n)).c_str(),
                              "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    text += override_part("/docProps/core.xml",
                          "application/vnd.openxmlformats-package.core-properties+xml") +
            override_part("/docProps/app.xml",
                          "application/vnd.openxmlformats-officedocument.extended-properties+xml") +
            "</Types>";
    return text;
}

namespace {

std::string relationship(const char* id, const std::string& type, const char* target) {
    return std::string("<Relationship Id=\"") + id + "\" Type=\"" + type + "\" Target=\"" + target +
           "\"/>";
}

}  // namespace

std::string package_relationships_part() {
    return std::string(kDeclaration) +
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           relationship("rId1", std::string(kRelTypes) + "officeDocument", "word/document.xml") +
           relationship("rId2",
                        "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                        "core-properties",
                        "docProps/core.xml") +
           relationship("rId3", std::string(kRelTypes) + "extended-properties",
                        "docProps/app.xml") +
           "</Relationships>";
}

std::string document_relationships_part(bool header, bool footer, int pictures, int charts) {
    std::string text =
        std::string(kDeclaration) +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
        relationship("rId1", std::string(kRelTypes) + "styles", "styles.xml") +
        relationship("rId2", std::string(kRelTypes) + "settings", "settings.xml") +
        relationship("rId3", std::string(kRelTypes) + "fontTable", "fontTable.xml");
    if (header) text += relationship(kHeaderId, std::string(kRelTypes) + "header", "header1.xml");
    if (footer) text += relationship(kFooterId, std::string(kRelTypes) + "footer", "footer1.xml");
    for (int n = 1; n <= pictures; ++n)
        text += relationship(picture_id(n).c_str(), std::string(kRelTypes) + "image",
                             picture_part(n).c_str());
    for (int n = 1; n <= charts; ++n)
        text += relationship(chart_id(n).c_str(), std::string(kRelTypes) + "chart",
                             chart_part(n).c_str());
    return text + "</Relationships>";
}

std::string app_part() {
    return std::string(kDeclaration) +
           "<Properties "
           "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
           "<Application>Ardavel</Application></Properties>";
}

namespace {

void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Every entry carries the same time, 2024-01-01 12:00:00 in the archive's
// own (MS-DOS) form, so that one content always gives the same bytes.
constexpr std::uint32_t kDosTime = 12U << 11;
constexpr std::uint32_t kDosDate = (2024U - 1980U) << 9 | 1U << 5 | 1U;
constexpr std::uint32_t kUtf8Names = 1U << 11;
constexpr std::uint32_t kStore = 0;
constexpr std::uint32_t kDeflate = 8;

// One entry's data as the archive holds it.
struct Packed {
    std::uint32_t crc = 0;
    std::uint32_t method = kStore;
    std::string bytes;
};

// A raw deflater kept by each thread: setting up a deflate stream takes
// more time (and fresh memory) than deflating a part of a document.
class Deflater {
  public:
    Deflater() {
        ready_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8,
                              Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (ready_) deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    std::string deflate(std::string_view data) {
        if (!ready_ || deflateReset(&stream_) != Z_OK || data.size() > kMost)
            throw std::runtime_error("zip: cannot deflate a part");
        std::string out(deflateBound(&stream_, static_cast<uLong>(data.size())), '\0');
        // zlib's interface takes no const; it only reads the input.
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream_.avail_in = static_cast<uInt>(data.size());
        stream_.next_out = reinterpret_cast<Bytef*>(out.data());
        stream_.avail_out = static_cast<uInt>(out.size());
        if (::deflate(&stream_, Z_FINISH) != Z_STREAM_END)
            throw std::runtime_error("zip: cannot deflate a part");
        out.resize(stream_.total_out);
        return out;
    }

    // A part whose bytes come a piece at a time (Part::source): deflated as
    // they come; `size` and `crc` are those of the bytes.
    std::string deflate(const std::function<bool(std::string&)>& source, std::size_t& size,
                        std::uint32_t& crc) {
        if (!ready_ || deflateReset(&stream_) != Z_OK)
            throw std::runtime_error("zip: cannot deflate a part");
        std::string out, piece;
        uLong sum = crc32(0, nullptr, 0);
        size = 0;
        for (bool more = true; more;) {
            piece.clear();
            more = source(piece);
            size += piece.size();
            if (size > kMost) throw std::runtime_error("zip: a part too large for the archive");
            sum = crc32(sum, reinterpret_cast<const Bytef*>(piece.data()),
                        static_cast<uInt>(piece.size()));
            stream_.next_in = reinterpret_cast<Bytef*>(piece.data());
            stream_.avail_in = static_cast<uInt>(piece.size());
            const int flush = more ? Z_NO_FLUSH : Z_FINISH;
            int status = Z_OK;
            do {
                const std::size_t used = out.size();
                out.resize(used + std::max<std::size_t>(piece.size() / 2, 1U << 16));
                stream_.next_out = reinterpret_cast<Bytef*>(out.data() + used);
                stream_.avail_out = static_cast<uInt>(out.size() - used);
                status = ::deflate(&stream_, flush);
                out.resize(out.size() - stream_.avail_out);
                if (status == Z_STREAM_ERROR)
                    throw std::runtime_error("zip: cannot deflate a part");
            } while (stream_.avail_in > 0 || (flush == Z_FINISH && status != Z_STREAM_END));
        }
        crc = static_cast<std::uint32_t>(sum);
        return out;
    }

  private:
    // A part no larger than this has a bound of its deflated size that
    // zlib's 32-bit counts hold.
    static constexpr std::size_t kMost = 0x7FFFFFFFU;
    z_stream stream_{};
    bool ready_ = false;
};

std::uint32_t crc_of(std::string_view data) {
    uLong crc = crc32(0, nullptr, 0);
    // crc32 takes at most 4 GB at a time.
    while (!data.empty()) {
        const auto piece = static_cast<uInt>(std::min<std::size_t>(data.size(), 1U << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), piece);
        data.remove_prefix(piece);
    }
    return static_cast<std::uint32_t>(crc);
}

Packed packed(const Part& part, Deflater& deflater) {
    Packed out;
    out.crc = crc_of(part.bytes);
    if (part.how == Packing::store) {
        out.bytes = part.bytes;
    } else {
        out.method = kDeflate;
        out.bytes = deflater.deflate(part.bytes);
    }
    return out;
}

// The packed form of the parts that recur from one document to the next,
// kept by each thread: the same bytes are deflated only once. At most a few
// dozen are kept (the fixed parts vary only with the page and with what the
// document has), dropped all at once when there are more.
class PackedCache {
  public:
    const Packed& get(const Part& part, Deflater& deflater) {
        auto found = cache_.find(part.bytes);
        if (found != cache_.end()) return found->second;
        if (cache_.size() >= kMost) cache_.clear();
        return cache_.emplace(part.bytes, packed(part, deflater)).first->second;
    }

  private:
    static constexpr std::size_t kMost = 64;
    std::unordered_map<std::string, Packed> cache_;
};

}  // namespace

std::string zip_parts(const std::vector<Part>& parts) {
    thread_local Deflater deflater;
    thread_local PackedCache cache;
    if (parts.size() > 0xFFFF) throw std::runtime_error("zip: too many parts");

    std::string out;
    std::string directory;
    std::size_t size = 22;
    for (const Part& part : parts) size += part.bytes.size() + 2 * part.name.size() + 80;
    out.reserve(size / 2);
    auto entry = [](std::string& to, std::uint32_t signature, const std::string& name,
                    const Packed& data, std::size_t size) {
        put32(to, signature);
        if (signature == 0x02014b50) put16(to, 20);  // made by: version 2.0
        put16(to, 20);                               // needs version 2.0
        put16(to, kUtf8Names);
        put16(to, data.method);
        put16(to, kDosTime);
        put16(to, kDosDate);
        put32(to, data.crc);
        put32(to, static_cast<std::uint32_t>(data.bytes.size()));
        put32(to, static_cast<std::uint32_t>(size));
        put16(to, static_cast<std::uint32_t>(name.size()));
        put16(to, 0);  // no extra field
    };
    for (const Part& part : parts) {
        const bool recurring = part.how == Packing::deflate_recurring && !part.source;
        Packed fresh;
        std::size_t bytes = part.bytes.size();
        if (part.source) {
            fresh.method = kDeflate;
            fresh.bytes = deflater.deflate(part.source, bytes, fresh.crc);
        } else if (!recurring) {
            fresh = packed(part, deflater);
        }
        const Packed& data = recurring ? cache.get(part, deflater) : fresh;
        if (part.name.size() > 0xFFFF || bytes > 0xFFFFFFFEU || data.bytes.size() > 0xFFFFFFFEU ||
            out.size() > 0xFFFFFFFEU)
            throw std::runtime_error("zip: a part too large for the archive");
        const auto offset = static_cast<std::uint32_t>(out.size());
        entry(out, 0x04034b50, part.name, data, bytes);
        out += part.name;
        out += data.bytes;

        entry(directory, 0x02014b50, part.name, data, bytes);
        put16(directory, 0);  // no comment
        put16(directory, 0);  // disk 0
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += part.name;
    }
    if (out.size() + directory.size() > 0xFFFFFFFEU)
        throw std::runtime_error("zip: the archive is too large");
    const auto directory_offset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);  // this disk
    put16(out, 0);  // the disk of the directory
    put16(out, static_cast<std::uint32_t>(parts.size()));
    put16(out, static_cast<std::uint32_t>(parts.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directory_offset);
    put16(out, 0);  // no comment
    return out;
}

}  // namespace formats::docx::parts
