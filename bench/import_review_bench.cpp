// An import of 100,000 rows checked before it is stored: the file read and
// every row matched against a data bank of 100,000 records, the window
// "导入核对" opened on it and shown, and the choices stored. Half of the
// rows are re-tests of plots the data bank holds, a tenth carry a slip.
// Runs offscreen.
//
//   build/release/bench/import_review_bench
#include <benchmark/benchmark.h>

#include <filesystem>

#include <QApplication>
#include <QTableView>

#include "formats/xlsx_writer.h"
#include "records/import_review.h"
#include "sample_records.h"
#include "store/app_state.h"
#include "ui/import_review_model.h"
#include "ui/import_review_window.h"

namespace {

using calc::Json;
namespace fs = std::filesystem;
constexpr int kRows = 100000;

struct Fixture {
    fs::path folder = fs::temp_directory_path() / "ardavel-import-review-bench";
    fs::path file = folder / "化验结果.xlsx";
    Json bank_records = bench_support::sample_records(kRows, 1, false);

    Fixture() {
        fs::create_directories(folder);
        const auto& fields = store::soil_record_fields();
        Json table = Json::array();
        Json names = Json::array();
        for (const std::string& field : fields) names.push_back(field);
        table.push_back(names);
        Json rows = bench_support::sample_records(kRows, 2, true);
        for (int i = 0; i < kRows; ++i) {
            Json& r = rows[static_cast<std::size_t>(i)];
            // Every other row a plot of the data bank's, the rest new villages.
            if (i % 2 == 1) r["村"] = "新村" + std::to_string(i / 40);
            if (i % 10 == 3) r["有机质"] = 0.8;  // in percent
            Json row = Json::array();
            for (const std::string& field : fields) row.push_back(r[field]);
            table.push_back(std::move(row));
        }
        if (!formats::write_xlsx(table, file.string()).empty()) std::abort();
    }
    ~Fixture() { fs::remove_all(folder); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ReadAndCheck(benchmark::State& s) {
    auto& f = fixture();
    for (auto _ : s) {
        records::ImportReview review =
            records::review_import(records::read_soil_file(f.file.string()), &f.bank_records);
        benchmark::DoNotOptimize(review.counts);
    }
}

void BM_CheckOnly(benchmark::State& s) {
    auto& f = fixture();
    records::ImportOutcome read = records::read_soil_file(f.file.string());
    for (auto _ : s) {
        records::ImportReview review = records::review_import(read, &f.bank_records);
        benchmark::DoNotOptimize(review.counts);
    }
}

void BM_OpenReviewWindow(benchmark::State& s) {
    auto& f = fixture();
    records::ImportReview review =
        records::review_import(records::read_soil_file(f.file.string()), &f.bank_records);
    records::ImportChoices choices = records::default_choices(review);
    for (auto _ : s) {
        ui::ImportReviewWindow window(review, choices, f.bank_records,
                                      QStringLiteral("化验结果.xlsx"));
        window.show();
        QApplication::processEvents();
        // Only the problem rows, and back: the filter a user tries first.
        window.model().show_only_problems(true);
        window.model().show_only_problems(false);
        window.table().scrollToBottom();
        QApplication::processEvents();
    }
}

void BM_Store(benchmark::State& s) {
    auto& f = fixture();
    records::ImportReview review =
        records::review_import(records::read_soil_file(f.file.string()), &f.bank_records);
    records::ImportChoices choices = records::default_choices(review);
    for (auto _ : s) {
        s.PauseTiming();
        store::AppState state;
        state.data_bank_施肥["土壤养分"] = f.bank_records;
        s.ResumeTiming();
        records::ImportCounts counts = records::store_import(state, review, choices);
        benchmark::DoNotOptimize(counts.added);
    }
}

BENCHMARK(BM_ReadAndCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenReviewWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Store)->Unit(benchmark::kMillisecond);

}  // namespace
