// Soil data import and export at 100,000 records.
//
//   build/bench/import_export_bench [--benchmark_filter=...]
//
// Imports a 100,000-row soil table from .xlsx files with shared strings (as
// spreadsheet programs write them) and with inline strings (as our export
// writes them), next to the bare decompression of the sheet's XML; exports
// 100,000 records; adds 100,000 imported records to 100,000 others. The
// workbooks are left in the temporary folder for a by-hand comparison:
//   time unzip -p /tmp/ardavel-bench-import/shared.xlsx xl/worksheets/sheet1.xml > /dev/null
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "formats/xlsx_writer.h"
#include "records/record_import.h"
#include "records/soil_export.h"
#include "records/soil_import.h"
#include "sample_records.h"
#include "store/app_state.h"

namespace {

namespace fs = std::filesystem;
using calc::Json;

constexpr int kRecords = 100000;

Json make_records() {
    return bench_support::sample_records(kRecords, 7, true);
}

// The export table written without constant memory, so that texts go to the
// shared strings as spreadsheet programs write them.
void write_shared_strings_workbook(const Json& table, const fs::path& path) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    for (std::size_t r = 0; r < table.size(); ++r)
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            const Json& v = table[r][c];
            if (v.is_number())
                worksheet_write_number(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                       v.get<double>(), nullptr);
            else if (v.is_string() && !v.get_ref<const std::string&>().empty())
                worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                       v.get_ref<const std::string&>().c_str(), nullptr);
        }
    if (workbook_close(workbook) != LXW_NO_ERROR) std::abort();
}

struct Fixture {
    fs::path folder = fs::temp_directory_path() / "ardavel-bench-import";
    Json bank = Json::object();
    Json table;
    fs::path shared = folder / "shared.xlsx";
    fs::path inline_strings = folder / "inline.xlsx";

    Fixture() {
        fs::create_directories(folder);
        bank["土壤养分"] = make_records();
        table = records::export_table(bank);
        write_shared_strings_workbook(table, shared);
        if (!formats::write_xlsx(table, inline_strings.string()).empty()) std::abort();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Decompressing the sheet's XML and nothing else: the floor of an import.
void BM_UnzipSheetOnly(benchmark::State& s) {
    auto& f = fixture();
    for (auto _ : s) {
        int error = 0;
        zip_t* zip = zip_open(f.shared.c_str(), ZIP_RDONLY, &error);
        zip_file_t* file = zip_fopen(zip, "xl/worksheets/sheet1.xml", 0);
        static char buffer[1 << 16];
        std::size_t total = 0;
        for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
            total += static_cast<std::size_t>(n);
        zip_fclose(file);
        zip_discard(zip);
        s.counters["sheet_MB"] = static_cast<double>(total) / 1e6;
    }
}

void import(benchmark::State& s, const fs::path& path) {
    for (auto _ : s) {
        records::ImportOutcome outcome = records::read_soil_file(path.string());
        if (outcome.records.size() != kRecords) s.SkipWithError("wrong number of records");
        benchmark::DoNotOptimize(outcome);
    }
    s.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}

void BM_ImportXlsxSharedStrings(benchmark::State& s) {
    import(s, fixture().shared);
}
void BM_ImportXlsxInlineStrings(benchmark::State& s) {
    import(s, fixture().inline_strings);
}

void BM_ExportTable(benchmark::State& s) {
    auto& f = fixture();
    for (auto _ : s) benchmark::DoNotOptimize(records::export_table(f.bank));
}

void BM_Export(benchmark::State& s) {
    auto& f = fixture();
    fs::path out = f.folder / "耕地参数表.xlsx";
    for (auto _ : s) {
        Json table = records::export_table(f.bank);
        std::string err = formats::write_xlsx(table, out.string());
        if (!err.empty()) s.SkipWithError(err.c_str());
    }
    s.counters["file_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}

// 100,000 imported records, of which every other one is already there, added
// to 100,000 records.
void BM_RenewData(benchmark::State& s) {
    auto& f = fixture();
    const Json& list = f.bank["土壤养分"];
    Json imported = Json::array();
    for (int i = 0; i < kRecords; ++i) {
        Json r = list[static_cast<std::size_t>(i)];
        if (i % 2) r["屯"] = "新";
        imported.push_back(std::move(r));
    }
    for (auto _ : s) {
        s.PauseTiming();
        store::AppState state;
        state.data_bank_施肥 = f.bank;
        s.ResumeTiming();
        if (records::renew_data(state, imported) != kRecords / 2) s.SkipWithError("wrong count");
    }
}

BENCHMARK(BM_UnzipSheetOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXlsxSharedStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXlsxInlineStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenewData)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
