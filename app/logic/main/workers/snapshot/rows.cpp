/*
 * Builds the quote rows by looking up each security in the quotes map and formatting its figures
 * as text. A security without a quote still gets a row, with its price and change fields left at
 * their defaults.
 */
#include "app/logic/main/workers/snapshot/rows.h"

#include "core/money.h"
#include "core/money_fmt.h"

namespace vek::app::main::snapshot {

std::map<std::string, state::QuoteRow> quote_rows(std::span<const core::Security> securities,
                                                  const QuotesById& quotes) {
  std::map<std::string, state::QuoteRow> out;
  for (const core::Security& s : securities) {
    state::QuoteRow row;
    row.security_id = s.id.str();
    // Falls back from ticker to CUSIP to the id, and the name below falls back to this symbol.
    row.symbol = s.ticker ? *s.ticker : s.cusip ? *s.cusip : s.id.str();
    row.name = s.name.empty() ? row.symbol : s.name;
    auto q = quotes.find(row.security_id);
    if (q != quotes.end()) {
      const core::Quote& quote = *q->second;
      const core::Currency currency = quote.currency.value_or(s.currency);
      row.price_text = core::money_fmt::format_money(quote.last, currency);
      row.change_text = core::Money{quote.day_change, currency}.fmt();
      row.change_non_negative = !quote.day_change.is_negative();
      // A change of 2 on a previous close of 50 gives 0.04, then 4 percent. A missing or zero
      // close, or arithmetic that fails, leaves the percentage text unset.
      if (quote.previous_close && !quote.previous_close->is_zero())
        if (auto ratio = quote.day_change.checked_div(*quote.previous_close))
          if (auto pct = ratio->checked_mul(core::Decimal(100)))
            row.change_pct_text = signed_percent_text(*pct);
    }
    // For a repeated security id the later entry wins.
    out.insert_or_assign(row.security_id, std::move(row));
  }
  return out;
}

}  // namespace vek::app::main::snapshot
