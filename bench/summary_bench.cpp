// The soil summary of 100,000 soil records: the statistics by township and
// by village, and the whole report with its charts and the workbook written
// to disk. Runs offscreen.
//
//   build/release/bench/summary_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QGuiApplication>

#include <filesystem>
#include <numeric>
#include <string>

#include "records/soil_grading.h"
#include "records/soil_summary.h"
#include "report/soil_summary_report.h"
#include "sample_records.h"

namespace {

namespace fs = std::filesystem;
using calc::Json;

constexpr int kRecords = 100000;

// 100,000 records of one county in 20 townships and 2,500 villages, with
// the seed's critical values of peanut.
struct Bank {
    Json bank;
    std::vector<std::size_t> all;
    records::GradingRead grading =
        records::read_grading(fs::path(ARDAVEL_SOURCE_DIR) / "data" / records::kGradingFileName);

    Bank() {
        Json list = bench_support::sample_records(kRecords, 27, false);
        // One county's records, as a station keeps them.
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i]["省"] = "山东省";
            list[i]["市"] = "临沂市";
            list[i]["乡"] = "乡镇" + std::to_string(i % 20 + 1);
        }
        bank = Json::object();
        bank["临界养分"]["花生"] = {{"碱解氮", 90.0}, {"有效磷", 10.0}, {"有效钾", 100.0},
                                    {"有效硼", 0.5},  {"有机质", 10.0}, {"pH", 5.8}};
        bank["土壤养分"] = std::move(list);
        all.resize(kRecords);
        std::iota(all.begin(), all.end(), 0);
    }
    calc::SoilSummary summary(int level) const {
        records::SummarySetup setup;
        setup.level = level;
        setup.grading = &grading.grading;
        setup.grading_file = "养分分级.json";
        return records::soil_summary(bank, all, setup);
    }
};

const Bank& bank() {
    static const Bank b;
    return b;
}

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "ardavel-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The statistics: by township (state.range(0) == 3) or village (4).
void BM_Statistics(benchmark::State& state) {
    const Bank& b = bank();
    for (auto _ : state) {
        calc::SoilSummary s = b.summary(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(s);
    }
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_Statistics)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the menu item does: the statistics, the report with its charts and
// the workbook, both written.
void BM_WholeReport(benchmark::State& state) {
    const Bank& b = bank();
    TempFolder folder;
    const report::ReportStamp stamp{"花生Ardavel", "V4.0", "现在"};
    for (auto _ : state) {
        calc::SoilSummary s = b.summary(static_cast<int>(state.range(0)));
        if (!report::write_summary_report(folder.path / "r.docx", s, stamp).empty() ||
            !report::write_summary_workbook(folder.path / "r.xlsx", s).empty())
            state.SkipWithError("cannot write");
    }
    state.counters["docx_bytes"] = static_cast<double>(fs::file_size(folder.path / "r.docx"));
}
BENCHMARK(BM_WholeReport)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
