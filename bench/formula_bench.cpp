// One complete fertilizer formula on the seed data bank: the first soil
// record, the automatic fertilizer choice for its pH, 450 kg/mu. BM_Formula
// runs it on the data bank's data read once (as a batch does), BM_FormulaData
// is that reading and BM_FormulaOnBank both together (one formula button).
//
//   build/bench/bench/formula_bench
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "calc/catalogue.h"
#include "calc/formula.h"
#include "calc/formula_data.h"
#include "calc/formula_json.h"
#include "calc/numbers.h"

namespace {

using calc::Json;

Json seed_bank() {
    std::ifstream file(std::string(ARDAVEL_SOURCE_DIR) + "/data/data_bank_施肥(begin).txt");
    std::stringstream text;
    text << file.rdbuf();
    return Json::parse(text.str());
}

calc::FormulaInput seed_input(Json& bank, int button) {
    const Json& record = bank["土壤养分"][0];
    calc::FormulaInput in;
    in.button_index = button;
    in.目标产量 = "450";
    in.soil = calc::soil_values_of_record(record, "花生");
    in.有机质 = calc::field_text(record["有机质"]);
    double pH = calc::parse_real(calc::field_text(record["pH"])).value_or(6.0);
    in.boxes = calc::肥料选择(bank, "百分比(%)", pH, "花生", {}, {}).boxes;
    return in;
}

void BM_Formula(benchmark::State& s) {
    Json bank = seed_bank();
    const calc::FormulaInput in = seed_input(bank, static_cast<int>(s.range(0)));
    const calc::FormulaData data(bank, in.作物, in.肥料形态);
    for (auto _ : s) {
        calc::FormulaOutcome out = calc::施肥配方(in, data, bank);
        if (out.stopped()) s.SkipWithError(out.stop().text.c_str());
        benchmark::DoNotOptimize(out);
    }
}

void BM_FormulaData(benchmark::State& s) {
    const Json bank = seed_bank();
    for (auto _ : s) {
        calc::FormulaData data(bank, "花生", "固态肥");
        benchmark::DoNotOptimize(data);
    }
}

void BM_FormulaOnBank(benchmark::State& s) {
    Json bank = seed_bank();
    const calc::FormulaInput in = seed_input(bank, 0);
    for (auto _ : s) {
        calc::FormulaOutcome out = calc::施肥配方(in, bank);
        if (out.stopped()) s.SkipWithError(out.stop().text.c_str());
        benchmark::DoNotOptimize(out);
    }
}

// The automatic choice that runs whenever a record is shown, and on a
// catalogue sorted once (each plot of a batch).
void BM_AutomaticChoice(benchmark::State& s) {
    Json bank = seed_bank();
    for (auto _ : s) {
        auto r = calc::肥料选择(bank, "百分比(%)", 5.6, "花生", {}, {});
        benchmark::DoNotOptimize(r);
    }
}

void BM_AutomaticChoiceSorted(benchmark::State& s) {
    Json bank = seed_bank();
    calc::SortedCatalogues sorted;
    bool completed = false;
    const calc::SortedCatalogue& catalogue = sorted.of(bank, "百分比(%)", completed);
    for (auto _ : s) {
        auto r = calc::肥料选择(catalogue, 5.6, "花生", {}, {});
        benchmark::DoNotOptimize(r);
    }
}

BENCHMARK(BM_Formula)->Arg(0)->Arg(1)->ArgName("quick")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormulaData)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormulaOnBank)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutomaticChoice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutomaticChoiceSorted)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
