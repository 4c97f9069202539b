// Widgets that report their size changes to a callback.
#pragma once

#include <functional>

#include <QLabel>
#include <QResizeEvent>
#include <QWidget>

namespace ui {

template <class Base>
class ResizeHook : public Base {
  public:
    using Base::Base;
    std::function<void(int width)> on_resize;

  protected:
    void resizeEvent(QResizeEvent* event) override {
        Base::resizeEvent(event);
        if (on_resize) on_resize(event->size().width());
    }
};

using ResizeHookWidget = ResizeHook<QWidget>;
using ResizeHookLabel = ResizeHook<QLabel>;

}  // namespace ui
