// Many plots at once on the seed data bank and generated soil records:
// 10,000 plots with a report each and the summary workbook on 2 threads;
// plots without reports; and one report built and written on one thread,
// to set beside bench/report_python_docx.py.
//
//   build/release/bench/batch_bench
//   (bench/batch_memory measures a million lines through ardavel-cli)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QGuiApplication>

#include <filesystem>
#include <string>

#include "calc/formula_json.h"
#include "files/files.h"
#include "report/batch.h"
#include "report/report.h"
#include "report/soil_chart.h"
#include "sample_records.h"
#include "store/json_form.h"

namespace {

namespace fs = std::filesystem;
using calc::Json;

Json seed_bank() {
    auto text =
        files::read_file(std::string(ARDAVEL_SOURCE_DIR) + "/data/data_bank_施肥(begin).txt");
    return store::parse_json(text.value_or("{}")).value_or(Json::object());
}

// Input lines for `count` plots: each soil record inline, the two formulas
// in turn.
std::vector<std::string> input_lines(int count) {
    Json records = bench_support::sample_records(count, 17, false);
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        lines.push_back(Json{{"id", i}, {"soil", records[i]}, {"button_index", i % 2}}.dump());
    return lines;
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

report::BatchTotals run(const Json& bank, const std::vector<std::string>& lines,
                        report::BatchOptions& options, std::size_t& bytes_out) {
    std::size_t next = 0;
    report::BatchSource source = [&]() -> std::optional<report::BatchItem> {
        if (next == lines.size()) return std::nullopt;
        report::BatchItem item;
        item.text = lines[next++];
        return item;
    };
    options.on_line = [&](std::string_view line) { bytes_out += line.size() + 1; };
    return report::run_batch(bank, source, options);
}

void report_counters(benchmark::State& state, std::size_t plots) {
    state.counters["plots/s"] = benchmark::Counter(static_cast<double>(plots) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.counters["ms/plot"] =
        benchmark::Counter(static_cast<double>(plots) * state.iterations() / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 10,000 plots, each report written into one folder, and the summary.
void BM_BatchWithReports(benchmark::State& state) {
    const Json bank = seed_bank();
    const auto lines = input_lines(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    TempFolder folder;  // one run: the reports go into an empty folder
    for (auto _ : state) {
        report::BatchOptions options;
        options.jobs = 2;
        options.documents.push_back(report::report_documents(folder.path, "花生Ardavel", "V4.0"));
        options.summary = folder.path / "批量配方汇总.xlsx";
        report::BatchTotals totals = run(bank, lines, options, bytes);
        if (totals.failed > 0) state.SkipWithError(totals.failures.front().reason.c_str());
        state.counters["written"] = static_cast<double>(totals.written);
        state.counters["stopped"] = static_cast<double>(totals.stopped);
    }
    report_counters(state, lines.size());
}

// Plots without reports: the result lines only.
void BM_BatchLines(benchmark::State& state) {
    const Json bank = seed_bank();
    const auto lines = input_lines(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        report::BatchOptions options;
        options.jobs = static_cast<int>(state.range(1));
        run(bank, lines, options, bytes);
    }
    report_counters(state, lines.size());
}

// The outcome of the data bank's first record, precise formula: the plot
// bench/report_python_docx.py is given.
calc::FormulaOutcome first_outcome(Json& bank) {
    Json input = {{"record", 0}, {"button_index", 0}};
    auto read = calc::formula_input_from_json(input, bank);
    return calc::施肥配方(std::get<calc::FormulaInput>(read), bank);
}

// The blocks of the soil section (the chart and the line under it) of the
// report on `result`, and the index they take in its body.
std::vector<formats::docx::Block> soil_blocks(const calc::FormulaResult& result,
                                              const report::ReportStamp& stamp, size_t& at) {
    report::ReportInput input = report::report_input(result);
    formats::docx::Document document = report::report_document(input, stamp);
    std::vector<formats::docx::Block> blocks;
    for (size_t i = 0; i < document.body.size(); ++i) {
        if (!std::holds_alternative<formats::docx::Chart>(document.body[i])) continue;
        at = i;
        blocks.push_back(document.body[i]);
        if (i + 1 < document.body.size())
            blocks.push_back(document.body[i + 1]);  // pH, organic matter
        break;
    }
    return blocks;
}

// One report's .docx bytes, built on one thread from the formula's result:
// the document and its package. "chart:1" makes the soil chart (its values
// and its chart part) for every report, as the batch does; "chart:2" makes
// its values once beforehand and puts them into every report, as
// bench/report_python_docx.py --chart puts one ready picture (python-docx
// cannot draw); "chart:0" leaves the soil section out.
void BM_ReportBytes(benchmark::State& state) {
    Json bank = seed_bank();
    calc::FormulaOutcome outcome = first_outcome(bank);
    if (outcome.stopped()) return state.SkipWithError(outcome.stop().text.c_str());
    const report::ReportStamp stamp{"花生Ardavel", "V4.0", report::中文时间()};
    const auto chart = state.range(0);
    size_t at = 0;
    const std::vector<formats::docx::Block> given = soil_blocks(outcome.result(), stamp, at);
    if (chart == 2 && given.empty()) return state.SkipWithError("the report has no chart");
    std::size_t size = 0;
    for (auto _ : state) {
        report::ReportInput input = report::report_input(outcome.result());
        std::string bytes;
        if (chart == 1) {
            bytes = report::report_package(input, stamp);
        } else {
            input.土壤状况.reset();
            formats::docx::Document document = report::report_document(input, stamp);
            if (chart == 2)
                document.body.insert(document.body.begin() + static_cast<std::ptrdiff_t>(at),
                                     given.begin(), given.end());
            bytes = formats::docx::package(document);
        }
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// The soil chart alone: its values, and a document of nothing else packaged
// (the chart part, its relationship and content type, the fixed parts).
void BM_SoilChart(benchmark::State& state) {
    Json bank = seed_bank();
    calc::FormulaOutcome outcome = first_outcome(bank);
    if (outcome.stopped()) return state.SkipWithError(outcome.stop().text.c_str());
    std::size_t size = 0;
    for (auto _ : state) {
        formats::docx::Document document;
        document.body.emplace_back(report::soil_chart(outcome.result().土壤状况));
        size = formats::docx::package(document).size();
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// One report as the batch makes it: built with its chart and written
// atomically (a temporary file, fsync, rename) into a folder.
void BM_ReportFile(benchmark::State& state) {
    Json bank = seed_bank();
    calc::FormulaOutcome outcome = first_outcome(bank);
    if (outcome.stopped()) return state.SkipWithError(outcome.stop().text.c_str());
    TempFolder folder;
    report::BatchDocument document = report::report_documents(folder.path, "花生Ardavel", "V4.0");
    for (auto _ : state) {
        report::BatchFile file = document.make(outcome.result(), bank);
        std::string err = files::write_file_atomic(folder.path / file.name, file.bytes);
        if (!err.empty()) state.SkipWithError(err.c_str());
    }
}

BENCHMARK(BM_BatchWithReports)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_BatchLines)
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Args({100000, 4})
    ->Args({100000, 8})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_ReportBytes)->ArgName("chart")->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoilChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportFile)->Unit(benchmark::kMillisecond);

}  // namespace

// The reports draw their soil charts as the command line does: with a
// QGuiApplication on the offscreen platform.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    QGuiApplication application(qt_argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
