// Load and save of a data bank with 10,000 soil records, with a backup file
// that already holds 60 entries of that size.
//
//   build/bench/save_bench [--benchmark_filter=...]
//
// Reports the time of the bare write of the data bank's bytes next to the
// save operation, and the file sizes as counters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "files/files.h"
#include "sample_records.h"
#include "store/backup.h"
#include "store/data_bank.h"
#include "store/json_form.h"
#include "store/startup.h"

namespace {

namespace fs = std::filesystem;
using store::Json;

constexpr int kRecords = 10000;
constexpr int kBackups = 60;

Json make_bank() {
    Json bank = Json::object();
    Json records = bench_support::sample_records(kRecords, 42, false);
    bank["土壤养分"] = std::move(records);
    bank["作物养分"] = Json{{"花生", Json{{"收获物", "荚果"}, {"氮(N)", 6.8}}}};
    return bank;
}

struct Fixture {
    fs::path home;
    fs::path install;
    store::AppState state;
    std::string text;
    std::uintmax_t backup_size = 0;
    std::string backup_index;

    Fixture() {
        home = fs::temp_directory_path() / "ardavel-bench-home";
        install = fs::temp_directory_path() / "ardavel-bench-install";
        fs::remove_all(home);
        fs::create_directories(install);
        store::启动(state, home, install);
        state.data_bank_施肥 = make_bank();
        text = store::to_file_form(state.data_bank_施肥);
        files::write_file_atomic(state.data_path_施肥, text);
        fs::path backup = store::backup_path(state);
        for (int i = 0; i < kBackups; ++i) {
            char key[40];
            std::snprintf(key, sizeof key, "2026-01-01T00:%02d:%02d.000001", i / 60, i % 60);
            store::add_backup_entry(backup, key, text);
        }
        backup_size = fs::file_size(backup);
        backup_index = files::read_file(index_file()).value_or("");
    }
    ~Fixture() { fs::remove_all(home); }

    fs::path index_file() const {
        fs::path b = store::backup_path(state);
        return b.parent_path() / ("." + b.filename().string() + ".index");
    }

    // Puts the backup file back to its 60 entries after a save appended one.
    void reset_backup() {
        fs::path backup = store::backup_path(state);
        int fd = ::open(backup.c_str(), O_WRONLY);
        if (::ftruncate(fd, static_cast<off_t>(backup_size)) != 0 ||
            ::pwrite(fd, "}", 1, static_cast<off_t>(backup_size - 1)) != 1)
            std::abort();
        ::close(fd);
        // The index names the file's size and time; a stale one would only
        // cost a rescan, which is not what is measured here.
        auto j = store::parse_json(backup_index).value();
        struct stat st {};
        ::stat(backup.c_str(), &st);
        j["mtime_ns"] =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        files::write_file_atomic(index_file(), store::to_file_form(j));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_WriteBytesOnly(benchmark::State& s) {
    auto& f = fixture();
    fs::path out = f.state.back_path + "/bytes-only.txt";
    for (auto _ : s) {
        FILE* file = std::fopen(out.c_str(), "wb");
        std::fwrite(f.text.data(), 1, f.text.size(), file);
        std::fclose(file);
    }
    s.counters["bank_MB"] = static_cast<double>(f.text.size()) / 1e6;
}

void BM_WriteBytesAtomically(benchmark::State& s) {
    auto& f = fixture();
    fs::path out = f.state.back_path + "/bytes-atomic.txt";
    for (auto _ : s) files::write_file_atomic(out, f.text);
}

void BM_Load(benchmark::State& s) {
    auto& f = fixture();
    for (auto _ : s) {
        auto messages = store::load_data_bank(f.state);
        benchmark::DoNotOptimize(messages);
    }
    s.counters["bank_MB"] = static_cast<double>(f.text.size()) / 1e6;
}

void BM_SaveWith60Backups(benchmark::State& s) {
    auto& f = fixture();
    f.state.data_change = 1;
    for (auto _ : s) {
        auto messages = store::保存数据库(f.state);
        if (!messages.empty()) s.SkipWithError(messages[0].text.c_str());
        s.PauseTiming();
        f.reset_backup();
        s.ResumeTiming();
    }
    s.counters["backup_MB"] = static_cast<double>(f.backup_size) / 1e6;
}

void BM_SaveWith61BackupsDropsOldest(benchmark::State& s) {
    auto& f = fixture();
    f.state.data_change = 1;
    for (auto _ : s) {
        s.PauseTiming();
        f.reset_backup();
        store::add_backup_entry(store::backup_path(f.state), "2026-01-01T01:00:00.000001", f.text);
        s.ResumeTiming();
        auto messages = store::保存数据库(f.state);
        if (!messages.empty()) s.SkipWithError(messages[0].text.c_str());
        s.PauseTiming();
        // Rebuild the 60-entry file for the next round.
        fs::remove(store::backup_path(f.state));
        fs::remove(f.index_file());
        for (int i = 0; i < kBackups; ++i) {
            char key[40];
            std::snprintf(key, sizeof key, "2026-01-01T00:%02d:%02d.000001", i / 60, i % 60);
            store::add_backup_entry(store::backup_path(f.state), key, f.text);
        }
        f.backup_index = files::read_file(f.index_file()).value_or("");
        s.ResumeTiming();
    }
}

BENCHMARK(BM_WriteBytesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBytesAtomically)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWith60Backups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWith61BackupsDropsOldest)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
namespace {
void BM_Serialize(benchmark::State& s) {
    auto& f = fixture();
    for (auto _ : s) benchmark::DoNotOptimize(store::to_file_form(f.state.data_bank_施肥));
}
void BM_Fsync(benchmark::State& s) {
    auto& f = fixture();
    fs::path out = f.state.back_path + "/small.txt";
    for (auto _ : s) files::write_file_atomic(out, "[12]");
}
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fsync)->Unit(benchmark::kMillisecond);
}  // namespace
