// The settings window's content (设置窗体类): data folder, fertilizer
// catalogue entries, calculation coefficients and the crop's nutrient needs.
#pragma once

#include <string>

#include <QWidget>

#include "store/app_state.h"
#include "ui/dialogs.h"
#include "ui/hooked_window.h"

namespace ui {

class 设置窗体类 : public QWidget {
public:
    设置窗体类(const std::string& crop, const std::string& form, HookedWindow* window,
              store::AppState& state, Dialogs& dialogs);

private:
    void 创建窗体类();

    std::string crop_;
    std::string form_;
    HookedWindow* window_;
    store::AppState& state_;
    Dialogs& dialogs_;
};

}  // namespace ui
