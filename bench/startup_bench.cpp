// Start-up as the user meets it, one process a run: from the launch to the
// start window painted on the screen ("start"), and on to the main working
// window painted when the start window's button is pressed the moment it
// shows ("main"); between the two, the start window painted and the data
// bank read behind it ("bank"), the moment at which every window can open at
// once; beside the floor, a bare QApplication showing one QWidget ("floor").
// "read" and "library" read the data bank file alone, without Qt: with the
// program's reader, and with the JSON library's reader over the whole text
// (as start-up read it before). A run ends at once (no clean-up) when its
// window has been painted, so the whole process's time and peak memory are
// those of getting there. bench/startup times the runs with /usr/bin/time;
// each run also prints its own processor time and peak memory.
//
//   startup_bench make-bank FILE [RECORDS]  a data bank of RECORDS (100000)
//                                           soil records made from the seed's
//   startup_bench floor
//   startup_bench start|bank|main HOME INSTALL
//   startup_bench read|library FILE
#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QWidget>

#include "app/application.h"
#include "app/program_setup.h"
#include "files/files.h"
#include "store/json_form.h"
#include "store/startup.h"

namespace {

using store::Json;

// Calls `then` once, after the first paint of the widget it watches has
// been put on the screen.
class FirstPaint : public QObject {
  public:
    explicit FirstPaint(std::function<void()> then) : then_(std::move(then)) {}
    void watch(QWidget* widget) { widget->installEventFilter(this); }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Queued: the window's other widgets are painted and the whole
            // put on the screen before it runs.
            QMetaObject::invokeMethod(this, then_, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    std::function<void()> then_;
    bool seen_ = false;
};

[[noreturn]] void end_run(const char* what) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    std::printf("%s: cpu %.3f s, peak %.1f MB\n", what,
                seconds(usage.ru_utime) + seconds(usage.ru_stime),
                static_cast<double>(usage.ru_maxrss) / 1024);
    std::fflush(stdout);
    std::_Exit(0);
}

int make_bank(const std::string& file, int count) {
    auto seed_text = files::read_file(ARDAVEL_SOURCE_DIR "/data/data_bank_施肥(begin).txt");
    std::optional<Json> bank = store::parse_json(seed_text.value_or(""));
    if (!bank || !bank->contains("土壤养分") || (*bank)["土壤养分"].empty()) {
        std::fprintf(stderr, "the seed holds no soil records\n");
        return 1;
    }
    const Json seed = (*bank)["土壤养分"];
    Json records = Json::array();
    for (int i = 0; i < count; ++i) {
        Json record = seed[static_cast<size_t>(i) % seed.size()];
        record["地块"] = "地块" + std::to_string(i + 1);
        records.push_back(std::move(record));
    }
    (*bank)["土壤养分"] = std::move(records);
    const std::string text = store::to_file_form(*bank);
    if (std::string err = files::write_file_atomic(file, text); !err.empty()) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), err.c_str());
        return 1;
    }
    std::printf("%s: %d records, %.1f MB\n", file.c_str(), count,
                static_cast<double>(text.size()) / 1e6);
    return 0;
}

int floor_run(int argc, char** argv) {
    QApplication qt(argc, argv);
    QWidget window;
    window.resize(800, 600);
    FirstPaint painted([] { end_run("floor"); });
    painted.watch(&window);
    window.show();
    return qt.exec();
}

// Reads a data bank file and ends, with the program's reader or the JSON
// library's.
int read_run(std::string_view mode, const char* file) {
    std::error_code error;
    std::optional<Json> bank;
    if (mode == "read") {
        bank = store::read_json_file(file, error);
    } else if (auto text = files::read_file(file, error)) {
        bank = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    }
    if (!bank || bank->is_discarded()) {
        std::fprintf(stderr, "%s: no data bank read\n", file);
        return 1;
    }
    end_run(mode == "read" ? "read" : "library");
}

enum class Until { start_window, data_bank, main_window };

// As the program's main does it, up to the window asked for.
int program_run(int argc, char** argv, Until until, const char* home, const char* install) {
    QApplication qt(argc, argv);
    qt.setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(app::kDesktopId));
    std::setlocale(LC_NUMERIC, "C");
    app::install_chinese_translations(qt);

    ui::QtDialogs dialogs;
    ui::QtOpener opener;
    app::Application program(dialogs, opener);
    // The data folder's lock is given back, as the run ends without clean-up.
    auto end = [&program](const char* what) {
        program.state().data_folder_lock.reset();
        end_run(what);
    };
    FirstPaint main_painted([&] { end("main window"); });
    FirstPaint start_painted([&] {
        if (until == Until::start_window) end("start window");
        if (until == Until::data_bank) {
            program.wait_for_data_bank();
            end("data bank read");
        }
        program.startContent()->open_button()->click();
        main_painted.watch(program.mainWindow());
    });
    program.启动(home, install);
    start_painted.watch(program.startWindow());
    program.show_start_window();
    return qt.exec();
}

int run(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "make-bank" && argc >= 3)
        return make_bank(argv[2], argc >= 4 ? std::atoi(argv[3]) : 100000);
    if (mode == "floor") return floor_run(argc, argv);
    if ((mode == "read" || mode == "library") && argc >= 3) return read_run(mode, argv[2]);
    const Until until = mode == "start"  ? Until::start_window
                        : mode == "bank" ? Until::data_bank
                                         : Until::main_window;
    if ((mode == "start" || mode == "bank" || mode == "main") && argc >= 4)
        return program_run(argc, argv, until, argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: startup_bench make-bank FILE [RECORDS]\n"
                 "       startup_bench floor\n"
                 "       startup_bench start|bank|main HOME INSTALL\n"
                 "       startup_bench read|library FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "startup_bench: %s\n", e.what());
        return 1;
    }
}
