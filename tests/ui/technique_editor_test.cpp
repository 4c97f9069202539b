#include "ui/technique_editor.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "support/list_choice.h"

namespace {

using store::Json;

struct Editor {
    store::AppState state;
    ui::HookedWindow window;
    ui::技术内容编辑界面* editor;

    explicit Editor(const char* bank) {
        state.data_bank_施肥 = Json::parse(bank);
        editor = new ui::技术内容编辑界面(&window, state);
        editor->frame_resize(860);
    }
    void choose_form(int index) {
        testing_support::choose_in_list(editor->form_box(), editor->form_box()->itemText(index));
    }
    Json texts() const { return state.data_bank_施肥["施肥技术"]; }
};

TEST(TechniqueEditor, TypedTextIsStoredWithSubscriptsKeyByKey) {
    Editor e(R"j({"施肥技术":{"花生":{"固态肥":"","液态肥":"x"}}})j");
    EXPECT_EQ(e.state.data_change, 0);  // showing raises no flag
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {{"P2O5", "P₂O₅"}, {"K2SO4", "K₂SO4"}, {"CO2", "CO2"}};
    for (const Case& c : cases) {
        e.editor->text_area()->clear();
        QTest::keyClicks(e.editor->text_area(), QString::fromUtf8(c.typed));
        EXPECT_EQ(e.texts()["花生"]["固态肥"], c.stored) << c.typed;
        // The area keeps what was typed until the text is shown again.
        EXPECT_EQ(e.editor->text_area()->toPlainText().toStdString(), c.typed);
    }
    EXPECT_EQ(e.state.data_change, 1);
    EXPECT_EQ(e.texts()["花生"]["液态肥"], "x");
    e.editor->show_skill_text();
    EXPECT_EQ(e.editor->text_area()->toPlainText().toStdString(), "CO2");
}

TEST(TechniqueEditor, ChoosingTheLiquidFormMovesTheOlderText) {
    Editor e(R"j({"施肥技术":{"花生":{"固态肥":"s","水溶肥":"w"}}})j");
    EXPECT_EQ(e.editor->text_area()->toPlainText().toStdString(), "s");
    e.choose_form(1);
    EXPECT_EQ(e.editor->title()->text().toStdString(), "花生液态肥施肥技术");
    EXPECT_EQ(e.editor->text_area()->toPlainText().toStdString(), "w");
    EXPECT_EQ(e.texts()["花生"].dump(), R"j({"固态肥":"s","液态肥":"w"})j");
}

TEST(TechniqueEditor, SingleTextCropBecomesAnEmptyMapAndTheTitleWaitsForAChoice) {
    Editor e(R"j({"施肥技术":{"花生":{"固态肥":"s"},"大豆":"old"}})j");
    e.editor->crop_box()->setCurrentText(QStringLiteral("大豆"));
    EXPECT_EQ(e.editor->title()->text().toStdString(), "花生固态肥施肥技术");
    EXPECT_EQ(e.texts()["大豆"], "old");
    e.choose_form(0);
    EXPECT_EQ(e.editor->title()->text().toStdString(), "大豆固态肥施肥技术");
    EXPECT_EQ(e.editor->text_area()->toPlainText().toStdString(), "");
    EXPECT_EQ(e.texts()["大豆"].dump(), R"j({"固态肥":""})j");
}

TEST(TechniqueEditor, CropBoxOffersTheCropsOfBothMaps) {
    Editor e(R"j({"施肥技术":{"花生":{},"大豆":{}},"作物养分":{"花生":{},"玉米":{}}})j");
    QStringList items;
    for (int i = 0; i < e.editor->crop_box()->count(); ++i)
        items << e.editor->crop_box()->itemText(i);
    EXPECT_EQ(items.join(","), QStringLiteral("花生,大豆,玉米"));
    EXPECT_EQ(e.editor->crop_box()->currentText(), QStringLiteral("花生"));
}

TEST(TechniqueEditor, FontSizeFollowsTheSelectorWidth) {
    EXPECT_EQ(ui::技术内容编辑界面::font_size_for(860), 28);
    EXPECT_EQ(ui::技术内容编辑界面::font_size_for(430), 14);
    EXPECT_EQ(ui::技术内容编辑界面::font_size_for(100), 3);
    Editor e("{}");
    e.editor->frame_resize(430);
    EXPECT_EQ(e.editor->crop_box()->font().pointSize(), 14);
    e.editor->title()->ensurePolished();
    EXPECT_EQ(e.editor->title()->font().pointSize(), 14);
    EXPECT_EQ(e.editor->text_area()->font().pointSize(), 16);
    EXPECT_EQ(e.state.data_bank_施肥.dump(), R"j({"施肥技术":{"花生":{"固态肥":""}}})j");
}

}  // namespace
