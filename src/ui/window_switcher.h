// What windows ask of the program when they open or close other windows.
#pragma once

namespace ui {

class WindowSwitcher {
  public:
    virtual ~WindowSwitcher() = default;
    // Minimises the start window and opens a new main working window.
    virtual void 启动作物功能窗体类() = 0;
    // Minimises the start window and shows the settings window (the open one
    // when there is one).
    virtual void 设置() = 0;
    // The same for the technique editor.
    virtual void 施肥技术() = 0;
};

}  // namespace ui
