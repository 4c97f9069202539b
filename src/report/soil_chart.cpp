#include "report/soil_chart.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>

#include "calc/numbers.h"
#include "report/chart_png.h"
#include "report/document_parts.h"
#include "report/fonts.h"

namespace report {

namespace {

constexpr int kWidth = 1800;
constexpr int kLabelWidth = 300;
constexpr int kValueWidth = 330;  // room for the value after the longest bar
constexpr int kTop = 100;         // the legend and the axis' labels
constexpr int kPitch = 50;
constexpr int kBarHeight = 34;
constexpr int kBottom = 40;  // the label at the foot of the critical value
constexpr double kMostShare = 3.0;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

QFont chart_font(int pixels, bool bold = false) {
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QString percent(double share) {
    return QString::number(std::lround(share * 100)) + QStringLiteral("%");
}

// A small square of the colour and its meaning, from x; gives the x after it.
int legend(QPainter& painter, int x, int y, QRgb colour, const QString& text) {
    painter.fillRect(x, y, 30, 30, QColor(colour));
    painter.setPen(Qt::black);
    const QRect area(x + 40, y - 5, 600, 40);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
    return x + 40 + painter.fontMetrics().horizontalAdvance(text) + 50;
}

}  // namespace

int ChartGeometry::x_of(double share) const {
    const double clipped = std::clamp(share, 0.0, axis_max);
    return bar_left + static_cast<int>(std::lround(clipped / axis_max * bar_area));
}

ChartGeometry chart_geometry(const calc::SoilStatus& status) {
    ChartGeometry g;
    double most = 1;
    for (const calc::NutrientBar& bar : status.bars) most = std::max(most, bar.share());
    // The axis ends at the next half above the longest bar, between 150 %
    // and 300 %; longer bars run to its end.
    g.axis_max = std::clamp(std::ceil(most * 2 + 1e-9) / 2, 1.5, kMostShare);
    g.width = kWidth;
    g.bar_left = kLabelWidth;
    g.bar_area = kWidth - kLabelWidth - kValueWidth;
    g.first_row = kTop;
    g.row_pitch = kPitch;
    g.bar_height = kBarHeight;
    const int rows = static_cast<int>(status.bars.size());
    g.height = kTop + std::max(rows, 1) * kPitch + kBottom;
    return g;
}

formats::docx::Picture soil_chart_picture(const calc::SoilStatus& status) {
    map_program_fonts();
    const ChartGeometry g = chart_geometry(status);
    QImage image(g.width, g.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // 250 dots per inch: the picture is shown 18.5 cm wide.
    image.setDotsPerMeterX(9843);
    image.setDotsPerMeterY(9843);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);

        // The legend.
        painter.setFont(chart_font(30));
        int x = g.bar_left;
        x = legend(painter, x, 12, kShortColour, QStringLiteral("不高于临界值"));
        legend(painter, x, 12, kEnoughColour, QStringLiteral("高于临界值"));

        // The axis: 0 %, every half up to its end, each share centred over
        // its mark; the critical value bold, named at its foot below the
        // bars, where no other label is.
        const int top = g.first_row - 12;
        const int bottom = g.bar_top(status.bars.size()) - (g.row_pitch - g.bar_height) + 12;
        painter.setFont(chart_font(26));
        for (double share = 0; share <= g.axis_max + 1e-9; share += 0.5) {
            const int ax = g.x_of(share);
            const bool critical = std::abs(share - 1) < 1e-9;
            painter.setPen(QPen(critical ? QColor(Qt::black) : QColor(0xC8C8C8), critical ? 4 : 1,
                                critical ? Qt::SolidLine : Qt::DashLine));
            if (!critical) painter.drawLine(ax, top, ax, bottom);
            painter.setPen(Qt::black);
            painter.setFont(chart_font(26, critical));
            painter.drawText(QRect(ax - 150, top - 44, 300, 40), Qt::AlignCenter, percent(share));
        }
        painter.setFont(chart_font(26, true));
        painter.drawText(QRect(g.x_of(1) - 150, bottom + 2, 300, 34),
                         Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("临界值"));

        // The bars, the critical value over them, then the label before and
        // the value after each bar on a white ground.
        for (size_t i = 0; i < status.bars.size(); ++i) {
            const calc::NutrientBar& bar = status.bars[i];
            const int y = g.bar_top(i);
            const int end = g.x_of(bar.share());
            const QColor colour(bar.short_of() ? kShortColour : kEnoughColour);
            painter.fillRect(g.bar_left, y, std::max(end - g.bar_left, 2), g.bar_height, colour);
            if (bar.share() > g.axis_max) {
                // A bar cut at the axis' end: two white strokes across it.
                painter.setPen(QPen(Qt::white, 5));
                for (int k : {26, 14})
                    painter.drawLine(end - k, y + g.bar_height + 4, end - k + 10, y - 4);
            }
        }
        painter.setPen(QPen(Qt::black, 4));
        painter.drawLine(g.x_of(1), top, g.x_of(1), bottom);
        painter.setPen(QPen(QColor(0x808080), 2));
        painter.drawLine(g.bar_left, top, g.bar_left, bottom);
        for (size_t i = 0; i < status.bars.size(); ++i) {
            const calc::NutrientBar& bar = status.bars[i];
            const int y = g.bar_top(i);
            const int end = g.x_of(bar.share());
            painter.setPen(Qt::black);
            painter.setFont(chart_font(30));
            painter.drawText(QRect(0, y - 10, g.bar_left - 20, g.bar_height + 20),
                             Qt::AlignRight | Qt::AlignVCenter, q(bar.label));
            painter.setFont(chart_font(28));
            const QString value = q(calc::shortest_text(bar.value) + " " + bar.unit);
            const QRect text_area(end + 12, y, painter.fontMetrics().horizontalAdvance(value) + 12,
                                  g.bar_height);
            painter.fillRect(text_area, Qt::white);
            painter.drawText(text_area, Qt::AlignCenter, value);
        }
    }
    formats::docx::Picture picture;
    picture.png = png_bytes(image);
    picture.width_px = g.width;
    picture.height_px = g.height;
    picture.width_cm = formats::docx::kTextWidthCm;
    picture.description = "土壤养分状况：各养分化验值占临界值的百分比";
    return picture;
}

void append_soil_section(std::vector<formats::docx::Block>& body, const calc::SoilStatus& status) {
    // Without a QGuiApplication Qt cannot draw text; the report then goes
    // without its chart rather than not at all.
    if (status.bars.empty() ||
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    // The heading and the chart in one paragraph, which no page parts.
    formats::docx::Paragraph title = heading("土壤养分状况", formats::docx::kHeading3, 14);
    formats::docx::Picture chart = soil_chart_picture(status);
    chart.style = title.style;
    chart.align = formats::docx::Align::left;
    chart.title = std::move(title.runs);
    body.push_back(std::move(chart));
    const std::string summary = status.summary();
    if (!summary.empty()) body.push_back(paragraph(song_run(summary, false)));
}

}  // namespace report
