/*
 * Edits the chart workspaces held in shared signals and passes copies to the hooks that save,
 * audit, delete or export them. A pane edit changes the current workspace inside one update of the
 * open map, and a copy leaves that update only if there is something to save. Indicator and
 * drawing lists are compared with the old ones and turned into audit events before they replace
 * them. Renaming and removing take an id instead and also keep the workspace list in step. A hook
 * that is not set is skipped, so the change then stays in memory.
 */
#include "app/logic/views/chart/workspace.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <unordered_map>

#include "core/config/readers.h"
#include "core/unicode.h"

namespace vek::app::workspace {

namespace {
namespace workspace_detail {

constexpr std::string_view kUnnamed = "Unnamed workspace";

// Tests ASCII ranges only, whatever the locale, so the bytes of an accented letter count as
// separators in `slugify_name`.
bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Audit names, in variant order.
constexpr std::array<std::string_view, 8> kDrawingIds = {
    "trendline", "horizontal", "vertical", "rect", "parallel_channel", "fib", "text", "measurement"};
// Indexed by the numeric value of the indicator's kind, so a new kind needs its name at the
// matching place.
constexpr std::array<std::string_view, 12> kIndicatorIds = {
    "sma", "ema", "wma", "vwap", "rsi", "macd", "bb", "atr", "volume_ma", "obv", "drawdown", "rcorr"};

std::string_view flag_text(bool on) { return on ? "true" : "false"; }

// Audit names, in variant order.
constexpr std::array<std::string_view, 8> kChartTypeIds = {"line", "candles",        "area",     "bar",
                                                           "ohlc", "hollow_candles", "baseline", "log_line"};
// Indexed by the numeric value of the preset, so the order must follow the enum.
constexpr std::array<std::string_view, 5> kLayoutIds = {"single", "two_h", "two_v", "three", "two_by_two"};

core::Instant now_of(const Context& c) {
  // A context without a clock uses the system time. The cast gives one unit, whatever tick the
  // platform's clock has.
  const auto wall = c.clock ? c.clock->wall() : std::chrono::system_clock::now();
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(wall);
}

// The pane number is its index, so the first pane is written as 0.
std::string pane_prefix(const std::string& workspace_id, size_t pane) {
  return "workspace " + workspace_id + " pane " + std::to_string(pane);
}

// The change applied to the current workspace inside one update of the open workspaces;
// a copy when `change` says it is to be saved. Nothing at all without a current id.
template <class F>
std::optional<core::ChartWorkspace> change_current(const Context& c, F&& change) {
  const auto id = c.page.current_workspace_id.get_untracked();
  if (!id) return std::nullopt;
  std::optional<core::ChartWorkspace> copy;
  c.page.open_workspaces.update([&](WorkspaceMap& map) {
    auto it = map.find(*id);
    if (it == map.end()) return;
    // `change` edits the workspace in place, and returning false only prevents the copy; it undoes
    // nothing. A callback must therefore return false before it alters anything. The copy lets the
    // hooks run after the update has ended, with no reference into the map.
    if (change(it->second)) copy = it->second;
  });
  return copy;
}

// The current workspace's pane, read as `read` sees it; none when either is missing.
template <class F>
auto read_pane(const Context& c, size_t pane, F&& read)
    -> std::optional<std::invoke_result_t<F, const core::Pane&>> {
  const auto id = c.page.current_workspace_id.get_untracked();
  if (!id) return std::nullopt;
  return c.page.open_workspaces.with_untracked(
      [&](const WorkspaceMap& map) -> std::optional<std::invoke_result_t<F, const core::Pane&>> {
        auto it = map.find(*id);
        if (it == map.end() || pane >= it->second.panes.size()) return std::nullopt;
        return read(it->second.panes[pane]);
      });
}

void refresh_entry(state::Signal<WorkspaceList> list, const core::WorkspaceId& id, const std::string* name,
                   core::Instant now) {
  list.update([&](WorkspaceList& rows) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; });
    // An id that is not listed changes no row.
    if (it == rows.end()) return;
    // A null name keeps the listed one and moves only the time, which is cut to whole seconds.
    if (name) it->name = *name;
    it->updated_at = std::chrono::floor<std::chrono::seconds>(now);
  });
}

// Both the pointer and the function it holds may be empty. The result says whether the hook was
// called, not whether its work succeeded, and callers use a false to fall back to a simpler hook.
template <class L, class... A>
bool call(const L& hook, A&&... args) {
  if (!hook || !*hook) return false;
  (*hook)(std::forward<A>(args)...);
  return true;
}

void save_plain(const Context& c, const core::ChartWorkspace& ws) { call(c.hooks.save, ws); }

// One audited event, else a plain save.
void save_one(const Context& c, const core::ChartWorkspace& ws, const std::string& event,
              const std::string& detail) {
  // Falls back only when the audit hook is not set, so one change is not saved twice.
  if (!call(c.hooks.save_with_audit, ws, event, detail)) save_plain(c, ws);
}

// The event list, else its one-line summary, else a plain save.
void save_list(const Context& c, const core::ChartWorkspace& ws, const std::vector<ChartAuditEvent>& events,
               const std::string& summary, const std::string& summary_detail) {
  if (call(c.hooks.save_with_audit_many, ws, events)) return;
  save_one(c, ws, summary, summary_detail);
}

// Two indicators are the same when all of these fields agree. A change in colour or visibility
// alone thus makes them differ, and gives an update event.
bool identical(const core::IndicatorInstance& a, const core::IndicatorInstance& b) {
  return a.kind == b.kind && a.params == b.params && a.style.width == b.style.width &&
         a.style.visible == b.style.visible && a.style.color == b.style.color && a.target == b.target;
}

bool same_lists(const std::vector<core::IndicatorInstance>& a,
                const std::vector<core::IndicatorInstance>& b) {
  // Order counts here but not in `indicator_events`. A mere reorder is therefore still saved,
  // though with an empty list of events.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), identical);
}

bool same_lists(const std::vector<core::Drawing>& a, const std::vector<core::Drawing>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), core::drawing::drawings_equal);
}

// Takes entry i out of the working list by moving its last entry into its place.
template <class T>
void swap_remove(std::vector<T>& w, size_t i) {
  // This avoids shifting the rest but does not keep the order: removing A from A, B, C leaves C,
  // B. The index must be inside the list.
  w[i] = w.back();
  w.pop_back();
}

std::string_view drawing_kind_id(const core::Drawing& d) {
  const auto kind = static_cast<size_t>(d.kind);
  // A kind beyond the table is written as "unknown" instead of reading past its end.
  return kind < kDrawingIds.size() ? kDrawingIds[kind] : std::string_view("unknown");
}

std::string drawing_detail(const std::string& workspace_id, size_t pane, const core::Drawing& d) {
  return pane_prefix(workspace_id, pane) + " drawing " + d.id.str() +
         " kind=" + std::string(drawing_kind_id(d));
}

}  // namespace workspace_detail
}  // namespace

Hooks hooks_of(const state::JobSlots& jobs) {
  // The values fill the hooks by position, so this order must follow the order of the fields.
  return {jobs.save_workspace, jobs.save_workspace_with_audit, jobs.save_workspace_with_audit_many,
          jobs.delete_workspace, jobs.export_workspace};
}

std::string_view chart_type_id(const core::ChartType& type) {
  // There is no fallback here: the kind must be one of the eight in the table.
  return workspace_detail::kChartTypeIds[static_cast<size_t>(type.kind)];
}

std::string_view layout_id(core::LayoutPreset preset) {
  return workspace_detail::kLayoutIds[static_cast<size_t>(preset)];
}

bool broadcast_modifier_held(const core::config::LayeredConfig& layers, const state::HeldModifiers& held) {
  const auto read = core::config::get_string(layers, "charts.broadcast_modifier");
  // Null when the setting cannot be read as text. That case and any other word both fall through
  // to shift.
  const std::string* text = read.get();
  // The command key counts as ctrl too.
  if (text && *text == "ctrl") return held.control || held.command;
  if (text && *text == "alt") return held.option;
  return held.shift;
}

bool workspace_present(const Context& c) {
  return c.page.workspace.with_untracked([](const auto& ws) { return ws.has_value(); });
}

void set_pane_normalize(const Context& c, size_t pane, core::Normalize normalize) {
  namespace d = workspace_detail;
  auto copy = d::change_current(c, [&](core::ChartWorkspace& ws) {
    if (pane < ws.panes.size()) {
      // Setting the value the pane already has ends here, so nothing is saved and the list keeps
      // its time.
      if (ws.panes[pane].normalize == normalize) return false;
      ws.panes[pane].normalize = normalize;
    }
    return true;
  });
  if (!copy) return;
  d::refresh_entry(c.page.workspace_list, copy->id, nullptr, d::now_of(c));
  d::save_plain(c, *copy);
}

void remove_pane_subject(const Context& c, size_t pane, const core::PaneSubject& subject) {
  namespace d = workspace_detail;
  auto copy = d::change_current(c, [&](core::ChartWorkspace& ws) {
    if (pane < ws.panes.size()) std::erase(ws.panes[pane].symbols, subject);
    // The automatic name follows the first pane only, and only until `rename_workspace` clears the
    // flag. It must be worked out after the subject is erased, and the list entry then receives
    // the same name.
    if (pane == 0 && ws.auto_named && !ws.panes.empty())
      ws.name = core::workspace::auto_workspace_name(ws.panes[0].symbols);
    return true;
  });
  if (!copy) return;
  d::refresh_entry(c.page.workspace_list, copy->id, &copy->name, d::now_of(c));
  d::save_plain(c, *copy);
}

// Broadcasting wins over the pane argument and is the one case that also changes the workspace's
// own range. Otherwise the range goes to the selected panes or to a single pane.
void set_time_range(const Context& c, size_t pane, const core::TimeRange& range, bool broadcast) {
  namespace d = workspace_detail;
  if (!c.page.current_workspace_id.get_untracked()) return;
  const std::set<size_t> selected = c.page.selection.get_untracked().selected;
  auto copy = d::change_current(c, [&](core::ChartWorkspace& ws) {
    if (broadcast) {
      for (core::Pane& p : ws.panes) p.time_range = range;
      ws.time_range = range;
    } else if (pane == ALL_SELECTED) {
      // The selection may name panes the workspace does not have: with three panes and 0, 2 and 5
      // selected, panes 0 and 2 change and 5 is skipped.
      for (size_t i : selected)
        if (i < ws.panes.size()) ws.panes[i].time_range = range;
    } else if (pane < ws.panes.size()) {
      ws.panes[pane].time_range = range;
    }
    return true;
  });
  // The page's range follows even when the current id is not among the open workspaces; in that
  // case nothing is saved.
  c.page.page_time_range.set(range);
  if (copy) d::save_plain(c, *copy);
}

void set_chart_type(const Context& c, size_t pane, const core::ChartType& type) {
  namespace d = workspace_detail;
  if (!c.page.current_workspace_id.get_untracked()) return;
  core::ChartType resolved = type;
  // A baseline anchored at the range's start is open to the configured default, which can turn it
  // into the first bar. Any other anchor is kept as passed.
  if (type.kind == core::ChartType::Kind::Baseline &&
      type.anchor.kind == core::BaselineAnchor::Kind::RangeStart) {
    const bool first_bar = c.page.config.with_untracked([](const core::config::LayeredConfig& layers) {
      const auto read = core::config::get_string(layers, "charts.types.baseline.default_anchor");
      const std::string* text = read.get();
      // Without a readable setting the anchor stays at the range's start.
      if (!text) return false;
      const std::string_view t = core::unicode::trim(*text);
      return t == "FirstBar" || t == "first_bar" || t == "first-bar";
    });
    if (first_bar) resolved.anchor = core::BaselineAnchor{core::BaselineAnchor::Kind::FirstBar};
  }
  auto copy = d::change_current(c, [&](core::ChartWorkspace& ws) {
    // The comparison uses the resolved type. Choosing the baseline again under a first-bar default
    // therefore equals what is stored, and causes no second save or audit entry.
    if (pane >= ws.panes.size() || ws.panes[pane].chart_type == resolved) return false;
    ws.panes[pane].chart_type = resolved;
    return true;
  });
  if (!copy) return;
  d::save_one(c, *copy, "chart.type_changed",
              "workspace " + copy->id.str() + " pane " + std::to_string(pane) +
                  " type=" + std::string(chart_type_id(resolved)));
}

void set_chart_type(const Context& c, const core::ChartType& type) {
  // Without a pane argument the selection's primary pane is meant.
  set_chart_type(c, c.page.selection.get_untracked().primary, type);
}

// Indicators are matched by content, in two passes. Unchanged ones are paired off first, so that
// they cannot be taken for edits. From sma(20), sma(50) to sma(50), sma(100), the first pass pairs
// sma(50) and the second reports one update, 20 to 100. A single pass by kind would report two.
std::vector<ChartAuditEvent> indicator_events(const std::string& workspace_id, size_t pane,
                                              const std::vector<core::IndicatorInstance>& before,
                                              const std::vector<core::IndicatorInstance>& after) {
  namespace d = workspace_detail;
  // Holds pointers into `before`, as `changed` does into `after`, so neither list may change until
  // the events are built.
  std::vector<const core::IndicatorInstance*> w;
  w.reserve(before.size());
  for (const auto& i : before) w.push_back(&i);
  std::vector<const core::IndicatorInstance*> changed;
  for (const auto& n : after) {
    auto it = std::find_if(w.begin(), w.end(), [&](const auto* o) { return d::identical(*o, n); });
    // Each old entry is used up once, so duplicates are matched by count: two equal indicators
    // reduced to one give one removal.
    if (it != w.end())
      d::swap_remove(w, static_cast<size_t>(it - w.begin()));
    else
      changed.push_back(&n);
  }
  const std::string prefix = d::pane_prefix(workspace_id, pane);
  std::vector<ChartAuditEvent> events;
  for (const auto* n : changed) {
    // What is left is paired by kind and target, first come first served. Moving an indicator to
    // another target is thus reported as an addition and a removal.
    auto it = std::find_if(w.begin(), w.end(),
                           [&](const auto* o) { return o->kind == n->kind && o->target == n->target; });
    if (it != w.end()) {
      events.push_back({"chart.indicator_updated",
                        prefix + " from=" + describe_indicator(**it) + " to=" + describe_indicator(*n)});
      d::swap_remove(w, static_cast<size_t>(it - w.begin()));
    } else {
      events.push_back({"chart.indicator_added", prefix + " " + describe_indicator(*n)});
    }
  }
  // Old entries that found no partner were removed. Their order may differ from `before`, because
  // pairing moves entries about.
  for (const auto* o : w)
    events.push_back({"chart.indicator_removed", prefix + " " + describe_indicator(*o)});
  return events;
}

void set_pane_indicators(const Context& c, size_t pane, std::vector<core::IndicatorInstance> indicators) {
  namespace d = workspace_detail;
  std::vector<ChartAuditEvent> events;
  auto copy = d::change_current(c, [&](core::ChartWorkspace& ws) {
    if (pane >= ws.panes.size()) return false;
    auto& list = ws.panes[pane].indicators;
    if (d::same_lists(list, indicators)) return false;
    // Must run before the move below, while `list` still holds the old indicators and `indicators`
    // the new ones.
    events = indicator_events(ws.id.str(), pane, list, indicators);
    list = std::move(indicators);
    return true;
  });
  if (!copy) return;
  // The count comes from the copy because the argument has been moved from. The pane index is
  // valid here, since a copy exists only after the range check passed.
  d::save_list(
      c, *copy, events, "chart.indicators_changed",
      d::pane_prefix(copy->id.str(), pane) + " count=" + std::to_string(copy->panes[pane].indicators.size()));
}

// Drawings have ids, so old and new are matched by id and not by content. Created and updated ones
// are reported in the new order, then deleted ones in the old order. A drawing that only changes
// place in the list gives no event.
std::vector<ChartAuditEvent> drawing_events(const std::string& workspace_id, size_t pane,
                                            const std::vector<core::Drawing>& before,
                                            const std::vector<core::Drawing>& after) {
  namespace d = workspace_detail;
  // The keys are views, so the id text in both lists must outlive these maps.
  std::unordered_map<std::string_view, const core::Drawing*> old_by_id;
  std::unordered_map<std::string_view, const core::Drawing*> new_by_id;
  old_by_id.reserve(before.size());
  new_by_id.reserve(after.size());
  // If an id occurs twice, the last drawing with it is the one compared.
  for (const auto& o : before) old_by_id.insert_or_assign(o.id.str(), &o);
  for (const auto& n : after) new_by_id.insert_or_assign(n.id.str(), &n);
  std::vector<ChartAuditEvent> events;
  for (const auto& n : after) {
    auto it = old_by_id.find(n.id.str());
    if (it == old_by_id.end()) {
      events.push_back({"chart.drawing_created", d::drawing_detail(workspace_id, pane, n)});
    } else if (!core::drawing::drawings_equal(*it->second, n)) {
      events.push_back({"chart.drawing_updated", d::drawing_detail(workspace_id, pane, n) +
                                                     " from=" + describe_drawing(*it->second) +
                                                     " to=" + describe_drawing(n)});
    }
  }
  for (const auto& o : before)
    if (!new_by_id.contains(o.id.str()))
      events.push_back({"chart.drawing_deleted", d::drawing_detail(workspace_id, pane, o)});
  return events;
}

void set_pane_drawings(const Context& c, size_t pane, std::vector<core::Drawing> drawings) {
  namespace d = workspace_detail;
  std::vector<ChartAuditEvent> events;
  auto copy = d::change_current(c, [&](core::ChartWorkspace& ws) {
    if (pane >= ws.panes.size()) return false;
    auto& list = ws.panes[pane].drawings;
    if (d::same_lists(list, drawings)) return false;
    // As with indicators, the events need both lists, so they are built before the new one is
    // moved in.
    events = drawing_events(ws.id.str(), pane, list, drawings);
    list = std::move(drawings);
    return true;
  });
  if (!copy) return;
  d::save_list(
      c, *copy, events, "chart.drawings_changed",
      d::pane_prefix(copy->id.str(), pane) + " count=" + std::to_string(copy->panes[pane].drawings.size()));
}

void rename_workspace(const core::WorkspaceId& id, std::string_view name, state::Signal<WorkspaceList> list,
                      state::Signal<WorkspaceMap> registry,
                      const state::Launcher<void(const core::ChartWorkspace&)>& save, core::Instant now) {
  const std::string trimmed(core::unicode::trim(name));
  // A name of blanks alone is ignored and the old one stays.
  if (trimmed.empty()) return;
  std::optional<core::ChartWorkspace> copy;
  // Looked up first so that an unchanged name starts no update. It also ensures that the id is in
  // the map, which `at` below relies on.
  const bool changes = registry.with_untracked([&](const WorkspaceMap& map) {
    auto it = map.find(id);
    return it != map.end() && it->second.name != trimmed;
  });
  if (!changes) return;
  registry.update([&](WorkspaceMap& map) {
    core::ChartWorkspace& ws = map.at(id);
    ws.name = trimmed;
    // From now on the name belongs to the user, and removing a subject no longer replaces it.
    ws.auto_named = false;
    copy = ws;
  });
  workspace_detail::refresh_entry(list, id, &trimmed, now);
  workspace_detail::call(save, *copy);
}

void remove_workspace(const core::WorkspaceId& id, size_t position, state::Signal<WorkspaceList> list,
                      state::Signal<std::optional<core::WorkspaceId>> current,
                      state::Signal<WorkspaceMap> registry,
                      const state::Launcher<void(const core::WorkspaceId&)>& delete_hook) {
  const bool was_current = current.with_untracked([&](const auto& cur) { return cur && *cur == id; });
  // Chosen before the row is erased, because `position` is an index into the list as it still
  // stands.
  const std::optional<core::WorkspaceId> neighbour =
      list.with_untracked([&](const WorkspaceList& rows) -> std::optional<core::WorkspaceId> {
        if (rows.size() < 2) return std::nullopt;
        // The row before takes over, or the one after when the first is removed. In A, B, C,
        // removing C leads to B and removing A also leads to B.
        const size_t at = position == 0 ? 1 : position - 1;
        if (at >= rows.size()) return std::nullopt;
        return rows[at].id;
      });
  list.update([&](WorkspaceList& rows) { std::erase_if(rows, [&](const auto& r) { return r.id == id; }); });
  registry.update([&](WorkspaceMap& map) { map.erase(id); });
  // Removing a workspace that is not current leaves the current one alone. Removing the last one
  // leaves no current workspace.
  if (was_current) current.set(neighbour);
  workspace_detail::call(delete_hook, id);
}

// Starts a workspace with one area pane over the whole history, makes it current and shows the
// chart view.
core::ChartWorkspace create_workspace(state::Signal<state::View> current_view,
                                      state::Signal<std::vector<data::repo::WorkspaceSummary>> list,
                                      state::Signal<std::optional<core::WorkspaceId>> current,
                                      state::Signal<std::map<core::WorkspaceId, core::ChartWorkspace>> loaded,
                                      const state::Launcher<void(const core::ChartWorkspace&)>& save,
                                      core::Instant now) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId::mint();
  ws.name = std::string(workspace_detail::kUnnamed);
  ws.time_range.kind = core::TimeRange::Kind::All;
  core::Pane pane;
  pane.chart_type.kind = core::ChartType::Kind::Area;
  ws.panes.push_back(std::move(pane));
  list.update([&](std::vector<data::repo::WorkspaceSummary>& rows) {
    // The new entry goes to the end of the list, with its time cut to whole seconds as in
    // `refresh_entry`.
    rows.push_back({ws.id, ws.name, std::chrono::floor<std::chrono::seconds>(now)});
  });
  // Stored before it is made current, so that whoever reacts to the new current id finds the
  // workspace in the map.
  loaded.update([&](auto& map) { map.insert_or_assign(ws.id, ws); });
  current.set(ws.id);
  current_view.set(state::View::Chart);
  if (save && *save) (*save)(ws);
  return ws;
}

// A run of other characters becomes one dash, with none at either end: "My  Chart #2!" gives
// "my-chart-2".
std::string slugify_name(std::string_view name, std::string_view workspace_id) {
  std::string out;
  bool dash = false;
  for (char c : name) {
    if (workspace_detail::ascii_alnum(c)) {
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      // `dash` tells that the text already ends in a dash, so that a second one in a row is not
      // added.
      dash = false;
    } else if (!out.empty() && !dash) {
      out += '-';
      dash = true;
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  // A name without ASCII letters or digits leaves nothing, so the id supplies the file name.
  if (out.empty()) return "workspace-" + std::string(workspace_id);
  return out;
}

void export_file_name(const core::ChartWorkspace& workspace,
                      const state::Launcher<void(const core::WorkspaceId&, const std::string&,
                                                 const std::string&)>& export_file,
                      const std::optional<std::string>& folder) {
  // Without an export hook nothing happens, and the caller is not told.
  if (!export_file || !*export_file) return;
  (*export_file)(workspace.id, slugify_name(workspace.name, workspace.id.str()) + ".toml",
                 folder.value_or(""));
}

// The text for the from and to parts of an update event. It names kind, id and the two flags only,
// so a drawing that was merely moved reads the same on both sides.
std::string describe_drawing(const core::Drawing& drawing) {
  namespace d = workspace_detail;
  const auto kind = static_cast<size_t>(drawing.kind);
  const std::string_view id =
      kind < d::kDrawingIds.size() ? d::kDrawingIds[kind] : std::string_view("unknown");
  return "kind=" + std::string(id) + " id=" + drawing.id.str() +
         " locked=" + std::string(d::flag_text(drawing.locked)) +
         " hidden=" + std::string(d::flag_text(drawing.hidden));
}

std::string describe_indicator(const core::IndicatorInstance& indicator) {
  namespace d = workspace_detail;
  const auto kind = static_cast<size_t>(indicator.kind);
  std::string out(kind < d::kIndicatorIds.size() ? d::kIndicatorIds[kind] : std::string_view("unknown"));
  // Only the first of these parameters that is present is shown, in this order. An sma with window
  // 20 reads "sma(20) target=main visible=on" on the main chart; without any of the three the
  // brackets are left out.
  for (std::string_view name : {"window", "period", "fast"}) {
    if (auto it = indicator.params.find(std::string(name)); it != indicator.params.end()) {
      out += "(" + it->second + ")";
      break;
    }
  }
  out += indicator.target == core::IndicatorTarget::Separate ? " target=sub" : " target=main";
  out += indicator.style.visible ? " visible=on" : " visible=off";
  return out;
}

}  // namespace vek::app::workspace
