/*
 * Connects the signals of the performance views through reactive effects, so that a change to one
 * input settles the others. A requested range that is not custom goes by way of the preset signal,
 * whose own effect then writes the range; a custom one is written to the range directly. Event
 * markers are rebuilt from the transactions while events are on. The small functions hold the
 * rules, and install_range_effects decides which signals rerun them.
 */
#include "app/logic/views/performance/range_effects.h"

#include <algorithm>

#include "app/logic/visibility/visibility.h"

namespace vek::app::performance {

void force_mode_for_hidden(reactive::Signal<size_t> mode, bool hidden) {
  if (hidden) mode.set(kHiddenAmountsMode);
}

void apply_preset(size_t preset, reactive::Signal<core::TimeRange> range) {
  // The cast below takes the index as the enum's value, so the presets must keep the order of
  // TimeRange::Kind; an index from kPresetCount up leaves the range alone.
  if (preset >= kPresetCount) return;
  range.set(core::TimeRange{static_cast<core::TimeRange::Kind>(preset), core::Date{}, core::Date{}});
}

void apply_range_request(reactive::Signal<std::optional<core::TimeRange>> request,
                         reactive::Signal<size_t> preset, reactive::Signal<core::TimeRange> range) {
  // Read untracked, since the calling effect subscribes to the request itself.
  const auto asked = request.get_untracked();
  if (!asked) return;
  if (asked->kind == core::TimeRange::Kind::Custom) {
    range.set(*asked);
  } else {
    preset.set(static_cast<size_t>(asked->kind));
  }
  // Consumes the request, so a rerun finds nothing to apply.
  request.set(std::nullopt);
}

std::vector<events_store::EventMarker> trade_markers(const events_store::EventsStore& store) {
  std::vector<events_store::EventMarker> out;
  // The maps are unordered: their keys in order keep equal times in one order every build.
  auto append_sorted = [&](const auto& map) {
    // Pointers to the keys spare copying the strings; they hold because the map is not changed
    // meanwhile.
    std::vector<const std::string*> keys;
    keys.reserve(map.size());
    for (const auto& [key, list] : map) keys.push_back(&key);
    std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    for (const std::string* key : keys) {
      const auto& list = map.at(*key);
      out.insert(out.end(), list.begin(), list.end());
    }
  };
  append_sorted(store.per_security);
  append_sorted(store.per_tag);
  // A stable sort keeps security markers before tag markers at equal times.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.ts < b.ts; });
  return out;
}

void install_range_effects(const RangeEffectInputs& in) {
  reactive::create_effect([mode = in.mode] { force_mode_for_hidden(mode, visibility::amounts_hidden()); });
  reactive::create_effect([preset = in.preset, range = in.range] { apply_preset(preset.get(), range); });
  reactive::create_effect([request = in.request, preset = in.preset, range = in.range] {
    (void)request.get();
    apply_range_request(request, preset, range);
  });
  reactive::create_effect([selection = in.selection, available = in.available] {
    available.with([&](const auto& map) { prune_selection(selection, map); });
  });
  reactive::create_effect([in] {
    const bool on = in.events_on.get();
    // Tracked before the early return, so the effect stays subscribed to the transactions while
    // events are off.
    in.transactions.track();
    if (!on || !in.events_on.is_alive()) return;
    auto store = in.transactions.with_untracked([](const std::vector<state::TransactionRow>& rows) {
      // The inputs only point at the rows, so the store is built inside the callback, where the
      // reference holds.
      events_store::StoreInputs inputs;
      inputs.transactions = &rows;
      return std::make_shared<const events_store::EventsStore>(events_store::build(inputs));
    });
    // The markers are taken from the store before the next statement moves it away.
    in.markers.set(std::make_shared<const std::vector<events_store::EventMarker>>(trade_markers(*store)));
    in.store.set(std::move(store));
  });
}

}  // namespace vek::app::performance
