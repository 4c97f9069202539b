// The look that all windows share: the title-label style, the button style
// and the plain label style, installed once for the whole program, and the
// mapping of the program's font names to installed fonts.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace ui {

// Maps 宋体, 黑体 and 微软雅黑 to installed CJK fonts, derives the program's
// style from Fusion and applies the shared style sheet. Running it again
// reuses what is there.
void install_shared_look();

// Marks a label as a title label (red on light green).
void make_title_label(QLabel* label);

// A label's own font, which the shared styles do not override.
void set_label_font(QLabel* label, const QString& family, int point_size, bool bold);

// A field's font (at least 1 point), also on a combo box's own line edit,
// which the program's style sheet keeps from inheriting it.
void set_field_font(QWidget* field, int point_size, const QString& family = QStringLiteral("宋体"));

// Changes the font of every button and every plain label of every window.
void set_shared_fonts(const QString& button_family, int button_size, bool button_bold,
                      const QString& label_family, int label_size);

// The current shared style sheet (for tests).
QString shared_style_sheet();
int shared_button_font_size();

}  // namespace ui
