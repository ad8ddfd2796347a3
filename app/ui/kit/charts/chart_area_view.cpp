/*
 * Draws a line chart from signals and writes hover, scale and width back to those the page gave.
 * Effects made in the constructor mark the cached picture stale, and the next paint calls
 * build_scene, which gathers the current values and passes them with state_ to paint_chart_area.
 * The hover targets that come back let the pointer handlers decide whether a move needs a new
 * picture. While a repaint is still wanted, request_frame starts the cycle again by timer.
 */
#include "app/ui/kit/charts/chart_area_view.h"

#include <QPointer>
#include <QTimer>
#include <cmath>
#include <utility>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::charts {

namespace {
// Where T is itself optional, the outer layer tells whether a live signal was given and the inner
// one is its value.
template <class T>
std::optional<T> read(const std::optional<reactive::Signal<T>>& s) {
  if (!s) return std::nullopt;
  return s->try_get();
}
}  // namespace

ChartArea::ChartArea(SpecSignal spec, ChartAreaSignals signals, QWidget* parent)
    : ChartWidget(parent), spec_(spec), signals_(std::move(signals)) {
  state_.motion.instant_first_data = signals_.instant_first_data;
  // The pointer alone rarely changes the picture (the crosshair is often a layer of its
  // own): the last one is kept and drawn again until something it shows changes.
  cache_paint(true);
  QPointer<ChartArea> guard(this);
  auto watch = [&](auto read) {
    // The read inside the effect is what subscribes it; refresh is needed because update alone
    // would draw the cached picture again.
    reactive::create_effect([guard, read] {
      read();
      if (guard) guard->refresh();
    });
  };
  toolkit::scope_of(this).run([&] {
    watch([spec] {
      (void)spec.try_get();
      app::charts::track_theme();
    });
    const ChartAreaSignals& s = signals_;
    if (s.window) watch([w = *s.window] { (void)w.try_get(); });
    if (s.hovered_pin) watch([w = *s.hovered_pin] { (void)w.try_get(); });
    if (s.selected_pin) watch([w = *s.selected_pin] { (void)w.try_get(); });
    if (s.highlighted_event) watch([w = *s.highlighted_event] { (void)w.try_get(); });
    if (!s.external_crosshair) {
      if (s.shared_hover) watch([w = *s.shared_hover] { (void)w.try_get(); });
      if (s.hover_sync) watch([w = *s.hover_sync] { (void)w.try_get(); });
    }
  });
}

app::charts::Scene ChartArea::build_scene(const app::charts::ChartLook& look,
                                          const app::charts::MeasureText& measure) {
  // The base class builds the scene untracked, so these reads subscribe nothing: a signal repaints
  // the chart only if the constructor watches it.
  const auto spec = spec_.try_get();
  if (!spec || !*spec) return {};
  app::charts::ChartAreaInputs in;
  if (auto w = read(signals_.window)) in.window = *w;  // a disposed window signal is no window
  in.hover = hover_;
  in.shared_hover = read(signals_.shared_hover);
  in.hover_sync = read(signals_.hover_sync);
  in.selected_pin = read(signals_.selected_pin);
  in.highlighted_event = read(signals_.highlighted_event);
  if (auto p = read(signals_.hovered_pin)) in.hovered_pin = *p;
  in.external_crosshair = signals_.external_crosshair;

  // No installed preference means no motion, as does either switch.
  const bool no_motion = ui_context::current() == nullptr ||
                         !::vek::app::animation::transitions_allowed(::vek::app::animation::motion_prefs());
  app::charts::ChartPaint paint = app::charts::paint_chart_area(
      state_, **spec, in, width_, height_, ::vek::app::animation::now(), no_motion, look, measure);
  // Written only when it differs, so repeated paints do not notify readers; without a scale the
  // last one stays.
  if (signals_.scale_out && paint.scale) {
    const auto current = signals_.scale_out->try_get();
    if (current && *current != paint.scale) signals_.scale_out->try_set(paint.scale);
  }
  if (paint.repaint) {
    // paintEvent cleared the stale flag before this build; setting it again makes even a paint
    // that comes before the timer rebuild.
    keep_stale();
    request_frame();
  }
  hover_targets_ = std::move(paint.hover_targets);
  return std::move(paint.scene);
}

void ChartArea::request_frame() {
  // One timer at a time, however many paints ask.
  if (frame_pending_) return;
  frame_pending_ = true;
  QPointer<ChartArea> guard(this);
  QTimer::singleShot(::vek::app::animation::kFramePeriod, this, [guard] {
    if (!guard) return;
    guard->frame_pending_ = false;
    guard->refresh();
  });
}

bool ChartArea::on_pointer_move(app::charts::Point p) {
  const auto before = std::exchange(hover_, p);
  if (signals_.shared_hover) signals_.shared_hover->try_set(p.x);
  if (signals_.hover_sync) signals_.hover_sync->try_set(p.y);
  return app::charts::hover_changes_scene(hover_targets_, before, hover_);
}

bool ChartArea::on_pointer_leave() {
  const auto before = std::exchange(hover_, std::nullopt);
  if (signals_.shared_hover) signals_.shared_hover->try_set(std::nullopt);
  if (signals_.hover_sync) signals_.hover_sync->try_set(std::nullopt);
  return app::charts::hover_changes_scene(hover_targets_, before, std::nullopt);
}

void ChartArea::on_resize(double width, double height) {
  width_ = width;
  height_ = height;
  if (signals_.size_out) {
    // This runs before each scene build too, so small differences are ignored: with 640.4 stored,
    // 641 is skipped and 642 is written.
    const auto current = signals_.size_out->try_get();
    if (current && std::abs(*current - width) >= 1.0) signals_.size_out->try_set(width);
  }
}

}  // namespace vek::app::ui::charts
