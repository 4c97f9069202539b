#include "report/fonts.h"

#include <QFont>
#include <QStringList>
#include <mutex>

namespace report {

void map_program_fonts() {
    // Once for the program, also when several threads draw their first chart
    // at the same moment.
    static std::once_flag mapped;
    std::call_once(mapped, [] {
        const QStringList sans = {"Noto Sans CJK SC", "Noto Sans CJK TC", "Droid Sans Fallback",
                                  "WenQuanYi Zen Hei"};
        const QStringList serif = {"Noto Serif CJK SC", "Noto Serif CJK TC", "Noto Sans CJK SC",
                                   "AR PL UMing CN", "Droid Sans Fallback"};
        QFont::insertSubstitutions(QStringLiteral("宋体"), serif);
        QFont::insertSubstitutions(QStringLiteral("黑体"), sans);
        QFont::insertSubstitutions(QStringLiteral("微软雅黑"), sans);
    });
}

}  // namespace report
