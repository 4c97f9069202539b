// The canvas of the map of plots: the plots as points coloured by class,
// the boundary layer with its names, a nutrient map's cells under the
// points, a north arrow, the scale bar and the legend, drawn with QPainter
// from the projected points it keeps. The wheel
// zooms at the mouse (two fingers at their centre), a drag pans, a click (a
// tap) chooses the plot under the mouse and hovering names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include "geo/projection.h"
#include "ui/map_geometry.h"

class QPainter;

namespace ui {

// One area of the boundary layer, in the plane.
struct MapArea {
    QPainterPath path;  // its polygons, holes included
    QRectF extent;      // of the path
    std::string name;
    geo::Planar label_at;  // where its name goes
};

// A row of the legend: a class's colour and text ("一级 > 40（12）").
struct LegendRow {
    unsigned colour = 0;  // 0xRRGGBB
    std::string text;
};

class MapCanvas final : public QWidget {
  public:
    explicit MapCanvas(QWidget* parent = nullptr);

    // The plots in the plane, drawn in their order (the last on top).
    void set_points(std::vector<geo::Planar> points);
    // Each point's class (an index into `colours`; any other value draws it
    // in the colour of an unknown value), and the legend.
    void set_classes(std::vector<std::uint16_t> classes, const std::vector<unsigned>& colours,
                     std::string legend_title, std::vector<LegendRow> legend);
    void set_areas(std::vector<MapArea> areas);
    // A raster drawn under the points and over the areas' fill: `cells` (one
    // pixel a cell, transparent where there is none) covering `extent` of
    // the plane; a null image for none. `note` is a line under the legend
    // (the cross-validation).
    void set_layer(QImage cells, QRectF extent, std::string note);
    bool has_layer() const { return !layer_.isNull(); }
    // The map's title, at the top, and a note in a bottom corner (the
    // projection).
    void set_title(const std::string& title, const std::string& note);
    // The plot marked as the main window's current record; none for none.
    void set_current(std::optional<std::size_t> point);
    // The view that shows every point and the boundaries they lie in (all
    // the boundaries when there are no points).
    void show_all();
    void zoom_by(double factor);  // at the canvas' centre
    void set_view(const map::View& view);
    const map::View& view() const { return view_; }
    const std::vector<geo::Planar>& points() const { return points_; }

    // The plot drawn under a canvas point, if any.
    std::optional<std::size_t> point_at(QPointF at) const;
    // Where a plot is drawn on the canvas.
    QPointF where(std::size_t point) const;

    // Draws the map as the canvas shows it, at the view's size.
    void render(QPainter& painter) const;
    QImage image() const;

    std::function<void(std::size_t)> on_click;
    // The plot under the mouse changed (none when it left every plot).
    std::function<void(std::optional<std::size_t>, QPoint global)> on_hover;

    // Pixels within which the mouse is on a plot, and the plot's radius.
    static constexpr double kReach = 7;
    static constexpr int kRadius = 4;

  protected:
    bool event(QEvent* event) override;  // a pinch zooms
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    std::vector<QPainterPath> shown_areas() const;
    void draw_areas_and_layer(QPainter& painter) const;
    void draw_layer(QPainter& painter) const;
    void draw_points(QPainter& painter) const;
    void draw_labels(QPainter& painter) const;
    void draw_north_arrow(QPainter& painter) const;
    void draw_scale_bar(QPainter& painter) const;
    void draw_legend(QPainter& painter) const;
    void draw_title(QPainter& painter) const;
    void hover(QPointF at, QPoint global);

    std::vector<geo::Planar> points_;
    map::PointGrid grid_;
    std::vector<std::uint16_t> classes_;
    std::vector<QImage> sprites_;  // per class, the last one for an unknown value
    std::string legend_title_;
    std::vector<LegendRow> legend_;
    std::vector<MapArea> areas_;
    std::vector<QImage> labels_;  // per area, its name with the halo
    QImage layer_;
    QRectF layer_extent_;  // in the plane: x east, y north (top() is the south edge)
    std::string layer_note_;
    QImage title_image_, note_image_;
    std::optional<std::size_t> current_;
    map::View view_;
    bool fitted_ = false;
    std::optional<QPointF> pressed_;  // where the left button went down
    QPointF last_;                    // the mouse's last place while the button is down
    bool dragging_ = false;
    std::optional<std::size_t> hovered_;
};

// The colour of a plot whose class is unknown.
inline constexpr unsigned kUnknownColour = 0xBDBDBD;

}  // namespace ui
