// The start window: the program's root window, with the peanut drawing, the
// crop picture, the menu and the button that opens the main working window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QFrame>
#include <QPixmap>

#include "store/app_state.h"
#include "ui/dialogs.h"
#include "ui/drawing.h"
#include "ui/hooked_window.h"
#include "ui/window_switcher.h"

class QLabel;
class QMenuBar;
class QPushButton;

namespace ui {

// A drawing area: white, a 2-pixel sunken border inside a 6-pixel focus ring
// (light green, gold while it has the keyboard focus), reachable by Tab.
class DrawingArea : public QFrame {
  public:
    explicit DrawingArea(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {500, 400}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Draws the content; the ring and border are drawn afterwards.
    virtual void draw(class QPainter& painter) = 0;
};

// The peanut outline with the three slogans, scaled to the area's width.
class PeanutArea final : public DrawingArea {
  public:
    using DrawingArea::DrawingArea;
    struct Text {
        std::string text;
        PointF at;
        int size;
        std::string colour;
    };
    // What is on the area now: rebuilt from scratch on every size change.
    const std::vector<QuadPiece>& outline() const { return outline_; }
    const std::vector<Text>& texts() const { return texts_; }
    void peanut_line_draw(int width);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void draw(QPainter& painter) override;

  private:
    std::vector<QuadPiece> outline_;
    std::vector<Text> texts_;
};

// The crop picture, read afresh from the installation folder on every size
// change and stretched to the area.
class PictureArea final : public DrawingArea {
  public:
    PictureArea(std::string picture_path, QWidget* parent = nullptr);
    const QPixmap& picture() const { return picture_; }
    PointF centre() const { return centre_; }
    void canvas_show_picture(int width, int height);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void draw(QPainter& painter) override;

  private:
    std::string path_;
    QPixmap picture_;
    PointF centre_;
};

// The content of the start window.
class 启动窗体类 : public QWidget {
  public:
    启动窗体类(HookedWindow* window, store::AppState& state, Dialogs& dialogs, Opener& opener,
               WindowSwitcher& switcher);

    void 关于();
    void helptext();

    QMenuBar* menu() const { return menu_; }
    QLabel* title_band() const { return title_; }
    int title_band_font_size() const { return title_size_; }
    PeanutArea* left() const { return left_; }
    PictureArea* right() const { return right_; }
    QWidget* frame() const { return frame_; }
    QPushButton* open_button() const { return button_; }

  private:
    void 添加部件();
    void frame_resize(int width);

    HookedWindow* window_;
    store::AppState& state_;
    Dialogs& dialogs_;
    Opener& opener_;
    WindowSwitcher& switcher_;
    QMenuBar* menu_ = nullptr;
    QLabel* title_ = nullptr;
    int title_size_ = 0;
    QWidget* frame_ = nullptr;
    PeanutArea* left_ = nullptr;
    PictureArea* right_ = nullptr;
    QPushButton* button_ = nullptr;
};

}  // namespace ui
