/*
 * Builds the context menu of a chart pane with its chart type and scale submenus, and the menu of
 * a legend row. A submenu isn't nested: its entry, like the Back entry, puts another list into the
 * same `entries` signal through `replace_entries`. Each pane list is built from an untracked
 * snapshot of the workspace, so an open menu doesn't follow later changes until it is built again.
 * Legend row actions that write several signals do so in one batch, so readers see the new values
 * together.
 */
#include "app/logic/pages/chart/pane_menu.h"

#include <chrono>
#include <utility>

#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/window/keymap/action_titles.h"
#include "reactive/reactive.h"

namespace vek::app::chart_pane {

namespace {
const char* const kCheck = "\u2713";
}  // namespace

std::optional<core::Pane> pane_snapshot(size_t pane_index,
                                        const state::Signal<std::optional<core::ChartWorkspace>>& workspace) {
  // Menu actions keep their signal handles and may run after the signal's owner is gone, so it is
  // checked before it is read.
  if (!workspace.is_alive()) return std::nullopt;
  return workspace.with_untracked(
      [&](const std::optional<core::ChartWorkspace>& ws) -> std::optional<core::Pane> {
        if (!ws || pane_index >= ws->panes.size()) return std::nullopt;
        return ws->panes[pane_index];
      });
}

std::string_view scale_name(core::Normalize normalize) {
  switch (normalize) {
    case core::Normalize::Absolute: return "Linear";
    case core::Normalize::Percent: return "Percent change";
    case core::Normalize::LogScale: return "Logarithmic";
  }
  return "Linear";
}

MenuItems pane_menu_entries(const PaneMenu& m) {
  const std::optional<core::Pane> pane = pane_snapshot(m.pane_index, m.workspace);
  const size_t pane_count =
      m.workspace.is_alive()
          ? m.workspace.with_untracked([](const auto& ws) { return ws ? ws->panes.size() : size_t{0}; })
          : 0;
  // Without a pane the list is still built, with "Line" and the linear scale as labels.
  MenuItems out;
  out.push_back(state::menu_entry("Add symbol\u2026", [add = m.actions.add_symbol] {
    if (add) add();
  }));
  out.push_back(state::menu_entry("Add indicator\u2026", [tab = m.inspector_tab, open = m.inspector_open] {
    // One batch, so the inspector isn't seen opening on the tab it had before.
    reactive::batch([&] {
      tab.try_set(state::InspectorTab::Indicators);
      open.try_set(true);
    });
  }));
  out.push_back(state::menu_divider());
  const std::string type_name(pane ? palette::chart_type_label(pane->chart_type) : "Line");
  // The action copies all of `m` because the submenu is built only on the click, from the
  // workspace as it is by then, and its Back entry needs the same data to return here.
  out.push_back(state::menu_entry(
      "Chart type: " + type_name + "\u2003\u203A",
      [m] { replace_entries(m.entries, m.scheduler, chart_type_submenu(m)); }, true));
  const std::string scale(scale_name(pane ? pane->normalize : core::Normalize::Absolute));
  out.push_back(state::menu_entry(
      "Scale: " + scale + "\u2003\u203A", [m] { replace_entries(m.entries, m.scheduler, scale_submenu(m)); },
      true));
  out.push_back(state::menu_divider());
  // A legend signal that is no longer alive counts as a shown legend.
  const bool hidden = m.legend_hidden.is_alive() && m.legend_hidden.get_untracked();
  out.push_back(
      state::menu_entry(hidden ? "Show legend" : "Hide legend",
                        [hidden = m.legend_hidden, writer = m.writer] { toggle_legend(hidden, writer); }));
  // Offered only with two or more panes, so the last one can't be closed from this menu.
  if (pane_count > 1)
    out.push_back(state::menu_entry("Close pane", [close = m.actions.close_pane, i = m.pane_index] {
      if (close) close(i);
    }));
  return out;
}

MenuItems chart_type_submenu(const PaneMenu& m) {
  using K = core::ChartType::Kind;
  const std::optional<core::Pane> pane = pane_snapshot(m.pane_index, m.workspace);
  // The check mark goes by label and not by comparing whole types, so a type's other fields count
  // only as far as its label shows them.
  const std::string_view current = palette::chart_type_label(pane ? pane->chart_type : core::ChartType{});
  std::vector<K> kinds = {K::Line, K::Candlestick, K::HollowCandlestick, K::Area, K::Baseline, K::LogLine,
                          K::Ohlc, K::Bar};
  // A pane with two or more symbols is offered just the two line kinds.
  if (pane && pane->symbols.size() > 1) kinds = {K::Line, K::LogLine};
  MenuItems out{back_entry(m), state::menu_divider()};
  for (K kind : kinds) {
    const core::ChartType type{kind, {}};  // a Baseline from the range's start
    const std::string_view label = palette::chart_type_label(type);
    auto item =
        state::menu_entry(std::string(label), [set = m.actions.set_chart_type, type, i = m.pane_index] {
          if (set) set(i, type);
        });
    if (label == current) item.detail = kCheck;
    out.push_back(std::move(item));
  }
  return out;
}

MenuItems scale_submenu(const PaneMenu& m) {
  using N = core::Normalize;
  const std::optional<core::Pane> pane = pane_snapshot(m.pane_index, m.workspace);
  const N current = pane ? pane->normalize : N::Absolute;
  MenuItems out{back_entry(m), state::menu_divider()};
  for (N n : {N::Absolute, N::Percent, N::LogScale}) {
    auto item =
        state::menu_entry(std::string(scale_name(n)), [set = m.actions.set_normalize, n, i = m.pane_index] {
          if (set) set(i, n);
        });
    if (n == current) item.detail = kCheck;
    out.push_back(std::move(item));
  }
  return out;
}

// Builds the main menu again instead of keeping the earlier list, so its labels show the pane as
// it is at the click.
state::ContextMenuItem back_entry(const PaneMenu& m) {
  return state::menu_entry(
      "\u2039 Back", [m] { replace_entries(m.entries, m.scheduler, pane_menu_entries(m)); }, true);
}

void replace_entries(const state::Signal<MenuItems>& entries,
                     const std::shared_ptr<animation::Scheduler>& scheduler, MenuItems items) {
  // Without a scheduler the list is swapped at once, inside the click that asked for it.
  if (!scheduler) {
    entries.try_set(std::move(items));
    return;
  }
  // The caller is usually an action stored in one of the entries being replaced. A delay of 0 ms
  // leaves the swap to the scheduler, so that the action can return before its own list goes.
  scheduler->schedule_once(std::chrono::milliseconds(0),
                           [entries, items = std::move(items)] { entries.try_set(items); });
}

// --- a legend row's menu ---------------------------------------------------------------------

RowMenuSignals row_menu_signals(const state::NavigationState& nav, const state::OverlayState& overlays,
                                const state::SubjectState& subject) {
  // Positional: the order must match the fields of `RowMenuSignals`.
  return {subject.security_extra_selection,
          nav.security_return_view,
          subject.open_security,
          nav.current_view,
          nav.tag_picker_target,
          overlays.note_editor_request,
          overlays.context_menu_items,
          overlays.context_menu_position};
}

void open_in_research(const RowMenuSignals& s, const std::string& label, const std::string& research_symbol) {
  // Batched, so the research view doesn't appear with the security or the extra selection it had
  // before. The return view is set to the chart, where the user came from.
  reactive::batch([&] {
    s.security_extra_selection.try_set({});
    s.return_view.try_set(state::View::Chart);
    s.open_security.try_set(state::RecentSecurity{label, "", research_symbol});
    s.current_view.try_set(state::View::Security);
  });
}

void add_note_for_subject(const RowMenuSignals& s, const core::PaneSubject& subject) {
  using K = core::PaneSubject::Kind;
  // Starts as the portfolio's link, which is why that case below does nothing; the other kinds
  // replace it with one made from the subject's text as an id.
  core::NoteLinkTarget link = core::NoteLinkTarget::portfolio();
  switch (subject.kind) {
    case K::Ticker: link = core::NoteLinkTarget::security(core::SecurityId(subject.text)); break;
    case K::Account: link = core::NoteLinkTarget::account(core::AccountId(subject.text)); break;
    case K::Tag: link = core::NoteLinkTarget::tag(core::TagId(subject.text)); break;
    case K::Portfolio: break;
  }
  reactive::batch([&] {
    s.note_editor_request.try_set(state::NoteEditorRequest{std::nullopt, {std::move(link)}});
    s.current_view.try_set(state::View::Notes);
  });
}

std::optional<MenuItems> legend_row_menu_entries(const RowMenuSignals& s, const LegendRow& row,
                                                 RemoveSubject remove) {
  // A row without `secondary` gets no menu. That text is the symbol for research and tags, while
  // the note and the removal work on the row's `origin`.
  if (!row.secondary) return std::nullopt;
  const std::string symbol = *row.secondary;
  MenuItems out;
  out.push_back(state::menu_entry("Open in research",
                                  [s, label = row.label, symbol] { open_in_research(s, label, symbol); }));
  out.push_back(state::menu_entry("Tags\u2026", [s, label = row.label, symbol] {
    s.tag_picker_target.try_set(state::SecurityTarget{symbol, symbol, label});
  }));
  out.push_back(
      state::menu_entry("Add note", [s, subject = row.origin] { add_note_for_subject(s, subject); }));
  out.push_back(state::menu_divider());
  out.push_back(state::menu_entry("Remove from chart", [remove = std::move(remove), subject = row.origin] {
    if (remove) remove(subject);
  }));
  return out;
}

void open_legend_row_menu(const RowMenuSignals& s, const LegendRow& row, RemoveSubject remove,
                          state::WindowPoint at) {
  auto items = legend_row_menu_entries(s, row, std::move(remove));
  // Returns before any write, so a row without a menu leaves the current entries and position as
  // they were.
  if (!items) return;
  // Entries and position change together, so the new menu isn't drawn at the old place.
  reactive::batch([&] {
    s.entries.try_set(std::move(*items));
    s.position.try_set(at);
  });
}

}  // namespace vek::app::chart_pane
