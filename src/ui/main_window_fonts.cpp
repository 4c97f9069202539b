// Main working window: fonts that follow the window's size, and fields whose
// fonts give way so that every text shows whole.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QResizeEvent>

#include "ui/font_fit.h"
#include "ui/look.h"
#include "ui/main_window.h"

namespace ui {

void 功能窗体类::watch_field_fonts() {
    for (QComboBox* box : 肥料_) field_fits_.push_back(FontFit::watch(box));
    for (auto& [name, field] : soil_) field_fits_.push_back(FontFit::watch(field));
    for (QComboBox* box : 位置_) field_fits_.push_back(FontFit::watch(box));
    field_fits_.push_back(FontFit::watch(当前记录_));
    for (QLineEdit* e : 有效_) content_fits_.push_back(FontFit::watch(e));
    // The plot's row is in the contents' smaller type: it takes little of the
    // soil values' height.
    for (QLineEdit* field : plot_) content_fits_.push_back(FontFit::watch(field));
}

void 功能窗体类::设置字体() {
    for (FontFit* fit : field_fits_) fit->set_cap(16);
    for (FontFit* fit : content_fits_) fit->set_cap(16);
}

void 功能窗体类::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    title_label_configure(event->size().width(), event->size().height());
}

// The window's design size is 1000 x 600: the title at 32 points, buttons
// and fields at half of it, labels and contents at 0.35 of it, all scaled by
// the smaller of the window's width and height against that size.
void 功能窗体类::title_label_configure(int width, int height) {
    const double scale = std::min(width / 1000.0, height / 600.0);
    int title_font_size = static_cast<int>(32.0 * scale);
    int font_size = std::max(static_cast<int>(title_font_size * 0.5), 1);
    int small_font_size = std::max(static_cast<int>(title_font_size * 0.35), 1);
    title_font_size_ = title_font_size;
    set_label_font(title_soft_, QStringLiteral("微软雅黑"), std::max(title_font_size, 1), true);
    set_shared_fonts(QStringLiteral("微软雅黑"), font_size, true, QStringLiteral("宋体"),
                     small_font_size);
    // The first row's boxes keep room for their longest choice in the new
    // font; the buttons beside them give way.
    for (QComboBox* box : {目标产量_, 行穴距_, 肥料形态_, 养分含量_}) {
        set_field_font(box, font_size);
        box->setMinimumWidth(box->sizeHint().width());
    }
    // The line above the soil values is as tall as the notice of threshold
    // mode that takes its place.
    mode_label_->ensurePolished();
    separator_->setFixedHeight(mode_label_->sizeHint().height());
    历次化验_->ensurePolished();
    历次化验_->setMinimumHeight(历次化验_->fontMetrics().height());
    fit_field_fonts(height, font_size, small_font_size);
    fit_menu_font(width);
}

// Every item of the menu bar stays on it: below the width they need at the
// program's font, their font gives way a point at a time (to 8 points).
void 功能窗体类::fit_menu_font(int width) {
    QFont font = QApplication::font(menu_);
    for (int size = font.pointSize(); size >= 8; --size) {
        font.setPointSize(size);
        menu_->setFont(font);
        if (menu_->sizeHint().width() <= width) break;
    }
}

// The fields take the largest size up to `field_size` (contents up to
// `content_size`) at which the window's parts, each as tall as its texts
// need, fit into `height`; a field whose texts are too wide for it gives way
// further on its own (FontFit).
void 功能窗体类::fit_field_fonts(int height, int field_size, int content_size) {
    for (int size = field_size;; --size) {
        for (FontFit* fit : field_fits_) fit->set_cap(size);
        for (FontFit* fit : content_fits_) fit->set_cap(std::min(size, content_size));
        if (size <= kSmallestFieldFont || needed_height() <= height) break;
    }
}

int 功能窗体类::needed_height() const {
    int needed = menu_->sizeHint().height() + title_soft_->sizeHint().height();
    for (const QWidget* frame : frames_) needed += frame->minimumSizeHint().height();
    return needed;
}

}  // namespace ui
