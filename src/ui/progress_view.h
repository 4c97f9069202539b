// A progress dialog for long imports and exports: it appears only when the
// work goes on for a moment, and keeps the windows repainting meanwhile.
// With a cancel button it also takes the user's clicks, and blocks every
// other window while it is shown.
#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QString>

#include "formats/progress.h"

class QProgressDialog;
class QWidget;

namespace ui {

class ProgressView {
  public:
    ProgressView(QWidget* parent, QString label, QString cancel_text = {});
    ~ProgressView();
    ProgressView(const ProgressView&) = delete;
    ProgressView& operator=(const ProgressView&) = delete;

    // The callback to hand to the store; valid while this object lives.
    formats::Progress callback();
    // Whether the dialog was shown (for tests).
    bool shown() const { return dialog_ != nullptr; }
    // Shows the dialog from the first report on.
    void show_at_once() { delay_ms_ = 0; }
    // The cancel button was pressed.
    bool cancelled() const;

  private:
    void report(std::size_t done, std::size_t total);

    QWidget* parent_;
    QString label_;
    QString cancel_text_;
    QElapsedTimer clock_;
    qint64 delay_ms_ = 300;
    std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace ui
