// Saving the report of a fertilizer formula: the user chooses a folder, the
// document is written there as "{title}({location}).docx" and opened.
#pragma once

#include <optional>
#include <string>

#include "calc/card.h"

#include "report/report.h"
#include "ui/dialogs.h"

namespace ui {

// The folder the folder chooser starts in: the folder the last report went
// to while it is there, else "Desktop" in the home folder, or the home
// folder itself when it has none.
std::string report_start_folder(const std::string& home_folder,
                                const std::optional<std::string>& last_folder = std::nullopt);

// Builds the report (data_to_docx), asks for a folder titled
// "选择保存施肥配方文件夹" (starting in `last_folder`, where the last report
// went, as report_start_folder says), writes the file there, replacing one of the same
// name, and opens it. Cancelling the chooser writes nothing and shows
// nothing. A file of that name open in a word processor is left as it was
// and the error "错误" / "施肥指导文档已经打开。" is shown; any other failure
// to write names the file and the reason; a report written but not opened
// is told with its full path (open_written). The body values of the table
// become texts in place. Gives the folder chosen; none when the chooser was
// cancelled or the document could not be made.
std::optional<std::string> data_to_docx(
    Dialogs& dialogs, Opener& opener, const std::string& home_folder, report::ReportInput& input,
    const report::ReportStamp& stamp, const std::optional<std::string>& last_folder = std::nullopt);

// The tick box of "批量配方" and "区域配方" that also writes every card into
// one document to print (report::kCardsFileName).
inline constexpr const char* kCardsTick =
    "同时把全部明白卡合成一个文件“施肥明白卡汇总.docx”（每张A4纸两张，便于打印）";

// Writes the farmer's card into `folder` as "{crop}施肥明白卡({location}).docx",
// replacing one of the same name, and opens it; a card open in a word
// processor is left as it was ("施肥明白卡已经打开。"), and any other failure
// names the file and the reason.
void save_card(Dialogs& dialogs, Opener& opener, const std::string& folder,
               const calc::FarmerCard& card, const report::ReportStamp& stamp);

}  // namespace ui
