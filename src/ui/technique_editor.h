// The technique editor's content (技术内容编辑界面): the fertilization
// technique text of a crop and a fertilizer form.
#pragma once

#include <QWidget>

#include "store/app_state.h"
#include "ui/hooked_window.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace ui {

class 技术内容编辑界面 : public QWidget {
  public:
    技术内容编辑界面(HookedWindow* window, store::AppState& state);

    // Font size of the selectors and the title for a selector area `width`
    // pixels wide: 28 at 860 pixels.
    static int font_size_for(int width);

    // Shows the stored text of the crop and form in the boxes.
    void show_skill_text();
    // Stores the whole text of the text area.
    void save_skill_crop();
    // The selector area changed width.
    void frame_resize(int width);

    QComboBox* crop_box() const { return crop_box_; }
    QComboBox* form_box() const { return form_box_; }
    QLabel* title() const { return title_; }
    QPlainTextEdit* text_area() const { return text_; }

  private:
    void 添加部件();

    HookedWindow* window_;
    store::AppState& state_;
    QComboBox* crop_box_ = nullptr;
    QComboBox* form_box_ = nullptr;
    QLabel* title_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
};

}  // namespace ui
