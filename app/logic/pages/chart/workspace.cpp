/*
 * Carries out the chart page's actions on state held in the page's signals. An edit typically
 * finds the current id, changes that entry of `open_workspaces` in one update, and hands the
 * resulting copy to a save hook, with audit events where the action has them. Drawing edits made
 * through `commit_pane_drawings` also record a snapshot per workspace and pane, which undo and
 * redo walk. In the other direction, `follow_current` mirrors the current entry of
 * `open_workspaces` into `page.workspace`, so edits go to the map and not to that mirror.
 */
#include "app/logic/pages/chart/workspace.h"
#include "app/logic/support/config/config.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <tuple>
#include <unordered_map>

#include "app/logic/kit/charts/chart_defaults.h"
#include "app/logic/pages/chart/inspector.h"
#include "app/logic/pages/chart/pane_layout.h"
#include "app/logic/window/frame/key_handler.h"
#include "core/config/readers.h"
#include "core/unicode.h"
#include "data/clock.h"

namespace vek::app::workspace {

namespace {

// Audit names, in variant order.
constexpr std::array<std::string_view, 8> kDrawingIds = {
    "trendline", "horizontal", "vertical", "rect", "parallel_channel", "fib", "text", "measurement"};
// Indexed by the numeric value of the indicator's kind, so the order has to follow that enum.
// `describe_indicator` writes "unknown" for a value past the end.
constexpr std::array<std::string_view, 12> kIndicatorIds = {
    "sma", "ema", "wma", "vwap", "rsi", "macd", "bb", "atr", "volume_ma", "obv", "drawdown", "rcorr"};

std::string_view flag_text(bool on) { return on ? "true" : "false"; }

// Audit names, in variant order.
constexpr std::array<std::string_view, 8> kChartTypeIds = {"line", "candles",        "area",     "bar",
                                                           "ohlc", "hollow_candles", "baseline", "log_line"};
// In the preset enum's order: `layout_id` indexes it by numeric value with no fallback, so a new
// preset needs its entry here.
constexpr std::array<std::string_view, 5> kLayoutIds = {"single", "two_h", "two_v", "three", "two_by_two"};

// Takes the time from the context's clock instead of asking the system directly, so whoever
// supplies that clock decides the stamps on list entries and the default note date.
core::Instant now_of(const Context& c) {
  const auto wall = data::wall_of(c.clock);
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(wall);
}

// The pane number is the zero-based index, so the first pane of w1 reads "workspace w1 pane 0".
// The audit details built on this prefix keep that numbering.
std::string pane_prefix(const std::string& workspace_id, size_t pane) {
  return "workspace " + workspace_id + " pane " + std::to_string(pane);
}

// The change applied to the current workspace inside one update of the open workspaces;
// a copy when `change` says it is to be saved. Nothing at all without a current id.
template <class F>
std::optional<core::ChartWorkspace> change_current(const Context& c, F&& change) {
  // Read untracked, as in the other actions here: an effect that calls an action must not come to
  // depend on the signals the action merely looks at.
  const auto id = c.page.current_workspace_id.get_untracked();
  if (!id) return std::nullopt;
  std::optional<core::ChartWorkspace> copy;
  c.page.open_workspaces.update([&](WorkspaceMap& map) {
    auto it = map.find(*id);
    if (it == map.end()) return;
    // The copy is taken inside the update, after the change, so what gets saved is the state this
    // change produced. When `change` returns false the result stays empty, which callers take as
    // nothing to save.
    if (change(it->second)) copy = it->second;
  });
  return copy;
}

// A copy of the current workspace, read without changing anything.
std::optional<core::ChartWorkspace> current_copy(const Context& c) {
  const auto id = c.page.current_workspace_id.get_untracked();
  if (!id) return std::nullopt;
  return c.page.open_workspaces.with_untracked(
      [&](const WorkspaceMap& map) -> std::optional<core::ChartWorkspace> {
        auto it = map.find(*id);
        if (it == map.end()) return std::nullopt;
        return it->second;
      });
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
        // A pane index can outlive its pane, for example in a selection held across a layout
        // change, so it is checked against the current count on each read.
        if (it == map.end() || pane >= it->second.panes.size()) return std::nullopt;
        // The result is returned by value and so stays usable after the map changes. If `read`
        // itself returns an optional, the caller gets a nested one: the outer level says whether
        // the pane exists, the inner one is the reader's own answer.
        return read(it->second.panes[pane]);
      });
}

// Runs a hook if both the pointer and the function behind it are set, and reports whether it ran.
// The save helpers below use that answer to fall back to a less detailed hook.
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
  if (!call(c.hooks.save_with_audit, ws, event, detail)) save_plain(c, ws);
}

// The event list, else its one-line summary, else a plain save.
void save_list(const Context& c, const core::ChartWorkspace& ws, const std::vector<ChartAuditEvent>& events,
               const std::string& summary, const std::string& summary_detail) {
  // A hook that is set counts as having saved, even when `events` is empty. That happens when a
  // list was only reordered: the new order is still saved, with no event to report.
  if (call(c.hooks.save_with_audit_many, ws, events)) return;
  save_one(c, ws, summary, summary_detail);
}

// Decides whether an indicator edit counts as a change at all. A field added to the indicator has
// to be compared here too, or an edit to that field alone would be dropped by
// `set_pane_indicators`.
bool identical(const core::IndicatorInstance& a, const core::IndicatorInstance& b) {
  return a.kind == b.kind && a.params == b.params && a.style.width == b.style.width &&
         a.style.visible == b.style.visible && a.style.color == b.style.color && a.target == b.target;
}

// Compares position by position, so the same indicators in another order count as different and
// are stored.
bool same_lists(const std::vector<core::IndicatorInstance>& a,
                const std::vector<core::IndicatorInstance>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), identical);
}

bool same_lists(const std::vector<core::Drawing>& a, const std::vector<core::Drawing>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), core::drawing::drawings_equal);
}

// Takes entry i out of the working list by moving its last entry into its place.
template <class T>
void swap_remove(std::vector<T>& w, size_t i) {
  // Constant time, but the order is lost: taking entry 0 out of [a, b, c] leaves [c, b]. `w` must
  // not be empty and `i` must be a valid index.
  w[i] = w.back();
  w.pop_back();
}

std::string_view drawing_kind_id(const core::Drawing& d) {
  const auto kind = static_cast<size_t>(d.kind);
  return kind < kDrawingIds.size() ? kDrawingIds[kind] : std::string_view("unknown");
}

std::string drawing_detail(const std::string& workspace_id, size_t pane, const core::Drawing& d) {
  return pane_prefix(workspace_id, pane) + " drawing " + d.id.str() +
         " kind=" + std::string(drawing_kind_id(d));
}

// The most snapshots one pane's undo stack keeps; a snapshot is the whole drawing list. A step of
// undo or redo moves one entry from one stack to the other, so stepping does not raise the total.
constexpr size_t kUndoLimit = 100;

// The walk of the chart-type cycle; not the declaration order.
const std::array<core::ChartType, 8>& type_cycle() {
  using K = core::ChartType::Kind;
  // Built once, on the first call. `cycle_chart_type` goes through it by index and wraps at both
  // ends, so reordering the entries changes what the user meets next.
  static const std::array<core::ChartType, 8> cycle = {
      core::ChartType{K::Line}, core::ChartType{K::Candlestick}, core::ChartType{K::HollowCandlestick},
      core::ChartType{K::Area}, core::ChartType{K::Baseline},    core::ChartType{K::LogLine},
      core::ChartType{K::Ohlc}, core::ChartType{K::Bar}};
  return cycle;
}

// Returns a reference so that the caller can flip the flag in place. Numbers of 5 and above all
// mean filings, and the overall `enabled` flag cannot be reached from here.
bool& layer_flag(core::EventVisibility& v, uint8_t layer) {
  switch (layer) {
    case 0: return v.trades;
    case 1: return v.dividends;
    case 2: return v.earnings;
    case 3: return v.splits;
    case 4: return v.notes;
    default: return v.filings;
  }
}

core::NoteLinkTarget link_of(const core::PaneSubject& subject) {
  using K = core::PaneSubject::Kind;
  switch (subject.kind) {
    case K::Ticker: return core::NoteLinkTarget::security(core::SecurityId(subject.text));
    case K::Account: return core::NoteLinkTarget::account(core::AccountId(subject.text));
    case K::Tag: return core::NoteLinkTarget::tag(core::TagId(subject.text));
    // A portfolio subject has no id to carry, so it leaves the switch and shares the final return,
    // which also covers a kind outside the enum.
    case K::Portfolio: break;
  }
  return core::NoteLinkTarget::portfolio();
}

int64_t seconds_of(core::Instant t) {
  // Floor rounds towards the past on both sides of the epoch: half a second before it gives -1,
  // where a plain cast would give 0 and merge it with the second after.
  return std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
}

// The mean time and price of the clipboard's anchors; the target's own where a drawing
// gives none. None when the decimal sums leave the range.
struct Centre {
  int64_t time = 0;
  core::Decimal price;
};
// Times and prices are averaged separately, since a horizontal line has only a price and a
// vertical one only a time. With a horizontal at price 10 and a text at time 100 and price 20, the
// centre is time 100 and price 15.
std::optional<Centre> centre_of(const std::vector<core::Drawing>& clip, int64_t target_time,
                                const core::Decimal& target_price) {
  using K = core::Drawing::Kind;
  // Wide enough that adding up many 64-bit second counts does not overflow. The mean of such
  // counts fits in 64 bits again, which is what allows the narrowing cast at the end.
  __int128 time_sum = 0;
  int64_t times = 0;
  core::Decimal price_sum;
  int64_t prices = 0;
  const core::Decimal two(2);
  // Counts a price only once its sum has succeeded, so `prices` always matches what `price_sum`
  // holds. A false result makes the whole calculation give up.
  auto add_price = [&](const core::Decimal& p) {
    auto sum = price_sum.checked_add(p);
    if (!sum) return false;
    price_sum = *sum;
    ++prices;
    return true;
  };
  for (const core::Drawing& d : clip) {
    switch (d.kind) {
      case K::Horizontal:
        if (!add_price(d.y)) return std::nullopt;
        break;
      case K::Vertical:
        time_sum += seconds_of(d.at.ts);
        ++times;
        break;
      case K::Text:
        time_sum += seconds_of(d.at.ts);
        ++times;
        if (!add_price(d.at.price)) return std::nullopt;
        break;
      default: {
        // A drawing with two anchors counts once, by its midpoint, so it weighs no more than a
        // single text. The first operand is widened before the addition because the sum of two
        // 64-bit values may not fit.
        time_sum += (static_cast<__int128>(seconds_of(d.from.ts)) + seconds_of(d.to.ts)) / 2;
        ++times;
        auto pair = d.from.price.checked_add(d.to.price);
        auto mid = pair ? pair->checked_div(two) : std::nullopt;
        if (!mid || !add_price(*mid)) return std::nullopt;
      }
    }
  }
  // Starting from the target means that an axis without any anchor gets an offset of zero: pasting
  // only horizontal lines shifts them in price and not in time.
  Centre c{target_time, target_price};
  if (times > 0) c.time = static_cast<int64_t>(time_sum / times);
  if (prices > 0) {
    auto mean = price_sum.checked_div(core::Decimal(prices));
    if (!mean) return std::nullopt;
    c.price = *mean;
  }
  return c;
}
}  // namespace

// The values are matched to the fields of `Hooks` by position, so the order here has to follow the
// order of declaration there.
Hooks hooks_of(const state::JobSlots& jobs) {
  return {jobs.workspaces.save_workspace, jobs.workspaces.save_workspace_with_audit,
          jobs.workspaces.save_workspace_with_audit_many, jobs.workspaces.delete_workspace,
          jobs.workspace_files.export_workspace};
}

std::string_view chart_type_id(const core::ChartType& type) {
  return kChartTypeIds[static_cast<size_t>(type.kind)];
}

std::string_view layout_id(core::LayoutPreset preset) { return kLayoutIds[static_cast<size_t>(preset)]; }

// The setting accepts "ctrl" and "alt"; a missing, unreadable or other value means shift. Under
// "ctrl" the command key counts as well as control.
bool broadcast_modifier_held(const core::config::LayeredConfig& layers, const state::HeldModifiers& held) {
  const auto read = core::config::get_string(layers, "charts.broadcast_modifier");
  const std::string* text = read.get();
  if (text && *text == "ctrl") return held.control || held.command;
  if (text && *text == "alt") return held.option;
  return held.shift;
}

bool workspace_present(const Context& c) {
  // Read with tracking, unlike the actions below, so an effect or view that asks is run again when
  // the workspace appears or goes away.
  return c.page.workspace.with([](const auto& ws) { return ws.has_value(); });
}

void set_pane_normalize(const Context& c, size_t pane, core::Normalize normalize) {
  auto copy = change_current(c, [&](core::ChartWorkspace& ws) {
    if (pane < ws.panes.size()) {
      // Choosing the mode the pane already has ends here, with no save and no new time on the list
      // entry.
      if (ws.panes[pane].normalize == normalize) return false;
      ws.panes[pane].normalize = normalize;
    }
    return true;
  });
  if (!copy) return;
  refresh_entry(c.page.workspace_list, copy->id, nullptr, now_of(c));
  save_plain(c, *copy);
}

void remove_pane_subject(const Context& c, size_t pane, const core::PaneSubject& subject) {
  auto copy = change_current(c, [&](core::ChartWorkspace& ws) {
    // Removes every entry equal to `subject`, not just the first. A subject the pane does not hold
    // leaves the list as it was.
    if (pane < ws.panes.size()) std::erase(ws.panes[pane].symbols, subject);
    // An automatic name is derived from the first pane's symbols alone, so removals in other panes
    // leave it as it is. A name that is not marked `auto_named` is never overwritten here.
    if (pane == 0 && ws.auto_named && !ws.panes.empty())
      ws.name = core::workspace::auto_workspace_name(ws.panes[0].symbols);
    return true;
  });
  if (!copy) return;
  refresh_entry(c.page.workspace_list, copy->id, &copy->name, now_of(c));
  save_plain(c, *copy);
}

// Picks one of three targets. `broadcast` wins over `pane` and writes to all panes and to the
// workspace's own range; `ALL_SELECTED` writes to the selected panes; any other value means that
// single pane. Only the broadcast touches `ws.time_range`.
void set_time_range(const Context& c, size_t pane, const core::TimeRange& range, bool broadcast) {
  if (!c.page.current_workspace_id.get_untracked()) return;
  // The selection is copied before the update starts, so the loop inside it works on a fixed set.
  // Indexes in it that no longer have a pane are skipped.
  const std::set<size_t> selected = c.page.selection.get_untracked().selected;
  auto copy = change_current(c, [&](core::ChartWorkspace& ws) {
    if (broadcast) {
      for (core::Pane& p : ws.panes) p.time_range = range;
      ws.time_range = range;
    } else if (pane == ALL_SELECTED) {
      for (size_t i : selected)
        if (i < ws.panes.size()) ws.panes[i].time_range = range;
    } else if (pane < ws.panes.size()) {
      ws.panes[pane].time_range = range;
    }
    return true;
  });
  // Set whichever panes were changed, and also when the current id has no entry in the map and
  // there is nothing to save.
  c.page.page_time_range.set(range);
  if (copy) save_plain(c, *copy);
}

void set_chart_type(const Context& c, size_t pane, const core::ChartType& type) {
  if (!c.page.current_workspace_id.get_untracked()) return;
  // The requested type may be replaced before it is compared or stored. A baseline anchored at the
  // range start becomes one anchored at the first bar when the settings ask for that; other types
  // and anchors pass through unchanged.
  core::ChartType resolved = type;
  if (type.kind == core::ChartType::Kind::Baseline &&
      type.anchor.kind == core::BaselineAnchor::Kind::RangeStart) {
    const bool first_bar = c.page.config.with_untracked([](const core::config::LayeredConfig& layers) {
      const auto read = core::config::get_string(layers, "charts.types.baseline.default_anchor");
      const std::string* text = read.get();
      // Without a readable setting the requested anchor stands. Three spellings of the value are
      // accepted, with surrounding space ignored.
      if (!text) return false;
      const std::string_view t = core::unicode::trim(*text);
      return t == "FirstBar" || t == "first_bar" || t == "first-bar";
    });
    if (first_bar) resolved.anchor = core::BaselineAnchor{core::BaselineAnchor::Kind::FirstBar};
  }
  auto copy = change_current(c, [&](core::ChartWorkspace& ws) {
    // Compared after the anchor is resolved. If the pane already shows a first-bar baseline and
    // the setting turns the request into the same thing, nothing is saved or audited.
    if (pane >= ws.panes.size() || ws.panes[pane].chart_type == resolved) return false;
    ws.panes[pane].chart_type = resolved;
    return true;
  });
  if (!copy) return;
  save_one(c, *copy, "chart.type_changed",
           "workspace " + copy->id.str() + " pane " + std::to_string(pane) +
               " type=" + std::string(chart_type_id(resolved)));
}

void set_chart_type(const Context& c, const core::ChartType& type) {
  set_chart_type(c, c.page.selection.get_untracked().primary, type);
}

// Indicators have no id to match on, so old and new are paired in two passes: first the identical
// ones, then the rest by kind and target. From [sma 20, rsi] to [sma 50, rsi], rsi pairs off and
// sma is reported as one update. An indicator moved to another target shares no pair and gives one
// removal and one addition.
std::vector<ChartAuditEvent> indicator_events(const std::string& workspace_id, size_t pane,
                                              const std::vector<core::IndicatorInstance>& before,
                                              const std::vector<core::IndicatorInstance>& after) {
  // The old indicators not yet paired. The entries point into `before`, which must stay unchanged
  // until the events are built.
  std::vector<const core::IndicatorInstance*> w;
  w.reserve(before.size());
  for (const auto& i : before) w.push_back(&i);
  std::vector<const core::IndicatorInstance*> changed;
  for (const auto& n : after) {
    // Identical entries have to go first. From [sma 20, sma 50] to [sma 50], pairing by kind at
    // once would report an update of sma 20 and a removal of sma 50; this way only the removal of
    // sma 20 is reported.
    auto it = std::find_if(w.begin(), w.end(), [&](const auto* o) { return identical(*o, n); });
    if (it != w.end())
      swap_remove(w, static_cast<size_t>(it - w.begin()));
    else
      changed.push_back(&n);
  }
  const std::string prefix = pane_prefix(workspace_id, pane);
  std::vector<ChartAuditEvent> events;
  for (const auto* n : changed) {
    auto it = std::find_if(w.begin(), w.end(),
                           [&](const auto* o) { return o->kind == n->kind && o->target == n->target; });
    if (it != w.end()) {
      events.push_back({"chart.indicator_updated",
                        prefix + " from=" + describe_indicator(**it) + " to=" + describe_indicator(*n)});
      // A paired old entry leaves the list, so it can explain only one new indicator. Whatever is
      // left at the end was removed.
      swap_remove(w, static_cast<size_t>(it - w.begin()));
    } else {
      events.push_back({"chart.indicator_added", prefix + " " + describe_indicator(*n)});
    }
  }
  for (const auto* o : w)
    events.push_back({"chart.indicator_removed", prefix + " " + describe_indicator(*o)});
  return events;
}

void set_pane_indicators(const Context& c, size_t pane, std::vector<core::IndicatorInstance> indicators) {
  std::vector<ChartAuditEvent> events;
  auto copy = change_current(c, [&](core::ChartWorkspace& ws) {
    if (pane >= ws.panes.size()) return false;
    auto& list = ws.panes[pane].indicators;
    if (same_lists(list, indicators)) return false;
    // The events compare the old list with the new one, so they must be built before the next line
    // overwrites the former and empties the latter.
    events = indicator_events(ws.id.str(), pane, list, indicators);
    list = std::move(indicators);
    return true;
  });
  if (!copy) return;
  // Indexing with `pane` is within bounds here: a copy exists only if the change got past its
  // range check. The count is read from the copy because `indicators` has been moved from.
  save_list(
      c, *copy, events, "chart.indicators_changed",
      pane_prefix(copy->id.str(), pane) + " count=" + std::to_string(copy->panes[pane].indicators.size()));
}

// Matches drawings by id, so a moved or restyled drawing is an update and not a deletion plus a
// creation. From [A, B] to [changed B, C] the events are B updated, C created, then A deleted:
// first in the order of `after`, then in that of `before`.
std::vector<ChartAuditEvent> drawing_events(const std::string& workspace_id, size_t pane,
                                            const std::vector<core::Drawing>& before,
                                            const std::vector<core::Drawing>& after) {
  std::unordered_map<std::string_view, const core::Drawing*> old_by_id;
  std::unordered_map<std::string_view, const core::Drawing*> new_by_id;
  old_by_id.reserve(before.size());
  new_by_id.reserve(after.size());
  // The maps point into the two lists, so neither may be changed while they are in use. If an id
  // occurs twice in a list, its last entry is the one compared against.
  for (const auto& o : before) old_by_id.insert_or_assign(o.id.str(), &o);
  for (const auto& n : after) new_by_id.insert_or_assign(n.id.str(), &n);
  std::vector<ChartAuditEvent> events;
  for (const auto& n : after) {
    auto it = old_by_id.find(n.id.str());
    if (it == old_by_id.end()) {
      events.push_back({"chart.drawing_created", drawing_detail(workspace_id, pane, n)});
    } else if (!core::drawing::drawings_equal(*it->second, n)) {
      events.push_back({"chart.drawing_updated", drawing_detail(workspace_id, pane, n) +
                                                     " from=" + describe_drawing(*it->second) +
                                                     " to=" + describe_drawing(n)});
    }
  }
  for (const auto& o : before)
    if (!new_by_id.contains(o.id.str()))
      events.push_back({"chart.drawing_deleted", drawing_detail(workspace_id, pane, o)});
  return events;
}

// Stores and saves without touching the undo history. An edit that should be undoable goes through
// `commit_pane_drawings`, which ends up here.
void set_pane_drawings(const Context& c, size_t pane, std::vector<core::Drawing> drawings) {
  std::vector<ChartAuditEvent> events;
  auto copy = change_current(c, [&](core::ChartWorkspace& ws) {
    if (pane >= ws.panes.size()) return false;
    auto& list = ws.panes[pane].drawings;
    if (same_lists(list, drawings)) return false;
    events = drawing_events(ws.id.str(), pane, list, drawings);
    list = std::move(drawings);
    return true;
  });
  if (!copy) return;
  save_list(
      c, *copy, events, "chart.drawings_changed",
      pane_prefix(copy->id.str(), pane) + " count=" + std::to_string(copy->panes[pane].drawings.size()));
}

std::string describe_drawing(const core::Drawing& drawing) {
  const auto kind = static_cast<size_t>(drawing.kind);
  const std::string_view id = kind < kDrawingIds.size() ? kDrawingIds[kind] : std::string_view("unknown");
  return "kind=" + std::string(id) + " id=" + drawing.id.str() +
         " locked=" + std::string(flag_text(drawing.locked)) +
         " hidden=" + std::string(flag_text(drawing.hidden));
}

std::string describe_indicator(const core::IndicatorInstance& indicator) {
  const auto kind = static_cast<size_t>(indicator.kind);
  std::string out(kind < kIndicatorIds.size() ? kIndicatorIds[kind] : std::string_view("unknown"));
  // Shows at most one parameter, the first of these names that is present. An sma with window 20
  // on the main chart reads "sma(20) target=main visible=on"; a macd with a fast and a slow length
  // shows only the fast one.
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

// Drawing history and clipboard.

void commit_pane_drawings(const Context& c, size_t pane, std::vector<core::Drawing> drawings) {
  const auto id = c.page.current_workspace_id.get_untracked();
  if (!id) return;
  // The old list has to be read before the new one is stored, since it becomes the undo entry. An
  // unchanged list adds no entry, so an undo step always has something to show for it.
  auto prev = read_pane(c, pane, [](const core::Pane& p) { return p.drawings; });
  if (prev && !same_lists(*prev, drawings)) {
    c.page.drawing_history.update([&](auto& map) {
      state::DrawingHistory& h = map[{*id, pane}];
      h.undo.push_back(std::move(*prev));
      // Drops the oldest snapshot, so at the limit the user loses the far end of the history and
      // not the latest step.
      if (h.undo.size() > kUndoLimit) h.undo.erase(h.undo.begin());
      // The states waiting for redo came after the list that has just been replaced; keeping them
      // would let a redo silently throw away this edit.
      h.redo.clear();
    });
  }
  set_pane_drawings(c, pane, std::move(drawings));
}

namespace {
// Undo and redo: the top of one stack becomes the pane's list, the current list goes on
// the other; the pane's selection clears.
void step_history(const Context& c, bool undo) {
  const auto id = c.page.current_workspace_id.get_untracked();
  if (!id) return;
  const size_t pane = c.page.selection.get_untracked().primary;
  auto cur = read_pane(c, pane, [](const core::Pane& p) { return p.drawings; });
  if (!cur) return;
  std::optional<std::vector<core::Drawing>> target;
  c.page.drawing_history.update([&](auto& map) {
    auto it = map.find({*id, pane});
    if (it == map.end()) return;
    auto& from = undo ? it->second.undo : it->second.redo;
    auto& to = undo ? it->second.redo : it->second.undo;
    // With nothing to step to, `target` stays empty and the function ends without changing the
    // pane, either stack or the selection.
    if (from.empty()) return;
    target = std::move(from.back());
    from.pop_back();
    to.push_back(std::move(*cur));
  });
  if (!target) return;
  // The selection is a set of drawing ids, and the restored list may lack some of them.
  c.page.selected_drawings.update([&](state::DrawingSelection& sel) { sel.erase({*id, pane}); });
  // Stored directly and not through `commit_pane_drawings`, which would record the step as a new
  // edit and clear the redo stack.
  set_pane_drawings(c, pane, std::move(*target));
}

// Returns a copy, so callers can go on using it after clearing the selection signal. No stored
// selection gives an empty set.
std::set<core::DrawingId> selected_in(const Context& c, const core::WorkspaceId& id, size_t pane) {
  return c.page.selected_drawings.with_untracked([&](const state::DrawingSelection& sel) {
    auto it = sel.find({id, pane});
    return it == sel.end() ? std::set<core::DrawingId>{} : it->second;
  });
}
}  // namespace

void undo_drawings(const Context& c) { step_history(c, true); }
void redo_drawings(const Context& c) { step_history(c, false); }

void delete_selected_drawings(const Context& c) {
  const auto id = c.page.current_workspace_id.get_untracked();
  if (!id) return;
  const size_t pane = c.page.selection.get_untracked().primary;
  const auto selected = selected_in(c, *id, pane);
  if (selected.empty()) return;
  auto cur = read_pane(c, pane, [](const core::Pane& p) { return p.drawings; });
  if (!cur) return;
  std::vector<core::Drawing> keep;
  keep.reserve(cur->size());
  // A view into `cur`, which must stay unchanged until the loop is done. `next_kept_after_delete`
  // moves the view forward, hands back one drawing to keep at a time, and ends the loop by
  // returning nothing.
  std::span<const core::Drawing> rest(*cur);
  while (auto next = core::drawing::next_kept_after_delete(rest, selected)) keep.push_back(std::move(*next));
  c.page.selected_drawings.update([&](state::DrawingSelection& sel) { sel.erase({*id, pane}); });
  // Committed as a single edit, so one undo brings back everything that was deleted together.
  commit_pane_drawings(c, pane, std::move(keep));
}

void copy_selected_drawings(const Context& c) {
  const auto id = c.page.current_workspace_id.get_untracked();
  if (!id) return;
  const size_t pane = c.page.selection.get_untracked().primary;
  const auto selected = selected_in(c, *id, pane);
  if (selected.empty()) return;
  auto taken = read_pane(c, pane, [&](const core::Pane& p) {
    std::vector<core::Drawing> out;
    // Goes through the pane's list and not the selection, so the clipboard keeps the drawings in
    // the pane's order.
    for (const core::Drawing& dr : p.drawings)
      if (selected.contains(dr.id)) out.push_back(dr);
    return out;
  });
  // If none of the selected ids is found in the pane any more, the earlier clipboard content is
  // kept.
  if (taken && !taken->empty()) c.page.drawing_clipboard.set(std::move(*taken));
}

void paste_drawings(const Context& c) {
  const auto id = c.page.current_workspace_id.get_untracked();
  if (!id) return;
  const size_t pane = c.page.selection.get_untracked().primary;
  const std::vector<core::Drawing> clip = c.page.drawing_clipboard.get_untracked();
  if (clip.empty()) return;
  const auto point =
      c.page.paste_points.with_untracked([&](const auto& map) -> std::optional<state::ChartPoint> {
        auto it = map.find({*id, pane});
        if (it == map.end()) return std::nullopt;
        return it->second;
      });
  // Pasting needs a point recorded for this very workspace and pane; without one there is no place
  // to put the drawings, and nothing happens.
  if (!point) return;
  const int64_t target_time = seconds_of(point->time);
  // The whole group is moved by one offset, so the drawings keep their positions relative to each
  // other. With a centre at time 100 and price 15 and a target at time 400 and price 18, each is
  // shifted by 300 seconds and 3 in price.
  const auto centre = centre_of(clip, target_time, point->price);
  if (!centre) return;
  const auto dp = point->price.checked_sub(centre->price);
  int64_t dt = 0;
  // If either offset cannot be represented, the paste is given up before anything has been
  // changed.
  if (!dp || __builtin_sub_overflow(target_time, centre->time, &dt)) return;
  std::vector<core::Drawing> pasted;
  pasted.reserve(clip.size());
  for (const core::Drawing& original : clip) {
    core::Drawing copy = original;
    // Ids tell drawings apart in the selection and in the audit events, so a copy that kept its id
    // would be taken for the original, and a second paste for the first.
    copy.id = core::DrawingId::mint();
    copy.locked = false;
    // A drawing the move would take out of range stays behind rather than landing where
    // it was copied from.
    if (core::drawing::shift(copy, dt, *dp)) pasted.push_back(std::move(copy));
  }
  // When no drawing survived the move, stopping here avoids a commit that would change nothing.
  if (pasted.empty()) return;
  auto cur = read_pane(c, pane, [](const core::Pane& p) { return p.drawings; });
  if (!cur) return;
  cur->insert(cur->end(), std::make_move_iterator(pasted.begin()), std::make_move_iterator(pasted.end()));
  commit_pane_drawings(c, pane, std::move(*cur));
}

// Pane and layout actions.

void set_layout(const Context& c, core::LayoutPreset preset) {
  const size_t k = c.page.selection.get_untracked().primary;
  const size_t n = pane_capacity(preset);
  auto copy = change_current(c, [&](core::ChartWorkspace& ws) {
    const size_t m = ws.panes.size();
    // The count is checked as well as the preset, so a workspace whose panes do not match its
    // preset is put right by choosing the same preset again.
    if (ws.layout == preset && m == n) return false;
    // Has to be a copy and not a reference: the resizing and appending below can drop or relocate
    // the pane it was taken from. A primary index past the end falls back to the last pane, and a
    // workspace without panes starts from a blank area chart.
    const core::Pane tmpl =
        m > 0 ? ws.panes[std::min(k, m - 1)] : blank_pane(core::ChartType{core::ChartType::Kind::Area});
    if (m > n) ws.panes.resize(n);
    while (ws.panes.size() < n) {
      core::Pane p = tmpl;
      // Drawing ids are the stored rows' keys: a copy shares none with its original.
      for (core::Drawing& dr : p.drawings) dr.id = core::DrawingId::mint();
      ws.panes.push_back(std::move(p));
    }
    // Runs once the number of panes is final, so that the added ones are placed too.
    place_panes(ws, preset);
    return true;
  });
  if (!copy) return;
  refresh_entry(c.page.workspace_list, copy->id, &copy->name, now_of(c));
  // At least 1, because `count - 1` below is unsigned and would wrap to a huge index at zero.
  const size_t count = std::max<size_t>(copy->panes.size(), 1);
  c.page.selection.update([&](state::PaneSelection& sel) {
    // With panes 2 and 3 selected, primary 3 and a new count of 2, both selected entries go, the
    // primary becomes 1, and the selection is refilled with it.
    std::erase_if(sel.selected, [&](size_t i) { return i >= count; });
    sel.primary = std::min(sel.primary, count - 1);
    if (sel.selected.empty()) sel.selected.insert(sel.primary);
  });
  save_one(c, *copy, "chart.layout_changed",
           "workspace " + copy->id.str() + " preset=" + std::string(layout_id(preset)));
}

void close_pane(const Context& c, size_t pane) {
  auto copy = change_current(c, [&](core::ChartWorkspace& ws) {
    const size_t m = ws.panes.size();
    // The last remaining pane cannot be closed, so the selection code below can rely on at least
    // one pane.
    if (pane >= m || m < 2) return false;
    ws.panes.erase(ws.panes.begin() + static_cast<std::ptrdiff_t>(pane));
    using P = core::LayoutPreset;
    // `m` is the count before closing, so 4 means three panes are left and the preset becomes
    // `Three`. With more than four, the result is `TwoByTwo`.
    place_panes(ws, m == 2 ? P::Single : m == 3 ? P::TwoHorizontal : m == 4 ? P::Three : P::TwoByTwo);
    return true;
  });
  if (!copy) return;
  refresh_entry(c.page.workspace_list, copy->id, &copy->name, now_of(c));
  const size_t count = copy->panes.size();
  c.page.selection.update([&](state::PaneSelection& sel) {
    // Panes behind the closed one move down by one index, and the selection has to follow them.
    // Closing pane 1 with 0, 1 and 3 selected and 3 as primary leaves 0 and 2 selected and 2 as
    // primary. If the primary itself is closed, its left neighbour takes over, or pane 0 when
    // there is none.
    std::set<size_t> moved;
    for (size_t s : sel.selected)
      if (s != pane) moved.insert(s > pane ? s - 1 : s);
    size_t p = sel.primary;
    if (p > pane)
      p -= 1;
    else if (p == pane)
      p = pane > 0 ? pane - 1 : 0;
    sel.primary = std::min(p, count - 1);
    sel.selected = std::move(moved);
    if (sel.selected.empty()) sel.selected.insert(sel.primary);
  });
  save_one(c, *copy, "chart.pane_closed",
           "workspace " + copy->id.str() + " pane " + std::to_string(pane) + " (remaining " +
               std::to_string(count) + ")");
}

void set_splits(const Context& c, const core::LayoutSplits& splits) {
  auto copy = change_current(c, [&](core::ChartWorkspace& ws) {
    // Setting the splits already stored causes no save; a real change is saved without an audit
    // event.
    if (ws.splits == splits) return false;
    ws.splits = splits;
    return true;
  });
  if (copy) save_plain(c, *copy);
}

void set_pane_events(const Context& c, size_t pane, const core::EventVisibility& layers) {
  std::vector<ChartAuditEvent> events;
  auto copy = change_current(c, [&](core::ChartWorkspace& ws) {
    if (pane >= ws.panes.size() || ws.panes[pane].events == layers) return false;
    // A reference to the stored flags, so the comparison has to be finished before `events` is
    // overwritten below.
    const core::EventVisibility& old = ws.panes[pane].events;
    const std::array<std::tuple<std::string_view, bool, bool>, 7> flags = {{
        {"all", old.enabled, layers.enabled},
        {"trades", old.trades, layers.trades},
        {"dividends", old.dividends, layers.dividends},
        {"earnings", old.earnings, layers.earnings},
        {"splits", old.splits, layers.splits},
        {"notes", old.notes, layers.notes},
        {"filings", old.filings, layers.filings},
    }};
    // All seven flags are passed on; `events_toggled_event` leaves out the ones that did not
    // change, so one call can yield several events, one per changed layer.
    for (const auto& [name, before, after] : flags)
      events_toggled_event(events, ws.id.str(), pane, name, before, after);
    ws.panes[pane].events = layers;
    return true;
  });
  if (!copy) return;
  save_list(c, *copy, events, "chart.events_toggled", pane_prefix(copy->id.str(), pane));
}

void events_toggled_event(std::vector<ChartAuditEvent>& events, const std::string& workspace_id, size_t pane,
                          std::string_view layer, bool before, bool after) {
  if (before == after) return;
  // Switching trades off in the first pane of w1 reads "workspace w1 pane 0 trades true->false".
  events.push_back({"chart.events_toggled", pane_prefix(workspace_id, pane) + " " + std::string(layer) + " " +
                                                std::string(flag_text(before)) + "->" +
                                                std::string(flag_text(after))});
}

void toggle_event_layer(const Context& c, uint8_t layer) {
  const size_t pane = c.page.selection.get_untracked().primary;
  auto layers = read_pane(c, pane, [](const core::Pane& p) { return p.events; });
  if (!layers) return;
  // Flips the flag in a copy of the pane's flags. Changing the pane itself would leave
  // `set_pane_events` nothing to tell apart, and so nothing to save or audit.
  bool& flag = layer_flag(*layers, layer);
  flag = !flag;
  set_pane_events(c, pane, *layers);
}

void cycle_normalize(const Context& c) {
  using N = core::Normalize;
  const size_t pane = c.page.selection.get_untracked().primary;
  auto current = read_pane(c, pane, [](const core::Pane& p) { return p.normalize; });
  if (!current) return;
  // The order is absolute, percent, logarithmic and back to absolute.
  const N next = *current == N::Absolute ? N::Percent : *current == N::Percent ? N::LogScale : N::Absolute;
  set_pane_normalize(c, pane, next);
}

void cycle_chart_type(const Context& c, bool backward) {
  const size_t pane = c.page.selection.get_untracked().primary;
  auto current = read_pane(c, pane, [](const core::Pane& p) { return p.chart_type; });
  if (!current) return;
  const auto& cycle = type_cycle();
  size_t at = 0;
  for (size_t i = 0; i < cycle.size(); ++i)
    if (cycle[i] == *current) at = i;
  // The length is added before subtracting because the index is unsigned: going back from 0 gives
  // (0 + 8 - 1) % 8 = 7, the last entry.
  const size_t next = backward ? (at + cycle.size() - 1) % cycle.size() : (at + 1) % cycle.size();
  set_chart_type(c, pane, cycle[next]);
}

void cycle_time_range(const Context& c, core::keymap::CycleDirection direction) {
  const std::optional<core::ChartWorkspace> ws = current_copy(c);
  if (!ws) return;
  // The step starts from the range the primary pane effectively shows, and the result goes to all
  // selected panes. Panes that had different ranges therefore end up on the same one.
  const core::TimeRange shown =
      chart_pane::effective_time_range(ws, c.page.selection.get_untracked().primary);
  set_time_range(c, ALL_SELECTED, window::cycle_time_range(shown, direction), false);
}

void apply_drawing_color(const Context& c) {
  const auto id = c.page.current_workspace_id.get_untracked();
  if (!id) return;
  const size_t pane = c.page.selection.get_untracked().primary;
  const auto selected = selected_in(c, *id, pane);
  if (selected.empty()) return;
  // The colour is optional, and an empty one is written to the selected drawings like any other
  // value.
  const std::optional<std::string> color = c.page.drawing_color.get_untracked();
  auto list = read_pane(c, pane, [](const core::Pane& p) { return p.drawings; });
  if (!list) return;
  for (core::Drawing& dr : *list)
    if (selected.contains(dr.id)) dr.style.color = color;
  // If every selected drawing already has this colour, the comparison in `set_pane_drawings` ends
  // the action without a save.
  set_pane_drawings(c, pane, std::move(*list));
}

void set_primary_indicators(const Context& c, std::vector<core::IndicatorInstance> indicators) {
  set_pane_indicators(c, c.page.selection.get_untracked().primary, std::move(indicators));
}

void set_primary_drawings(const Context& c, std::vector<core::Drawing> drawings) {
  set_pane_drawings(c, c.page.selection.get_untracked().primary, std::move(drawings));
}

// Workspace tabs and page actions.

void new_workspace(const Context& c) {
  (void)create_workspace(c.page.config, c.page.workspace_list, c.page.current_workspace_id,
                         c.page.open_workspaces, c.hooks.save, now_of(c));
}

void select_tab(const Context& c, const std::string& id) {
  c.page.current_workspace_id.set(core::WorkspaceId(id));
}

void close_tab(const Context& c, const std::string& id) {
  const core::WorkspaceId wid(id);
  // Looked up while the tab is still in the list, since `remove_workspace` is given the position
  // along with the id. An id that is not listed gives 0.
  const size_t position = c.page.workspace_list.with_untracked([&](const WorkspaceList& rows) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == wid; });
    return it == rows.end() ? size_t{0} : static_cast<size_t>(it - rows.begin());
  });
  remove_workspace(wid, position, c.page.workspace_list, c.page.current_workspace_id, c.page.open_workspaces,
                   c.hooks.delete_workspace);
}

bool rename_tab(const Context& c, const std::string& id, const std::string& name) {
  return rename_workspace(core::WorkspaceId(id), name, c.page.workspace_list, c.page.open_workspaces,
                          c.hooks.save, now_of(c));
}

void move_tab(const Context& c, size_t from, size_t to) {
  const size_t n =
      c.page.workspace_list.with_untracked([](const WorkspaceList& rows) { return rows.size(); });
  // Both indexes must name existing tabs. That also keeps the insertion valid: after the removal
  // the list has n - 1 entries, and `to` is at most n - 1, which is its end.
  if (from >= n || to >= n) return;
  c.page.workspace_list.update([&](WorkspaceList& rows) {
    auto entry = std::move(rows[from]);
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from));
    // `to` is the place the tab has afterwards, counted with the tab already taken out. Moving 0
    // to 2 in [A, B, C, D] gives [B, C, D] and then [B, C, A, D].
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to), std::move(entry));
  });
}

void cycle_tab(const Context& c, bool backward) {
  const auto current = c.page.current_workspace_id.get_untracked();
  const auto target = c.page.workspace_list.with_untracked(
      [&](const WorkspaceList& rows) -> std::optional<core::WorkspaceId> {
        const size_t n = rows.size();
        // With fewer than two tabs there is nowhere to go, and the current id is left alone.
        if (n < 2) return std::nullopt;
        auto it =
            current ? std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == *current; })
                    : rows.end();
        // When no workspace is current, or the current one is not listed, both directions go to
        // the first tab.
        if (it == rows.end()) return rows[0].id;
        const size_t i = static_cast<size_t>(it - rows.begin());
        // Wraps at both ends. With three tabs, going back from index 0 gives (0 + 3 - 1) % 3 = 2.
        return rows[backward ? (i + n - 1) % n : (i + 1) % n].id;
      });
  if (target) c.page.current_workspace_id.set(*target);
}

void export_to_default_folder(const Context& c) {
  // Checked first, so the workspace is not copied when there is nothing to export it with.
  if (!c.hooks.export_workspace || !*c.hooks.export_workspace) return;
  const auto ws = current_copy(c);
  if (!ws) return;
  const std::string folder = c.page.config.with_untracked(config::export_default_directory);
  export_file_name(*ws, c.hooks.export_workspace, folder);
}

void pin_note_on_date(const Context& c) {
  const size_t pane = c.page.selection.get_untracked().primary;
  const auto first = read_pane(c, pane, [](const core::Pane& p) -> std::optional<core::PaneSubject> {
    if (p.symbols.empty()) return std::nullopt;
    return p.symbols.front();
  });
  // A missing pane and a pane without symbols both link the note to the whole portfolio; otherwise
  // the pane's first symbol decides.
  const core::NoteLinkTarget link = first && *first ? link_of(**first) : core::NoteLinkTarget::portfolio();
  core::Instant at = now_of(c);
  // The crosshair's time is in seconds and may have a fraction; it takes precedence over the
  // clock. Flooring keeps a time just before midnight on its own day: 86399.7 becomes 86399, still
  // the first day of the epoch.
  if (const auto cross = c.page.crosshair.get_untracked())
    at = core::Instant(std::chrono::seconds(static_cast<int64_t>(std::floor(cross->time))));
  const core::Date date{std::chrono::floor<std::chrono::days>(at)};
  // The tab is written to the settings only when it really changes, so pinning several notes in a
  // row does not store it again.
  if (c.page.inspector_tab.get_untracked() != state::InspectorTab::Events) {
    c.page.inspector_tab.set(state::InspectorTab::Events);
    inspector::persist_last_tab(c.page.config, c.config_target, state::InspectorTab::Events);
  }
  c.page.inspector_open.set(true);
  c.page.pending_note.set(state::ChartNoteDraft{link, {}, date, false, std::nullopt});
}

void toggle_page_flag(state::Signal<bool> flag) {
  flag.update([](bool& v) { v = !v; });
}

// Sets up the effect that keeps `page.workspace` equal to the current entry of `open_workspaces`.
// An edit to the workspace already shown is copied at once, while a switch to another one is put
// off by a timer.
void follow_current(const Context& c) {
  struct Last {
    // Tells the first run apart from a later one. Without it, starting with no current workspace
    // would look like no switch, because both ids are empty.
    bool ran = false;
    std::optional<core::WorkspaceId> id;
  };
  // Shared, so that what one run of the effect notes down is still there for the next.
  auto last = std::make_shared<Last>();
  reactive::create_effect([c, last] {
    // This read and the one below are tracked; they are what makes the effect run again on a
    // switch or on any update of the map.
    const auto id = c.page.current_workspace_id.get();
    auto copy =
        c.page.open_workspaces.with([&](const WorkspaceMap& map) -> std::optional<core::ChartWorkspace> {
          if (!id) return std::nullopt;
          auto it = map.find(*id);
          if (it == map.end()) return std::nullopt;
          return it->second;
        });
    // Has to be worked out before the next two lines overwrite the remembered state.
    const bool same = last->ran && last->id == id;
    last->ran = true;
    last->id = id;
    if (same) {
      c.page.workspace.set(std::move(copy));
      return;
    }
    if (!c.scheduler) return;
    auto page = c.page;
    // The workspace as it is when the timer fires: a change made in the meantime (a layout
    // chosen right after the switch) is shown, not the copy the switch saw.
    c.scheduler->schedule_once(std::chrono::milliseconds(1), [page, id] {
      // The page can be torn down between scheduling and firing, and its signals must not be
      // touched after that.
      if (!page.current_workspace_id.is_alive() || !page.workspace.is_alive()) return;
      // Another switch has happened in the meantime. That switch ran the effect again, so this
      // timer steps aside and does not bring back the earlier workspace.
      if (page.current_workspace_id.get_untracked() != id) return;
      page.workspace.set(page.open_workspaces.with_untracked(
          [&](const WorkspaceMap& map) -> std::optional<core::ChartWorkspace> {
            if (!id) return std::nullopt;
            auto it = map.find(*id);
            if (it == map.end()) return std::nullopt;
            return it->second;
          }));
    });
  });
}

void open_guides(const Context& c, std::string_view address) {
  if (c.opener) platform::open_external(c.opener, address);
}

// An excess of up to one unit does not count, so fractional sizes do not trigger it: 100.6 in 100
// is false, 102 in 100 is true.
bool overflows(double content, double visible) { return content - visible > 1.0; }

}  // namespace vek::app::workspace
