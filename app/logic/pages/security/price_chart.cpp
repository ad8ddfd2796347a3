#include "app/logic/pages/security/price_chart.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/logic/window/charts/events_store.h"
#include "core/unicode.h"

namespace vek::app::security {

namespace {
constexpr int64_t kDay = 86'400;

bool pinned_kind(core::TransactionKind kind) {
  return kind == core::TransactionKind::Buy || kind == core::TransactionKind::Sell ||
         kind == core::TransactionKind::Dividend;
}

charts::EventKind pin_kind(core::TransactionKind kind) {
  switch (kind) {
    case core::TransactionKind::Sell: return charts::EventKind::Sell;
    case core::TransactionKind::Dividend: return charts::EventKind::Dividend;
    default: return charts::EventKind::Buy;
  }
}

void store(const SpecSignal& spec, charts::ChartSpec value) {
  spec.set(std::make_shared<const charts::ChartSpec>(std::move(value)));
}

// The accent is read without subscribing: a theme switch shows at the next run.
core::theme::Color accent() {
  return reactive::untrack([] { return theme::color(core::theme::ThemeToken::TextAccent); });
}

// The research when it is for the selection (its overview, where it has one,
// names the selected symbol). The selection is followed: opening another
// security may leave the last one's research in place until the new one loads.
std::shared_ptr<const state::SecurityResearch> matching_detail(const PriceChartInputs& in) {
  std::shared_ptr<const state::SecurityResearch> detail = in.detail.get();
  if (!detail) return detail;
  const std::optional<SecurityRef> selected = security_ref_of(in.selected.get());
  // A record names its security, also one without an overview.
  if (!detail->symbol.empty())
    return selected && core::unicode::ascii_upper(selected->symbol) == detail->symbol ? detail : nullptr;
  if (!detail->overview) return detail;
  return overview_matches(selected, *detail->overview) ? detail : nullptr;
}
}  // namespace

std::string_view price_range_label(PriceChartRange range) {
  return kPriceChartRangeLabels[std::min<size_t>(static_cast<uint8_t>(range),
                                                 kPriceChartRangeLabels.size() - 1)];
}

std::optional<int64_t> lookback_seconds(PriceChartRange range) {
  static constexpr int64_t kDays[] = {30, 91, 182, 365, 1825};
  const uint8_t code = static_cast<uint8_t>(range);
  if (code >= std::size(kDays)) return std::nullopt;
  return kDays[code] * kDay;
}

int64_t bar_seconds(const core::PriceBar& bar) {
  return std::chrono::floor<std::chrono::seconds>(bar.ts).time_since_epoch().count();
}

std::optional<int64_t> range_cutoff(std::span<const core::PriceBar> bars, PriceChartRange range) {
  const std::optional<int64_t> back = lookback_seconds(range);
  if (bars.empty() || !back) return std::nullopt;
  return bar_seconds(bars.back()) - *back;
}

charts::PointList range_points(std::span<const core::PriceBar> bars, std::optional<int64_t> cutoff) {
  charts::PointList points;
  points.reserve(bars.size());
  for (const core::PriceBar& bar : bars) {
    const int64_t t = bar_seconds(bar);
    if (cutoff && t < *cutoff) continue;
    points.push_back({static_cast<double>(t), bar.close.to_double()});
  }
  return points;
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
    std::optional<events_store::EventMarker> m = events_store::trade_marker(row, row.security_name);
    if (!m || (cutoff && m->ts < *cutoff)) continue;
    kept.push_back(std::move(*m));
  }
  std::stable_sort(
      kept.begin(), kept.end(),
      [](const events_store::EventMarker& a, const events_store::EventMarker& b) { return a.ts < b.ts; });
  std::vector<charts::EventPin> pins;
  for (const events_store::EventMarker& m : events_store::marker_keys(std::move(kept)))
    pins.push_back(events_store::event_pin(m));
  return pins;
}

std::vector<charts::EventPin> drawer_trade_pins(const state::PositionDetail& data,
                                                std::optional<int64_t> cutoff) {
  std::vector<std::pair<const core::Transaction*, const state::PositionAccount*>> trades;
  for (const state::PositionAccount& account : data.accounts)
    for (const core::Transaction& t : account.transactions) trades.emplace_back(&t, &account);
  std::stable_sort(trades.begin(), trades.end(),
                   [](const auto& a, const auto& b) { return a.first->trade_date < b.first->trade_date; });
  std::vector<charts::EventPin> pins;
  for (const auto& [t, account] : trades) {
    if (!pinned_kind(t->kind)) continue;
    const int64_t time = charts::utc_midnight(t->trade_date);
    if (cutoff && time < *cutoff) continue;
    charts::EventPin pin;
    pin.kind = pin_kind(t->kind);
    pin.time = time;
    pin.date = t->trade_date;
    pin.quantity = std::abs(t->quantity.to_double());
    pin.amount = std::abs(t->amount.amount.to_double());
    pin.currency = t->amount.currency;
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
  series.key = labels.subtitle.value_or(labels.name);
  series.label = labels.name;
  series.account_key = labels.account;
  series.points = charts::share_points(std::move(points));
  series.color = colour;
  series.style = charts::SeriesStyle::Area;
  charts::ChartSpec spec = charts::ChartSpec::with_series({std::move(series)}, false);
  spec.value_kind = charts::ChartValueKind::money(currency);
  if (!pins.empty()) spec.content_hash += charts::pins_fingerprint(pins);
  spec.pins = std::move(pins);
  return spec;
}

reactive::Effect price_chart_refresh(const PriceChartInputs& in, SpecSignal spec) {
  return reactive::create_effect([in, spec] {
    const std::shared_ptr<const state::SecurityResearch> detail = matching_detail(in);
    if (!detail) return store(spec, price_history_placeholder(in.network_state.get()));
    if (detail->prices_pending) return store(spec, text_spec(kLoadingPriceHistory));
    const std::optional<int64_t> cutoff = range_cutoff(detail->prices, in.range.get());
    charts::PointList points = range_points(detail->prices, cutoff);
    if (points.size() < 2) return store(spec, price_history_placeholder(in.network_state.get()));

    const std::optional<SecurityRef> ref = security_ref_of(in.selected.get());
    PriceSeriesLabels labels{ref ? ref->symbol : std::string(), ref ? ref->security_id : std::nullopt,
                             std::nullopt};
    std::vector<charts::EventPin> pins;
    if (in.trade_markers.get()) {
      if (const std::optional<std::string> id = in.security_id.get())
        pins = in.transactions.with([&](const std::vector<state::TransactionRow>& rows) {
          return page_trade_pins(rows, *id, cutoff);
        });
    }
    const core::Currency currency = detail->overview ? detail->overview->currency : core::Currency::USD;
    store(spec, price_spec(std::move(points), labels, std::move(pins), currency, accent()));
  });
}

reactive::Effect drawer_price_history_refresh(reactive::Signal<uint8_t> network_state,
                                              reactive::Signal<std::optional<state::PositionDetail>> data,
                                              SpecSignal spec, reactive::Signal<PriceChartRange> range) {
  return reactive::create_effect([network_state, data, spec, range] {
    std::optional<charts::ChartSpec> built =
        data.with([&](const std::optional<state::PositionDetail>& record) {
          std::optional<charts::ChartSpec> out;
          if (!record) return out;
          const std::optional<int64_t> cutoff = range_cutoff(record->bars, range.get());
          charts::PointList points = range_points(record->bars, cutoff);
          if (points.size() < 2) return out;
          PriceSeriesLabels labels{record->ticker, record->security_id, std::nullopt};
          if (!record->accounts.empty()) labels.account = record->accounts.front().label;
          out = price_spec(std::move(points), labels, drawer_trade_pins(*record, cutoff), record->currency,
                           accent());
          return out;
        });
    store(spec, built ? std::move(*built) : price_history_placeholder(network_state.get()));
  });
}

double week52_fraction(const core::Decimal& low, const core::Decimal& high, const core::Decimal& last) {
  const std::optional<core::Decimal> span = high.checked_sub(low);
  const std::optional<core::Decimal> offset = last.checked_sub(low);
  if (!span || !offset) return 0;
  const double fraction = offset->to_double() / span->to_double();
  if (std::isnan(fraction)) return 0;
  return std::clamp(fraction, 0.0, 1.0);
}

}  // namespace vek::app::security
