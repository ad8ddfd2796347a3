/*
 * Turns a workspace's panes into labelled object rows, filters the indicator catalog, and keeps
 * the drawing selection. build_pane_objects copies the panes that hold something into items, then
 * drains them through next_pane_objects, which names drawings with a resolver. Both next_
 * functions consume a span owned by the caller and are meant to be called until they return
 * nullopt. The selection is shared by the last three functions and is keyed by workspace id and
 * pane index, so nothing can be looked up or changed in it without a current workspace.
 */
#include "app/logic/pages/chart/inspector/objects_model.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/logic/pages/chart/inspector/parameter_fields.h"
#include "app/logic/pages/chart/page_readers.h"

namespace vek::app::inspector_lists {

namespace {
using DrawKind = core::Drawing::Kind;

// An empty string counts as blank, since all_of is true on an empty range. The unsigned char
// parameter matters: isspace is undefined for negative values, which bytes of UTF-8 text can be
// where char is signed.
bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Only the text is lowered, so the query must arrive in lower case: "rsi" finds "RSI", but "RSI"
// finds nothing.
bool holds(std::string_view text, std::string_view query) {
  return lower(text).find(query) != std::string::npos;
}
}  // namespace

std::string_view drawing_name(core::Drawing::Kind kind) {
  // There is no default case, so a compiler that checks enum switches can point out a new kind;
  // the return after the switch covers values that match no case.
  switch (kind) {
    case DrawKind::TrendLine: return "Trend line";
    case DrawKind::Horizontal: return "Horizontal line";
    case DrawKind::Vertical: return "Vertical line";
    case DrawKind::Rect: return "Rectangle";
    case DrawKind::ParallelChannel: return "Parallel channel";
    case DrawKind::Fib: return "Fibonacci";
    case DrawKind::Text: return "Text";
    case DrawKind::Measurement: return "Measurement";
  }
  return "Drawing";
}

std::string_view drawing_glyph(core::Drawing::Kind kind) {
  switch (kind) {
    case DrawKind::TrendLine: return "\u2571";
    case DrawKind::Horizontal: return "\u2500";
    case DrawKind::Vertical: return "\u2502";
    case DrawKind::Rect: return "\u25a1";
    case DrawKind::ParallelChannel: return "\u2225";
    case DrawKind::Fib: return "F";
    case DrawKind::Text: return "T";
    case DrawKind::Measurement: return "\u21d4";
  }
  return "?";
}

std::string drawing_label(const core::Drawing& drawing, std::string_view pane_symbol,
                          const SymbolResolver& resolve) {
  std::string symbol;
  // A horizontal line never asks the resolver and takes the pane's symbol.
  if (drawing.kind != DrawKind::Horizontal && resolve) {
    // Vertical lines and texts are resolved by their single point `at`, the remaining kinds by
    // their starting point `from`.
    const bool at = drawing.kind == DrawKind::Vertical || drawing.kind == DrawKind::Text;
    if (auto s = resolve(at ? drawing.at : drawing.from); s && !blank(*s)) symbol = std::move(*s);
  }
  if (symbol.empty()) symbol = std::string(pane_symbol);
  std::string label(drawing_name(drawing.kind));
  if (!blank(symbol)) label += " \u2014 " + symbol;
  return label;
}

std::optional<PaneObjects> next_pane_objects(std::span<const PaneItem>& rest, const SymbolResolver& resolve) {
  while (!rest.empty()) {
    const PaneItem& item = rest.front();
    // Advances before the emptiness test, so skipped and returned panes are both consumed and the
    // loop must end. `item` stays valid because only the view moves.
    rest = rest.subspan(1);
    if (item.drawings.empty() && item.indicators.empty()) continue;
    PaneObjects group;
    group.title = item.title;
    group.pane_index = item.pane_index;
    group.drawings.reserve(item.drawings.size());
    for (const core::Drawing& d : item.drawings)
      group.drawings.push_back(ObjectRow{d.id, drawing_label(d, item.symbol, resolve),
                                         std::string(drawing_glyph(d.kind)), d.hidden, d.locked});
    group.indicators.reserve(item.indicators.size());
    // Drawings carry their id, but an indicator row is tied to its instance by position, so the
    // index is stored and goes stale once the pane's list is reordered or shortened.
    for (size_t i = 0; i < item.indicators.size(); ++i)
      group.indicators.push_back(ObjectIndicatorRow{inspector::indicator_name(item.indicators[i]), i,
                                                    item.indicators[i].style.visible});
    return group;
  }
  return std::nullopt;
}

std::optional<inspector::IndicatorCatalogEntry> next_catalog_match(
    std::span<const inspector::IndicatorCatalogEntry>& rest, inspector::IndicatorGroup group,
    std::string_view query) {
  while (!rest.empty()) {
    const inspector::IndicatorCatalogEntry entry = rest.front();
    rest = rest.subspan(1);
    if (entry.group != group) continue;
    // An empty query accepts the whole group, and so does a query found in the group's name.
    // Otherwise the abbreviation or the name must contain it.
    if (query.empty() || holds(entry.abbreviation, query) || holds(entry.name, query) ||
        holds(inspector::group_name(entry.group), query))
      return entry;
  }
  return std::nullopt;
}

}  // namespace vek::app::inspector_lists

namespace vek::app::objects {

// Wraps the ticker as a pane subject, so a drawing's anchor is labelled by the same chart_page
// function as the pane's own symbols.
std::string subject_label(const LabelContext& labels, std::string_view ticker) {
  core::PaneSubject subject;
  subject.kind = core::PaneSubject::Kind::Ticker;
  subject.text = std::string(ticker);
  return chart_page::subject_label(subject, labels.securities, labels.rows);
}

std::vector<PaneObjects> build_pane_objects(const LabelContext& labels, const Workspace& workspace) {
  if (!workspace) return {};
  std::vector<inspector_lists::PaneItem> items;
  items.reserve(workspace->panes.size());
  for (size_t i = 0; i < workspace->panes.size(); ++i) {
    const core::Pane& pane = workspace->panes[i];
    if (pane.drawings.empty() && pane.indicators.empty()) continue;  // yields no group
    inspector_lists::PaneItem item;
    item.title = chart_page::pane_title_text(i, pane.symbols, labels.securities, labels.rows);
    if (!pane.symbols.empty())
      item.symbol = chart_page::subject_label(pane.symbols.front(), labels.securities, labels.rows);
    item.drawings = pane.drawings;
    item.indicators = pane.indicators;
    // The index in the workspace, not in `items`: if only panes 0 and 2 hold objects, the groups
    // carry 0 and 2.
    item.pane_index = i;
    items.push_back(std::move(item));
  }
  const inspector_lists::SymbolResolver resolve =
      [&labels](const core::BarAnchor& anchor) -> std::optional<std::string> {
    // No security on the anchor means no answer, which makes drawing_label fall back to the pane's
    // symbol.
    if (anchor.security.empty()) return std::nullopt;
    return subject_label(labels, anchor.security);
  };
  std::vector<PaneObjects> out;
  // `rest` is a view into `items`, which must therefore stay alive and unchanged until the loop
  // ends.
  std::span<const inspector_lists::PaneItem> rest(items);
  while (auto group = inspector_lists::next_pane_objects(rest, resolve)) out.push_back(std::move(*group));
  return out;
}

bool is_drawing_selected(reactive::Signal<Selection> selection, WorkspaceIdSignal workspace_id, size_t pane,
                         const core::DrawingId& id) {
  if (!selection.is_alive() || !workspace_id.is_alive()) return false;
  // Read with get(), unlike the click handlers' get_untracked(), so a tracking scope also follows
  // a change of workspace.
  const auto ws = workspace_id.get();
  return selection.with([&](const Selection& map) {
    if (!ws) return false;
    const auto it = map.find({*ws, pane});
    return it != map.end() && it->second.count(id) > 0;
  });
}

components::EventFlow select_only_drawing(reactive::Signal<Selection> selection,
                                          WorkspaceIdSignal workspace_id, size_t pane,
                                          const core::DrawingId& id) {
  if (!selection.is_alive() || !workspace_id.is_alive()) return components::EventFlow::Stop;
  const auto ws = workspace_id.get_untracked();
  if (!ws) return components::EventFlow::Stop;
  // Replaces this pane's whole set, so earlier picks in the pane are dropped while other panes
  // keep theirs.
  selection.update([&](Selection& map) { map[{*ws, pane}] = std::set<core::DrawingId>{id}; });
  return components::EventFlow::Stop;
}

}  // namespace vek::app::objects

namespace vek::app::inspector {

components::EventFlow delete_drawing(const objects::RowContext& c, size_t pane, const core::DrawingId& id) {
  // Both callbacks are needed, one to read the list and one to store it. A missing workspace or
  // selection, by contrast, only skips the selection cleanup below.
  if (!c.pane_drawings || !c.commit_drawings) return components::EventFlow::Stop;
  const std::optional<core::WorkspaceId> ws =
      c.workspace_id.is_alive() ? c.workspace_id.get_untracked() : std::nullopt;
  std::vector<core::Drawing> list = c.pane_drawings(pane);
  const auto gone =
      std::remove_if(list.begin(), list.end(), [&](const core::Drawing& d) { return d.id == id; });
  // An id that is not in the pane ends here, with no commit and no change to the selection.
  if (gone == list.end()) return components::EventFlow::Stop;
  list.erase(gone, list.end());
  if (ws && c.selection.is_alive()) {
    // Tested first without tracking, so the selection signal is updated only when the drawing was
    // really selected.
    const bool selected = c.selection.with_untracked([&](const objects::Selection& map) {
      const auto it = map.find({*ws, pane});
      return it != map.end() && it->second.count(id) > 0;
    });
    if (selected)
      c.selection.update([&](objects::Selection& map) {
        // Used without an end check because the test just above found this key.
        auto it = map.find({*ws, pane});
        it->second.erase(id);
        // Leaves no empty sets behind: removing a from {a, b} keeps {b}, removing a from {a} drops
        // the pane's entry.
        if (it->second.empty()) map.erase(it);
      });
  }
  // Comes after the selection cleanup, so code that reacts to the commit does not find the deleted
  // id still selected.
  c.commit_drawings(pane, std::move(list));
  return components::EventFlow::Stop;
}

}  // namespace vek::app::inspector
