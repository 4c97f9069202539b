#include "report/fonts.h"

#include <QFont>
#include <QStringList>

namespace report {

void map_program_fonts() {
    static bool mapped = false;
    if (mapped) return;
    mapped = true;
    const QStringList sans = {"Noto Sans CJK SC", "Noto Sans CJK TC", "Droid Sans Fallback",
                              "WenQuanYi Zen Hei"};
    const QStringList serif = {"Noto Serif CJK SC", "Noto Serif CJK TC", "Noto Sans CJK SC",
                               "AR PL UMing CN", "Droid Sans Fallback"};
    QFont::insertSubstitutions(QStringLiteral("宋体"), serif);
    QFont::insertSubstitutions(QStringLiteral("黑体"), sans);
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), sans);
}

}  // namespace report
