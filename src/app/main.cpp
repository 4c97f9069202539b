#include <clocale>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QDir>
#include <QSessionManager>

#include "app/application.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    // The program ends when the start window closes, not with the last window.
    qt.setQuitOnLastWindowClosed(false);
    // Numbers are read and written the same way in every locale.
    std::setlocale(LC_NUMERIC, "C");
    ui::QtDialogs dialogs;
    ui::QtOpener opener;
    app::Application program(dialogs, opener);

    // Ending the desktop session ends the program: save first when a window
    // with unsaved edits is open.
    QObject::connect(&qt, &QGuiApplication::commitDataRequest,
                     [&program](QSessionManager&) { program.save_before_exit(); });
    QObject::connect(&qt, &QCoreApplication::aboutToQuit,
                     [&program] { program.save_before_exit(); });

    const char* home = std::getenv("HOME");
    std::filesystem::path home_folder = home && *home ? home : QDir::homePath().toStdString();
    program.启动(home_folder, std::filesystem::current_path());
    program.show_start_window();
    return qt.exec();
}
