// Designing a county's regional grades: 1,000, 10,000 and 100,000 plots of
// generated soil tests, k = 1 to 4 grades. The plots' precise formulas are
// computed once, before the timing; what is timed is the design (with the
// table of admissible grades it builds), in real time on two threads, with
// the processor time of both. The counter top_up_vs_k1 is the total top-up
// divided by that of one grade.
//
//   build/release/bench/regional_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "calc/formula_data.h"
#include "calc/formula_json.h"
#include "regional/design.h"
#include "regional/plan.h"

namespace {

using calc::Json;

constexpr int kThreads = 2;

Json seed_bank() {
    std::ifstream file(std::string(ARDAVEL_SOURCE_DIR) + "/data/data_bank_施肥(begin).txt");
    std::stringstream text;
    text << file.rdbuf();
    Json bank = Json::parse(text.str());
    bank.erase("土壤养分");
    return bank;
}

// A county's soil tests: nitrogen, phosphorus and potassium spread as
// county surveys find them (phosphorus skewed: many low, a few rich plots),
// pH from 4.5 to 9.
Json county_record(std::mt19937& rng, int i) {
    auto normal = [&](double mean, double sd, double lo, double hi) {
        return std::clamp(std::round(std::normal_distribution<double>(mean, sd)(rng) * 100) / 100,
                          lo, hi);
    };
    auto skewed = [&](double median, double spread, double lo, double hi) {
        return std::clamp(
            std::round(std::lognormal_distribution<double>(std::log(median), spread)(rng) * 100) /
                100,
            lo, hi);
    };
    Json r = {{"省", "山东省"},
              {"市", "临沂市"},
              {"县", "莒南县"},
              {"乡", "乡" + std::to_string(i / 4000)},
              {"村", "村" + std::to_string(i / 40)},
              {"屯", ""},
              {"地块", std::to_string(i % 40 + 1)}};
    r["氮"] = normal(90, 30, 20, 250);
    r["磷"] = skewed(18, 0.6, 2, 120);
    r["钾"] = normal(120, 40, 30, 320);
    r["钙"] = normal(8, 4, 1, 25);
    r["镁"] = normal(1.5, 0.7, 0.2, 5);
    r["硫"] = normal(20, 8, 3, 60);
    r["硼"] = skewed(0.5, 0.5, 0.05, 3);
    r["钼"] = skewed(0.15, 0.4, 0.02, 1);
    r["铁"] = skewed(25, 0.6, 2, 150);
    r["锌"] = skewed(1.2, 0.5, 0.1, 8);
    r["铜"] = skewed(1.2, 0.5, 0.1, 8);
    r["锰"] = skewed(20, 0.5, 2, 100);
    r["氯"] = 0.05;
    r["钴"] = skewed(0.2, 0.5, 0.02, 2);
    r["硅"] = normal(150, 50, 20, 400);
    r["有机质"] = normal(16, 6, 3, 45);
    r["pH"] = normal(6.5, 1.0, 4.5, 9.0);
    return r;
}

// The needs of the plots' precise formulas, on two threads.
std::vector<regional::Npk> county_needs(int count) {
    std::mt19937 rng(26);
    std::vector<Json> records;
    for (int i = 0; i < count; ++i) records.push_back(county_record(rng, i));
    std::vector<std::optional<regional::Npk>> needs(records.size());
    auto work = [&](std::size_t first) {
        Json bank = seed_bank();
        calc::SortedCatalogues sorted;
        std::optional<calc::FormulaData> data;  // read after the first choice completed the bank
        for (std::size_t i = first; i < records.size(); i += kThreads) {
            auto read =
                calc::formula_input_from_json(Json{{"soil", records[i]}}, bank, nullptr, &sorted);
            const auto& input = std::get<calc::FormulaInput>(read);
            if (!data) data.emplace(bank, input.作物, input.肥料形态);
            const calc::FormulaOutcome outcome = calc::施肥配方(input, *data, bank);
            if (outcome.stopped()) continue;
            needs[i] = regional::plot_need(outcome.result(),
                                           regional::boxes_after(input.boxes, outcome.window), bank)
                           .need;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
    for (auto& t : threads) t.join();
    std::vector<regional::Npk> out;
    for (const auto& n : needs)
        if (n) out.push_back(*n);
    return out;
}

const std::vector<regional::Npk>& needs_of(int count) {
    static std::map<int, std::vector<regional::Npk>> cache;
    auto found = cache.find(count);
    if (found == cache.end()) found = cache.emplace(count, county_needs(count)).first;
    return found->second;
}

double total_top_up(const std::vector<regional::Npk>& needs,
                    const std::vector<regional::Grade>& grades) {
    double total = 0;
    for (const regional::Npk& r : needs)
        total += regional::top_up_total(r, grades[regional::best_grade_of(r, grades, 0.1)], 0.1);
    return total;
}

void BM_Design(benchmark::State& s) {
    const std::vector<regional::Npk>& needs = needs_of(static_cast<int>(s.range(0)));
    const regional::BlendMaker maker(regional::blend_fertilizers(seed_bank(), "花生"));
    regional::RegionalOptions options;
    options.grades = static_cast<int>(s.range(1));
    std::string why;
    std::optional<regional::Design> design;
    for (auto _ : s) {
        design = regional::design_grades(needs, options, maker, why, nullptr, kThreads);
        if (!design) s.SkipWithError(why.c_str());
    }
    if (!design) return;
    static std::map<std::int64_t, double> one_grade;  // total top-up with k = 1, by plots
    const double total = total_top_up(needs, design->grades);
    if (options.grades == 1) one_grade[s.range(0)] = total;
    if (one_grade.count(s.range(0))) s.counters["top_up_vs_k1"] = total / one_grade[s.range(0)];
    s.counters["served"] = static_cast<double>(needs.size());
    std::string grades;
    for (const regional::Grade& g : design->grades) grades += regional::grade_text(g) + " ";
    s.SetLabel(grades);
}

BENCHMARK(BM_Design)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 2, 3, 4}})
    ->ArgNames({"plots", "k"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
