#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "calc/card.h"
#include "calc/content_text.h"
#include "calc/formula.h"
#include "calc/numbers.h"
#include "files/files.h"
#include "store/json_form.h"
#include "support/list_choice.h"
#include "support/main_window_fixture.h"
#include "support/menu.h"
#include "support/text_fit.h"
#include "support/typing.h"
#include "ui/hooked_window.h"

namespace {

namespace fs = std::filesystem;
using calc::Json;

// Adds short helpers to the shared fixture, which supplies the window `w`, its `host`, the data
// bank in `state` and the recorded dialogs, reports and opened files.
class MainWindow : public testing_support::MainWindowFixture {
  protected:
    // Keeps the first `n` seed records, repeating them when more are asked for.
    void keep_records(size_t n) {
        // A full copy, since the list it is read from is replaced at the end. The seed list must
        // hold at least one record when `n` is above 0, because the index is taken modulo its
        // size.
        Json all = state.data_bank_施肥["土壤养分"];
        Json list = Json::array();
        for (size_t i = 0; i < n; ++i) {
            Json r = all[i % all.size()];
            // Gives each repeated record its own plot name. With 5 seed records and n = 7, the
            // sixth is a copy of the first but is called 地块6, so tests can tell by the name which
            // record is shown.
            r["地块"] = "地块" + std::to_string(i + 1);
            list.push_back(r);
        }
        state.data_bank_施肥["土壤养分"] = list;
    }
    // The text as displayed. The name must be one of the window's soil fields, because
    // `soil_field` gives a null pointer for others, such as 有效硅.
    std::string field(const char* name) const { return w->soil_field(name)->text().toStdString(); }
    // Reads the stored record by zero-based index, so the counter "3(10)" belongs to `record(2)`.
    // The reference points into the live list; a test that needs the old value after an insert or
    // an edit must copy it first.
    const Json& record(size_t i) const { return state.data_bank_施肥["土壤养分"][i]; }
    void click(const char* text) {
        QPushButton* b = w->button(text);
        // A failed ASSERT leaves only this helper, not the test that called it, so the button's
        // text is printed to show which click was lost.
        ASSERT_NE(b, nullptr) << text;
        b->click();
    }
    // Replaces the field's content as a user would, with real key events, so the window's focus
    // and key handlers run. Setting the text directly would bypass them.
    void type_into(QWidget* field, const QString& text) {
        field->setFocus();
        // Lets the focus gain be handled before the first key arrives, because the window records
        // the field's value at that moment.
        QApplication::processEvents();
        if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // Typing an empty string sends no key at all, so the selected text has to be removed with
        // Backspace.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }
    // The counter doubles as an input field: the text alone does nothing until Return is pressed.
    // It may carry the total too, as in "7.9(20)".
    void jump(const QString& text) {
        w->当前记录()->setText(text);
        QTest::keyClick(w->当前记录(), Qt::Key_Return);
    }
    bool red(const char* name) const {
        return w->soil_field(name)->palette().color(QPalette::Text) == QColor(Qt::red);
    }
};

TEST_F(MainWindow, LayoutOfFieldsLabelsAndChoices) {
    open();
    EXPECT_EQ(w->目标产量()->currentText().toStdString(), "450");
    EXPECT_EQ(w->目标产量()->count(), 20);
    EXPECT_EQ(w->目标产量()->itemText(19).toStdString(), "1500");
    EXPECT_EQ(w->soil_field_names()[13], "有效钴");
    EXPECT_EQ(w->soil_field("有效硅"), nullptr);
    EXPECT_EQ(w->label_of("有效钴")->text().toStdString(), "有效态钴\n(㎎/㎏)");
    EXPECT_EQ(w->fertilizer_box(calc::Box::特种肥料)->count(), 6);
    std::vector<std::string> menu;
    for (QAction* a : w->menu()->actions()) menu.push_back(a->text().toStdString());
    EXPECT_EQ(menu, (std::vector<std::string>{"导入数据", "导出数据", "批量配方", "区域配方",
                                              "施肥明白卡", "养分统计", "地图", "肥料效应试验",
                                              "备份数据", "还原数据", "清空数据", "临界值", "查找",
                                              "记录列表", "退出"}));
    EXPECT_EQ(w->行穴距()->currentText().toStdString(), "0.4,0.12");
    EXPECT_EQ(w->肥料形态()->currentText().toStdString(), "固态肥");
    EXPECT_EQ(w->养分含量()->currentText().toStdString(), "百分比(%)");
    EXPECT_EQ(w->button("精准配方")->toolTip().toStdString(), "每种养分单独选肥");
    EXPECT_EQ(w->button("快捷配方")->toolTip().toStdString(), "一种复合肥");
}

// The title follows the smaller of the window's width and height against
// 1000 x 600, buttons and fields half of it, labels and contents 0.35 of it;
// fields smaller only where the window's height or a field's width leaves no
// room for their text.
TEST_F(MainWindow, FontsScaleWithTheWindowsSize) {
    keep_records(1);
    open();
    const struct {
        int width, height, title, field, small;
    } cases[] = {{1000, 800, 32, 16, 11},
                 {2000, 800, 42, 21, 14},
                 {1280, 1000, 40, 20, 14},
                 {1920, 1200, 61, 30, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        host->resize(c.width, c.height);
        QApplication::processEvents();
        EXPECT_EQ(w->title_font_size(), c.title);
        EXPECT_EQ(w->soil_field("有效氮")->font().pointSize(), c.field);
        EXPECT_EQ(w->content_entry(calc::Box::氮肥)->font().pointSize(), c.small);
        EXPECT_TRUE(qApp->styleSheet().contains(
            QString("font-size: %1pt; font-weight: bold;").arg(c.field)));
        EXPECT_TRUE(qApp->styleSheet().contains(
            QString("font-size: %1pt; font-weight: normal;").arg(c.small)));
    }
    // A short window keeps the title and buttons of its width's scale, but
    // its fields give way.
    host->resize(1000, 600);
    QApplication::processEvents();
    EXPECT_EQ(w->title_font_size(), 32);
    EXPECT_LT(w->soil_field("有效氮")->font().pointSize(), 16);
    EXPECT_GE(w->soil_field("有效氮")->font().pointSize(), 12);
}

// At its first size and at its minimum, every text of the window shows
// whole, measured with the real font metrics of the Noto CJK fonts: labels,
// soil values, contents, every choice a box can show, the buttons, the
// counter and the test number beside it, the notice of threshold mode, the
// menu; and no type is smaller than 8 points. So for the record as it opens,
// for a plot's second test among many records, for the liquid fertilizers'
// longer names and in threshold mode.
TEST_F(MainWindow, EveryTextShowsWholeDownToTheMinimumSize) {
    keep_records(120);
    Json again = record(0);
    again["氮"] = 99.0;
    state.data_bank_施肥["土壤养分"].push_back(again);
    open();
    const std::vector<std::pair<const char*, std::function<void()>>> states = {
        {"first record", [] {}},
        {"a plot's second test", [this] { click("最后"); }},
        {"liquid fertilizers",
         [this] { testing_support::choose_in_list(w->肥料形态(), QStringLiteral("液态肥")); }},
        {"threshold mode", [this] { testing_support::trigger(w->menu(), "临界值"); }},
    };
    for (const auto& [name, enter] : states) {
        enter();
        for (QSize size : {QSize(1000, 600), QSize(300, 200)}) {
            host->resize(size);
            QApplication::processEvents();
            QApplication::processEvents();
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(host->width()) + "x" +
                         std::to_string(host->height()));
            if (size.width() < 800) {
                EXPECT_EQ(host->size(),
                          QSize(ui::功能窗体类::kMinimumWidth, ui::功能窗体类::kMinimumHeight));
            }
            for (const std::string& line : testing_support::clipped_texts(host.get()))
                ADD_FAILURE() << line;
            for (const QWidget* widget : host->findChildren<const QWidget*>()) {
                if (widget->isVisibleTo(host.get()) && (qobject_cast<const QLabel*>(widget) ||
                                                        qobject_cast<const QLineEdit*>(widget))) {
                    EXPECT_GE(widget->font().pointSize(), 8) << widget->metaObject()->className();
                }
            }
            const QList<QAction*> items = w->menu()->actions();
            EXPECT_LE(w->menu()->actionGeometry(items.back()).right(), w->menu()->width());
        }
    }
    EXPECT_EQ(w->历次化验()->text().toStdString(), "");  // threshold mode shows none
    EXPECT_TRUE(w->mode_label()->isVisible());
}

// The counter reads position(total), counted from 1. Stepping past either end stays on the record
// shown and does not wrap round.
TEST_F(MainWindow, MovingAmongRecords) {
    keep_records(10);
    open();
    EXPECT_EQ(counter(), "1(10)");
    click("前一个");
    EXPECT_EQ(counter(), "1(10)");
    click("最后");
    click("后一个");
    EXPECT_EQ(counter(), "10(10)");
    click("第一个");
    // Location fields are numbered from 0 in the order 省, 市, 县, 乡, 村, 屯, 地块, so 6 is the plot.
    EXPECT_EQ(w->location_field(6)->currentText().toStdString(), "地块1");

    // Insert on 3 of 10: a blank record 3, the old one moves to 4.
    jump("3");
    // Copied into a string, because the insert shifts the records that a reference would point to.
    const std::string old_plot = record(2)["地块"];
    click("插入");
    EXPECT_EQ(counter(), "3(11)");
    EXPECT_EQ(field("有效氮"), "");
    EXPECT_EQ(w->location_field(6)->currentText().toStdString(), "");
    EXPECT_EQ(record(3)["地块"], old_plot);
    EXPECT_EQ(state.data_change, 1);
}

// Zero is refused and leaves the position alone, while a number past the end warns and goes to the
// last record. A fraction is cut off, so "7.9(20)" leads to 7. Text without a number is left
// standing without a message, which is why the count of dialogs stays at 2.
TEST_F(MainWindow, JumpRules) {
    keep_records(20);
    open();
    jump("0");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "警示");
    EXPECT_EQ(dialogs.shown[0].text, "输入的序号应为正整数！");
    EXPECT_EQ(counter(), "1(20)");
    jump("25");
    EXPECT_EQ(dialogs.shown.back().text, "数据库中只有20个地块记录！");
    EXPECT_EQ(counter(), "20(20)");
    jump("7.9(20)");
    EXPECT_EQ(counter(), "7(20)");
    jump("abc");
    EXPECT_EQ(counter(), "abc");  // nothing happens
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(MainWindow, CopyAndDelete) {
    keep_records(5);
    open();
    jump("2");
    click("复制");
    // The copy of record 2 goes to the end of the list and becomes the record shown, not to
    // position 3.
    EXPECT_EQ(counter(), "6(6)");
    EXPECT_EQ(field("有效氮"), calc::shortest_text(record(1)["氮"].get<double>()));
    // Editing the copy must leave its source alone, which shows that the two records share no
    // data.
    type_into(w->soil_field("有效氮"), "1");
    EXPECT_EQ(record(5)["氮"], 1.0);
    EXPECT_NE(record(1)["氮"], 1.0);

    // Each deletion asks once and takes the next queued answer: the first is declined, the
    // following two are confirmed. Deleting the last record shows the one before it.
    dialogs.answers = {false};
    click("删除");
    EXPECT_EQ(counter(), "6(6)");
    dialogs.answers = {true, true};
    click("删除");
    EXPECT_EQ(counter(), "5(5)");
    click("删除");
    EXPECT_EQ(counter(), "4(4)");
    EXPECT_EQ(dialogs.shown.back().text, "确定要删除该条记录？");
}

TEST_F(MainWindow, DeletingTheOnlyRecordLeavesABlankOneAndASavedIndexOutsideShowsTheFirst) {
    keep_records(1);
    open();
    dialogs.answers = {true};
    click("删除");
    EXPECT_EQ(counter(), "1(1)");
    // The list never becomes empty: the blank record that takes the deleted one's place has its
    // full set of 26 keys.
    EXPECT_EQ(record(0).size(), 26u);

    keep_records(10);
    // The saved index counts from 0, so with 10 records 50 is out of range. Opening again falls
    // back to the first record and corrects the saved index as well.
    state.current_record_index = 50;
    open();
    EXPECT_EQ(counter(), "1(10)");
    EXPECT_EQ(state.current_record_index, 0);
}

// Red exactly at or below the critical value, for every soil value field
// (有机质 and pH too): from the first showing of a record, as values are
// typed, in threshold mode and after it. The seed's critical values for
// peanut: 碱解氮 90, 有效钾 100, 有机质 10, pH 5.8.
TEST_F(MainWindow, RedMarksMeanAtOrBelowTheCriticalValueInBothModes) {
    keep_records(2);
    Json& first = state.data_bank_施肥["土壤养分"][0];
    first["氮"] = 90.0;    // equal: red
    first["钾"] = 100.5;   // above
    first["有机质"] = 10;  // equal
    first["pH"] = 5.9;     // above
    first["磷"] = "";      // not measured: no mark
    Json& second = state.data_bank_施肥["土壤养分"][1];
    second["有机质"] = 13.5;
    second["pH"] = 5.6;
    open();
    auto marks = [this] {
        std::string red_ones;
        for (const char* name : {"有效氮", "有效磷", "有效钾", "有机质", "pH"})
            if (red(name)) red_ones += std::string(red_ones.empty() ? "" : " ") + name;
        return red_ones;
    };
    EXPECT_EQ(marks(), "有效氮 有机质");
    EXPECT_FALSE(w->mode_label()->isVisible());

    const struct {
        const char* field;
        const char* typed;
        bool red;
    } typed[] = {{"有效氮", "90", true},    {"有效氮", "90.5", false}, {"有机质", "9", true},
                 {"有机质", "10.5", false}, {"pH", "5.8", true},       {"pH", "7", false},
                 {"有效磷", "0", false}};
    for (const auto& t : typed) {
        type_into(w->soil_field(t.field), QString::fromUtf8(t.typed));
        EXPECT_EQ(red(t.field), t.red) << t.field << " " << t.typed;
    }

    // Threshold mode: the fields show the critical values, each at itself.
    testing_support::trigger(w->menu(), "临界值");
    ASSERT_EQ(w->threshold(), 1);
    EXPECT_TRUE(w->mode_label()->isVisible());
    EXPECT_EQ(w->mode_label()->text().toStdString(), "临界值模式：修改的是作物的临界值");
    EXPECT_EQ(marks(), "有效氮 有效磷 有效钾 有机质 pH");
    type_into(w->soil_field("有机质"), "12");
    type_into(w->soil_field("pH"), "");  // a critical pH of 0: nothing is at or below it
    EXPECT_TRUE(red("有机质"));
    EXPECT_FALSE(red("pH"));

    // The record again, against the critical values as they now stand.
    testing_support::trigger(w->menu(), "临界值");
    EXPECT_FALSE(w->mode_label()->isVisible());
    EXPECT_EQ(field("有机质"), "10.5");
    EXPECT_EQ(marks(), "有机质");  // 10.5 below 12; pH 7
    type_into(w->soil_field("有机质"), "12.5");
    EXPECT_FALSE(red("有机质"));
    click("后一个");
    EXPECT_EQ(marks(), "有效氮");  // 85 below 90; 有机质 13.5 above 12; pH 5.6 against 0
    state.data_bank_施肥["临界养分"]["花生"]["pH"] = 5.8;
    testing_support::trigger(w->menu(), "临界值");
    testing_support::trigger(w->menu(), "临界值");
    EXPECT_EQ(marks(), "有效氮 pH");
}

TEST_F(MainWindow, ClearingAFieldStoresTheIntegerZeroAndTheRecordHoldsWhatIsShown) {
    keep_records(1);
    state.data_bank_施肥["土壤养分"][0]["磷"] = 12.0;
    open();
    EXPECT_EQ(field("有效磷"), "12.0");
    type_into(w->soil_field("有效磷"), "");
    // The type is checked apart from the value, because a JSON 0.0 also compares equal to 0 and
    // would pass the next line alone.
    EXPECT_TRUE(record(0)["磷"].is_number_integer());
    EXPECT_EQ(record(0)["磷"], 0);
    EXPECT_EQ(state.data_change, 1);

    // Typing back the value of focus gain leaves the record holding it.
    w->soil_field("有效钾")->setFocus();
    QApplication::processEvents();
    const Json before = record(0)["钾"];
    // End moves the cursor behind the text and drops any selection, so the 7 is appended and
    // Backspace removes just that digit.
    QTest::keyClick(w->soil_field("有效钾"), Qt::Key_End);
    QTest::keyClicks(w->soil_field("有效钾"), "7");
    QTest::keyClick(w->soil_field("有效钾"), Qt::Key_Backspace);
    EXPECT_EQ(record(0)["钾"], before);
    EXPECT_EQ(w->value_in(), before);
}

TEST_F(MainWindow, ReturnMovesThroughTheSoilFields) {
    keep_records(1);
    open();
    w->soil_field("有效氯")->setFocus();
    QTest::keyClick(w->soil_field("有效氯"), Qt::Key_Return);
    EXPECT_TRUE(w->soil_field("有效钴")->hasFocus());
    QTest::keyClick(w->soil_field("有效钴"), Qt::Key_Return);
    EXPECT_TRUE(w->soil_field("有机质")->hasFocus());
    // The field that gains focus has its text selected, so the next value typed replaces the old
    // one.
    EXPECT_EQ(w->soil_field("有机质")->selectedText(), w->soil_field("有机质")->text());
}

// In this mode the soil fields show and edit the crop's critical values in place of a record, and
// the counter is empty. The records are compared as a whole to show that typing reached none of
// them.
TEST_F(MainWindow, ThresholdModeEditsTheCriticalValues) {
    keep_records(3);
    open();
    const Json records_before = state.data_bank_施肥["土壤养分"];
    testing_support::trigger(w->menu(), "临界值");
    EXPECT_EQ(w->threshold(), 1);
    EXPECT_EQ(counter(), "");
    EXPECT_EQ(field("有效氮"), "90.0");
    EXPECT_TRUE(red("pH"));
    type_into(w->soil_field("有效氮"), "15");
    EXPECT_EQ(state.data_bank_施肥["临界养分"]["花生"]["碱解氮"], 15.0);
    EXPECT_EQ(state.data_bank_施肥["土壤养分"], records_before);

    click("后一个");  // showing a record leaves the mode
    EXPECT_EQ(w->threshold(), 0);
    EXPECT_EQ(counter(), "2(3)");
    // The same field now writes to record 2, and the critical value keeps the 15 typed before.
    type_into(w->soil_field("有效氮"), "33");
    EXPECT_EQ(record(1)["氮"], 33.0);
    EXPECT_EQ(state.data_bank_施肥["临界养分"]["花生"]["碱解氮"], 15.0);

    // A formula in threshold mode computes from the record.
    testing_support::trigger(w->menu(), "临界值");
    click("精准配方");
    EXPECT_EQ(w->threshold(), 0);
    ASSERT_EQ(reports.size(), 1u);
    // The report's place is the seven location levels joined without separators, taken from the
    // second record, which was on show when the mode was entered.
    std::string place;
    for (const char* level : {"省", "市", "县", "乡", "村", "屯", "地块"})
        place += record(1)[level].get<std::string>();
    EXPECT_EQ(reports[0].地点, place);
    // Sizes count UTF-8 bytes: two Chinese characters of 3 bytes each plus one digit make 7, the
    // length of 地块2.
    EXPECT_EQ(reports[0].地点.substr(place.size() - 7), "地块2");
}

TEST_F(MainWindow, FormulaFromTheWindowMatchesTheCalculation) {
    keep_records(2);
    open();
    // The same input, put together by hand from the record shown.
    calc::FormulaInput input;
    // Index 0 stands for the button 精准配方, which is clicked further down; both sides must use the
    // same kind of formula.
    input.button_index = 0;
    input.目标产量 = "450";
    input.有机质 = field("有机质");
    for (int i = 0; i < calc::kBoxCount; ++i) {
        auto box = static_cast<calc::Box>(i);
        input.boxes[static_cast<size_t>(i)].name =
            w->fertilizer_box(box)->currentText().toStdString();
        input.boxes[static_cast<size_t>(i)].content = w->content_entry(box)->text().toStdString();
        for (int k = 0; k < w->fertilizer_box(box)->count(); ++k)
            input.boxes[static_cast<size_t>(i)].choices.push_back(
                w->fertilizer_box(box)->itemText(k).toStdString());
    }
    // Taken through the window's own method, so this test compares the calculation and its wiring,
    // not how the soil fields are read.
    input.soil = w->获取土壤化验值();
    // The calculation by hand works on its own copy, so whatever it does to the bank cannot
    // influence the run started by the button.
    Json bank = state.data_bank_施肥;
    auto expected = calc::施肥配方(input, bank);
    ASSERT_FALSE(expected.stopped());

    click("精准配方");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].肥料配方, expected.result().肥料配方);
    EXPECT_EQ(reports[0].注意事项, expected.result().注意事项);
}

TEST_F(MainWindow, ManualChoiceFlagAndTheQuickFormulaCompound) {
    keep_records(1);
    open();
    QComboBox* n = w->fertilizer_box(calc::Box::氮肥);
    // The test picks the second choice, so the list needs at least two.
    ASSERT_GT(n->count(), 1);
    testing_support::choose_in_list(n, n->itemText(1));
    EXPECT_EQ(state.肥料人工选择标记, 1);
    EXPECT_EQ(w->content_entry(calc::Box::氮肥)->text().toStdString(),
              calc::肥料养分_text_get(state.data_bank_施肥, n->itemText(1).toStdString()));

    // A target yield that is no number stops the formula: a reminder, focus in the faulty field,
    // no report, and the flag of the manual choice survives for the next attempt.
    w->目标产量()->setEditText("abc");
    click("精准配方");
    EXPECT_EQ(dialogs.shown.back().title, "提醒");
    EXPECT_TRUE(w->目标产量()->hasFocus());
    EXPECT_EQ(state.肥料人工选择标记, 1);  // kept after a stop
    EXPECT_TRUE(reports.empty());

    w->目标产量()->setEditText("450");
    click("快捷配方");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(state.肥料人工选择标记, 0);  // reset by a completed formula
    // The quick formula puts one compound fertilizer into all three boxes, replacing the nitrogen
    // choice made by hand above.
    for (calc::Box b : {calc::Box::氮肥, calc::Box::磷肥, calc::Box::钾肥})
        EXPECT_EQ(w->fertilizer_box(b)->currentText().toStdString(), "硫酸钾复合肥");
    bool compound = false;
    for (const auto& row : reports[0].肥料配方) compound = compound || row[0] == "复合肥";
    EXPECT_TRUE(compound);
}

// A record whose 氮, 磷 and 钾 all read as 0 gives no formula, from either
// button: a reminder that names what is missing, no report, and the focus
// in 水解性氮. One of them typed is enough.
TEST_F(MainWindow, ARecordWithoutNitrogenPhosphorusAndPotassiumGivesNoFormula) {
    keep_records(1);
    Json& r = state.data_bank_施肥["土壤养分"][0];
    r["氮"] = "";
    r["磷"] = "未测";
    r["钾"] = 0;
    r["钴"] = "";
    open();
    for (const char* button : {"精准配方", "快捷配方"}) {
        SCOPED_TRACE(button);
        dialogs.shown.clear();
        click(button);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, "warning");
        EXPECT_EQ(dialogs.shown[0].title, "提醒");
        EXPECT_EQ(dialogs.shown[0].text, "该地块没有氮、磷、钾化验值，不能配方。");
        EXPECT_TRUE(w->soil_field("有效氮")->hasFocus());
    }
    EXPECT_TRUE(reports.empty());
    testing_support::trigger(w->menu(), "施肥明白卡");
    EXPECT_EQ(dialogs.shown.back().kind, "information");  // no formula yet

    type_into(w->soil_field("有效钾"), "86");
    click("精准配方");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].化验说明.空值, (std::vector<std::string>{"水解性氮", "有效磷"}));
    const std::vector<std::string>& untested = reports[0].化验说明.未化验;
    EXPECT_NE(std::find(untested.begin(), untested.end(), "有效钴"), untested.end());
}

// "施肥明白卡" writes the card of the last completed formula, not of the
// record shown, into the folder the report went to; without one it asks.
TEST_F(MainWindow, FarmersCardOfTheLastFormulaGoesBesideItsReport) {
    keep_records(2);
    open();
    testing_support::trigger(w->menu(), "施肥明白卡");
    ASSERT_EQ(dialogs.count("information"), 1u);  // no formula yet
    EXPECT_TRUE(opener.opened.empty());

    testing_support::TempDir reports_folder;
    report_folder = reports_folder.path().string();
    click("精准配方");
    ASSERT_EQ(reports.size(), 1u);
    click("后一个");
    testing_support::trigger(w->menu(), "施肥明白卡");
    const fs::path card = reports_folder / ("花生施肥明白卡(精准)(" + reports[0].地点 + ").docx");
    ASSERT_EQ(opener.opened, std::vector<std::string>{card.string()});
    EXPECT_TRUE(fs::is_regular_file(card));

    // A report chooser that was cancelled leaves no folder: the card asks.
    report_folder.reset();
    keep_records(1);
    testing_support::TempDir chosen;
    dialogs.folders.push_back(chosen.path().string());
    open();
    click("快捷配方");
    testing_support::trigger(w->menu(), "施肥明白卡");
    EXPECT_EQ(dialogs.count("folder"), 1u);
    EXPECT_TRUE(
        fs::is_regular_file(chosen / ("花生施肥明白卡(快捷)(" + reports.back().地点 + ").docx")));
}

TEST_F(MainWindow, TechniqueButtonWritesTheTextFileAndOpensIt) {
    keep_records(1);
    open();
    click("施肥方法");
    fs::path file = data / "技术内容.txt";
    ASSERT_EQ(opener.opened, std::vector<std::string>{file.string()});
    // A file that cannot be read compares as empty text, so it shows up as a failed comparison
    // instead of an exception.
    EXPECT_EQ(files::read_file(file).value_or(""),
              state.data_bank_施肥["施肥技术"]["花生"]["固态肥"].get<std::string>());
}

}  // namespace

namespace {

// Focus and keys are sent to the combo box itself, so this shows that the window notices them
// there as it does in the plain soil fields.
TEST_F(MainWindow, LocationFieldsSeeFocusAndKeysThroughTheComboBox) {
    keep_records(2);
    open();
    QComboBox* village = w->location_field(4);
    const std::string before = village->currentText().toStdString();
    village->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->value_in(), before);  // focus gain recorded
    // Focus may leave the whole text selected; End clears that, so the "x" is added to the village
    // name and does not replace it.
    QTest::keyClick(village, Qt::Key_End);
    QTest::keyClicks(village, "x");
    EXPECT_EQ(record(0)["村"], before + "x");  // key release stored
}

}  // namespace

namespace {

// After a formula the line above the soil values tells what it applies per
// mu and costs; another record shown takes it away.
TEST_F(MainWindow, TheLineAfterAFormulaTellsItsNutrientsAndCost) {
    keep_records(2);
    open();
    EXPECT_TRUE(w->status_label()->isHidden());
    click("精准配方");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(w->status_label()->isHidden());
    EXPECT_EQ(w->status_label()->text().toStdString(), calc::formula_status_line(reports[0]));
    EXPECT_EQ(w->status_label()->text().toStdString().rfind("精准配方：每亩N ", 0), 0u);
    for (const std::string& line : testing_support::clipped_texts(host.get()))
        ADD_FAILURE() << line;
    click("后一个");
    EXPECT_TRUE(w->status_label()->isHidden());
}

// A spacing from which no two numbers are read is marked, whether typed,
// put there by an input method, pasted or chosen back from the list.
TEST_F(MainWindow, ASpacingWithoutTwoNumbersIsMarked) {
    keep_records(1);
    open();
    QLineEdit* spacing = w->行穴距()->lineEdit();
    auto marked = [&] { return spacing->property("note").toString() == "default"; };
    EXPECT_FALSE(marked());
    testing_support::commit_text(w->行穴距(), "宽窄行");
    EXPECT_TRUE(marked());
    EXPECT_EQ(spacing->toolTip().toStdString(), "未读出行距和穴距，按0.4米、0.12米计算");
    w->行穴距()->setCurrentIndex(1);  // "0.45,0.10" from the list
    EXPECT_FALSE(marked());
    EXPECT_TRUE(spacing->toolTip().isEmpty());
    testing_support::paste_text(w->行穴距(), "0.8");
    EXPECT_TRUE(marked());
    type_into(w->行穴距(), "0.8,0.1");
    EXPECT_FALSE(marked());
}

}  // namespace
