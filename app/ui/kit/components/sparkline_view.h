#pragma once
// The two small series views: a plain line for table cells, and a line over a gradient fill
// with a dot on the last value for cards. Each paints its signal's current value and
// repaints when the signal changes or its size moves by more than half a pixel.

#include <QWidget>

#include "app/logic/kit/components/sparkline.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

class SparklineView final : public QWidget {
  Q_OBJECT

 public:
  explicit SparklineView(reactive::Signal<app::components::SparklineData> data, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  reactive::Signal<app::components::SparklineData> data_;
  QSizeF size_;
};

class AreaSparklineView final : public QWidget {
  Q_OBJECT

 public:
  explicit AreaSparklineView(reactive::Signal<app::components::AreaSparklineData> data,
                             QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  reactive::Signal<app::components::AreaSparklineData> data_;
  QSizeF size_;
};

}  // namespace vek::app::ui::components
