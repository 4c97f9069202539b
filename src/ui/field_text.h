// Texts between the program's UTF-8 strings and Qt's fields.
#pragma once

#include <QComboBox>
#include <QString>

#include <string>
#include <string_view>

namespace ui {

inline QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// The text a combo box shows, as UTF-8.
inline std::string text_of(const QComboBox* box) {
    return box->currentText().toStdString();
}

}  // namespace ui
