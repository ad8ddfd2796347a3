/*
 * Computes the chart page's layout values and styles from plain inputs, and wires the effects that
 * keep its state consistent. page_sync gathers the signals and callbacks, and install_page_sync
 * turns them into effects in the current scope. Transactions, notes, securities and tags flow
 * through a counted rebuild into the shared events store. A workspace switch brings back that
 * workspace's range and pane selection; a selection change is stored under the workspace and also
 * decides the page's range. These effects feed one another, so the writes compare first and the
 * choice of tracked or untracked reads matters. take_pending_requests stands apart and consumes
 * the window's queued pane and pair requests.
 */
#include "app/logic/pages/chart/shell/page_root.h"

#include <algorithm>
#include <set>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/chart/pane_model.h"
#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/frame/page_requests.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::chart_shell {

using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// Both limits are exclusive: a page exactly 1100 wide is not narrow, and one exactly 900 wide is
// narrow but not very narrow.
bool is_narrow(double page_width) { return page_width < kNarrowPx; }
bool is_very_narrow(double page_width) { return page_width < kVeryNarrowPx; }

SidePadding side_padding(bool rails_hidden) {
  const double side = rails_hidden ? kTightPadding : kWidePadding;
  return {side, side};
}

StyleRecord chart_column_style(const SidePadding& padding) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.min_height = Length::px(0);
  s.padding.top = 12;
  s.padding.bottom = 8;
  s.padding.left = padding.left;
  s.padding.right = padding.right;
  return s;
}

// The very narrow test comes first and leaves `collapsed` untouched, so the stored choice applies
// again once the page widens.
RailMode rail_mode(bool very_narrow, bool collapsed) {
  if (very_narrow) return RailMode::Floating;
  return collapsed ? RailMode::Collapsed : RailMode::Expanded;
}

// The current mode is read untracked, so an effect that calls this does not come to depend on the
// signal it writes.
void write_rail_mode(reactive::Signal<RailMode> mode, RailMode next) {
  if (mode.is_alive() && mode.get_untracked() != next) mode.set(next);
}

// The rail's lower limit is 8 above the page's bottom, and top is whatever fits above it, held
// between 8 and 156. A 500 tall rail on a 600 page gives bottom 592, top 92 and full height. On a
// 400 page bottom is 392, top stops at 8, height is 384 and the rail scrolls. The max keeps bottom
// at 8 or more, so a tiny page yields height 0, not a negative one.
RailPlace rail_place(double page_height, double rail_height) {
  const double bottom = std::max(kRailMargin, page_height - kRailMargin);
  RailPlace at;
  at.top = std::clamp(bottom - rail_height, kRailMargin, kRailTop);
  at.height = std::min(rail_height, bottom - at.top);
  at.scrolls = at.height < rail_height;
  return at;
}

// The top here is the fixed 156; the raised position that rail_place works out for short pages is
// not part of this style.
StyleRecord rail_container_style(bool left, bool hidden) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset.top = kRailTop;
  if (left)
    s.inset.left = 4;
  else
    s.inset.right = 4;
  s.z_index = left ? 5 : 6;
  if (hidden) s.display = theme::Display::None;
  return s;
}

StyleRecord tab_group_style(bool hidden) {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.align_items = theme::AlignItems::Center;
  if (hidden) s.display = theme::Display::None;
  return s;
}

StyleRecord tab_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(0);
  s.align_items = theme::AlignItems::Center;
  s.padding.left = 4;
  s.padding.right = 4;
  s.border_bottom = {1.0, theme::color(T::BorderDefault)};
  return s;
}

StyleRecord fill_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  s.min_height = Length::px(0);
  return s;
}

StyleRecord root_style() {
  StyleRecord s = fill_style();
  s.min_height = Length::px(0);
  return s;
}

StyleRecord menu_button_style() {
  StyleRecord s;
  s.set_padding(8, 6);
  s.align_items = theme::AlignItems::Center;
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  StyleRecord hover;
  hover.background = theme::color(T::BgHover);
  s.hover = hover;
  return s;
}

TabItems tab_items(const std::vector<data::repo::WorkspaceSummary>& list) {
  TabItems out;
  out.reserve(list.size());
  for (const auto& w : list) out.emplace_back(w.id.str(), w.name);
  return out;
}

// Without a current id no row is marked.
std::vector<SavedWorkspaceRow> saved_workspace_rows(const std::vector<data::repo::WorkspaceSummary>& list,
                                                    const std::optional<std::string>& current_id) {
  std::vector<SavedWorkspaceRow> out;
  out.reserve(list.size());
  for (const auto& w : list)
    out.push_back({w.id.str(), w.name, current_id.has_value() && *current_id == w.id.str()});
  return out;
}

bool restore_range_on_switch(const std::optional<core::WorkspaceId>& id,
                             std::optional<core::WorkspaceId>& last_seen,
                             const std::map<core::WorkspaceId, core::ChartWorkspace>& workspaces,
                             reactive::Signal<core::TimeRange> range) {
  // Two empty ids also compare equal, so a first run without a workspace returns false. The id is
  // recorded before the lookup: one the map lacks still counts as seen, and later runs with it
  // leave the range alone.
  if (id == last_seen) return false;
  last_seen = id;
  if (!id) return true;
  const auto it = workspaces.find(*id);
  if (it != workspaces.end() && range.is_alive() &&
      !chart_pane::same_range(range.get_untracked(), it->second.time_range))
    range.set(it->second.time_range);
  return true;
}

// Pane 0 is the answer both without a workspace and for one that has no entry yet.
state::PaneSelection remembered_selection(const std::optional<core::WorkspaceId>& id,
                                          const std::map<core::WorkspaceId, state::PaneSelection>& memory) {
  if (id)
    if (const auto it = memory.find(*id); it != memory.end()) return it->second;
  return state::single_pane(0);
}

void remember_selection(const std::optional<core::WorkspaceId>& id, const state::PaneSelection& selection,
                        reactive::Signal<std::map<core::WorkspaceId, state::PaneSelection>> memory) {
  if (!id || !memory.is_alive()) return;
  // An equal selection must not be written: the restoring effect in install_page_sync tracks this
  // map, and each would otherwise keep waking the other.
  const bool same = memory.with_untracked([&](const auto& m) {
    const auto it = m.find(*id);
    return it != m.end() && it->second == selection;
  });
  if (!same) memory.update([&](auto& m) { m.insert_or_assign(*id, selection); });
}

std::optional<core::TimeRange> selected_range(const std::optional<core::ChartWorkspace>& workspace,
                                              const state::PaneSelection& selection) {
  if (!workspace) return std::nullopt;
  // A remembered selection can point past the panes, for example primary 2 in a workspace of two
  // panes; the workspace's range is used then.
  if (selection.primary < workspace->panes.size())
    if (const auto& own = workspace->panes[selection.primary].time_range) return *own;
  return workspace->time_range;
}

// The set only filters repeats while the vector keeps the order: panes holding A, B and B, C give
// A, B, C. Subjects of other kinds are skipped.
std::vector<std::string> workspace_tickers(const std::optional<core::ChartWorkspace>& workspace) {
  std::vector<std::string> out;
  if (!workspace) return out;
  std::set<std::string> seen;
  for (const core::Pane& p : workspace->panes)
    for (const core::PaneSubject& subject : p.symbols)
      if (subject.kind == core::PaneSubject::Kind::Ticker && seen.insert(subject.text).second)
        out.push_back(subject.text);
  return out;
}

PageSync page_sync(const state::AppState& s, const chart::ChartPageState& page,
                   reactive::Signal<TabItems> tab_items) {
  PageSync out;
  out.page = page;
  out.memory = s.chart.pane_selections;
  out.tab_items = tab_items;
  out.transactions = s.portfolio.transaction_rows;
  out.notes = s.subject.notes;
  out.symbol_tags = s.subject.symbol_tags;
  out.tags = s.subject.tag_colors;
  out.securities = s.portfolio.securities;
  out.current_view = s.nav.current_view;
  out.run_build = [s](const std::shared_ptr<performance::DerivationRuns>& runs, state::OffThreadWork work) {
    performance::submit_derivation(s, {}, runs, std::move(work));
  };
  // Both the pointer and the function it holds are tested. Left empty, load_market_events makes
  // install_page_sync skip the company events effect altogether.
  if (const auto& load = s.shared->callbacks.jobs.market_data.load_market_events; load && *load)
    out.load_market_events = [load](const std::vector<std::string>& symbols) { (*load)(symbols); };
  return out;
}

void install_page_sync(const PageSync& sync) {
  const chart::ChartPageState& page = sync.page;
  // The store is shared and replaced whole; its readers compare what they use. Every
  // change of its inputs counts; a build records the count it read.
  struct StoreBuilds {
    uint64_t changes = 0;
    uint64_t built = 0;
  };
  auto builds = std::make_shared<StoreBuilds>();
  // The inputs effect asks untracked, since a page switch that reran it would count as a changed
  // input. The visibility effect asks tracked so that a switch does run it.
  auto shown = [view = sync.current_view](bool tracked) {
    if (!view.is_alive()) return true;
    return (tracked ? view.get() : view.get_untracked()) == state::View::Chart;
  };
  // The inputs are copied here and the store built from the copies away from the window's
  // thread: at the largest portfolio a build reads every transaction. Until the first
  // answer the page shows no stored events; later ones replace the last store.
  auto runs = performance::scoped_derivation_runs();
  // Every input is read untracked because the visibility effect calls this too and must not
  // subscribe to them.
  auto rebuild = [sync, events = page.events, builds, runs] {
    // The count is taken when the build starts, so an input that changes while the work runs
    // leaves `changes` ahead and is not mistaken for built.
    builds->built = builds->changes;
    if (!events.is_alive()) return;
    const state::TransactionRows::List rows =
        sync.transactions.with_untracked([](const state::TransactionRows& r) { return r.list(); });
    auto notes = std::make_shared<const std::vector<core::UserEvent>>(sync.notes.get_untracked());
    auto securities = std::make_shared<const std::vector<core::Security>>(sync.securities.get_untracked());
    // StoreInputs takes raw pointers to the rows, notes and securities, so the work holds shared
    // owners of all three until the build is done.
    state::OffThreadWork work = [rows, notes, securities, symbol_tags = sync.symbol_tags.get_untracked(),
                                 tags = sync.tags.get_untracked(), events]() mutable {
      events_store::StoreInputs in;
      in.transactions = rows.get();
      in.notes = notes.get();
      in.symbol_tags = std::move(symbol_tags);
      in.tags = std::move(tags);
      in.securities = securities.get();
      auto store = std::make_shared<const events_store::EventsStore>(events_store::build(in));
      return std::function<void()>([events, store = std::move(store)]() mutable {
        // Checked again on delivery, since the page's signal may have gone while the store was
        // being built.
        if (events.is_alive()) events.set(std::move(store));
      });
    };
    if (sync.run_build) {
      sync.run_build(runs, std::move(work));
    } else {
      performance::at_once()(std::move(work));
    }
  };
  reactive::create_effect([sync, builds, shown, rebuild] {
    sync.transactions.track();
    sync.notes.track();
    sync.securities.track();
    sync.symbol_tags.track();
    sync.tags.track();
    const bool first = builds->changes++ == 0;
    // The first run builds whichever page shows; later ones build only while the chart shows. Two
    // changes made behind another page leave changes at 3 and built at 1, and the effect below
    // catches up with a single build on return.
    if (first || shown(false)) rebuild();
  });
  reactive::create_effect([builds, shown, rebuild] {
    if (shown(true) && builds->built != builds->changes) rebuild();
  });
  auto last_seen = std::make_shared<std::optional<core::WorkspaceId>>();
  reactive::create_effect([page, last_seen] {
    const auto id = page.current_workspace_id.get();
    page.open_workspaces.with_untracked(
        [&](const auto& map) { (void)restore_range_on_switch(id, *last_seen, map, page.page_time_range); });
  });
  // Follows the kept selections too: the window's pane keys write there, not to the page.
  reactive::create_effect([page, memory = sync.memory] {
    const auto id = page.current_workspace_id.get();
    const state::PaneSelection next = memory.with([&](const auto& m) { return remembered_selection(id, m); });
    if (page.selection.is_alive() && !(page.selection.get_untracked() == next)) page.selection.set(next);
  });
  // The id is read untracked on purpose. On a switch from A to B this effect must not run for the
  // id alone, or it could file A's selection under B. It runs once the effect above has set B's
  // selection, which is also why the restore is installed first.
  reactive::create_effect([page, memory = sync.memory] {
    const state::PaneSelection selection = page.selection.get();
    remember_selection(page.current_workspace_id.get_untracked(), selection, memory);
  });
  // Tracks the workspace and the selection but not the page's range, so a range set directly on
  // the page is not put back at once by this effect.
  reactive::create_effect([page] {
    const auto range =
        page.workspace.with([&](const auto& ws) { return selected_range(ws, page.selection.get()); });
    if (!range || !page.page_time_range.is_alive()) return;
    if (!chart_pane::same_range(page.page_time_range.get_untracked(), *range))
      page.page_time_range.set(*range);
  });
  reactive::create_effect([list = page.workspace_list, items = sync.tab_items] {
    auto next = tab_items(list.get());
    if (items.is_alive()) items.set(std::move(next));
  });
  if (sync.load_market_events) {
    // Lives as long as the effect, so a ticker is requested once even when workspaces change back
    // and forth. It is marked when asked for, not when an answer arrives.
    auto asked = std::make_shared<std::set<std::string>>();
    reactive::create_effect([page, asked, load = sync.load_market_events] {
      std::vector<std::string> fresh;
      for (std::string& t : page.workspace.with(workspace_tickers))
        if (asked->insert(t).second) fresh.push_back(std::move(t));
      // Untracked so that signals read inside the loader do not become dependencies of this
      // effect.
      if (!fresh.empty()) reactive::untrack([&] { load(fresh); });
    });
  }
}

namespace {

core::LayoutPreset layout_for(size_t panes) {
  using L = core::LayoutPreset;
  if (panes <= 1) return L::Single;
  if (panes == 2) return L::TwoHorizontal;
  if (panes == 3) return L::Three;
  return L::TwoByTwo;
}

std::vector<std::string> pane_tickers(const core::Pane& pane) {
  std::vector<std::string> out;
  for (const auto& subject : pane.symbols)
    if (subject.kind == core::PaneSubject::Kind::Ticker) out.push_back(subject.text);
  return out;
}

}  // namespace

void take_pending_requests(const state::AppState& s, const data::Clock& clock) {
  if (auto pane = s.chart.pending_pane.get_untracked()) {
    // Cleared before it is acted on, so nothing set off by the changes below finds the same
    // request again.
    s.chart.pending_pane.set(std::nullopt);
    const auto id = s.chart.current_workspace.get_untracked();
    std::optional<core::ChartWorkspace> changed;
    if (id)
      s.chart.workspaces.update([&](auto& map) {
        const auto it = map.find(*id);
        // Both refusals leave `changed` empty; the branch after the update tells them apart. A
        // missing workspace leads to a new one, a full one drops the pane.
        if (it == map.end() || it->second.panes.size() >= 4) return;
        core::ChartWorkspace& ws = it->second;
        ws.panes.push_back(*pane);
        // A layout that already holds the panes stays; else the smallest that does.
        const core::LayoutPreset preset =
            core::placements(ws.layout).size() >= ws.panes.size() ? ws.layout : layout_for(ws.panes.size());
        ws.layout = preset;
        const auto cells = core::placements(preset);
        // All panes get their cells anew, since a changed preset moves the existing ones too.
        // Adding a third pane to a two-cell layout switches to Three and places all three.
        for (size_t i = 0; i < ws.panes.size() && i < cells.size(); ++i) ws.panes[i].layout = cells[i];
        changed = ws;
      });
    if (changed) {
      if (const auto& save = s.shared->callbacks.jobs.workspaces.save_workspace; save && *save)
        (*save)(*changed);
    } else if (!id || !s.chart.workspaces.with_untracked([&](const auto& m) { return m.count(*id) > 0; })) {
      const auto tickers = pane_tickers(*pane);
      // A pane without ticker subjects opens nothing, though its request has been consumed.
      if (!tickers.empty()) window::open_request_workspace(s, tickers, clock);
    }
  }
  if (auto pair = s.chart.pending_pair.get_untracked()) {
    s.chart.pending_pair.set(std::nullopt);
    window::open_request_workspace(s, {pair->first, pair->second}, clock);
  }
}

}  // namespace vek::app::chart_shell
