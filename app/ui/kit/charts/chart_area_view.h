#pragma once
// The line chart view: draws the page's current `ChartSpec` with its axes, series, bands,
// bars, pins, drawings, boxes and crosshair, and animates range and lines on data changes.
// The page hands its signals in; the view repaints when any watched one changes and keeps
// only presentation state (pointer, motion, tick fades).

#include <memory>
#include <optional>

#include "app/logic/kit/charts/chart_area.h"
#include "app/ui/kit/charts/chart_widget.h"
#include "reactive/reactive.h"

namespace vek::app::ui::charts {

using SpecSignal = reactive::Signal<std::shared_ptr<const app::charts::ChartSpec>>;

// The optional signals a page may give, as in the order of construction.
struct ChartAreaSignals {
  std::optional<reactive::Signal<double>> size_out;
  std::optional<reactive::Signal<std::optional<app::charts::EventPin>>> hovered_pin;
  std::optional<reactive::Signal<std::optional<size_t>>> selected_pin;
  std::optional<reactive::Signal<std::optional<size_t>>> highlighted_event;
  std::optional<reactive::Signal<std::optional<app::charts::ChartScale>>> scale_out;
  std::optional<reactive::Signal<std::optional<double>>> shared_hover;
  std::optional<reactive::Signal<std::optional<double>>> hover_sync;
  bool external_crosshair = false;
  bool instant_first_data = false;
  std::optional<reactive::Signal<std::optional<app::charts::Range>>> window;
};

class ChartArea : public ChartWidget {
  Q_OBJECT

 public:
  // Its repaint effects belong to the reactive scope of the widget.
  ChartArea(SpecSignal spec, ChartAreaSignals signals, QWidget* parent = nullptr);

 protected:
  app::charts::Scene build_scene(const app::charts::ChartLook& look,
                                 const app::charts::MeasureText& measure) override;
  bool on_pointer_move(app::charts::Point p) override;
  bool on_pointer_leave() override;
  void on_resize(double width, double height) override;

 private:
  void request_frame();

  SpecSignal spec_;
  ChartAreaSignals signals_;
  app::charts::ChartAreaState state_;
  app::charts::HoverTargets hover_targets_{true, {}, {}};
  double width_ = 0;
  double height_ = 0;
  bool frame_pending_ = false;
};

}  // namespace vek::app::ui::charts
