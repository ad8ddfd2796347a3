#pragma once
// The band of totals between the transactions toolbar and its table without a display: the
// tiles a summary of every matching transaction gives, in order, and their looks. The
// amounts arrive summed; the strip only writes them.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/transactions/page_state.h"
#include "core/currency.h"
#include "core/theme/color.h"

namespace vek::app::transactions {

enum class SummaryTone : int8_t { Negative = -1, Neutral = 0, Positive = 1 };

struct SummaryTile {
  std::string caption;
  std::string value;
  SummaryTone tone = SummaryTone::Neutral;
  bool masked = true;  // the count and the span are never hidden
  friend bool operator==(const SummaryTile&, const SummaryTile&) = default;
};
// A currency's code pill before its tiles, when the matches are in more than one currency.
struct CurrencyPill {
  core::Currency currency = core::Currency::USD;
  friend bool operator==(const CurrencyPill&, const CurrencyPill&) = default;
};
using SummaryItem = std::variant<SummaryTile, CurrencyPill>;

// "—" without a date; one month "Mar 2024"; else "Jan 2023 – Mar 2024".
std::string span_text(const std::optional<core::Date>& first, const std::optional<core::Date>& last);
// "Transactions", "Span", then per currency its pill (with two or more) and its Bought, Sold,
// Income, Fees and Transfers tiles where they have something; nothing at all for no match.
std::vector<SummaryItem> summary_items(const TransactionsSummary& summary);

core::theme::Color tone_color(SummaryTone tone);

theme::StyleRecord summary_strip_style();
theme::StyleRecord summary_tile_style();
// One currency's pill and tiles, kept on one line: the band wraps between currencies.
theme::StyleRecord summary_group_style();
theme::StyleRecord summary_caption_style();
// The count in primary, the span in secondary, the amounts in their tone's colour.
theme::StyleRecord summary_value_style(const SummaryTile& tile, bool is_span);

}  // namespace vek::app::transactions
