// The technique editor's content (技术内容编辑界面): the fertilization
// technique text of a crop and a fertilizer form.
#pragma once

#include <QWidget>

#include "store/app_state.h"
#include "ui/hooked_window.h"

namespace ui {

class 技术内容编辑界面 : public QWidget {
public:
    技术内容编辑界面(HookedWindow* window, store::AppState& state);

private:
    void 添加部件();

    HookedWindow* window_;
    store::AppState& state_;
};

}  // namespace ui
