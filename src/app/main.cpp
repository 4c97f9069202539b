#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QDir>

#include "app/application.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    ui::QtDialogs dialogs;
    ui::QtOpener opener;
    app::Application program(dialogs, opener);

    const char* home = std::getenv("HOME");
    std::filesystem::path home_folder = home && *home ? home : QDir::homePath().toStdString();
    program.启动(home_folder, std::filesystem::current_path());
    program.show_start_window();
    return qt.exec();
}
