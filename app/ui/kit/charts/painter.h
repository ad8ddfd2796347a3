#pragma once
// Replays a chart's paint operations with a QPainter, and measures text with the same
// fonts, so the layout the chart computed is the one drawn.

#include <QFont>
#include <QPainter>

#include "app/logic/kit/charts/scene.h"

namespace vek::app::ui::charts {

// The font of a text style: its family, fractional pixel size and weight.
QFont chart_font(const app::charts::TextStyle& style);

// Widths and heights by Qt's font metrics.
app::charts::MeasureText qt_measure();

// Antialiased; operations holding a coordinate that is not a number are skipped.
void paint_scene(QPainter& painter, const app::charts::Scene& scene);

}  // namespace vek::app::ui::charts
