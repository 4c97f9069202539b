#include "ui/technique_editor.h"

#include <QVBoxLayout>

namespace ui {

技术内容编辑界面::技术内容编辑界面(HookedWindow* window, store::AppState& state)
    : QWidget(window), window_(window), state_(state) {
    添加部件();
}

void 技术内容编辑界面::添加部件() {
    auto* outer = new QVBoxLayout(window_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(this);
}

}  // namespace ui
