/*
 * Turns core quotes and price bars into text records, settling which figures count as stated
 * before formatting them.
 */
#include "agent/dto/quote.h"

#include "core/currency.h"
#include "core/datetime.h"
#include "core/holding_figures.h"

namespace vek::agent::dto {

namespace {

// Keeps null as null and checks no sign, so a bid of zero still comes out as text, unlike a `last`
// of zero.
std::optional<std::string> quote_decimal_text(const std::optional<vek::core::Decimal>& d) {
  if (!d) return std::nullopt;
  return d->to_string();
}

}  // namespace

QuoteDto QuoteDto::from_quote(const vek::core::Quote& quote,
                              const std::vector<vek::core::Security>& securities) {
  QuoteDto out;
  out.ticker = quote.security_id.str();
  // A price of zero or below is no price, and a move to it none either.
  if (quote.last.is_positive()) {
    out.last = quote.last.to_string();
    // Nested under the price check so that a quote without a usable `last` never reports a move.
    if (vek::core::states_day_move(quote)) out.day_change = quote.day_change.to_string();
  }
  out.previous_close = quote_decimal_text(quote.previous_close);
  out.bid = quote_decimal_text(quote.bid);
  out.ask = quote_decimal_text(quote.ask);
  std::optional<vek::core::Currency> currency = quote.currency;
  // The list is searched only when the quote names no currency, and the first match wins. With no
  // match `currency` stays null rather than falling back to a default.
  if (!currency)
    for (const auto& s : securities)
      if (s.id == quote.security_id) {
        currency = s.currency;
        break;
      }
  if (currency) out.currency = std::string(vek::core::code(*currency));
  out.as_of = vek::core::format_rfc3339_offset(quote.ts);
  out.source = quote.source;
  return out;
}

PriceBarDto PriceBarDto::from_bar(const vek::core::PriceBar& bar) {
  PriceBarDto out;
  out.ts = record::instant_text(bar.ts);
  out.open = record::decimal_text(bar.open);
  out.high = record::decimal_text(bar.high);
  out.low = record::decimal_text(bar.low);
  out.close = record::decimal_text(bar.close);
  // Left null when the bar has none; `close` is not put in its place.
  if (bar.adjclose) out.adjclose = record::decimal_text(*bar.adjclose);
  // A negative count is no volume the record can carry.
  out.volume = bar.volume > 0 ? static_cast<uint64_t>(bar.volume) : 0;
  return out;
}

}  // namespace vek::agent::dto
