// The parts that describe a .docx package, and the archive that holds them.
#include <zip.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "formats/docx_parts.h"

namespace formats::docx::parts {

std::string picture_id(int n) {
    return "rIdPicture" + std::to_string(n);
}

std::string picture_part(int n) {
    return "media/picture" + std::to_string(n) + ".png";
}

std::string content_types_part(bool header, bool footer, bool pictures) {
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
        override_part("/word/document.xml", (wml + "document.main+xml").c_str()) +
        override_part("/word/styles.xml", (wml + "styles+xml").c_str()) +
        override_part("/word/settings.xml", (wml + "settings+xml").c_str()) +
        override_part("/word/fontTable.xml", (wml + "fontTable+xml").c_str());
    if (header) text += override_part("/word/header1.xml", (wml + "header+xml").c_str());
    if (footer) text += override_part("/word/footer1.xml", (wml + "footer+xml").c_str());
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

std::string document_relationships_part(bool header, bool footer, int pictures) {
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

struct ZipSource {
    zip_source_t* source = nullptr;
    ~ZipSource() {
        if (source) zip_source_free(source);
    }
};

[[noreturn]] void zip_failure(const char* what, zip_error_t* error) {
    std::string text = std::string(what) + ": " + zip_error_strerror(error);
    zip_error_fini(error);
    throw std::runtime_error(text);
}

}  // namespace

std::string zip_parts(const std::vector<std::pair<std::string, std::string>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    ZipSource buffer;
    buffer.source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer.source) zip_failure("zip buffer", &error);
    zip_t* archive = zip_open_from_source(buffer.source, ZIP_TRUNCATE, &error);
    if (!archive) zip_failure("zip open", &error);
    zip_source_keep(buffer.source);  // the archive would free it on close

    // Every entry carries the same time, so that one content always gives
    // the same bytes.
    std::tm fixed{};
    fixed.tm_year = 2024 - 1900;
    fixed.tm_mon = 0;
    fixed.tm_mday = 1;
    fixed.tm_hour = 12;
    fixed.tm_isdst = -1;
    std::time_t stamp = std::mktime(&fixed);

    for (const auto& [name, bytes] : parts) {
        zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_int64_t index = data ? zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (data) zip_source_free(data);
            zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)), 0);
            zip_discard(archive);
            zip_failure("zip add", &error);
        }
        // A PNG is deflated already: it is stored as it is.
        const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 png ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), stamp, 0);
    }
    if (zip_close(archive) != 0) {
        zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)), 0);
        zip_discard(archive);
        zip_failure("zip close", &error);
    }

    if (zip_source_open(buffer.source) != 0) zip_failure("zip read", &error);
    zip_source_seek(buffer.source, 0, SEEK_END);
    zip_int64_t size = zip_source_tell(buffer.source);
    zip_source_seek(buffer.source, 0, SEEK_SET);
    std::string out(static_cast<size_t>(std::max<zip_int64_t>(size, 0)), '\0');
    zip_int64_t read = zip_source_read(buffer.source, out.data(), out.size());
    zip_source_close(buffer.source);
    if (read != size) {
        zip_error_set(&error, ZIP_ER_READ, 0);
        zip_failure("zip read", &error);
    }
    zip_error_fini(&error);
    return out;
}

}  // namespace formats::docx::parts
