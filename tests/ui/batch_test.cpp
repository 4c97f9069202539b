// The main window's "批量配方": the plots of the location filter, a report
// each and the summary in the chosen folder, and cancelling on the way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>

#include <filesystem>
#include <set>
#include <string>

#include "formats/table.h"
#include "support/list_choice.h"
#include "support/main_window_fixture.h"
#include "support/menu.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using calc::Json;
using testing_support::TempDir;

class BatchMenu : public testing_support::MainWindowFixture {
  protected:
    TempDir out;

    void trigger() { testing_support::trigger(w->menu(), "批量配方"); }
    void choose(int level, const char* item) {
        testing_support::choose_in_list(w->location_field(level), QString::fromUtf8(item));
    }
    // The documents written: the reports, or the farmer's cards.
    std::set<std::string> documents(bool cards) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(out.path())) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".docx" &&
                (name.find("施肥明白卡") != std::string::npos) == cards)
                names.insert(name);
        }
        return names;
    }
    std::set<std::string> reports() const { return documents(false); }
    std::set<std::string> cards() const { return documents(true); }
    formats::Table summary() const {
        return formats::read_xlsx((out / "批量配方汇总.xlsx").string(), {});
    }
};

TEST_F(BatchMenu, TakesThePlotsOfTheChosenPlaceAndLeavesTheDataBankAlone) {
    open();
    trigger();  // no formula chosen: nothing more is asked
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "choice");
    EXPECT_EQ(dialogs.shown[0].text, "为当前筛选的12个地块计算哪一种配方？");

    // The city narrows to two plots in different townships, whatever the
    // lower fields show of the record jumped to.
    choose(0, "河南省");
    choose(1, "驻马店市");
    const Json before = state.data_bank_施肥;
    dialogs.shown.clear();
    dialogs.choices.push_back(1);
    dialogs.folders.push_back(out.path().string());
    trigger();

    EXPECT_EQ(dialogs.shown[0].text, "为当前筛选的2个地块计算哪一种配方？");
    EXPECT_EQ(
        reports(),
        (std::set<std::string>{
            "花生施肥快捷配方及施用方法(河南省驻马店市正阳县兰青乡王庄村北地).docx",
            "花生施肥快捷配方及施用方法(河南省驻马店市正阳县熊寨镇刘楼村后刘楼砂姜黑土1号).docx"}));
    EXPECT_EQ(cards(),
              (std::set<std::string>{
                  "花生施肥明白卡(快捷)(河南省驻马店市正阳县兰青乡王庄村北地).docx",
                  "花生施肥明白卡(快捷)(河南省驻马店市正阳县熊寨镇刘楼村后刘楼砂姜黑土1号).docx"}));
    formats::Table table = summary();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1][1], 7.0);  // the records' numbers as the counter shows them
    EXPECT_EQ(table[2][1], 8.0);
    EXPECT_EQ(table[1][4], "快捷配方");

    ASSERT_EQ(dialogs.count("information"), 1u);
    EXPECT_EQ(dialogs.shown.back().text,
              "已完成 2 个地块的配方。\n文件保存在：" + out.path().string());
    EXPECT_EQ(opener.opened, std::vector<std::string>{out.path().string()});
    EXPECT_EQ(state.data_bank_施肥, before);
    EXPECT_EQ(state.data_change, 0);
}

// A record without 氮, 磷 and 钾 stops like any other stop: no documents,
// counted and given its reason in the summary. The folder chooser starts
// where the last batch went; a folder that no program opens is a reminder.
TEST_F(BatchMenu, EmptyRecordsStopAndTheChooserStartsInTheLastFolder) {
    Json& first = state.data_bank_施肥["土壤养分"][0];
    for (const char* key : {"氮", "磷", "钾"}) first[key] = "";
    open();
    opener.result = false;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        dialogs.shown.clear();
        dialogs.choices.push_back(0);
        dialogs.folders.push_back(out.path().string());
        trigger();
        ASSERT_GE(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[1].kind, "folder");
        EXPECT_EQ(dialogs.shown[1].text, run == 0 ? data.path().string() : out.path().string());
        EXPECT_EQ(dialogs.count("information"), 1u);
        EXPECT_EQ(dialogs.shown[2].text,
                  "已完成 11 个地块的配方，1 个地块停止（原因见汇总表）。\n文件保存在：" +
                      out.path().string());
        ASSERT_EQ(dialogs.count("warning"), 1u);
        EXPECT_EQ(dialogs.shown.back().title, "提醒");
    }
    EXPECT_EQ(reports().size(), 11u);
    EXPECT_EQ(cards().size(), 11u);
    for (const std::string& name : reports())
        EXPECT_EQ(name.find("岭地1号"), std::string::npos) << name;
    const formats::Table table = summary();
    ASSERT_EQ(table.size(), 13u);
    EXPECT_EQ(table[1][7], "停止");
    EXPECT_EQ(table[1][8], "该地块没有氮、磷、钾化验值，不能配方。");
}

// The tick below the formulas also writes every card into one document to
// print; it is offered as the last run left it. With an area on one of the
// two plots, the message tells of the summary's tonnes and of the plot left
// out of them.
TEST_F(BatchMenu, TheTickWritesEveryCardIntoOneFileAndIsOfferedAgain) {
    state.data_bank_施肥["土壤养分"][6]["面积"] = 40;
    open();
    choose(0, "河南省");
    choose(1, "驻马店市");
    const fs::path book = out / "施肥明白卡汇总.docx";
    for (const bool tick : {true, false}) {
        SCOPED_TRACE(tick);
        fs::remove(book);
        dialogs.shown.clear();
        dialogs.choices.push_back(0);
        dialogs.ticks.push_back(tick);
        dialogs.folders.push_back(out.path().string());
        trigger();
        ASSERT_EQ(dialogs.count("information"), 1u);
        const std::string said = dialogs.shown.back().text;
        EXPECT_EQ(fs::exists(book), tick);
        EXPECT_EQ(said.find("施肥明白卡汇总.docx") != std::string::npos, tick) << said;
        EXPECT_NE(said.find("“用肥总量”按面积给出了各乡镇的用肥吨数；1个地块没有面积，未计入总量"),
                  std::string::npos)
            << said;
        EXPECT_EQ(state.cards_file, tick);
    }
    ASSERT_EQ(dialogs.ticks_shown.size(), 2u);
    EXPECT_EQ(dialogs.ticks_shown[0].label.find("施肥明白卡汇总.docx") != std::string::npos, true);
    EXPECT_FALSE(dialogs.ticks_shown[0].ticked);
    EXPECT_TRUE(dialogs.ticks_shown[1].ticked);  // as the first run left it
    EXPECT_EQ(dialogs.count("error"), 0u);
}

TEST_F(BatchMenu, CancelKeepsWhatIsWrittenAndSaysSo) {
    // Every record when no level is chosen: enough plots that the batch is
    // still running when the first progress shows.
    Json records = Json::array();
    for (int copy = 0; copy < 50; ++copy)
        for (const Json& r : state.data_bank_施肥["土壤养分"]) records.push_back(r);
    state.data_bank_施肥["土壤养分"] = records;
    open();

    QTimer press_cancel;
    QObject::connect(&press_cancel, &QTimer::timeout, [&] {
        auto* dialog = host->findChild<QProgressDialog*>();
        if (dialog && dialog->isVisible() && dialog->value() > 0) dialog->cancel();
    });
    press_cancel.start(1);
    dialogs.choices.push_back(0);
    dialogs.folders.push_back(out.path().string());
    trigger();

    ASSERT_EQ(dialogs.count("information"), 1u);
    const std::string text = dialogs.shown.back().text;
    EXPECT_NE(text.find("已取消：其余 "), std::string::npos) << text;
    EXPECT_NE(text.find("已写入的报告、明白卡和汇总表都保留"), std::string::npos) << text;
    // What was done before the cancel is all there: its reports and rows.
    std::size_t completed = std::stoul(text.substr(text.find(' ') + 1));
    EXPECT_GT(completed, 0u);
    EXPECT_LT(completed, records.size());
    EXPECT_EQ(reports().size(), completed);
    EXPECT_EQ(cards().size(), completed);
    EXPECT_EQ(summary().size(), completed + 1);
    EXPECT_EQ(opener.opened.size(), 1u);
}

}  // namespace
