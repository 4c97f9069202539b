// The .xls reader (FreeXL reads from a path), from the file's bytes to soil
// records.
#include "fuzz_support.h"
#include "records/soil_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    records::ImportOutcome outcome = records::read_soil_file(
        fuzz_support::input_file("input.xls", fuzz_support::text(data, size)));
    fuzz_support::check(outcome.records.empty() != outcome.reason.empty(), "records or a reason");
    return 0;
}
