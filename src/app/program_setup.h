// What the program settles before its first window: Qt's own texts in
// Chinese, and the installation folder it reads its files from.
#pragma once

#include <filesystem>
#include <string>

class QCoreApplication;

namespace app {

// Loads Qt's Chinese translations (standard buttons, file and folder
// choosers, context menus) from Qt's translations folder. Returns false when
// they are not installed: Qt's dialogs then stay in English.
bool install_chinese_translations(QCoreApplication& application);

// The installation folder: "share/ardavel" beside the folder of the program
// file (an installed program: /usr/bin/ardavel reads /usr/share/ardavel),
// else the working folder (the program started from the source tree's
// data/ folder by scripts/run).
std::filesystem::path installation_folder(const std::filesystem::path& program_folder,
                                          const std::filesystem::path& working_folder);

// The name of the desktop entry and of the icons.
inline constexpr const char* kDesktopId = "org.ardavel.Ardavel";

}  // namespace app
