// The settings window's price field beside the content text: it shows the
// fertilizer's price under a label with the catalogue's unit, and stores
// what is typed on Return or on leaving the field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "ui/settings_window.h"

namespace {

using calc::Json;

TEST(PriceField, ShowsStoresAndRemovesThePrice) {
    store::AppState state;
    state.data_bank_施肥 = Json::parse(R"j({"肥料养分": {
        "百分比(%)": {"尿素": {"养分": {"N": 46.0}, "酸碱性": "中性", "价格": 2.3},
                     "硫酸钾": {"养分": {"K₂O": 50.0}, "酸碱性": "酸性"}},
        "克/升": {"液氮": {"养分": {"N": 300.0}, "价格": 8.0},
                  "磷酸脲": {"养分": {"N": 17.0}, "价格": 7.0}}}})j");
    ui::ScriptedDialogs dialogs;
    ui::HookedWindow window;
    auto* content = new ui::设置窗体类("花生", "固态肥", &window, state, dialogs);
    window.resize(1100, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QLineEdit* price = content->price_field();
    auto enter = [&](const char* typed) {
        price->setText(QString::fromUtf8(typed));
        price->setFocus();
        QTest::keyClick(price, Qt::Key_Return);
    };
    auto urea = [&] { return state.data_bank_施肥["肥料养分"]["百分比(%)"]["尿素"]; };

    EXPECT_EQ(price->text().toStdString(), "2.3");
    EXPECT_EQ(content->price_label()->text().toStdString(), "价格(元/公斤)");
    enter("2.45");
    EXPECT_EQ(urea()["价格"], 2.45);
    EXPECT_EQ(state.data_change, 1);

    enter("两元");  // not a number: told, and the stored price shows again
    EXPECT_EQ(dialogs.count("warning"), 1u);
    EXPECT_NE(dialogs.shown.back().text.find("元/公斤"), std::string::npos);
    EXPECT_EQ(price->text().toStdString(), "2.45");

    enter("");
    EXPECT_FALSE(urea().contains("价格"));
    EXPECT_EQ(urea().dump(), R"j({"养分":{"N":46.0},"酸碱性":"中性"})j");

    content->name_box()->setEditText(QStringLiteral("硫酸钾"));
    content->肥料名_select();
    EXPECT_EQ(price->text().toStdString(), "");
    content->type_box()->setCurrentText(QStringLiteral("克/升"));
    content->养分含量类型_select();
    EXPECT_EQ(price->text().toStdString(), "8.0");
    EXPECT_EQ(content->price_label()->text().toStdString(), "价格(元/升)");

    // Leaving the field after typing takes the text as Return does: a text
    // that is no number is refused and told once, a number is stored.
    auto leave_after_typing = [&](const char* typed) {
        price->setFocus();
        QApplication::processEvents();
        price->selectAll();
        QTest::keyClicks(price, QString::fromUtf8(typed));
        content->content_field()->setFocus();
        QApplication::processEvents();
    };
    leave_after_typing("8 yuan");
    EXPECT_EQ(dialogs.count("warning"), 2u);
    EXPECT_NE(dialogs.shown.back().text.find("元/升"), std::string::npos);
    EXPECT_EQ(price->text().toStdString(), "8.0");
    leave_after_typing("7.5");
    EXPECT_EQ(state.data_bank_施肥["肥料养分"]["克/升"]["液氮"]["价格"], 7.5);
    // Passing through without typing stores nothing and tells nothing.
    state.data_change = 0;
    price->setFocus();
    QApplication::processEvents();
    content->content_field()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.count("warning"), 2u);
    EXPECT_EQ(state.data_change, 0);

    // The unit told: per litre in the liquid catalogue, but per kg for the
    // pH-lowering agent there, which is weighed in kg in every form.
    enter("八元");
    EXPECT_NE(dialogs.shown.back().text.find("元/升"), std::string::npos);
    content->name_box()->setEditText(QStringLiteral("磷酸脲"));
    content->肥料名_select();
    EXPECT_EQ(price->text().toStdString(), "7.0");
    EXPECT_EQ(content->price_label()->text().toStdString(), "价格(元/公斤)");
    enter("七元");
    EXPECT_NE(dialogs.shown.back().text.find("元/公斤"), std::string::npos);
    EXPECT_EQ(dialogs.count("warning"), 4u);
}

}  // namespace
