/*
 * Turns price bars, splits and trades into the specification a price chart draws, and keeps it
 * current. Two reactive effects, one for the page and one for the drawer, follow the same path:
 * the range gives a cutoff, the cutoff selects the points, and then pins, split note and series
 * are put together and stored as a whole. Cutoff and point times are UTC seconds, and points, pins
 * and note share one cutoff so that they cover the same span. With fewer than two points an effect
 * stores a specification holding only a text and clears the note.
 */
#include "app/logic/pages/security/price_chart.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/logic/window/charts/events_store.h"
#include "core/chart/time_range.h"
#include "core/datetime.h"
#include "core/unicode.h"
#include "data/clock.h"

namespace vek::app::security {

namespace {

bool pinned_kind(core::TransactionKind kind) {
  return kind == core::TransactionKind::Buy || kind == core::TransactionKind::Sell ||
         kind == core::TransactionKind::Dividend;
}

// Call this only for kinds that `pinned_kind` accepts: the default branch turns everything else
// into a buy pin. A kind newly accepted there needs its own case here.
charts::EventKind pin_kind(core::TransactionKind kind) {
  switch (kind) {
    case core::TransactionKind::Sell: return charts::EventKind::Sell;
    case core::TransactionKind::Dividend: return charts::EventKind::Dividend;
    default: return charts::EventKind::Buy;
  }
}

// Each call publishes a new const object, so a reader still holding the previous pointer keeps an
// unchanged specification.
void store(const SpecSignal& spec, charts::ChartSpec value) {
  spec.set(std::make_shared<const charts::ChartSpec>(std::move(value)));
}

// A caller without a note passes none.
void store_note(const NoteSignal& note, std::optional<std::string> value) {
  // Read without subscribing, or the calling effect would depend on the signal it writes. The
  // outer optional says whether the signal could be read, the inner one whether it holds a note,
  // so a missing signal skips the write while an existing note can still be cleared.
  const auto now = reactive::untrack([&] { return note.try_get(); });
  if (now && *now != value) note.set(std::move(value));
}

// The accent is read without subscribing: a theme switch shows at the next run.
core::theme::Color accent() {
  return reactive::untrack([] { return theme::color(core::theme::ThemeToken::TextAccent); });
}

// The research when it is for the selection (its overview, where it has one,
// names the selected symbol). The selection is followed: opening another
// security may leave the last one's research in place until the new one loads.
std::shared_ptr<const state::SecurityResearch> matching_detail(const PriceChartInputs& in) {
  // With no research the selection is not read at all; the arrival of research is what starts the
  // next run.
  std::shared_ptr<const state::SecurityResearch> detail = in.detail.get();
  if (!detail) return detail;
  return research_for_selected(security_ref_of(in.selected.get()), detail.get()) ? detail : nullptr;
}
// "3:1", "3:2", "1:10": the new shares for the old, in whole numbers where the ratio allows.
std::string split_ratio_text(const core::Decimal& ratio) {
  // A zero or negative ratio is written as it stands, which also keeps zero out of the division
  // below.
  if (!ratio.is_positive()) return ratio.normalize().to_string() + ":1";
  const bool reverse = ratio < core::Decimal(1);
  // A ratio below 1 is inverted so that the search works on a number of at least 1, and the sides
  // are swapped back when written: 0.1 becomes 10 and reads "1:10", 0.4 becomes 2.5 and reads
  // "2:5".
  const core::Decimal whole = reverse ? core::Decimal(1).checked_div(ratio).value_or(ratio) : ratio;
  // Tries old-share counts from 1 to 10 and stops at the first that gives a whole number, so the
  // ratio comes out in lowest terms: 1.5 fails at 1, gives 3 at 2, and reads "3:2".
  for (int64_t of = 1; of <= 10; ++of)
    if (const auto scaled = whole.checked_mul(core::Decimal(of)); scaled && scaled->is_integer()) {
      const std::string a = scaled->normalize().to_string(), b = std::to_string(of);
      return reverse ? b + ":" + a : a + ":" + b;
    }
  // No count up to 10 fits, so the ratio is rounded to four places against 1: 1.23456 reads
  // "1.2346:1".
  return reverse ? "1:" + whole.round_dp(4).normalize().to_string()
                 : whole.round_dp(4).normalize().to_string() + ":1";
}
core::Date today_of(const std::function<core::Date()>& today) {
  return today ? today() : data::local_today();
}

charts::ChartSpec too_short_spec(PriceChartRange range) {
  return text_spec(charts::not_enough_data_text(price_range_label(range)));
}
}  // namespace

std::string_view price_range_label(PriceChartRange range) {
  // The range's number is the index, so the labels must stand in the enum's numeric order. A code
  // of 9 becomes min(9, 5) = 5, the last label.
  return kPriceChartRangeLabels[std::min<size_t>(static_cast<uint8_t>(range),
                                                 kPriceChartRangeLabels.size() - 1)];
}

core::TimeRange time_range_of(PriceChartRange range) {
  using K = core::TimeRange::Kind;
  switch (range) {
    case PriceChartRange::OneMonth: return {K::Month1};
    case PriceChartRange::ThreeMonths: return {K::Month3};
    case PriceChartRange::SixMonths: return {K::Month6};
    case PriceChartRange::OneYear: return {K::Year1};
    case PriceChartRange::FiveYears: return {K::Year5};
    case PriceChartRange::Max: break;
  }
  return {K::All};
}

int64_t bar_seconds(const core::PriceBar& bar) {
  // `floor` rounds to the earlier second before 1970 as well, where a plain duration cast would
  // round towards zero: half a second before the epoch gives -1, not 0.
  return std::chrono::floor<std::chrono::seconds>(bar.ts).time_since_epoch().count();
}

std::optional<int64_t> range_cutoff(PriceChartRange range, core::Date today) {
  const std::optional<core::Date> first = core::time_range::first_day(time_range_of(range), today);
  // No first day means no lower bound; the functions that take the cutoff then keep everything.
  if (!first) return std::nullopt;
  return core::utc_midnight(*first);
}

charts::PointList range_points(std::span<const core::PriceBar> bars, const core::split_adjust::Splits& splits,
                               std::optional<int64_t> cutoff) {
  // The whole history is adjusted before any bar is dropped. This keeps `prices.close[i]` in step
  // with `bars[i]`, and expresses the closes in the newest bar's shares whatever range is shown.
  const core::split_adjust::Prices prices = core::split_adjust::adjust(bars, splits);
  charts::PointList points;
  points.reserve(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    const int64_t t = bar_seconds(bars[i]);
    // A bar exactly at the cutoff stays, so one stamped 00:00 UTC on the range's first day is
    // drawn.
    if (cutoff && t < *cutoff) continue;
    points.push_back({static_cast<double>(t), prices.close[i].to_double()});
  }
  return points;
}

std::optional<std::string> split_note(std::span<const core::PriceBar> bars,
                                      const core::split_adjust::Splits& splits,
                                      std::optional<int64_t> cutoff) {
  // Takes the first match as the oldest drawn bar, which relies on the bars being ordered oldest
  // first.
  const auto first = std::find_if(bars.begin(), bars.end(), [&](const core::PriceBar& b) {
    return !cutoff || bar_seconds(b) >= *cutoff;
  });
  if (first == bars.end()) return std::nullopt;
  const core::Date from = core::utc_date(first->ts);
  std::vector<std::string> parts;
  // Only splits after the first drawn day count. One on that very day has no earlier drawn close
  // to divide, so with a first bar on Mar 19 a split on Mar 19 is left out.
  for (const auto& [day, ratio] : core::split_adjust::shown_splits(bars, splits))
    if (day > from) parts.push_back(split_ratio_text(ratio) + " on " + core::calendar_date_text(day));
  if (parts.empty()) return std::nullopt;
  // Drops from the front, so the splits must come oldest first for the newest two to remain: of
  // four parts, the first two go.
  if (parts.size() > 2) parts.erase(parts.begin(), parts.end() - 2);
  std::string note = "Split-adjusted: " + parts.front();
  if (parts.size() > 1) note += "; " + parts.back();
  return note;
}

std::string_view empty_history_text(uint8_t network_state) {
  return network_state == kOffline ? kPriceHistoryOffline : kNoPriceHistory;
}

charts::ChartSpec text_spec(std::string_view text) {
  charts::ChartSpec spec;
  spec.empty_text = std::string(text);
  return spec;
}

charts::ChartSpec price_history_placeholder(uint8_t network_state) {
  return text_spec(empty_history_text(network_state));
}

std::vector<charts::EventPin> page_trade_pins(std::span<const state::TransactionRow> rows,
                                              std::string_view security_id, std::optional<int64_t> cutoff) {
  std::vector<events_store::EventMarker> kept;
  for (const state::TransactionRow& row : rows) {
    if (row.security_id != security_id || !pinned_kind(row.kind)) continue;
    // A row that yields no marker is skipped, just like one before the cutoff.
    std::optional<events_store::EventMarker> m = events_store::trade_marker(row, row.security_name);
    if (!m || (cutoff && m->ts < *cutoff)) continue;
    kept.push_back(std::move(*m));
  }
  std::stable_sort(
      kept.begin(), kept.end(),
      [](const events_store::EventMarker& a, const events_store::EventMarker& b) { return a.ts < b.ts; });
  std::vector<charts::EventPin> pins;
  // Taking out buys that share a day with a dividend is left to `marker_keys`, which sees the
  // whole list. The drawer's pins do not pass through it and keep both.
  for (const events_store::EventMarker& m : events_store::marker_keys(std::move(kept)))
    pins.push_back(events_store::event_pin(m));
  return pins;
}

std::vector<charts::EventPin> drawer_trade_pins(const state::PositionDetail& data,
                                                std::optional<int64_t> cutoff) {
  // Holds pointers into `data` rather than copies; they are used only within this call, while
  // `data` is alive. The account travels with its trade because the sort mixes the accounts.
  std::vector<std::pair<const core::Transaction*, const state::PositionAccount*>> trades;
  for (const state::PositionAccount& account : data.accounts)
    for (const core::Transaction& t : account.transactions) trades.emplace_back(&t, &account);
  std::stable_sort(trades.begin(), trades.end(),
                   [](const auto& a, const auto& b) { return a.first->trade_date < b.first->trade_date; });
  std::vector<charts::EventPin> pins;
  for (const auto& [t, account] : trades) {
    if (!pinned_kind(t->kind)) continue;
    // A trade is placed at midnight UTC of its date, the same scale as the cutoff, so one on the
    // range's first day is kept.
    const int64_t time = charts::utc_midnight(t->trade_date);
    if (cutoff && time < *cutoff) continue;
    charts::EventPin pin;
    pin.kind = pin_kind(t->kind);
    pin.time = time;
    pin.date = t->trade_date;
    // Quantity and amount are pinned as magnitudes, and the pin's kind carries the direction: -5
    // becomes 5.
    pin.quantity = std::abs(t->quantity.to_double());
    pin.amount = std::abs(t->amount.amount.to_double());
    pin.currency = t->amount.currency;
    // A zero or negative price leaves the pin's price unset instead of showing it as a real one.
    if (const double price = t->price.amount.to_double(); price > 0) pin.price = price;
    pin.subject = data.ticker;
    pin.account_link = account->account_id;
    pin.source_id = t->id.str();
    pins.push_back(std::move(pin));
  }
  return pins;
}

charts::ChartSpec price_spec(charts::PointList points, const PriceSeriesLabels& labels,
                             std::vector<charts::EventPin> pins, core::Currency currency,
                             core::theme::Color colour) {
  charts::ChartSeries series;
  // Both effects pass the security's id as the subtitle, so the series is keyed by id where there
  // is one and by symbol otherwise.
  series.key = labels.subtitle.value_or(labels.name);
  series.label = labels.name;
  series.account_key = labels.account;
  series.points = charts::share_points(std::move(points));
  series.color = colour;
  series.style = charts::SeriesStyle::Area;
  charts::ChartSpec spec = charts::ChartSpec::with_series({std::move(series)}, false);
  spec.value_kind = charts::ChartValueKind::money(currency);
  // Folds the pins into the hash so that a change in the pins alone also changes it. This has to
  // run before the next statement moves them away.
  if (!pins.empty()) spec.content_hash += charts::pins_fingerprint(pins);
  spec.pins = std::move(pins);
  return spec;
}

namespace {
// The header's rule (price_currency), over the page's security record.
core::Currency prices_currency(const PriceChartInputs& in, const state::SecurityResearch& detail) {
  const core::Currency base = in.base_currency.is_alive() ? in.base_currency.get() : core::Currency::USD;
  std::optional<core::Currency> listed;
  // The securities list is read only without an overview, so while there is one, changes to the
  // list do not rerun the chart.
  if (!detail.overview && in.securities.is_alive())
    if (const std::optional<std::string> id = in.security_id.get())
      in.securities.with([&](const std::vector<core::Security>& securities) {
        if (const core::Security* record = security_record(*id, securities)) listed = record->currency;
      });
  return price_currency(detail.overview ? &*detail.overview : nullptr, listed, base);
}
}  // namespace

reactive::Effect price_chart_refresh(const PriceChartInputs& in, SpecSignal spec, NoteSignal note) {
  // The inputs are captured by value because the effect runs again after this function has
  // returned, when the caller's reference may no longer be valid.
  return reactive::create_effect([in, spec, note] {
    const std::shared_ptr<const state::SecurityResearch> detail = matching_detail(in);
    // Every early exit goes through here, so a split note from an earlier chart never stays under
    // a text.
    const auto placeholder = [&](charts::ChartSpec value) {
      store_note(note, std::nullopt);
      store(spec, std::move(value));
    };
    if (!detail) return placeholder(price_history_placeholder(in.network_state.get()));
    if (detail->prices_pending) return placeholder(text_spec(kLoadingPriceHistory));
    const PriceChartRange range = in.range.get();
    const std::optional<int64_t> cutoff = range_cutoff(range, today_of(in.today));
    charts::PointList points = range_points(detail->prices, detail->splits, cutoff);
    // Tells a short range from a short history: 300 bars with one inside the range give the
    // range's own text, while a single bar in all falls through to the history placeholder below.
    if (points.size() < 2 && detail->prices.size() >= 2) return placeholder(too_short_spec(range));
    if (points.size() < 2) return placeholder(price_history_placeholder(in.network_state.get()));

    const std::optional<SecurityRef> ref = security_ref_of(in.selected.get());
    PriceSeriesLabels labels{ref ? ref->symbol : std::string(), ref ? ref->security_id : std::nullopt,
                             std::nullopt};
    std::vector<charts::EventPin> pins;
    if (in.trade_markers.get()) {
      // Without an id the chart is still drawn, just without pins.
      if (const std::optional<std::string> id = in.security_id.get())
        pins = in.transactions.with([&](const std::vector<state::TransactionRow>& rows) {
          return page_trade_pins(rows, *id, cutoff);
        });
    }
    const core::Currency currency = prices_currency(in, *detail);
    store_note(note, split_note(detail->prices, detail->splits, cutoff));
    store(spec, price_spec(std::move(points), labels, std::move(pins), currency, accent()));
  });
}

reactive::Effect drawer_price_history_refresh(reactive::Signal<uint8_t> network_state,
                                              reactive::Signal<std::optional<state::PositionDetail>> data,
                                              SpecSignal spec, reactive::Signal<PriceChartRange> range,
                                              NoteSignal note, std::function<core::Date()> today) {
  return reactive::create_effect([network_state, data, spec, range, note, today] {
    // Filled only when a chart is drawn; the other paths leave it empty, and the write after the
    // lambda then clears the old note.
    std::optional<std::string> shown_note;
    std::optional<charts::ChartSpec> built =
        data.with([&](const std::optional<state::PositionDetail>& record) {
          std::optional<charts::ChartSpec> out;
          if (!record) return out;
          const PriceChartRange shown = range.get();
          const std::optional<int64_t> cutoff = range_cutoff(shown, today_of(today));
          charts::PointList points = range_points(record->bars, record->splits, cutoff);
          // The first test only picks the text and the second one returns. With fewer than two
          // bars in all, `out` is still empty and the placeholder at the end takes over.
          if (points.size() < 2 && record->bars.size() >= 2) out = too_short_spec(shown);
          if (points.size() < 2) return out;
          PriceSeriesLabels labels{record->ticker, record->security_id, std::nullopt};
          // The first account labels the series even when several hold the security; the pins
          // still name their own accounts.
          if (!record->accounts.empty()) labels.account = record->accounts.front().label;
          shown_note = split_note(record->bars, record->splits, cutoff);
          out = price_spec(std::move(points), labels, drawer_trade_pins(*record, cutoff), record->currency,
                           accent());
          return out;
        });
    store_note(note, std::move(shown_note));
    // The network state is read only when nothing was built, so going offline does not rebuild a
    // chart already drawn.
    store(spec, built ? std::move(*built) : price_history_placeholder(network_state.get()));
  });
}

double week52_fraction(const core::Decimal& low, const core::Decimal& high, const core::Decimal& last) {
  const std::optional<core::Decimal> span = high.checked_sub(low);
  const std::optional<core::Decimal> offset = last.checked_sub(low);
  // A difference beyond the decimal range puts the marker at the low end.
  if (!span || !offset) return 0;
  // For a low of 80, a high of 120 and a last price of 90 this is 10 / 40 = 0.25. Dividing as
  // doubles lets an equal low and high through without an exception: a last price above them gives
  // infinity, which clamps to 1, and one equal to them gives NaN.
  const double fraction = offset->to_double() / span->to_double();
  // NaN has to be caught before the clamp, whose comparisons would let it pass through unchanged.
  if (std::isnan(fraction)) return 0;
  return std::clamp(fraction, 0.0, 1.0);
}

}  // namespace vek::app::security
