#include "agent/dto/quote.h"

#include "core/currency.h"
#include "core/datetime.h"

namespace vek::agent::dto {

namespace {

std::optional<std::string> quote_decimal_text(const std::optional<vek::core::Decimal>& d) {
  if (!d) return std::nullopt;
  return d->to_string();
}

}  // namespace

QuoteDto QuoteDto::from_quote(const vek::core::Quote& quote,
                              const std::vector<vek::core::Security>& securities) {
  QuoteDto out;
  out.ticker = quote.security_id.str();
  out.last = quote.last.to_string();
  out.day_change = quote.day_change.to_string();
  out.previous_close = quote_decimal_text(quote.previous_close);
  out.bid = quote_decimal_text(quote.bid);
  out.ask = quote_decimal_text(quote.ask);
  std::optional<vek::core::Currency> currency = quote.currency;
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

}  // namespace vek::agent::dto
