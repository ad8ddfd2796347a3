/*
 * Wires the widget strip to the page's and the window's signals. `widget_inputs` gathers those
 * signals and a few callbacks into one `WidgetInputs`, which the clicks, effects and memos below
 * all take. A click writes a signal; the memos that read it run the matching pure computation
 * again, and the `_data` functions join a result with the display settings a body needs. Stored
 * settings leave through `writer`, either straight from a click or from an effect that follows a
 * signal. The memos and effects belong to the scope that is current when they are created, so call
 * their functions inside the scope that should own them.
 */
#include "app/logic/pages/performance/widgets/strip.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::performance::widgets {

namespace {
using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// Lives at namespace scope so that `flows_memo` can pass either it or the snapshot's value by
// reference, with no copy made.
const core::ledger_cash::OutsideMoney kNoOutsideMoney;

// Skips the first run, then calls `changed` with each new value.
template <class T, class F>
void on_change(reactive::Signal<T> signal, F changed) {
  // Shared, because the effect's closure is const and holds its captures by value: the flag has to
  // stay changeable from one run to the next.
  auto first = std::make_shared<bool>(true);
  reactive::create_effect([signal, changed, first] {
    // Read before the first-run return, since this read is what subscribes the effect. Returning
    // earlier would leave it with no dependency, and it would not run again.
    T value = signal.get();
    if (*first) {
      *first = false;
      return;
    }
    // Signals that `changed` reads must not become dependencies, or the effect would also run when
    // one of those changes.
    reactive::untrack([&] { changed(value); });
  });
}

// The labels share one signal, so a new label for one widget also reruns the memos of the others;
// their results then compare equal and are not published.
WidgetTimeframe entry_of(const WidgetInputs& in, WidgetKind kind) {
  return in.timeframes.with([&](const WidgetTimeframes& t) { return timeframe_entry(t, kind); });
}
}  // namespace

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

WidgetInputs widget_inputs(const PerformancePageState& page, const state::AppState& s,
                           reactive::Signal<double> card_height) {
  WidgetInputs in{
      .selected = page.widget_selected,
      .timeframes = s.layout.performance_widget_timeframes,
      .transactions = s.portfolio.transaction_rows,
      .holdings = s.portfolio.holding_rows,
      .selected_accounts = page.selected_accounts,
      .cache = s.history.series,
      .amounts_hidden = s.prefs.hide_amounts,
      .trades_chart = s.layout.performance_trades_chart,
      .base_currency = s.portfolio.base_currency,
      .card_height = card_height,
      .writer = {},
      .history = [s,
                  generation = page.history_generation] { return window_history_requester(s, generation); },
      .now = [] { return core::now_utc(); },
      .outside_money = {},
      .values = {},
      .history_loading = [loading = s.history.loading] { return loading.get(); },
  };
  // Held apart from the snapshot, so a rebuild that leaves the accounts as they were does not
  // sum the flows again.
  using Outside = std::shared_ptr<const core::ledger_cash::OutsideMoney>;
  // Equal contents behind two different pointers count as unchanged; a null against a non-null one
  // counts as a change.
  const auto outside = reactive::create_memo<Outside>(
      [snapshot = s.portfolio.portfolio_snapshot] {
        return snapshot.with([](const state::PortfolioSnapshot& p) { return p.outside_money; });
      },
      [](const Outside& a, const Outside& b) { return a == b || (a && b && *a == *b); });
  in.outside_money = [outside] { return outside.get(); };
  // A snapshot without a "total" series gives an empty one, and the flows are then counted from
  // the window's first day.
  const auto values = reactive::create_memo<state::DatedSeries>([snapshot = s.portfolio.portfolio_snapshot] {
    return snapshot.with([](const state::PortfolioSnapshot& p) {
      const auto total = p.series.find("total");
      return total == p.series.end() ? state::DatedSeries{} : total->second;
    });
  });
  in.values = [values] { return values.get(); };
  // Held weakly, so a writer copied into an effect does not keep the window's handles alive; a
  // write that comes after they are gone is dropped.
  in.writer = [shared = std::weak_ptr<state::SharedHandles>(s.shared)](const std::string& key,
                                                                       const std::string& value) {
    const auto held = shared.lock();
    if (!held) return;
    // Both the holder and the function inside it can be empty, so both are tested before the call.
    if (const auto& save = held->callbacks.jobs.preferences.save_performance_ui_pref; save && *save)
      (*save)(key, value);
  };
  return in;
}

std::string timeframes_json(const WidgetTimeframes& timeframes) {
  // Keys in byte order: dividends, flows, movers, trades.
  nlohmann::json out = nlohmann::json::object();
  // The loop runs in kind order; the sorted keys come from the JSON object itself, which is an
  // ordered map by default.
  for (size_t i = 0; i < kWidgetCount; ++i) {
    const auto kind = static_cast<WidgetKind>(i);
    out[std::string(widget_id(kind))] = std::string(timeframe_label(timeframe_entry(timeframes, kind)));
  }
  return out.dump();
}

void select_widget(const WidgetInputs& in, uint32_t index) {
  // An index of 4 or more leaves the selection as it was instead of being clamped.
  if (index < kWidgetCount) in.selected.set(index);
}

void set_widget_timeframe(const WidgetInputs& in, WidgetTimeframe timeframe) {
  // `widget_kind` turns an index past the end into Movers, which keeps `entry` within the array.
  const size_t entry = static_cast<size_t>(widget_kind(in.selected.get_untracked()));
  // The signal changes before the write because the JSON is built from it. With Flows selected, a
  // click on 1Y sets entry 1 to "1Y" and then stores all four labels; the other order would store
  // the old one.
  in.timeframes.update([&](WidgetTimeframes& t) { t[entry] = std::string(timeframe_label(timeframe)); });
  if (in.writer) in.writer("performance.widget_timeframes", timeframes_json(in.timeframes.get_untracked()));
}

void persist_selected_widget(const WidgetInputs& in) {
  on_change(in.selected, [writer = in.writer](uint32_t index) {
    // Without the range check, an index past the end would be stored as "movers".
    if (writer && index < kWidgetCount)
      writer("performance.widget_selected", std::string(widget_id(widget_kind(index))));
  });
}

void persist_trades_view(const WidgetInputs& in, reactive::Signal<size_t> view) {
  on_change(view, [flag = in.trades_chart, writer = in.writer](size_t index) {
    const bool chart = index == 1;
    // A flag that already agrees means there is nothing to store. An empty read does not count as
    // agreement, so the view is still written.
    const std::optional<bool> shown = flag.try_get();
    if (shown && *shown == chart) return;
    flag.try_set(chart);
    if (writer) writer("performance.trades_view", chart ? "chart" : "table");
  });
}

WidgetTimeframe selected_timeframe(const WidgetInputs& in) {
  return entry_of(in, widget_kind(in.selected.get()));
}

std::string_view selected_description(const WidgetInputs& in) {
  return widget_description(widget_kind(in.selected.get()));
}

reactive::Memo<std::vector<MonthFlow>> flows_memo(const WidgetInputs& in) {
  return reactive::create_memo<std::vector<MonthFlow>>([in] {
    const WidgetTimeframe tf = entry_of(in, WidgetKind::Flows);
    // The local pointer keeps the money alive while `compute_flows` reads it by reference.
    const auto outside = in.outside_money ? in.outside_money() : nullptr;
    return in.transactions.with([&](const std::vector<state::TransactionRow>& rows) {
      return in.selected_accounts.with([&](const std::vector<std::string>& sel) {
        // The clock is not a signal, so the window's start moves on only when something read here
        // changes. The series may be a temporary; it lasts until the call returns, and the result
        // is a fresh list.
        return compute_flows(rows, sel, tf, in.now(), outside ? *outside : kNoOutsideMoney,
                             in.base_currency.get(), in.values ? in.values() : state::DatedSeries{});
      });
    });
  });
}

reactive::Memo<MoversData> movers_memo(const WidgetInputs& in) {
  return reactive::create_memo<MoversData>([in] {
    const WidgetTimeframe tf = entry_of(in, WidgetKind::Movers);
    const state::SeriesCache cache = in.cache.get();
    return in.holdings.with([&](const std::vector<state::HoldingRow>& rows) {
      return in.selected_accounts.with([&](const std::vector<std::string>& sel) {
        // Read inside the memo, so the result's loading mark follows fetches as they start and
        // finish.
        return compute_movers(cache, tf, rows, sel, in.now(),
                              in.history_loading ? in.history_loading() : std::set<std::string>{});
      });
    });
  });
}

reactive::Memo<DividendsResult> dividends_memo(const WidgetInputs& in) {
  return reactive::create_memo<DividendsResult>([in] {
    const WidgetTimeframe tf = entry_of(in, WidgetKind::Dividends);
    return in.transactions.with([&](const std::vector<state::TransactionRow>& rows) {
      return in.selected_accounts.with(
          [&](const std::vector<std::string>& sel) { return compute_dividends(rows, sel, tf, in.now()); });
    });
  });
}

reactive::Memo<std::vector<MonthFlow>> trade_months_memo(const WidgetInputs& in) {
  return reactive::create_memo<std::vector<MonthFlow>>([in] {
    const WidgetTimeframe tf = entry_of(in, WidgetKind::Trades);
    return in.transactions.with([&](const std::vector<state::TransactionRow>& rows) {
      return in.selected_accounts.with(
          [&](const std::vector<std::string>& sel) { return compute_trade_months(rows, sel, tf, in.now()); });
    });
  });
}

reactive::Memo<std::vector<TradeRow>> trades_memo(const WidgetInputs& in) {
  return reactive::create_memo<std::vector<TradeRow>>([in] {
    const WidgetTimeframe tf = entry_of(in, WidgetKind::Trades);
    // Each trade's return needs the latest close, so new prices rerun this memo.
    // `trade_months_memo` uses the rows alone and does not follow the cache.
    const state::SeriesCache cache = in.cache.get();
    return in.transactions.with([&](const std::vector<state::TransactionRow>& rows) {
      return in.selected_accounts.with([&](const std::vector<std::string>& sel) {
        return compute_trades(cache, tf, rows, sel, in.now());
      });
    });
  });
}

FlowsData flows_data(const reactive::Memo<std::vector<MonthFlow>>& months, const WidgetInputs& in) {
  return {months.get(), in.amounts_hidden.get(), in.base_currency.get()};
}

DividendsData dividends_data(const reactive::Memo<DividendsResult>& result, const WidgetInputs& in) {
  // A copy of its own, so the lists can be moved out without emptying the memo's value.
  DividendsResult r = result.get();
  return {std::move(r.months),  std::move(r.top_payers), r.window_total,
          r.trailing_12m_total, in.amounts_hidden.get(), in.base_currency.get()};
}

TradesListData trades_list_data(const reactive::Memo<std::vector<TradeRow>>& rows, const WidgetInputs& in) {
  return {rows.get(), in.base_currency.get()};
}

HistoryItems missing_history(std::span<const state::HoldingRow> holdings,
                             std::span<const std::string> selected, const state::SeriesCache& cache) {
  HistoryItems out;
  std::unordered_set<std::string> taken;
  for (const state::HoldingRow& row : holdings) {
    if (!selected.empty() && std::find(selected.begin(), selected.end(), row.account_id) == selected.end())
      continue;
    if (!row.name || row.name->empty() || row.security_id.empty() || row.security_id.ends_with(":VALUE"))
      continue;
    // With a null cache, every security counts as missing.
    if (cache && cache->count(state::SeriesKey{state::SeriesKind::Security, row.security_id})) continue;
    // Tested last, so a row skipped above for lacking a name does not block a later, named row of
    // the same security. Rows X, Y, X give X and Y, with the ticker of the first X row that
    // passed.
    if (!taken.insert(row.security_id).second) continue;
    out.emplace_back(row.security_id, row.ticker);
  }
  return out;
}

void request_missing_history(const WidgetInputs& in) {
  if (!in.history) return;
  reactive::create_effect([in] {
    // These reads are the effect's dependencies. Each run lists everything still missing, not just
    // what is new, because a newer request can replace an earlier one.
    HistoryItems items = in.holdings.with([&](const std::vector<state::HoldingRow>& rows) {
      return in.selected_accounts.with([&](const std::vector<std::string>& sel) {
        return in.cache.with(
            [&](const state::SeriesCache& cache) { return missing_history(rows, sel, cache); });
      });
    });
    if (items.empty()) return;
    const HistoryRequester requester = in.history();
    // 473,040,000 s is 15 × 365 days of 86,400 s.
    const core::Instant start = in.now() - std::chrono::seconds(kMissingHistoryLookbackSeconds);
    send_history_request(requester, std::move(items), start);
  });
}

StyleRecord strip_card_style(double height) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::px(height);
  s.margin.top = 8;
  return components::card_style(std::move(s));
}

StyleRecord strip_header_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  // In the order top, right, bottom, left.
  s.padding = {10, 12, 6, 12};
  s.flex_shrink = 0;
  return s;
}

StyleRecord tab_style(bool selected) { return components::chip_style({}, selected); }

StyleRecord divider_style() {
  StyleRecord s;
  s.width = Length::px(1);
  s.height = Length::px(14);
  s.margin.left = 4;
  s.margin.right = 4;
  s.background = theme::color(ThemeToken::BorderSubtle);
  s.flex_shrink = 0;
  return s;
}

StyleRecord timeframe_chip_style(bool selected) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = theme::resolve_font_family(t.fonts.mono, "monospace");
  s.font_size = 10.5F;
  s.set_padding(7, 2);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  if (selected) {
    s.background = theme::color(t, ThemeToken::BgSelected);
    s.color = theme::color(t, ThemeToken::TextPrimary);
  } else {
    s.color = theme::color(t, ThemeToken::TextSecondary);
    // Set on unselected chips only; a selected one already has this colour.
    s.hover.edit().color = theme::color(t, ThemeToken::TextPrimary);
  }
  return s;
}

StyleRecord host_body_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  // Lets the body become smaller than its content, which would otherwise hold it open beyond the
  // card's fixed height.
  s.min_height = Length::px(0);
  // The top is left unset, as the header's bottom padding already makes the gap.
  s.padding = {std::nullopt, 12, 10, 12};
  return s;
}

StyleRecord full_row_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.width = Length::percent(100);
  s.row_gap = 8;
  s.column_gap = 8;
  s.flex_shrink = 0;
  return s;
}

StyleRecord fill_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  s.min_height = Length::px(0);
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

StyleRecord shrink_style() {
  StyleRecord s;
  s.flex_shrink = 1;
  // Without a zero minimum, the content's own width would stop the summary from shrinking.
  s.min_width = Length::px(0);
  return s;
}

}  // namespace vek::app::performance::widgets
