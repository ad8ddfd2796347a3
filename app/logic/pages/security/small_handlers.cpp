#include "app/logic/pages/security/small_handlers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/json.h"

namespace vek::app::security {

bool is_wide(double width) { return width >= kWideLayoutWidth; }

size_t rows_for_extent(double extent) {
  if (!(extent > 0)) return 0;
  if (!std::isfinite(extent)) return 0;
  return static_cast<size_t>(std::floor(extent / kMeasuredRowHeight));
}

namespace {

template <class T>
void store_changed(const reactive::Signal<T>& target, T next) {
  if (!target.is_alive()) return;
  if (target.get_untracked() != next) target.set(std::move(next));
}

}  // namespace

reactive::Effect follow_wide_flag(reactive::Signal<double> width, reactive::Signal<bool> wide) {
  return reactive::create_effect([width, wide] {
    if (!width.is_alive()) return;
    store_changed(wide, is_wide(width.get()));
  });
}

reactive::Effect follow_row_count(reactive::Signal<double> extent, reactive::Signal<size_t> count) {
  return reactive::create_effect([extent, count] {
    if (!extent.is_alive()) return;
    store_changed(count, rows_for_extent(extent.get()));
  });
}

std::string_view timeframe_label(uint32_t value) {
  static constexpr std::array<std::string_view, 7> kLabels = {"5D", "1M", "3M", "6M", "YTD", "1Y", "MAX"};
  return kLabels[std::min<size_t>(value, kLabels.size() - 1)];
}

std::string widget_timeframes_json(const std::array<std::string, 4>& timeframes) {
  // Written in key order so the stored text does not depend on the widgets' order.
  std::array<size_t, 4> order = {0, 1, 2, 3};
  std::sort(order.begin(), order.end(),
            [](size_t a, size_t b) { return kActivityWidgets[a] < kActivityWidgets[b]; });
  core::json::Writer w;
  w.begin_object();
  for (size_t i : order) w.key(kActivityWidgets[i]).string(timeframes[i]);
  w.end_object();
  return w.take();
}

components::EventFlow choose_widget_timeframe(reactive::Signal<uint32_t> open_widget,
                                              reactive::Signal<std::array<std::string, 4>> timeframes,
                                              uint32_t value, const SaveSetting& save) {
  if (!open_widget.is_alive() || !timeframes.is_alive()) return components::EventFlow::Stop;
  const size_t widget = std::min<uint32_t>(open_widget.get_untracked(), 3);
  timeframes.update(
      [&](std::array<std::string, 4>& all) { all[widget] = std::string(timeframe_label(value)); });
  const std::array<std::string, 4> now = timeframes.get_untracked();
  if (save) save(kWidgetTimeframesKey, widget_timeframes_json(now));
  return components::EventFlow::Stop;
}

}  // namespace vek::app::security
