/*
 * Keeps the chart mode, preset, range, account selection and event markers in step through effects
 * on shared signals. An outside request either picks a preset, whose own effect then sets the
 * range, or sets a custom range directly. Markers take a longer path: the transaction list goes to
 * the runner, is cut down to the rows a marker can use, built into a store and flattened into a
 * time-ordered list. A ticket shared by the builds lets only the newest one write its result.
 */
#include "app/logic/pages/performance/range_effects.h"

#include <algorithm>

#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/performance/selection.h"

namespace vek::app::performance {

namespace {
// The fields a trade's marker reads, so the store's input stays small.
std::vector<state::TransactionRow> trade_rows(const std::vector<state::TransactionRow>& rows) {
  std::vector<state::TransactionRow> out;
  out.reserve(rows.size());
  for (const state::TransactionRow& row : rows) {
    // Only these two kinds are dropped; a kind added to the enum later would pass through to the
    // store.
    if (row.kind == core::TransactionKind::Fee || row.kind == core::TransactionKind::Other) continue;
    state::TransactionRow& kept = out.emplace_back();
    // Fields not copied here keep their defaults in the store's input, so a marker that needs
    // another one must have it added.
    kept.id = row.id;
    kept.account_id = row.account_id;
    kept.security_id = row.security_id;
    kept.security_name = row.security_name;
    kept.quantity = row.quantity;
    kept.price = row.price;
    kept.amount = row.amount;
    kept.trade_date = row.trade_date;
    kept.kind = row.kind;
  }
  return out;
}
}  // namespace

void force_mode_for_hidden(reactive::Signal<size_t> mode, bool hidden) {
  if (hidden) mode.set(kHiddenAmountsMode);
}

void apply_preset(size_t preset, reactive::Signal<core::TimeRange> range) {
  if (preset >= kPresetCount) return;
  // The index is cast straight to the kind, so presets and enum variants must keep the same order;
  // 9 gives All.
  range.set(core::TimeRange{static_cast<core::TimeRange::Kind>(preset), core::Date{}, core::Date{}});
}

void apply_range_request(reactive::Signal<std::optional<core::TimeRange>> request,
                         reactive::Signal<size_t> preset, reactive::Signal<core::TimeRange> range) {
  const auto asked = request.get_untracked();
  if (!asked) return;
  if (asked->kind == core::TimeRange::Kind::Custom) {
    // A custom range belongs to no preset, so the preset index keeps its old value.
    range.set(*asked);
  } else {
    preset.set(static_cast<size_t>(asked->kind));
  }
  // This write wakes the effect that reads the request; that run finds none and returns early.
  request.set(std::nullopt);
}

std::vector<events_store::EventMarker> trade_markers(const events_store::EventsStore& store) {
  std::vector<events_store::EventMarker> out;
  // The maps are unordered: their keys in order keep equal times in one order every build.
  auto append_sorted = [&](const auto& map) {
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
  // Stable, so markers with equal times keep the order built above: securities before tags, each
  // by key.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.ts < b.ts; });
  return out;
}

void install_range_effects(const RangeEffectInputs& in) {
  reactive::create_effect([mode = in.mode] { force_mode_for_hidden(mode, visibility::amounts_hidden()); });
  // Created before the request effect, so a custom request already waiting at the start is applied
  // over the preset's range and not replaced by it.
  reactive::create_effect([preset = in.preset, range = in.range] { apply_preset(preset.get(), range); });
  reactive::create_effect([request = in.request, preset = in.preset, range = in.range] {
    (void)request.get();
    apply_range_request(request, preset, range);
  });
  prune_account_selection(in.snapshot, in.selection);
  // A plain integer will do: it is raised in the effect and read in the apply step, never in the
  // part that may run on a worker.
  auto newest = std::make_shared<uint64_t>(0);
  reactive::create_effect([in, newest] {
    const bool on = in.events_on.get();
    in.transactions.track();
    if (!on || !in.events_on.is_alive()) return;
    // The shared list, not a copy: the trades are picked out of it on the worker.
    const state::TransactionRows::List shared =
        in.transactions.with_untracked([](const state::TransactionRows& rows) { return rows.list(); });
    const uint64_t ticket = ++*newest;
    state::OffThreadWork work = [shared, ticket, newest, markers = in.markers, store_out = in.store] {
      // This part uses only captured values and locals; signals are left to the returned function.
      const std::vector<state::TransactionRow> rows = trade_rows(*shared);
      events_store::StoreInputs inputs;
      inputs.transactions = &rows;
      auto store = std::make_shared<const events_store::EventsStore>(events_store::build(inputs));
      auto list = std::make_shared<const std::vector<events_store::EventMarker>>(trade_markers(*store));
      return std::function<void()>(
          [ticket, newest, markers, store_out, store = std::move(store), list = std::move(list)]() mutable {
            // With builds 1 and 2 under way the counter is 2, so build 1 is dropped even if it
            // finishes last.
            if (ticket != *newest || !markers.is_alive()) return;
            markers.set(std::move(list));
            store_out.set(std::move(store));
          });
    };
    // Without a runner the build and its writes happen inside this effect, and any signal read
    // there would otherwise become a dependency.
    reactive::untrack([&] {
      if (in.run) {
        in.run(std::move(work));
      } else if (std::function<void()> apply = work()) {
        apply();
      }
    });
  });
}

}  // namespace vek::app::performance
