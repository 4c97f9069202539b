// The documents' markup, from the text to the .docx package.
#include "formats/markup.h"
#include "formats/docx.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    formats::docx::Document document = formats::markup::parse(fuzz_support::text(data, size));
    std::string package = formats::docx::package(document);
    fuzz_support::check(package.starts_with("PK"), "a zip package");
    return 0;
}
