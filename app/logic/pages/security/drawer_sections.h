#pragma once
// The drawer's sections: the record of the security it shows, the key each section is
// rebuilt from, the range switch, the full-details link and the effects the hosts install.
// Keys are pure over plain values; the hosts read the signals and hand the values in.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/column_chart.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/security/valuation/view_model.h"
#include "app/logic/window/state/app_state.h"
#include "core/datetime.h"
#include "core/fundamentals/growth.h"
#include "core/overview.h"
#include "core/returns.h"
#include "core/split_adjust.h"

namespace vek::app::security {

// The security the drawer shows: its id, ticker (the id without one), name, daily bars
// oldest first, its holdings per account and its currency.
using SecurityDrawerData = state::PositionDetail;
using DrawerHolding = std::optional<SecurityDrawerData>;

// Both symbols ASCII upper-cased, then byte for byte.
bool symbols_match(std::string_view a, std::string_view b);
// The cached overview of the symbol (looked up upper-cased); none when not cached.
std::shared_ptr<const core::CompanyOverview> cached_overview(const state::OverviewCache& cache,
                                                             std::string_view symbol);
// The overview when it is the holding's; none for another symbol or no holding.
const core::CompanyOverview* overview_for_holding(const DrawerHolding& holding,
                                                  const core::CompanyOverview* overview);

// --- section keys ---------------------------------------------------------------------

struct DrawerTitle {
  std::string symbol;
  std::string name;
  friend bool operator==(const DrawerTitle&, const DrawerTitle&) = default;
};
std::optional<DrawerTitle> drawer_title_key(const DrawerHolding& holding);
// The name as the holding's record is named now (it may have been renamed since the drawer
// loaded), else as loaded.
std::optional<DrawerTitle> drawer_title_named_now(const DrawerHolding& holding,
                                                  std::span<const core::Security> securities);

std::optional<core::CompanyOverview> matching_overview(const DrawerHolding& holding,
                                                       const core::CompanyOverview* overview);
// The same with the multiples the drawer's Valuation rows show (from the stored periods and
// the holding's bars), so its Metrics say the same P/E.
std::optional<core::CompanyOverview> company_overview_key(const DrawerHolding& holding,
                                                          const core::CompanyOverview* overview,
                                                          const state::PeriodsCache& periods);

// The matching overview's next earnings date.
std::optional<core::Date> next_earnings_key(const DrawerHolding& holding,
                                            const core::CompanyOverview* overview);
// Days from today to the date; none once it has passed.
std::optional<int64_t> earnings_days_ahead(core::Date date, core::Date today);

struct Week52Key {
  core::Decimal low;
  core::Decimal high;
  core::Decimal last;
  core::Currency currency = core::Currency::USD;
  friend bool operator==(const Week52Key&, const Week52Key&) = default;
};
// Needs bars, a matching overview and a high strictly above the low.
std::optional<Week52Key> week52_range_key(const DrawerHolding& holding,
                                          const core::CompanyOverview* overview);

// The trailing price returns the security page's tiles show, over the windows that end
// `today`; none when YTD, 1Y and 5Y are all missing.
std::optional<core::split_adjust::PriceReturns> trailing_returns_key(const DrawerHolding& holding,
                                                                     core::Date today);

struct OwnershipKey {
  std::string line;  // "Inst 61.2% · Insiders 0.1% · Short 0.8% float"
  std::optional<core::Instant> fetched_at;
  friend bool operator==(const OwnershipKey&, const OwnershipKey&) = default;
};
std::optional<OwnershipKey> ownership_summary_key(const DrawerHolding& holding,
                                                  const core::CompanyOverview* overview);

struct QuarterlyFinancialsKey {
  std::vector<core::growth::MetricRow> rows;  // revenue, then net income
  std::optional<core::Instant> fetched_at;
  core::Currency currency = core::Currency::USD;
  friend bool operator==(const QuarterlyFinancialsKey&, const QuarterlyFinancialsKey&) = default;
};
// Quarterly revenue and net income of the last 36 months of stored periods.
std::optional<QuarterlyFinancialsKey> quarterly_financials_key(const DrawerHolding& holding,
                                                               const core::CompanyOverview* overview,
                                                               const state::PeriodsCache& periods);

// One chart row per date: the latest eight dates of any series, oldest first, with each
// series' value on that date (the later point of a repeated date).
struct QuarterColumn {
  core::Date date;
  std::vector<std::optional<core::Decimal>> values;
};
std::vector<QuarterColumn> latest_quarter_columns(const std::vector<core::growth::MetricRow>& rows);
// "Mar 2024".
std::string quarter_label(core::Date date);

// The drawer's two column charts of one security's figures: its quarterly financials (one
// group per column) and its revenue against its earnings (one group per reported quarter).
// Both write their axis as money in the security's currency, so the neighbours agree.
charts::ColumnChart quarterly_financials_chart(const QuarterlyFinancialsKey& key,
                                               const std::vector<QuarterColumn>& columns);
charts::ColumnChart revenue_earnings_chart(const core::CompanyOverview& overview);

struct ValuationKey {
  std::vector<valuation::MultipleHistoryRow> histories;  // P/E, EV/EBITDA, P/S
  std::optional<core::Instant> fetched_at;
  friend bool operator==(const ValuationKey&, const ValuationKey&) = default;
};
// The three multiples over the 60 months before the last bar; none when none has a point.
std::optional<ValuationKey> valuation_history_key(const DrawerHolding& holding,
                                                  const core::CompanyOverview* overview,
                                                  const state::PeriodsCache& periods);
inline constexpr std::string_view kValuationWindowLabel = "5Y";

struct TagChipsKey {
  std::string security_id;
  std::string symbol;
  state::SymbolTagMap symbol_tags;
  state::TagColorMap tag_colors;
};
std::optional<TagChipsKey> tag_chips_key(const DrawerHolding& holding, const state::SymbolTagMap& symbol_tags,
                                         const state::TagColorMap& tag_colors);

// What the notes section is built from: the shown security and which notes list it saw.
struct NotesKey {
  std::optional<std::string> security_id;
  uint64_t notes_snapshot = 0;
  friend bool operator==(const NotesKey&, const NotesKey&) = default;
};
// Changes only when the shown security or the notes list is replaced (each replacement is
// a new snapshot, equal contents or not); a refresh of the holding's prices leaves it.
reactive::Memo<NotesKey> notes_key_memo(state::Signal<DrawerHolding> holding,
                                        state::Signal<std::vector<core::UserEvent>> notes);

// The price header's texts: the price in the holding's currency (USD without one) as the
// holdings row and the security page write it (C$0.0001, $1,234.50), and a fraction as a
// signed percent with two places ("+1.23%", "-0.12%"); "—" past the range.
std::string drawer_money_text(const DrawerHolding& holding, const core::Decimal& amount);
std::string drawer_percent_text(const core::Decimal& fraction);

// The return tiles of the drawer's strip: YTD, 1Y and 5Y (percent), in that order.
std::vector<std::pair<std::string, std::optional<core::Decimal>>> return_chip_entries(
    const core::PeriodReturns& returns);

// --- effects and actions --------------------------------------------------------------

// The holding's data once the loader answered for `security_id`; none before and after
// the drawer is closed.
state::Signal<DrawerHolding> holding_data_for(state::Signal<std::optional<state::PositionDetail>> loaded,
                                              std::string security_id);

// Asks for the holding's fundamentals once per change of security (upper-cased symbol);
// none for no holding. The callback may be missing: the symbol is still remembered.
void install_valuation_fetch(state::Signal<DrawerHolding> holding,
                             state::Slot<void(const state::FundamentalsRequest&)> fetch);

// The range switch: of the six price chart ranges (codes 0 to 5, 1M to MAX) it offers the
// last three; a range below 1Y (set elsewhere) highlights nothing.
inline constexpr std::array<state::DrawerRange, 3> kDrawerRangeChoices = {
    state::DrawerRange::OneYear, state::DrawerRange::FiveYears, state::DrawerRange::Max};
uint8_t drawer_range_code(state::DrawerRange range);
std::string_view drawer_range_label(state::DrawerRange range);
// Sets the range; the same range again still tells the readers.
void select_drawer_range(const state::Signal<state::DrawerRange>& range, state::DrawerRange choice);

// The two drawers: the holdings page's (one position; back to Holdings) and the tag
// page's (one security across its accounts; back to the tag page).
enum class DrawerKind : uint8_t { Holdings, Security };
state::View drawer_return_view(DrawerKind kind);
// The close callback: the drawer's target, the shared selection and the holding's data go.
void drawer_close(const state::AppState& s, DrawerKind kind);

// "View full details →": nothing without a holding; else the drawer closes and the
// security page opens on it, returning to `back`.
void open_full_details(const state::AppState& s, const DrawerHolding& holding,
                       const std::function<void()>& close, state::View back);

// --- looks ----------------------------------------------------------------------------

// The range switch: its labels in a row, gaps 4.
theme::StyleRecord drawer_range_row_style();

}  // namespace vek::app::security
