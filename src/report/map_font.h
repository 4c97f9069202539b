// The font of the maps' texts (the map window's canvas and the nutrient
// map pictures): the program's 黑体 at a size in pixels.
#pragma once

#include <QFont>
#include <QString>

namespace report {

inline QFont map_font(int pixels, bool bold = false) {
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace report
