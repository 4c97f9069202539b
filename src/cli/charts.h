// The pictures of the regional, trials and map reports are drawn by Qt,
// whose text needs a QGuiApplication. The command line makes one only when
// it writes them, on the offscreen platform unless QT_QPA_PLATFORM names
// another, so that it needs no display.
#pragma once

#include <memory>

class QGuiApplication;

namespace cli {

struct ChartDrawing {
    ChartDrawing();
    ~ChartDrawing();
    ChartDrawing(const ChartDrawing&) = delete;
    ChartDrawing& operator=(const ChartDrawing&) = delete;

  private:
    std::unique_ptr<QGuiApplication> application_;
};

}  // namespace cli
