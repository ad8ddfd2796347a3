#pragma once
// The inspector's Objects tab without a display: the pane groups it lists (one per pane
// with a drawing or an indicator, each row as the list shows it), the producers that build
// them, the change-guarded mirror that keeps a list signal equal to its producer, the
// drawing selection as the rows read and set it, and the rows' button actions.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/logic/window/state/records.h"
#include "core/chart/workspace.h"
#include "reactive/reactive.h"

namespace vek::app::chart_bindings {

// Runs `producer` in an effect of the current scope and writes `target` only when the
// produced list differs (another length, or a first unequal pair); an equal list wakes no
// reader of the target.
template <class T>
void mirror_if_changed(reactive::Signal<std::vector<T>> target, std::function<std::vector<T>()> producer) {
  reactive::create_effect([target, producer = std::move(producer)] {
    std::vector<T> next = producer();
    if (!target.is_alive()) return;
    const bool same = target.with_untracked([&](const std::vector<T>& now) { return now == next; });
    if (!same) target.set(std::move(next));
  });
}

}  // namespace vek::app::chart_bindings

namespace vek::app::inspector_lists {

// One drawing as its row shows it.
struct ObjectRow {
  core::DrawingId id;
  std::string label;  // "Trend line — AAPL"
  std::string glyph;
  bool hidden = false;
  bool locked = false;
  friend bool operator==(const ObjectRow&, const ObjectRow&) = default;
};

// One indicator: its one name ("SMA(20)"), its place in the pane's list, its visibility.
struct ObjectIndicatorRow {
  std::string label;
  size_t index = 0;
  bool visible = true;
  friend bool operator==(const ObjectIndicatorRow&, const ObjectIndicatorRow&) = default;
};

// One pane's group; panes with neither drawings nor indicators have none.
struct PaneObjects {
  std::string title;  // "Pane 2 — AAPL, MSFT, …"
  std::vector<ObjectRow> drawings;
  std::vector<ObjectIndicatorRow> indicators;
  size_t pane_index = 0;
  friend bool operator==(const PaneObjects&, const PaneObjects&) = default;
};

// What the producer reads of one pane.
struct PaneItem {
  std::string title;
  std::string symbol;  // the first subject's label; empty without one
  std::vector<core::Drawing> drawings;
  std::vector<core::IndicatorInstance> indicators;
  size_t pane_index = 0;
};

// A drawing anchor's security as the row names it; none when it names nothing.
using SymbolResolver = std::function<std::optional<std::string>(const core::BarAnchor&)>;

// "Trend line", "Horizontal line", … and "╱", "─", …
std::string_view drawing_name(core::Drawing::Kind kind);
std::string_view drawing_glyph(core::Drawing::Kind kind);
// The variant's name with the symbol of its first anchor ("Trend line — MSFT"), the pane's
// symbol when the anchor names none (always for a horizontal line), the name alone when
// both are blank.
std::string drawing_label(const core::Drawing& drawing, std::string_view pane_symbol,
                          const SymbolResolver& resolve);

// The next group, taken off the front of `rest` with the empty panes before it; none once
// `rest` is used up.
std::optional<PaneObjects> next_pane_objects(std::span<const PaneItem>& rest, const SymbolResolver& resolve);

// The next entry of the group whose abbreviation, name or group name (each lower-cased)
// holds `query` as typed; every entry of the group for an empty query. An upper-case
// letter in the query matches nothing.
std::optional<inspector::IndicatorCatalogEntry> next_catalog_match(
    std::span<const inspector::IndicatorCatalogEntry>& rest, inspector::IndicatorGroup group,
    std::string_view query);

}  // namespace vek::app::inspector_lists

namespace vek::app::objects {

using inspector_lists::PaneObjects;
using Workspace = std::optional<core::ChartWorkspace>;

// How the tab names securities and subjects.
struct LabelContext {
  std::vector<core::Security> securities;
  state::HoldingRows rows;
};

// A ticker's first label (its own text when no security matches).
std::string subject_label(const LabelContext& labels, std::string_view ticker);
// The groups of every pane with objects, in pane order; none without a workspace.
std::vector<PaneObjects> build_pane_objects(const LabelContext& labels, const Workspace& workspace);

using Selection = state::DrawingSelection;
using WorkspaceIdSignal = reactive::Signal<std::optional<core::WorkspaceId>>;

// Read tracked: true when the pane's selection under the open workspace holds the id.
bool is_drawing_selected(reactive::Signal<Selection> selection, WorkspaceIdSignal workspace_id, size_t pane,
                         const core::DrawingId& id);
// The pane's selection becomes exactly the id (one notification); nothing without a
// workspace id. Keeps the click.
components::EventFlow select_only_drawing(reactive::Signal<Selection> selection,
                                          WorkspaceIdSignal workspace_id, size_t pane,
                                          const core::DrawingId& id);

// What every row of the tab acts through.
struct RowContext {
  std::function<std::vector<core::Drawing>(size_t)> pane_drawings;
  std::function<void(size_t, std::vector<core::Drawing>)> commit_drawings;
  std::function<std::vector<core::IndicatorInstance>(size_t)> pane_indicators;
  std::function<void(size_t, std::vector<core::IndicatorInstance>)> commit_indicators;
  std::function<void()> edit_indicators;  // "Edit in Indicators"
  WorkspaceIdSignal workspace_id;
  reactive::Signal<Selection> selection;
};

}  // namespace vek::app::objects

namespace vek::app::inspector {

// A drawing row's "Delete": every drawing with the id leaves the pane and the id leaves the
// pane's selection (the entry goes once empty; an unselected drawing writes no selection).
// Nothing when the pane holds no such drawing.
components::EventFlow delete_drawing(const objects::RowContext& c, size_t pane, const core::DrawingId& id);

}  // namespace vek::app::inspector
