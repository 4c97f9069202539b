// What reading coordinates adds to an import of 100,000 rows: the same
// table, once with its 经度 and 纬度 columns in degrees-minutes-seconds
// (117°23'45.6"), and once with those columns under names the import does
// not know, so that their cells are read as every unused column is. Each
// import is what "导入数据" does before its window: the file read and every
// row checked. Also the coordinate texts alone.
//
//   build/release/bench/coordinates_bench
// The tables stay in the temporary folder for a whole-process comparison:
//   ardavel-cli import /tmp/ardavel-bench-coordinates/坐标.csv --check
//   ardavel-cli import /tmp/ardavel-bench-coordinates/无坐标.csv --check
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "files/files.h"
#include "formats/xlsx_writer.h"
#include "geo/coordinates.h"
#include "records/import_review.h"
#include "records/soil_import.h"
#include "sample_records.h"
#include "store/app_state.h"

namespace {

using calc::Json;
namespace fs = std::filesystem;
constexpr int kRows = 100000;

// 117°23'45.6" and 36°04'30.2"N, the seconds to a tenth.
std::string dms(double degrees, const char* hemisphere) {
    auto tenths = static_cast<long>(std::lround(degrees * 36000));
    char text[48];
    std::snprintf(text, sizeof text, "%ld°%02ld'%02ld.%ld\"%s", tenths / 36000, tenths / 600 % 60,
                  tenths / 10 % 60, tenths % 10, hemisphere);
    return text;
}

// The export table of the sample records with two columns more.
Json table_of(const Json& records, const char* lon_name, const char* lat_name) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> lon(118.5, 119.2), lat(35.2, 35.9);
    Json table = Json::array();
    Json names = Json::array();
    for (const std::string& field : store::soil_record_fields()) names.push_back(field);
    names.push_back(lon_name);
    names.push_back(lat_name);
    table.push_back(std::move(names));
    for (const Json& record : records) {
        Json row = Json::array();
        for (const std::string& field : store::soil_record_fields()) row.push_back(record[field]);
        row.push_back(dms(lon(rng), "E"));
        row.push_back(dms(lat(rng), "N"));
        table.push_back(std::move(row));
    }
    return table;
}

std::string csv_of(const Json& table) {
    std::string text;
    for (const Json& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) text += ',';
            const Json& cell = row[c];
            if (cell.is_string()) {
                std::string quoted = cell.get<std::string>();
                bool quote = quoted.find_first_of(",\"") != std::string::npos;
                std::string escaped;
                for (char ch : quoted)
                    escaped += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                text += quote ? "\"" + escaped + "\"" : escaped;
            } else {
                text += records::cell_text(cell);
            }
        }
        text += '\n';
    }
    return text;
}

struct Fixture {
    fs::path folder = fs::temp_directory_path() / "ardavel-bench-coordinates";
    fs::path with_xlsx = folder / "坐标.xlsx";
    fs::path without_xlsx = folder / "无坐标.xlsx";
    fs::path with_csv = folder / "坐标.csv";
    fs::path without_csv = folder / "无坐标.csv";
    std::vector<std::string> texts;

    Fixture() {
        fs::create_directories(folder);
        Json records = bench_support::sample_records(kRows, 3, false);
        Json with = table_of(records, "经度", "纬度");
        Json without = table_of(records, "经度原文", "纬度原文");
        if (!formats::write_xlsx(with, with_xlsx.string()).empty() ||
            !formats::write_xlsx(without, without_xlsx.string()).empty() ||
            !files::write_file_atomic(with_csv, csv_of(with)).empty() ||
            !files::write_file_atomic(without_csv, csv_of(without)).empty())
            std::abort();
        for (std::size_t r = 1; r < with.size(); ++r)
            for (std::size_t c = with[r].size() - 2; c < with[r].size(); ++c)
                texts.push_back(with[r][c].get<std::string>());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void import(benchmark::State& s, const fs::path& path, bool coordinates) {
    for (auto _ : s) {
        records::ImportReview review =
            records::review_import(records::read_soil_file(path.string()), nullptr);
        if (review.rows.size() != kRows) s.SkipWithError("wrong number of rows");
        bool read = review.read.records[0]["经度"].is_number_float();
        if (read != coordinates) s.SkipWithError("coordinates read otherwise");
        benchmark::DoNotOptimize(review);
    }
    s.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}

void BM_ImportXlsxWithoutCoordinates(benchmark::State& s) {
    import(s, fixture().without_xlsx, false);
}
void BM_ImportXlsxWithDmsCoordinates(benchmark::State& s) {
    import(s, fixture().with_xlsx, true);
}
void BM_ImportCsvWithoutCoordinates(benchmark::State& s) {
    import(s, fixture().without_csv, false);
}
void BM_ImportCsvWithDmsCoordinates(benchmark::State& s) {
    import(s, fixture().with_csv, true);
}

// The 200,000 coordinate texts alone.
void BM_ParseDmsTexts(benchmark::State& s) {
    const auto& texts = fixture().texts;
    for (auto _ : s)
        for (const std::string& text : texts) benchmark::DoNotOptimize(geo::parse_angle(text));
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations() * texts.size()));
}

BENCHMARK(BM_ImportXlsxWithoutCoordinates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXlsxWithDmsCoordinates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsvWithoutCoordinates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsvWithDmsCoordinates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDmsTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
