// Opening what the program writes or ships: the messages when it cannot be
// opened, the desktop's applications for a file type, and the reasons of
// failed writes in Chinese.
#include "ui/opening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::write_text;

// Covers a workbook, a text file and a folder, each with its own wording. Only the folder is
// created on disk; the two files are never written, so their messages follow from the path alone.
TEST(Opening, WrittenButNotOpenedNamesThePathAndThePrograms) {
    TempDir folder;
    fs::create_directories(folder / "批量配方");
    const struct {
        std::string path, what, text;
    } cases[] = {
        {(folder / "耕地参数表.xlsx").string(), "耕地参数表",
         "耕地参数表已保存在：\n" + (folder / "耕地参数表.xlsx").string() +
             "\n\n没有找到能打开 .xlsx 文件的程序，所以没有打开它。\n"
             "LibreOffice Calc 或 WPS 表格可以打开它。"},
        {(folder / "技术内容.txt").string(), "技术内容",
         "技术内容已保存在：\n" + (folder / "技术内容.txt").string() +
             "\n\n没有找到能打开文本文件的程序，所以没有打开它。\n"
             "文本编辑器（例如 gedit、Kate 或 Mousepad）可以打开它。"},
        {(folder / "批量配方").string(), "批量配方",
         "批量配方已保存在：\n" + (folder / "批量配方").string() +
             "\n\n没有找到能打开文件夹的程序，所以没有打开它。\n文件管理器可以打开它。"},
    };
    for (const auto& c : cases) {
        ui::ScriptedDialogs dialogs;
        ui::RecordingOpener opener;
        // A successful opening stays silent, and the call works without a title; the title is
        // passed only in the failing call below, where it must reach the dialog.
        EXPECT_TRUE(ui::open_written(dialogs, opener, c.path, c.what));
        EXPECT_TRUE(dialogs.shown.empty());

        opener.result = false;
        EXPECT_FALSE(ui::open_written(dialogs, opener, c.path, c.what, "打开文件错误"));
        ASSERT_EQ(dialogs.shown.size(), 1u) << c.path;
        EXPECT_EQ(dialogs.shown[0].kind, "warning");
        EXPECT_EQ(dialogs.shown[0].title, "打开文件错误");
        EXPECT_EQ(dialogs.shown[0].text, c.text);
    }
}

TEST(Opening, ShippedDocumentMissingOrWithoutAProgram) {
    TempDir install;
    std::string help = (install / "Tolvane帮助.docx").string();
    ui::ScriptedDialogs dialogs;
    ui::RecordingOpener opener;

    // The file does not exist yet, so the message names the path and the opener is not asked at
    // all.
    EXPECT_FALSE(ui::open_document(dialogs, opener, help, "帮助文档"));
    EXPECT_TRUE(opener.opened.empty());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "找不到帮助文档：\n" + help);

    // Two bytes are enough: what counts here is that the file exists, not that it is a readable
    // document.
    write_text(help, "PK");
    EXPECT_TRUE(ui::open_document(dialogs, opener, help, "帮助文档"));
    EXPECT_EQ(opener.opened, std::vector<std::string>{help});
    // Still the one dialog from the missing file, since the successful opening added none.
    EXPECT_EQ(dialogs.shown.size(), 1u);

    opener.result = false;
    EXPECT_FALSE(ui::open_document(dialogs, opener, help, "帮助文档"));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].kind, "warning");
    EXPECT_EQ(dialogs.shown[1].text, "没有找到能打开 .docx 文件的程序，无法打开帮助文档：\n" +
                                         help + "\n\nLibreOffice Writer 或 WPS 文字可以打开它。");
}

// The system's own error texts are produced with `strerror`, so the test follows the platform's
// wording. A text that is not recognised comes back unchanged, which lets messages already in
// Chinese pass through.
TEST(Opening, ReasonsOfFailedWritesInChinese) {
    EXPECT_EQ(ui::reason_text(std::strerror(EACCES)), "没有权限：文件夹或文件不允许写入");
    EXPECT_EQ(ui::reason_text(std::strerror(ENOSPC)), "磁盘空间不足");
    EXPECT_EQ(ui::reason_text("第 3 行第 2 列无法写入"), "第 3 行第 2 列无法写入");
}

// The MIME type of .docx files, shared by the tests of the desktop lookup and of the file types.
const std::string kDocx = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// A desktop with applications in its data folder and associations in its
// configuration folder.
class Desktop : public ::testing::Test {
  protected:
    TempDir data, config;
    ui::DesktopFolders folders() const { return {{data.path()}, {config.path()}}; }
    // Installs an application by writing its desktop entry. `keys` is appended to the header, one
    // key per line, and `name` may include a subfolder, as in "office/writer.desktop".
    void entry(const std::string& name, const std::string& keys) {
        write_text(data / "applications" / name, "[Desktop Entry]\nType=Application\n" + keys);
    }
};

// Builds up the installed applications step by step: none, one for other types, a hidden one that
// lists the type but does not count, and at last one in a subfolder that makes the answer true.
TEST_F(Desktop, AnApplicationListingTheTypeOpensIt) {
    EXPECT_FALSE(ui::has_application({kDocx}, folders()));  // nothing installed
    entry("viewer.desktop", "MimeType=text/plain;image/png;\n");
    entry("hidden.desktop", "MimeType=" + kDocx + ";\nHidden=true\n");
    EXPECT_FALSE(ui::has_application({kDocx}, folders()));
    entry("office/writer.desktop", "Exec=writer %U\nMimeType=application/msword;" + kDocx + ";\n");
    EXPECT_TRUE(ui::has_application({kDocx}, folders()));
    EXPECT_TRUE(ui::has_application({"text/plain"}, folders()));
}

TEST_F(Desktop, AnAssociationCountsOnlyForAnInstalledApplication) {
    // This entry names no MIME type, so only the association written below can connect the editor
    // with text files.
    entry("editor.desktop", "Exec=editor %f\n");
    write_text(config / "mimeapps.list", "[Default Applications]\n" + kDocx +
                                             "=gone.desktop;\n"
                                             "[Added Associations]\ntext/plain=editor.desktop;\n");
    // The default for .docx points to gone.desktop, which was never installed, so the association
    // alone is not enough.
    EXPECT_FALSE(ui::has_application({kDocx}, folders()));
    EXPECT_TRUE(ui::has_application({"text/plain"}, folders()));
}

TEST(Opening, TypesOfTheFilesTheProgramOpens) {
    TempDir folder;
    write_text(folder / "a.docx", "PK");
    write_text(folder / "a.txt", "text");
    // A file can have several types, so only membership is checked, not the position or the length
    // of the list.
    auto has = [](const std::vector<std::string>& types, const std::string& type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    EXPECT_TRUE(has(ui::mime_types_of((folder / "a.docx").string()), kDocx));
    EXPECT_TRUE(has(ui::mime_types_of((folder / "a.txt").string()), "text/plain"));
    EXPECT_TRUE(has(ui::mime_types_of(folder.path().string()), "inode/directory"));
}

}  // namespace
