#include <gtest/gtest.h>

#include "store/backup.h"
#include "store/data_bank.h"
#include "store/json_form.h"
#include "store/startup.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using store::Json;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

class SaveOperation : public ::testing::Test {
  protected:
    TempDir home, install;
    store::AppState state;
    void SetUp() override {
        write_text(install / "data_bank_施肥(begin).txt", R"({"土壤养分": [{"省": "山东"}]})");
        store::启动(state, home.path(), install.path());
    }
    fs::path backup() const { return store::backup_path(state); }
    Json backup_json() const { return store::parse_json(read_text(backup())).value_or(Json()); }
};

TEST_F(SaveOperation, UnchangedDataWritesOnlyTheRecordPosition) {
    state.current_record_index = 12;
    EXPECT_TRUE(store::保存数据库(state).empty());
    EXPECT_EQ(read_text(state.record_path), "[12]");
    EXPECT_FALSE(fs::exists(state.data_path_施肥));
    EXPECT_FALSE(fs::exists(backup()));
}

TEST_F(SaveOperation, ChangedDataIsBackedUpThenWrittenEverySave) {
    state.data_change = 1;
    state.data_bank_施肥["土壤养分"][0]["氮"] = 75.0;
    EXPECT_TRUE(store::保存数据库(state).empty());
    const std::string first = read_text(state.data_path_施肥);
    EXPECT_EQ(first,
              R"({"\u571f\u58e4\u517b\u5206": [{"\u7701": "\u5c71\u4e1c", "\u6c2e": 75.0}]})");
    EXPECT_EQ(read_text(state.record_path), "[0]");

    // The flag stays raised: the next save backs up and writes again, each
    // entry holding the bank as saved at that moment.
    state.data_bank_施肥["土壤养分"][0]["氮"] = 80;
    EXPECT_TRUE(store::保存数据库(state).empty());
    Json backups = backup_json();
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(store::to_file_form(backups.begin().value()), first);
    EXPECT_EQ(std::next(backups.begin()).value()["土壤养分"][0]["氮"], 80);
    EXPECT_EQ(read_text(backup()), store::to_file_form(backups));
    for (auto it = backups.begin(); it != backups.end(); ++it)
        EXPECT_TRUE(it.key().size() == 19 || it.key().size() == 26) << it.key();
}

TEST_F(SaveOperation, FailedWritesAreReportedByFileAndDataStaysInMemory) {
    state.data_change = 1;
    fs::remove_all(state.back_path);
    auto messages = store::保存数据库(state);
    ASSERT_EQ(messages.size(), 3u);  // backup, data bank, record position
    EXPECT_NE(messages[0].text.find("data_bank_施肥备份.txt"), std::string::npos);
    EXPECT_NE(messages[1].text.find(state.data_path_施肥), std::string::npos);
    EXPECT_NE(messages[2].text.find(state.record_path), std::string::npos);
    for (const auto& m : messages) EXPECT_EQ(m.title, "错误");
    EXPECT_EQ(state.data_bank_施肥["土壤养分"][0]["省"], "山东");
}

TEST(BackupTimeKey, IsLocalIsoTimeWithOptionalMicroseconds) {
    std::string key = store::backup_time_key();
    ASSERT_TRUE(key.size() == 19 || key.size() == 26) << key;
    EXPECT_EQ(key[4], '-');
    EXPECT_EQ(key[10], 'T');
    EXPECT_EQ(key[13], ':');
    if (key.size() == 26) {
        EXPECT_EQ(key[19], '.');
    }
}

class BackupFile : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path file() const { return dir / "data_bank_施肥备份.txt"; }
    static std::string key(int i) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "2024-05-01T09:%02d:%02d.000001", i / 60, i % 60);
        return buf;
    }
    static std::string bank(int i) {
        return R"({"n": )" + std::to_string(i) + R"(, "s": "\u82b1"})";
    }
    void add(int i) { ASSERT_TRUE(store::add_backup_entry(file(), key(i), bank(i)).empty()); }
    std::vector<std::string> keys() const {
        auto j = store::parse_json(read_text(file()));
        std::vector<std::string> out;
        if (j) {
            for (auto it = j->begin(); it != j->end(); ++it) out.push_back(it.key());
        }
        return out;
    }
    void expect_file_form() const {
        std::string text = read_text(file());
        auto j = store::parse_json(text);
        ASSERT_TRUE(j);
        EXPECT_EQ(store::to_file_form(*j), text);
    }
};

TEST_F(BackupFile, SixtyEntriesGainAFirstAndSixtyOneDropTheOldest) {
    for (int i = 0; i < 61; ++i) add(i);
    EXPECT_EQ(keys().size(), 61u);
    expect_file_form();

    add(61);
    auto k = keys();
    ASSERT_EQ(k.size(), 61u);
    EXPECT_EQ(k.front(), key(1));
    EXPECT_EQ(k.back(), key(61));
    expect_file_form();
    add(62);
    EXPECT_EQ(keys().front(), key(2));
    EXPECT_EQ(store::parse_json(read_text(file())).value()[key(62)]["n"], 62);
}

TEST_F(BackupFile, FilesWrittenElsewhereAreReadWithoutTheIndex) {
    // Pretty-printed, with 61 entries and no index beside it.
    Json j = Json::object();
    for (int i = 0; i < 61; ++i) j[key(i)] = Json{{"n", i}};
    write_text(file(), j.dump(2));
    add(100);
    auto k = keys();
    ASSERT_EQ(k.size(), 61u);
    EXPECT_EQ(k.front(), key(1));
    EXPECT_EQ(k.back(), key(100));
}

TEST_F(BackupFile, AnEntryUnderTheSameKeyIsReplacedWhereItStands) {
    add(0);
    add(1);
    add(2);
    ASSERT_TRUE(store::add_backup_entry(file(), key(1), bank(555)).empty());
    EXPECT_EQ(keys(), (std::vector<std::string>{key(0), key(1), key(2)}));
    EXPECT_EQ(store::parse_json(read_text(file())).value()[key(1)]["n"], 555);
    expect_file_form();
}

TEST_F(BackupFile, ACutShortAppendKeepsTheOldEntries) {
    add(0);
    add(1);
    const std::string whole = read_text(file());
    const std::string unfinished = R"( "2024-05-01T10:00:00": {"n": 9, "s": [1, 2)";
    // Cut before and after the closing brace became the joining comma.
    for (const std::string& left :
         {whole + unfinished, whole.substr(0, whole.size() - 1) + "," + unfinished}) {
        write_text(file(), left);
        add(2);
        EXPECT_EQ(keys(), (std::vector<std::string>{key(0), key(1), key(2)}));
        expect_file_form();
        write_text(file(), whole);
    }
}

TEST_F(BackupFile, AnUnreadableFileIsKeptAsideAndANewOneStarted) {
    write_text(file(), "not json at all");
    auto messages = store::add_backup_entry(file(), key(0), bank(0));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(keys(), std::vector<std::string>{key(0)});
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().find("无法读取") != std::string::npos) {
            ++kept;
            EXPECT_EQ(read_text(e.path()), "not json at all");
        }

    EXPECT_EQ(kept, 1);
}

TEST_F(BackupFile, EmptyObjectOrMissingFileStartsWithTheNewEntry) {
    write_text(file(), "{}");
    add(3);
    EXPECT_EQ(read_text(file()), "{\"" + key(3) + "\": " + bank(3) + "}");
}

}  // namespace
