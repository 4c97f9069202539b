// The .xlsx reader, from a workbook to soil records. An input that starts
// like a zip file is the workbook itself; any other is its parts as text,
// separated by NUL bytes (workbook, its relationships, the sheet, the shared
// strings, the styles), packed here without compression so that the
// fuzzer's changes reach the XML.
#include <zip.h>

#include <array>
#include <vector>

#include "fuzz_support.h"
#include "records/soil_import.h"

namespace {

std::string package_of_parts(std::string_view bytes) {
    static constexpr std::array<const char*, 5> kParts = {
        "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml",
        "xl/sharedStrings.xml", "xl/styles.xml"};
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < kParts.size()) {
        size_t nul = bytes.find('\0');
        if (nul == std::string_view::npos) break;
        parts.push_back(bytes.substr(0, nul));
        bytes.remove_prefix(nul + 1);
    }
    parts.push_back(bytes);
    std::string path = (fuzz_support::folder() / "input.xlsx").string();
    int error = 0;
    zip_t* zip = ::zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return path;
    for (size_t i = 0; i < parts.size(); ++i) {
        zip_source_t* source = ::zip_source_buffer(zip, parts[i].data(), parts[i].size(), 0);
        zip_int64_t index = ::zip_file_add(zip, kParts[i], source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            ::zip_source_free(source);
            continue;
        }
        ::zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (::zip_close(zip) != 0) ::zip_discard(zip);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz_support::text(data, size);
    std::string path = bytes.starts_with("PK") ? fuzz_support::input_file("input.xlsx", bytes)
                                               : package_of_parts(bytes);
    records::ImportOutcome outcome = records::read_soil_file(path);
    fuzz_support::check(outcome.records.empty() != outcome.reason.empty(), "records or a reason");
    return 0;
}
