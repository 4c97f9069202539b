#include "ui/look.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QVariant>

#include "report/fonts.h"

namespace ui {
namespace {

struct SharedFonts {
    QString button_family = QStringLiteral("黑体");
    int button_size = 28;
    bool button_bold = true;
    QString label_family;  // empty: the toolkit's default until a window sets it
    int label_size = 0;
};

SharedFonts& fonts() {
    static SharedFonts f;
    return f;
}

QString font_rule(const QString& family, int size, bool bold) {
    return QStringLiteral("font-family: \"%1\"; font-size: %2pt; font-weight: %3;")
        .arg(family)
        .arg(size)
        .arg(bold ? "bold" : "normal");
}

void apply() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(shared_style_sheet());
}

}  // namespace

QString shared_style_sheet() {
    const SharedFonts& f = fonts();
    QString sheet;
    if (!f.label_family.isEmpty()) {
        sheet +=
            QStringLiteral("QLabel { %1 }\n").arg(font_rule(f.label_family, f.label_size, false));
        // Message boxes and choosers keep the ordinary font.
        QFont plain = QApplication::font();
        sheet += QStringLiteral("QDialog QLabel { %1 }\n")
                     .arg(font_rule(plain.family(), std::max(plain.pointSize(), 1), false));
    }
    // The button style is for the windows' own buttons. A push button is
    // "auto default" exactly when it sits in a dialog (message boxes, file
    // and folder choosers, the progress dialog), and those keep the ordinary
    // look.
    sheet +=
        QStringLiteral(
            "QLabel[look=\"title\"] { color: red; background-color: lightgreen; }\n"
            "QPushButton[autoDefault=\"false\"] { color: red; background-color: lightgreen;"
            " border: 2px outset #9acd9a; padding: 4px 12px; %1 }\n"
            "QPushButton[autoDefault=\"false\"]:hover { color: blue; background-color: white; }\n"
            "QPushButton[autoDefault=\"false\"]:pressed:enabled { color: red;"
            " background-color: black; border-style: inset; }\n")
            .arg(font_rule(f.button_family, f.button_size, f.button_bold));
    return sheet;
}

int shared_button_font_size() {
    return fonts().button_size;
}

void install_shared_look() {
    static bool fonts_mapped = false;
    if (!fonts_mapped) {
        fonts_mapped = true;
        report::map_program_fonts();
        // Every text without a font of its own falls back to a CJK font too.
        QApplication::setFont(QFont(QStringLiteral("微软雅黑")));
    }
    if (QApplication::style()->name().compare("fusion", Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    apply();
}

void make_title_label(QLabel* label) {
    label->setProperty("look", "title");
    label->setAlignment(Qt::AlignCenter);
    label->style()->unpolish(label);
    label->style()->polish(label);
}

void set_label_font(QLabel* label, const QString& family, int point_size, bool bold) {
    label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(font_rule(family, point_size, bold)));
}

void set_field_font(QWidget* field, int point_size, const QString& family) {
    QFont font(family);
    font.setPointSize(std::max(point_size, 1));
    field->setFont(font);
    if (auto* box = qobject_cast<QComboBox*>(field); box && box->lineEdit())
        box->lineEdit()->setFont(font);
}

void set_shared_fonts(const QString& button_family, int button_size, bool button_bold,
                      const QString& label_family, int label_size) {
    SharedFonts& f = fonts();
    if (f.button_family == button_family && f.button_size == button_size &&
        f.button_bold == button_bold && f.label_family == label_family &&
        f.label_size == label_size)
        return;
    f = {button_family, button_size, button_bold, label_family, label_size};
    apply();
}

}  // namespace ui
