// Every modal dialog and every "open with the default application" goes
// through these two interfaces, so that tests can answer and record them.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/messages.h"

class QDialog;

namespace ui {

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual void information(const std::string& title, const std::string& text) = 0;
    virtual void warning(const std::string& title, const std::string& text) = 0;
    virtual void error(const std::string& title, const std::string& text) = 0;
    // A yes/no question; true for yes.
    virtual bool question(const std::string& title, const std::string& text) = 0;
    // The same with the button that Return presses: "否" for a question whose
    // yes cannot be taken back.
    enum class Default { yes, no };
    virtual bool question(const std::string& title, const std::string& text,
                          Default default_button) = 0;
    // A question answered by one of `options` (a button each): the position
    // of the one chosen, no value when the user cancels.
    virtual std::optional<int> choose(const std::string& title, const std::string& text,
                                      const std::vector<std::string>& options) = 0;
    // A tick box below a question's buttons or a form's fields: its label,
    // and whether it is ticked: as it starts, and as the user left it once
    // the question or form is answered.
    struct Tick {
        std::string label;
        bool ticked = false;
    };
    // The same question with a tick box.
    virtual std::optional<int> choose(const std::string& title, const std::string& text,
                                      const std::vector<std::string>& options, Tick& tick) = 0;
    // No value when the user cancels.
    virtual std::optional<std::string> choose_folder(const std::string& title,
                                                     const std::string& start_folder) = 0;
    virtual std::optional<std::string> choose_open_file(const std::string& title,
                                                        const std::string& start_folder,
                                                        const std::string& filter) = 0;
    // A file to write, the chooser starting at `suggested` (a folder and a
    // file name); no value when the user cancels.
    virtual std::optional<std::string> choose_save_file(const std::string& title,
                                                        const std::string& suggested,
                                                        const std::string& filter) = 0;
    // A small form: `text` above a text field for each of `fields` (its
    // label and the text it starts with). The texts as the user left them,
    // no value when the user cancels.
    using Field = std::pair<std::string, std::string>;
    virtual std::optional<std::vector<std::string>> fill_in(const std::string& title,
                                                            const std::string& text,
                                                            const std::vector<Field>& fields) = 0;
    // The same form with a tick box below its fields.
    virtual std::optional<std::vector<std::string>> fill_in(const std::string& title,
                                                            const std::string& text,
                                                            const std::vector<Field>& fields,
                                                            Tick& tick) = 0;
    // One of the program's own windows, modal: true when the user accepts
    // it ("导入"), false when it is cancelled or closed.
    virtual bool run(QDialog& window) = 0;

    void show(const store::Message& message);
    void show(const store::Messages& messages);
};

class Opener {
  public:
    virtual ~Opener() = default;
    // Opens a file (or folder) with the desktop's default application; false
    // when it does not exist or no program for its kind is installed.
    virtual bool open(const std::string& path) = 0;
};

// The real ones: QMessageBox, QFileDialog, QDesktopServices.
class QtDialogs final : public Dialogs {
  public:
    void information(const std::string& title, const std::string& text) override;
    void warning(const std::string& title, const std::string& text) override;
    void error(const std::string& title, const std::string& text) override;
    bool question(const std::string& title, const std::string& text) override;
    bool question(const std::string& title, const std::string& text,
                  Default default_button) override;
    std::optional<int> choose(const std::string& title, const std::string& text,
                              const std::vector<std::string>& options) override;
    std::optional<int> choose(const std::string& title, const std::string& text,
                              const std::vector<std::string>& options, Tick& tick) override;
    std::optional<std::string> choose_folder(const std::string& title,
                                             const std::string& start_folder) override;
    std::optional<std::string> choose_open_file(const std::string& title,
                                                const std::string& start_folder,
                                                const std::string& filter) override;
    std::optional<std::string> choose_save_file(const std::string& title,
                                                const std::string& suggested,
                                                const std::string& filter) override;
    std::optional<std::vector<std::string>> fill_in(const std::string& title,
                                                    const std::string& text,
                                                    const std::vector<Field>& fields) override;
    std::optional<std::vector<std::string>> fill_in(const std::string& title,
                                                    const std::string& text,
                                                    const std::vector<Field>& fields,
                                                    Tick& tick) override;
    bool run(QDialog& window) override;

  private:
    static std::optional<int> choose_with(const std::string& title, const std::string& text,
                                          const std::vector<std::string>& options, Tick* tick);
    static std::optional<std::vector<std::string>> fill_in_with(const std::string& title,
                                                                const std::string& text,
                                                                const std::vector<Field>& fields,
                                                                Tick* tick);
};

class QtOpener final : public Opener {
  public:
    bool open(const std::string& path) override;
};

// For tests: answers come from queues, everything shown is recorded.
class ScriptedDialogs final : public Dialogs {
  public:
    struct Shown {
        // "information", "warning", "error", "question", "choice", "folder", "file",
        // "save" (its text the suggested file), "form", "window" (with the
        // window's title)
        std::string kind;
        std::string title;
        std::string text;
        std::string default_button;  // of a question: "是" or "否"
    };
    std::vector<Shown> shown;
    std::deque<bool> answers;                        // questions; empty -> no
    std::deque<std::optional<int>> choices;          // choices; empty -> cancel
    std::deque<std::optional<std::string>> folders;  // folder choosers; empty -> cancel
    std::deque<std::optional<std::string>> files;    // file choosers (open, save); empty -> cancel
    // Forms ("form"): the texts entered; empty -> cancel.
    std::deque<std::optional<std::vector<std::string>>> forms;
    // The fields of each form shown, with the texts they started with.
    std::vector<std::vector<Field>> form_fields;
    // Tick boxes: each one shown, as it started; and how the user leaves
    // the next ones (empty -> as they started).
    std::vector<Tick> ticks_shown;
    std::deque<bool> ticks;
    // The program's windows: each is handed the window, shown offscreen,
    // acts on it as a user would and answers accept (true) or cancel;
    // empty -> cancel.
    std::deque<std::function<bool(QDialog&)>> windows;

    void information(const std::string& title, const std::string& text) override;
    void warning(const std::string& title, const std::string& text) override;
    void error(const std::string& title, const std::string& text) override;
    bool question(const std::string& title, const std::string& text) override;
    bool question(const std::string& title, const std::string& text,
                  Default default_button) override;
    std::optional<int> choose(const std::string& title, const std::string& text,
                              const std::vector<std::string>& options) override;
    std::optional<int> choose(const std::string& title, const std::string& text,
                              const std::vector<std::string>& options, Tick& tick) override;
    std::optional<std::string> choose_folder(const std::string& title,
                                             const std::string& start_folder) override;
    std::optional<std::string> choose_open_file(const std::string& title,
                                                const std::string& start_folder,
                                                const std::string& filter) override;
    std::optional<std::string> choose_save_file(const std::string& title,
                                                const std::string& suggested,
                                                const std::string& filter) override;
    std::optional<std::vector<std::string>> fill_in(const std::string& title,
                                                    const std::string& text,
                                                    const std::vector<Field>& fields) override;
    std::optional<std::vector<std::string>> fill_in(const std::string& title,
                                                    const std::string& text,
                                                    const std::vector<Field>& fields,
                                                    Tick& tick) override;
    bool run(QDialog& window) override;

    // How many messages of a kind were shown.
    size_t count(const std::string& kind) const;

  private:
    void answer_tick(Tick& tick, bool answered);
};

class RecordingOpener final : public Opener {
  public:
    std::vector<std::string> opened;
    bool result = true;
    bool open(const std::string& path) override {
        opened.push_back(path);
        return result;
    }
};

}  // namespace ui
