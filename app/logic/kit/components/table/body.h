#pragma once
// The table body: of the display list, only the lines inside the viewport get views. Each
// run finds that window, keys its lines and diffs the keys with the previous run's, so a
// scroll builds the lines that enter and drops those that leave, and a row whose shown
// texts changed (its fingerprint, so its key) is rebuilt alone.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/kit/components/table/reconcile.h"
#include "app/logic/kit/components/table/row_keys.h"
#include "app/logic/kit/components/table/viewport.h"
#include "app/logic/kit/visibility/visibility.h"
#include "reactive/reactive.h"

namespace vek::app::components::table {

// What the view applies: line views to build (by line position), drop and move, and the
// heights of the space above the window and of all lines.
struct BodyUpdate {
  LineWindow window;
  std::vector<std::string> keys;  // of the window's lines, in order
  ReconcilePlan plan;
};

// What a run keeps for the next.
struct BodyMemory {
  KeyWindow keys;
  double before = 0;
  double total = 0;
  bool ran = false;
};

// How the body keys its data lines.
template <class Row>
struct LineKeying {
  std::function<std::string(const Row&)> row_key;
  std::function<uint64_t(const Row&)> fingerprint;  // optional
};

// One run over `lines` seen from `top` to `bottom`, at most `budget` lines of them: the
// update to apply, or none when nothing was added, removed or moved and both heights stayed.
template <class Row>
std::optional<BodyUpdate> next_body_update(BodyMemory& memory, const std::vector<DisplayRow<Row>>& lines,
                                           LineWindow window, const LineKeying<Row>& keying) {
  BodyUpdate u;
  u.window = window;
  u.keys.reserve(u.window.end - u.window.first);
  for (size_t i = u.window.first; i < u.window.end; ++i) {
    u.keys.push_back(line_key(lines[i], keying.row_key, keying.fingerprint));
  }
  KeyWindow now{u.window.first, u.keys};
  u.plan = plan_reconcile(memory.keys, now);
  const bool changed =
      !memory.ran || !u.plan.empty() || memory.before != u.window.before || memory.total != u.window.total;
  memory.keys = std::move(now);
  memory.before = u.window.before;
  memory.total = u.window.total;
  memory.ran = true;
  if (!changed) return std::nullopt;
  return u;
}

template <class Row>
std::optional<BodyUpdate> next_body_update(BodyMemory& memory, const std::vector<DisplayRow<Row>>& lines,
                                           double top, double bottom, double line_height,
                                           const LineKeying<Row>& keying, size_t budget = kNoLineBudget) {
  return next_body_update(memory, lines,
                          within_budget(line_window(top, bottom, line_height, lines.size()), budget), keying);
}

// The tops of lines of differing heights, one entry more than lines (the last is the height
// of all lines).
using LineTops = std::shared_ptr<const std::vector<double>>;
template <class Row>
LineTops line_tops(const std::vector<DisplayRow<Row>>& lines,
                   const std::function<double(const DisplayRow<Row>&)>& height) {
  auto tops = std::make_shared<std::vector<double>>();
  tops->reserve(lines.size() + 1);
  double at = 0;
  for (const auto& line : lines) {
    tops->push_back(at);
    at += height(line);
  }
  tops->push_back(at);
  return tops;
}

// The body's effect: re-runs when the display list, the vertical offset, the viewport's
// height, the line budget (optional) or the hide-amounts flag changes (a page's fingerprint
// may cover masked texts), and hands every update to `apply` with the list it refers to.
template <class Row>
reactive::Effect body_effect(reactive::Signal<SharedList<DisplayRow<Row>>> lines, ViewportSignals viewport,
                             double line_height, LineKeying<Row> keying,
                             std::function<void(const SharedList<DisplayRow<Row>>&, const BodyUpdate&)> apply,
                             std::optional<reactive::Signal<size_t>> budget = std::nullopt) {
  auto memory = std::make_shared<BodyMemory>();
  return reactive::create_effect([=] {
    const SharedList<DisplayRow<Row>> list = lines.get();
    const double top = viewport.scroll_y.get();
    const double bottom = top + viewport.viewport_height.get();
    const size_t most = budget ? budget->get() : kNoLineBudget;
    visibility::amounts_hidden();
    static const std::vector<DisplayRow<Row>> none;
    if (auto update =
            next_body_update(*memory, list ? *list : none, top, bottom, line_height, keying, most)) {
      if (apply) apply(list, *update);
    }
  });
}

// The body's effect over lines of differing heights: as `body_effect`, the tops found once
// for each display list and handed to `apply` with the update.
template <class Row>
reactive::Effect sized_body_effect(
    reactive::Signal<SharedList<DisplayRow<Row>>> lines, ViewportSignals viewport,
    std::function<double(const DisplayRow<Row>&)> height, LineKeying<Row> keying,
    std::function<void(const SharedList<DisplayRow<Row>>&, const LineTops&, const BodyUpdate&)> apply) {
  struct Memory {
    BodyMemory body;
    SharedList<DisplayRow<Row>> list;
    LineTops tops;
  };
  auto memory = std::make_shared<Memory>();
  return reactive::create_effect([=] {
    const SharedList<DisplayRow<Row>> list = lines.get();
    const double top = viewport.scroll_y.get();
    const double bottom = top + viewport.viewport_height.get();
    static const std::vector<DisplayRow<Row>> none;
    const auto& shown = list ? *list : none;
    if (!memory->tops || memory->list != list) {
      memory->tops = line_tops(shown, height);
      memory->list = list;
    }
    if (auto update =
            next_body_update(memory->body, shown, line_window(top, bottom, *memory->tops), keying)) {
      if (apply) apply(list, memory->tops, *update);
    }
  });
}

}  // namespace vek::app::components::table
