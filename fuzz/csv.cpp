// The CSV reader, from the file's bytes to soil records.
#include "formats/table.h"
#include "fuzz_support.h"
#include "records/soil_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz_support::text(data, size);
    try {
        formats::Table table = formats::parse_csv(bytes);
        (void)table;
    } catch (const formats::Failure&) {
        // Too many cells: a reason for the user, not a fault.
    }
    records::ImportOutcome outcome =
        records::read_soil_file(fuzz_support::input_file("input.csv", bytes));
    fuzz_support::check(outcome.records.empty() != outcome.reason.empty(), "records or a reason");
    return 0;
}
