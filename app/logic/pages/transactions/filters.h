#pragma once
// The transactions page's filters without a display: the kind and range choices, the
// Account and Kind chips' texts and active tests, the writes a choice makes, the Amount
// filter's prefix and the reset of every filter at once. Everything writes the page's own
// filter signals; the page turns them into its query and reloads.

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/filter_bar.h"
#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/transactions/page_state.h"
#include "core/chart/time_range.h"
#include "core/currency.h"
#include "core/records.h"

namespace vek::app::transactions {

struct KindOption {
  std::string_view code;
  std::string_view label;
  core::TransactionKind kind;
};
// Buy, Sell, Dividend, Split, Interest, Fee, Transfer, Other, by their codes "buy" … "other".
inline constexpr std::array<KindOption, 8> kKindOptions = {{
    {"buy", "Buy", core::TransactionKind::Buy},
    {"sell", "Sell", core::TransactionKind::Sell},
    {"div", "Dividend", core::TransactionKind::Dividend},
    {"split", "Split", core::TransactionKind::Split},
    {"int", "Interest", core::TransactionKind::Interest},
    {"fee", "Fee", core::TransactionKind::Fee},
    {"xfer", "Transfer", core::TransactionKind::Transfer},
    {"other", "Other", core::TransactionKind::Other},
}};
std::vector<components::SelectOption> kind_options();
std::optional<core::TransactionKind> kind_of_code(std::string_view code);
std::string_view code_of_kind(core::TransactionKind kind);
// The kinds of the codes; unknown codes are skipped.
std::set<core::TransactionKind> kinds_of_codes(const std::vector<std::string>& codes);

struct RangeOption {
  std::string_view code;
  std::string_view label;
  std::optional<core::TimeRange::Kind> range;  // none: "custom", the typed dates decide
};
inline constexpr std::array<RangeOption, 11> kRangeOptions = {{
    {"all", "MAX", core::TimeRange::Kind::All},
    {"1d", "1D", core::TimeRange::Kind::Day1},
    {"5d", "5D", core::TimeRange::Kind::Day5},
    {"1m", "1M", core::TimeRange::Kind::Month1},
    {"3m", "3M", core::TimeRange::Kind::Month3},
    {"6m", "6M", core::TimeRange::Kind::Month6},
    {"ytd", "YTD", core::TimeRange::Kind::Ytd},
    {"1y", "1Y", core::TimeRange::Kind::Year1},
    {"3y", "3Y", core::TimeRange::Kind::Year3},
    {"5y", "5Y", core::TimeRange::Kind::Year5},
    {"custom", "Custom", std::nullopt},
}};
std::vector<components::SelectOption> range_options();
inline constexpr std::string_view kCustomRangeKey = "custom";

// A preset's code sets its range; "custom" and unknown codes leave the range to the dates.
void select_range_preset(const TransactionsPageState& page, std::string_view code);
// The custom date fields show only while the range key is "custom".
inline bool shows_custom_dates(std::string_view range_key) { return range_key == kCustomRangeKey; }

// One option per account, in the window's order: its id, and its short name as label.
std::vector<components::SelectOption> account_options(const std::vector<core::Account>& accounts);
// None while none or all are chosen; one account by its short name (an unknown id as it
// is); else "{n} of {total} selected".
std::optional<std::string> account_filter_summary(const std::vector<std::string>& ids,
                                                  const std::vector<core::Account>& accounts);
bool account_filter_active(size_t chosen, size_t total);
void account_filter_reset(const TransactionsPageState& page);
// The Kind popover's change: the codes as ticked, and the kinds rebuilt from them.
void set_kind_codes(const TransactionsPageState& page, std::vector<std::string> codes);

// The Amount range: each row's cash effect in the row's own currency, as the Amount column
// shows it, so it names no currency of its own and its note says which it reads.
inline constexpr std::string_view kAmountFilterNote = "Each transaction's amount in its own currency";
components::RangeItem amount_filter(const TransactionsPageState& page);

// Every filter back to its default, in a fixed order; sweeps hidden again.
void clear_filters(const TransactionsPageState& page);

// The custom range row: the two date fields centred 4 px apart around a tertiary dash; a
// date field is 130 wide with the surface background and the focus border while focused.
inline constexpr double kDateFieldWidth = 130;
inline constexpr std::string_view kFromPlaceholder = "From  YYYY-MM-DD";
inline constexpr std::string_view kToPlaceholder = "To  YYYY-MM-DD";
theme::StyleRecord custom_range_row_style();
theme::StyleRecord range_dash_text_style();
// The room the dates' refusal keeps after the To field: its longest reason at caption size.
inline constexpr double kDateRefusalRoom = 224;
// A date field's border turns the negative colour while its text is no date.
theme::StyleRecord date_text_field_style(bool refused = false);

}  // namespace vek::app::transactions
