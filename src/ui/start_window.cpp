/*
 * Builds the start window: a menu, a title band, two drawing areas side by side and a button that
 * opens the function window. DrawingArea paints the background and frame and leaves the inside to
 * the draw method of PeanutArea or PictureArea. Each area prepares its scaled content when it is
 * resized, and painting only uses what was prepared. Menu entries and the button go to the
 * switcher or to the dialogs, while the frame's resize callback adjusts the title's font.
 */
#include "ui/start_window.h"

#include <QDir>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "ui/look.h"
#include "ui/opening.h"
#include "ui/resize_hooks.h"
#include "ui/window_rules.h"

namespace ui {
namespace {

// Ring and border together take 8 pixels on each side, so the minimum size of 2 * 8 + 1 = 17
// leaves one pixel to draw in.
constexpr int kRing = 6;
constexpr int kBorder = 2;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

DrawingArea::DrawingArea(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(false);
    setMinimumSize(2 * (kRing + kBorder) + 1, 2 * (kRing + kBorder) + 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DrawingArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.save();
    // The clip keeps a drawing from running into the frame. The restore after draw lifts it again,
    // along with pens and fonts set there; otherwise the ring and border would be clipped away.
    painter.setClipRect(
        rect().adjusted(kRing + kBorder, kRing + kBorder, -kRing - kBorder, -kRing - kBorder));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    draw(painter);
    painter.restore();

    // Focus ring, then the sunken border inside it.
    QColor ring = hasFocus() ? QColor("gold") : QColor("lightgreen");
    QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), kRing), ring);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: at a height of 100 it
    // is 99, and the band covers rows 94 to 99. The right edge works the same way.
    painter.fillRect(QRect(r.left(), r.bottom() - kRing + 1, r.width(), kRing), ring);
    painter.fillRect(QRect(r.left(), r.top(), kRing, r.height()), ring);
    painter.fillRect(QRect(r.right() - kRing + 1, r.top(), kRing, r.height()), ring);
    QRect inner = r.adjusted(kRing, kRing, -kRing, -kRing);
    QColor dark("#808080"), light("#f0f0f0");
    painter.fillRect(QRect(inner.left(), inner.top(), inner.width(), kBorder), dark);
    painter.fillRect(QRect(inner.left(), inner.top(), kBorder, inner.height()), dark);
    painter.fillRect(QRect(inner.left(), inner.bottom() - kBorder + 1, inner.width(), kBorder),
                     light);
    painter.fillRect(QRect(inner.right() - kBorder + 1, inner.top(), kBorder, inner.height()),
                     light);
}

void DrawingArea::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    // The ring's colour depends on the focus, so each change needs a repaint.
    update();
}

void DrawingArea::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    update();
}

// Coordinates are laid out for a width of 576; a width of 288 gives a scale of 0.5. Height uses
// the same scale, so the outline keeps its proportions. Everything is computed afresh from the
// unscaled points, so repeated resizing adds up no rounding errors.
void PeanutArea::peanut_line_draw(int width) {
    double scale = width / 576.0;
    std::vector<PointF> points = peanut_outline();
    坐标调整(points, scale, scale);
    outline_ = smoothed(points);
    texts_.clear();
    for (const auto& s : slogans())
        texts_.push_back(
            {s.text, {s.anchor.x * scale, s.anchor.y * scale}, slogan_size(s, scale), s.colour});
    update();
}

void PeanutArea::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    peanut_line_draw(event->size().width());
}

void PeanutArea::draw(QPainter& painter) {
    if (!outline_.empty()) {
        // Only the first piece's start is used: each quadratic curve continues from the end of the
        // one before.
        QPainterPath path(QPointF(outline_.front().start.x, outline_.front().start.y));
        for (const auto& piece : outline_)
            path.quadTo(piece.control.x, piece.control.y, piece.end.x, piece.end.y);
        QPen pen(QColor("gold"), 3);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPath(path);
    }
    for (const auto& t : texts_) {
        // QFont accepts only point sizes above zero, so a slogan scaled down to nothing is left
        // out.
        if (t.size <= 0) continue;
        QFont font(QStringLiteral("黑体"));
        font.setPointSize(t.size);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(q(t.colour)));
        // A large box centred on the anchor, combined with AlignCenter, centres the text on that
        // point without measuring it. An anchor of (100, 50) gives a box from (-1900, -950) to
        // (2100, 1050).
        QRectF box(t.at.x - 2000, t.at.y - 1000, 4000, 2000);
        painter.drawText(box, Qt::AlignCenter, q(t.text));
    }
}

PictureArea::PictureArea(std::string picture_path, QWidget* parent)
    : DrawingArea(parent), path_(std::move(picture_path)) {}

// Reads the file again at each resize and scales from the full image, so quality does not suffer
// from scaling a scaled copy. The old pixmap is dropped first: if the file cannot be read or a
// side is zero, picture_ stays null and draw paints nothing. The aspect ratio is not kept; the
// picture takes exactly the area's width and height.
void PictureArea::canvas_show_picture(int width, int height) {
    double scale = width / 576.0;
    picture_ = QPixmap();
    QImageReader reader(q(path_));
    QImage image = reader.read();
    if (!image.isNull() && width > 0 && height > 0)
        picture_ = QPixmap::fromImage(
            image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // The centre is given for a width of 576 too: at a width of 288 it is (145, 120). Both
    // coordinates follow the width, not the height.
    centre_ = {290 * scale, 240 * scale};
    update();
}

void PictureArea::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    canvas_show_picture(event->size().width(), event->size().height());
}

void PictureArea::draw(QPainter& painter) {
    if (picture_.isNull()) return;
    // drawPixmap wants the top left corner, so half the picture's size is taken off the centre.
    painter.drawPixmap(
        QPointF(centre_.x - picture_.width() / 2.0, centre_.y - picture_.height() / 2.0), picture_);
}

启动窗体类::启动窗体类(HookedWindow* window, store::AppState& state, Dialogs& dialogs,
                       Opener& opener, WindowSwitcher& switcher)
    : QWidget(window),
      window_(window),
      state_(state),
      dialogs_(dialogs),
      opener_(opener),
      switcher_(switcher) {
    添加部件();
}

void 启动窗体类::添加部件() {
    install_shared_look();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    menu_ = new QMenuBar(this);
    menu_->addAction(QStringLiteral("施肥技术"), [this] { switcher_.施肥技术(); });
    menu_->addAction(QStringLiteral("设置"), [this] { switcher_.设置(); });
    menu_->addAction(QStringLiteral("关于"), [this] { 关于(); });
    menu_->addAction(QStringLiteral("帮助"), [this] { helptext(); });
    // As the layout's menu bar it sits above the managed area and is not one of the stacked rows.
    layout->setMenuBar(menu_);

    title_ = new QLabel(q(state_.app_name), this);
    make_title_label(title_);
    title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(title_);

    // Created without a parent; adding it to the layout below makes this widget its parent and
    // owner.
    auto* frame = new ResizeHookWidget;
    frame_ = frame;
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    left_ = new PeanutArea(frame);
    // The picture is named after the current crop and is looked up once, here; a later change of
    // current_crop does not reach this area.
    std::string picture =
        (std::filesystem::path(state_.install_path) / (state_.current_crop + ".JPG")).string();
    right_ = new PictureArea(picture, frame);
    grid->addWidget(left_, 0, 0);
    grid->addWidget(right_, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    // The layouts around the frame have no side margins, so its width stands for the window's when
    // the title is sized.
    frame->on_resize = [this](int width) { frame_resize(width); };
    layout->addWidget(frame, 1);

    button_ = new QPushButton(QStringLiteral("打开功能窗口"), this);
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button_, &QPushButton::clicked, this, [this] { switcher_.启动作物功能窗体类(); });
    layout->addWidget(button_);

    // A widget can have only one layout, and Qt refuses a second. If the window already has one,
    // this widget is not added to it here.
    if (!window_->layout()) {
        auto* outer = new QVBoxLayout(window_);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(this);
    }
}

void 启动窗体类::frame_resize(int width) {
    state_.window_state = window_state_name(window_);
    title_size_ = title_band_size(width);
    // A size of zero or less leaves the title's previous font in place.
    if (title_size_ > 0) set_label_font(title_, QStringLiteral("微软雅黑"), title_size_, true);
}

// The text is put together at each call, so it shows the data folder and the other values as they
// are in the state at that moment.
void 启动窗体类::关于() {
    const std::string pad = "        ";
    std::string text = "\n";
    text += pad + "软件名称：" + state_.app_name + "\n";
    text += pad + "简称：" + state_.app_abbr + "\n";
    text += pad + "版本号：" + state_.version_number + "\n";
    text += pad + "用途：花生测土配方施肥与施肥指导\n";
    text += pad + "开发：Ardavel 开发组\n";
    text += pad + "数据文件夹：" + state_.back_path + "\n";
    text += pad + "安装文件夹：" + state_.install_path + "\n";
    dialogs_.information("软件信息", text);
}

void 启动窗体类::helptext() {
    // The path is built from the install folder at each call; opening the document and any
    // messages to the user are left to open_document.
    open_document(dialogs_, opener_,
                  (std::filesystem::path(state_.install_path) / "Tolvane帮助.docx").string(),
                  "帮助文档");
}

}  // namespace ui
