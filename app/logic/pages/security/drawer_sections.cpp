/*
 * Derives what the drawer's sections show from the loaded holding, the cached overview and the
 * stored fundamental periods, and carries the actions that fetch for the drawer, close it or lead
 * on to the full page. The key functions return nullopt when their section has nothing to show,
 * and those that use an overview take it through overview_for_holding, so figures of another
 * ticker do not slip in. holding_data_for, notes_key_memo and install_valuation_fetch install
 * reactive effects instead of computing once. drawer_close and open_full_details write the
 * application state in batches.
 */
#include "app/logic/pages/security/drawer_sections.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/security/price_chart.h"
#include "app/logic/pages/security/valuation/view_model.h"
#include "app/logic/window/frame/drawers.h"
#include "app/logic/window/security/names.h"
#include "app/logic/window/state/view_switch.h"
#include "core/fundamentals/fundamentals.h"
#include "core/fundamentals/multiples.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/split_adjust.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::security {

namespace {
const core::CompanyOverview* matched(const DrawerHolding& holding, const core::CompanyOverview* overview) {
  return overview_for_holding(holding, overview);
}

// Looks the symbol up under its upper-cased key. An empty list counts as not found, so a caller
// with a non-null result has at least one period. The pointer leads into the cache's own map and
// must not outlive it.
const std::vector<core::FundamentalPeriod>* periods_of(const state::PeriodsCache& cache,
                                                       std::string_view symbol) {
  if (!cache) return nullptr;
  auto it = cache->find(core::unicode::ascii_upper(symbol));
  if (it == cache->end() || it->second.empty()) return nullptr;
  return &it->second;
}

}  // namespace

bool symbols_match(std::string_view a, std::string_view b) {
  // Only the case of ASCII letters is ignored: "abc" matches "ABC", but a stray space makes two
  // symbols differ.
  return core::unicode::ascii_upper(a) == core::unicode::ascii_upper(b);
}

std::shared_ptr<const core::CompanyOverview> cached_overview(const state::OverviewCache& cache,
                                                             std::string_view symbol) {
  if (!cache) return nullptr;
  auto it = cache->find(core::unicode::ascii_upper(symbol));
  if (it == cache->end()) return nullptr;
  // Shares the cache's ownership: the entry lives as long as the map it came
  // from.
  return std::shared_ptr<const core::CompanyOverview>(cache, &it->second);
}

const core::CompanyOverview* overview_for_holding(const DrawerHolding& holding,
                                                  const core::CompanyOverview* overview) {
  if (!holding || !overview) return nullptr;
  return symbols_match(holding->ticker, overview->symbol) ? overview : nullptr;
}

std::optional<DrawerTitle> drawer_title_key(const DrawerHolding& holding) {
  // The empty list offers no current names, so the holding's own name is all the lookup has to
  // work with.
  return drawer_title_named_now(holding, {});
}

std::optional<DrawerTitle> drawer_title_named_now(const DrawerHolding& holding,
                                                  std::span<const core::Security> securities) {
  if (!holding) return std::nullopt;
  return DrawerTitle{holding->ticker, name_by_id_as_now(holding->security_id, holding->name, securities)};
}

std::optional<core::CompanyOverview> matching_overview(const DrawerHolding& holding,
                                                       const core::CompanyOverview* overview) {
  // Returns a copy, so the result no longer depends on the caller's pointer.
  if (const core::CompanyOverview* o = overview_for_holding(holding, overview)) return *o;
  return std::nullopt;
}

std::optional<core::CompanyOverview> company_overview_key(const DrawerHolding& holding,
                                                          const core::CompanyOverview* overview,
                                                          const state::PeriodsCache& periods) {
  std::optional<core::CompanyOverview> out = matching_overview(holding, overview);
  if (!out) return out;
  // Without stored periods the overview goes out unchanged, with the multiples it already carries.
  if (const auto* stored = periods_of(periods, holding->ticker))
    out = core::fundamentals::with_current_multiples(std::move(*out), holding->bars, *stored);
  return out;
}

std::optional<core::Date> next_earnings_key(const DrawerHolding& holding,
                                            const core::CompanyOverview* overview) {
  const core::CompanyOverview* o = matched(holding, overview);
  if (!o || !o->earnings) return std::nullopt;
  return o->earnings->next_earnings_date;
}

std::optional<int64_t> earnings_days_ahead(core::Date date, core::Date today) {
  // Going through sys_days counts calendar days across month and year ends: from 27 February 2025
  // to 1 March 2025 is 2. Today gives 0, and a date already past gives none.
  const int64_t days = (std::chrono::sys_days(date) - std::chrono::sys_days(today)).count();
  if (days < 0) return std::nullopt;
  return days;
}

std::optional<Week52Key> week52_range_key(const DrawerHolding& holding,
                                          const core::CompanyOverview* overview) {
  const core::CompanyOverview* o = matched(holding, overview);
  // A non-null overview implies a holding, since matched returns null without one, so the bars can
  // be read here. At least one bar is required because the last close is taken with back().
  if (!o || holding->bars.empty() || !o->week52_low || !o->week52_high) return std::nullopt;
  // A flat or inverted range gives no key, so a key made here has its high strictly above its low.
  if (!(*o->week52_high > *o->week52_low)) return std::nullopt;
  return Week52Key{*o->week52_low, *o->week52_high, holding->bars.back().close, o->currency};
}

std::optional<core::split_adjust::PriceReturns> trailing_returns_key(const DrawerHolding& holding,
                                                                     core::Date today) {
  if (!holding) return std::nullopt;
  std::optional<core::split_adjust::PriceReturns> r =
      core::split_adjust::price_returns(holding->bars, holding->splits, today);
  // One known return of the three is enough to keep the result; the others may stay empty.
  if (!r || (!r->returns.ytd && !r->returns.one_year && !r->returns.five_year)) return std::nullopt;
  return r;
}

std::optional<OwnershipKey> ownership_summary_key(const DrawerHolding& holding,
                                                  const core::CompanyOverview* overview) {
  const core::CompanyOverview* o = matched(holding, overview);
  if (!o) return std::nullopt;
  // Each part is added only when its own figure is known, in a fixed order, so the line shortens
  // instead of showing gaps.
  std::vector<std::string> parts;
  if (o->ownership && o->ownership->institutions_pct)
    parts.push_back("Inst " + core::money_fmt::pct_2dp(*o->ownership->institutions_pct));
  if (o->ownership && o->ownership->insiders_pct)
    parts.push_back("Insiders " + core::money_fmt::pct_2dp(*o->ownership->insiders_pct));
  if (o->short_interest && o->short_interest->pct_float)
    parts.push_back("Short " + core::money_fmt::pct_2dp(*o->short_interest->pct_float) + " float");
  if (parts.empty()) return std::nullopt;
  OwnershipKey key;
  // The separator goes before each part but the first: two parts read "a · b" and a single part
  // has none.
  for (size_t i = 0; i < parts.size(); ++i) key.line += (i ? " \u00b7 " : "") + parts[i];
  key.fetched_at = o->fetched_at;
  return key;
}

std::optional<QuarterlyFinancialsKey> quarterly_financials_key(const DrawerHolding& holding,
                                                               const core::CompanyOverview* overview,
                                                               const state::PeriodsCache& periods) {
  if (!holding) return std::nullopt;
  const auto* stored = periods_of(periods, holding->ticker);
  if (!stored) return std::nullopt;
  static const std::vector<std::string> kKeys = {"revenue", "net_income"};
  QuarterlyFinancialsKey key;
  key.rows =
      core::growth::metric_growth_rows(*stored, core::ValuationWindow::Y3, core::Cadence::Quarterly, kKeys);
  // Rows can come back with an empty series, so having rows is not enough; one row with a point
  // makes the section worth showing.
  const bool any = std::any_of(key.rows.begin(), key.rows.end(),
                               [](const core::growth::MetricRow& r) { return !r.series.empty(); });
  if (!any) return std::nullopt;
  // The overview adds only the fetch time and the currency. Without a matching one the key is
  // still returned, with those two fields at their defaults.
  if (const core::CompanyOverview* o = matched(holding, overview)) {
    key.fetched_at = o->fetched_at;
    key.currency = o->currency;
  }
  return key;
}

// Lines the rows up by date: collects the dates of all series, keeps the latest eight, and gives
// each a column with one value per row. A row without a point on a date gets an empty value, so
// index i in a column still means row i.
std::vector<QuarterColumn> latest_quarter_columns(const std::vector<core::growth::MetricRow>& rows) {
  std::vector<core::Date> dates;
  for (const auto& row : rows)
    for (const auto& p : row.series) dates.push_back(p.date);
  // std::unique drops only neighbouring duplicates, so the sort has to come first. It also puts
  // the oldest dates in front, where the cut to eight removes them.
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  // Eleven dates lose their first three; eight or fewer stay whole.
  if (dates.size() > 8) dates.erase(dates.begin(), dates.end() - 8);
  std::vector<QuarterColumn> out;
  out.reserve(dates.size());
  for (const core::Date& d : dates) {
    QuarterColumn column{d, {}};
    for (const auto& row : rows) {
      std::optional<core::Decimal> value;
      for (const auto& p : row.series)
        if (p.date == d) value = p.value;  // the later of two points on one date
      column.values.push_back(value);
    }
    out.push_back(std::move(column));
  }
  return out;
}

std::string quarter_label(core::Date date) {
  // The whole year, as a chart's month ticks write it: "Mar 24" would read as a
  // day.
  return std::string(core::month_abbreviation(date.month())) + " " +
         std::to_string(static_cast<int>(date.year()));
}

// Series names and group values are paired by position, so the columns must be built from this
// key's own rows, as latest_quarter_columns does.
charts::ColumnChart quarterly_financials_chart(const QuarterlyFinancialsKey& key,
                                               const std::vector<QuarterColumn>& columns) {
  charts::ColumnChart chart;
  for (const auto& row : key.rows) chart.series.push_back(row.label);
  // Revenue, then net income: the colours the Financials module gives its first two metrics,
  // so one figure reads in one colour on both.
  for (size_t i = 0; i < chart.series.size(); ++i) chart.colours.push_back(theme::series_color(i));
  chart.kind = charts::ChartValueKind::company_money(key.currency);
  for (const QuarterColumn& c : columns) {
    charts::ColumnGroup group{quarter_label(c.date), {}, {}};
    // An unknown value stays an empty optional, so the chart can tell a missing figure from a real
    // zero.
    for (const auto& v : c.values)
      group.values.push_back(v ? std::optional<double>(v->to_double()) : std::nullopt);
    chart.groups.push_back(std::move(group));
  }
  return chart;
}

charts::ColumnChart revenue_earnings_chart(const core::CompanyOverview& overview) {
  charts::ColumnChart chart;
  chart.series = {"Rev", "Earn"};
  chart.colours = {theme::series_color(0), theme::series_color(1)};
  chart.kind = charts::ChartValueKind::company_money(overview.currency);
  auto value = [](const std::optional<core::Decimal>& v) {
    return v ? std::optional<double>(v->to_double()) : std::nullopt;
  };
  // One group per stored quarter, in the overview's order, with revenue before earnings to match
  // the series names above.
  for (const core::EarningsQuarter& q : overview.earnings_history)
    chart.groups.push_back({q.period, {value(q.revenue), value(q.earnings)}, {}});
  return chart;
}

// Builds the history of three multiples over sixty months of bars. It picks sample dates, computes
// each multiple at them, hands the series over to have the current figure pinned, and then takes
// the statistics. It needs stored periods and bars; the overview is optional.
std::optional<ValuationKey> valuation_history_key(const DrawerHolding& holding,
                                                  const core::CompanyOverview* overview,
                                                  const state::PeriodsCache& periods) {
  if (!holding) return std::nullopt;
  const auto* stored = periods_of(periods, holding->ticker);
  if (!stored || holding->bars.empty()) return std::nullopt;
  const std::span<const core::PriceBar> bars = holding->bars;
  // The window runs back from the last bar, not from today: a last bar on 30 June 2025 starts it
  // around the end of June 2020.
  const std::optional<core::Date> start = core::fundamentals::months_back(core::utc_date(bars.back().ts), 60);
  const std::vector<core::Date> samples = core::multiples::sample_dates(bars, start);
  // Sorts a copy by period end, because the cached list is shared and must stay as it is. Periods
  // with the same end keep their stored order.
  std::vector<core::FundamentalPeriod> by_end(stored->begin(), stored->end());
  std::stable_sort(by_end.begin(), by_end.end(),
                   [](const auto& a, const auto& b) { return a.period_end < b.period_end; });

  using Points = std::vector<std::pair<core::Date, core::Decimal>>;
  std::vector<std::pair<core::MultipleKind, Points>> series;
  bool any = false;
  for (const core::MultipleKind kind :
       {core::MultipleKind::PeLtm, core::MultipleKind::TevEbitda, core::MultipleKind::PriceSales}) {
    const auto values = core::multiples::multiple_series(kind, bars, by_end, samples);
    Points points;
    // Dates without a value are left out, so the three series can differ in length. The second
    // bound keeps the index inside samples.
    for (size_t i = 0; i < values.size() && i < samples.size(); ++i)
      if (values[i]) points.emplace_back(samples[i], *values[i]);
    any = any || !points.empty();
    series.emplace_back(kind, std::move(points));
  }
  // Past this check samples is not empty, since a point is only stored for an index inside it. The
  // calls to samples.back() below rely on that.
  if (!any) return std::nullopt;
  const core::CompanyOverview* o = matched(holding, overview);
  // Each gauge's current figure is the one the drawer's metrics and the page show.
  for (auto& [kind, points] : series)
    core::fundamentals::pin_current_multiple(kind, points, o, samples.back());
  ValuationKey key;
  // Has to follow the pinning loop; taken earlier, the statistics would rest on points without the
  // current figure.
  key.histories = valuation::multiple_stats(series, {}, kValuationWindowLabel, samples.back());
  if (o) key.fetched_at = o->fetched_at;
  return key;
}

std::optional<TagChipsKey> tag_chips_key(const DrawerHolding& holding, const state::SymbolTagMap& symbol_tags,
                                         const state::TagColorMap& tag_colors) {
  if (!holding) return std::nullopt;
  // Both maps are passed whole, not narrowed to this ticker.
  return TagChipsKey{holding->security_id, holding->ticker, symbol_tags, tag_colors};
}

// Makes a key from the security's id and a counter that stands in for the notes, so two keys can
// be compared without comparing the notes. The effect raises the counter when the notes signal
// changes, and the memo reads the counter rather than the notes.
reactive::Memo<NotesKey> notes_key_memo(state::Signal<DrawerHolding> holding,
                                        state::Signal<std::vector<core::UserEvent>> notes) {
  // Every value the notes signal takes is a snapshot of its own.
  auto snapshot = reactive::create_signal<uint64_t>(0);
  reactive::create_effect([notes, snapshot] {
    notes.track();
    // The untracked read keeps the effect from depending on the counter it writes, which would
    // make it trigger itself.
    snapshot.set(snapshot.get_untracked() + 1);
  });
  return reactive::create_memo<NotesKey>([holding, snapshot] {
    NotesKey key;
    key.security_id = holding.with([](const DrawerHolding& h) -> std::optional<std::string> {
      if (!h) return std::nullopt;
      return h->security_id;
    });
    // This tracked read is what makes the memo recompute after the effect has raised the counter.
    key.notes_snapshot = snapshot.get();
    return key;
  });
}

std::string drawer_money_text(const DrawerHolding& holding, const core::Decimal& amount) {
  // A price as the holdings row and the security page write it: its stored digits, and a
  // price below one the places that show it, never a bare 0.00.
  return core::money_fmt::format_price(amount, holding ? holding->currency : core::Currency::USD);
}

std::string drawer_percent_text(const core::Decimal& fraction) {
  // The formatter wants percent, not a fraction: 0.0525 becomes 5.25 before it is written with two
  // places. If the product leaves the decimal range, a dash is shown instead of a number.
  const std::optional<core::Decimal> hundredfold = fraction.checked_mul(core::Decimal(100));
  if (!hundredfold) return "\u2014";
  return core::money_fmt::signed_percent(*hundredfold, 2).text;
}

std::vector<std::pair<std::string, std::optional<core::Decimal>>> return_chip_entries(
    const core::PeriodReturns& returns) {
  // All three entries are returned even when a return is unknown; the empty optional is left for
  // the caller to handle.
  return {{"YTD", returns.ytd}, {"1Y", returns.one_year}, {"5Y", returns.five_year}};
}

// Gives a signal that holds the loaded position only while it belongs to security_id and is empty
// otherwise, so a drawer does not show another security's data. The same pick supplies the
// starting value and, inside the effect, each later one.
state::Signal<DrawerHolding> holding_data_for(state::Signal<std::optional<state::PositionDetail>> loaded,
                                              std::string security_id) {
  auto pick = [loaded, security_id]() -> DrawerHolding {
    return loaded.with([&](const std::optional<state::PositionDetail>& d) -> DrawerHolding {
      if (d && d->security_id == security_id) return d;
      return std::nullopt;
    });
  };
  // Untracked, so that a reactive scope calling this function does not itself subscribe to the
  // loaded signal.
  auto out = reactive::create_signal(reactive::untrack(pick));
  reactive::create_effect([out, pick] {
    DrawerHolding next = pick();
    // The liveness check comes first because out must not be read once it is disposed. An equal
    // value is not set again, which spares its readers a needless update, and the untracked read
    // keeps the effect from depending on its own output.
    if (out.is_alive() && out.get_untracked() != next) out.set(std::move(next));
  });
  return out;
}

void install_valuation_fetch(state::Signal<DrawerHolding> holding,
                             state::Slot<void(const state::FundamentalsRequest&)> fetch) {
  // Remembers the last symbol asked for across runs of the effect. Reloading the same ticker
  // fetches nothing, while going from A to B and back to A fetches three times, because only the
  // latest is kept.
  auto seen = std::make_shared<std::optional<std::string>>();
  reactive::create_effect([holding, fetch, seen] {
    const std::optional<std::string> symbol =
        holding.with([](const DrawerHolding& h) -> std::optional<std::string> {
          if (!h) return std::nullopt;
          return core::unicode::ascii_upper(h->ticker);
        });
    // An empty holding returns before the remembered symbol is touched, so a ticker that goes away
    // and comes straight back is not fetched again.
    if (!symbol || symbol == *seen) return;
    *seen = symbol;
    // Both the slot and the function in it may be empty. The call is untracked, so signals read
    // inside the fetch do not become triggers of this effect.
    if (fetch && *fetch) reactive::untrack([&] { (*fetch)(state::FundamentalsRequest(*symbol)); });
  });
}

uint8_t drawer_range_code(state::DrawerRange range) { return static_cast<uint8_t>(range); }

std::string_view drawer_range_label(state::DrawerRange range) { return price_range_label(range); }

void select_drawer_range(const state::Signal<state::DrawerRange>& range, state::DrawerRange choice) {
  range.set(choice);
}

state::View drawer_return_view(DrawerKind kind) {
  return kind == DrawerKind::Holdings ? state::View::Holdings : state::View::Tag;
}

void drawer_close(const state::AppState& s, DrawerKind kind) {
  // The batch lets readers see the closed overlay and the dropped position as one change. Each
  // kind clears its own slot, so the position loaded for the other kind of drawer stays.
  reactive::batch([&] {
    if (kind == DrawerKind::Holdings) {
      window::close_holdings_drawer(s.overlays);
      s.loaded.position_detail.set(std::nullopt);
    } else {
      window::close_security_drawer(s.overlays);
      s.loaded.position_detail_all.set(std::nullopt);
    }
  });
}

void open_full_details(const state::AppState& s, const DrawerHolding& holding,
                       const std::function<void()>& close, state::View back) {
  if (!holding) return;
  // Copied before close() runs, because closing may empty the very signal that `holding` refers
  // to, as drawer_close does with the loaded position. Nothing after close() may read `holding`.
  const state::RecentSecurity target{holding->ticker, holding->name, std::nullopt};
  if (close) close();
  // Batched so that the Security view does not appear with the previous subject or return view
  // still in place. The extra selection is emptied too, so that picks made for an earlier security
  // do not carry over.
  reactive::batch([&] {
    s.subject.security_extra_selection.set({});
    s.nav.security_return_view.set(back);
    s.subject.open_security.set(target);
    window::switch_view(s.nav, state::View::Security);
  });
}

theme::StyleRecord drawer_range_row_style() {
  theme::StyleRecord s;
  s.row_gap = 4;
  s.column_gap = 4;
  s.align_items = theme::AlignItems::Center;
  return s;
}

}  // namespace vek::app::security
