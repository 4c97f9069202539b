// Opening files with the desktop's programs, and telling the user the truth
// when that cannot be done: where a written file is, that no program for its
// kind was found, and which programs would open it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ui/dialogs.h"

namespace ui {

// Opens a file or folder that the program has just written. When it cannot
// be opened, tells the user (a warning titled `title`) that `what` was saved,
// its full path, that no program for its kind was found and which programs
// open it. Returns whether it was opened.
bool open_written(Dialogs& dialogs, Opener& opener, const std::string& path,
                  const std::string& what, const std::string& title = "提醒");

// Opens a document of the installation folder (the help, the principles).
// A missing document, or one without a program to open it, is told the same
// way, with its full path. Returns whether it was opened.
bool open_document(Dialogs& dialogs, Opener& opener, const std::string& path,
                   const std::string& what, const std::string& title = "提醒");

// Whether an office program has the document open: LibreOffice marks it
// with ".~lock.NAME#" beside it, WPS and Microsoft Office with "~$NAME".
// Writing over it then would leave that program showing the old content.
bool open_in_other_program(const std::filesystem::path& file);

// The reason of a failed file operation as the user reads it: the system's
// usual reasons in Chinese, any other text as it stands.
std::string reason_text(const std::string& reason);

// Where the desktop keeps its applications and their file associations
// (freedesktop.org): the data folders with an "applications" folder each,
// and the configuration folders that may hold "mimeapps.list".
struct DesktopFolders {
    std::vector<std::filesystem::path> data;
    std::vector<std::filesystem::path> config;
};

// The folders named by XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CONFIG_HOME and
// XDG_CONFIG_DIRS, with their usual defaults.
DesktopFolders desktop_folders();

// Whether some installed application opens files of one of these MIME
// types: a desktop entry that lists it, or a default or added association
// in a "mimeapps.list" that names an installed desktop entry.
bool has_application(const std::vector<std::string>& mime_types, const DesktopFolders& folders);

// The MIME type of a file (and its aliases), as the desktop sees it.
std::vector<std::string> mime_types_of(const std::string& path);

}  // namespace ui
