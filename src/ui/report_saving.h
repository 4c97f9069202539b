// Saving the report of a fertilizer formula: the user chooses a folder, the
// document is written there as "{title}({location}).docx" and opened.
#pragma once

#include <string>

#include "report/report.h"
#include "ui/dialogs.h"

namespace ui {

// The folder the folder chooser starts in: "Desktop" in the home folder, or
// the home folder itself when it has none.
std::string report_start_folder(const std::string& home_folder);

// Builds the report (data_to_docx), asks for a folder titled
// "选择保存施肥配方文件夹", writes the file there, replacing one of the same
// name, and opens it. Cancelling the chooser writes nothing and shows
// nothing; any failure to write or to open shows the error "错误" /
// "施肥指导文档已经打开。" and leaves an earlier file of that name as it was.
// The body values of the table become texts in place.
void data_to_docx(Dialogs& dialogs, Opener& opener, const std::string& home_folder,
                  report::ReportInput& input, const report::ReportStamp& stamp);

}  // namespace ui
