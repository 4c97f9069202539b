// The JSON reader and the file-form writer: what is written reads back as
// the same value, in the same form, and the save cache writes the same.
#include "fuzz_support.h"
#include "store/data_bank.h"
#include "store/json_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzz_support::check;
    auto value = store::parse_json(fuzz_support::text(data, size));
    if (!value) return 0;
    const std::string written = store::to_file_form(*value);
    auto back = store::parse_json(written);
    check(back.has_value(), "the file form reads back");
    check(store::identical(*value, *back), "the file form reads back as the same value");
    check(store::to_file_form(*back) == written, "the file form is stable");
    store::SaveCache cache;
    check(cache.file_form(*value) == written, "the save cache writes the file form");
    check(cache.file_form(*back) == written, "the save cache writes it again");
    return 0;
}
