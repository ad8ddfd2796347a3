#pragma once
// The portfolio snapshot: the one computed picture of the portfolio every page reads,
// rebuilt from the database in the background and handed to the window whole (moved,
// never shared; only its sparkline map and transaction rows are shared read-only
// handles). Amounts are in the base currency and texts are ready to show, unless a field
// says otherwise.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/window/state/shared_rows.h"
#include "core/cost_basis.h"
#include "core/currency.h"
#include "core/dated_series.h"
#include "core/decimal.h"
#include "core/fx_rates.h"
#include "core/ledger_cash.h"
#include "core/note.h"
#include "core/records.h"
#include "core/region.h"
#include "core/sector_profile.h"
#include "core/split_day.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/notes.h"
#include "data/repo/tags.h"

namespace vek::app::state {

// One display row of the transactions table and its CSV export.
struct TransactionRow {
  std::string id;
  std::string account_id;
  std::string account_label;
  std::string date_text;   // "Mar 05, 2024"
  std::string kind_label;  // "Buy", "Sell", "Div", "Split", "Int", "Fee", "Xfer", "Other", "Sweep"
  std::string security_id;
  // The transactions table's two texts: the ticker ("Cash" for a cash-like security without
  // one, the id for an unknown security), and the trimmed name, empty when it repeats the
  // symbol, for a cash-like security and for an unknown one.
  std::string symbol;
  std::string security_name;
  std::string memo;  // what the statement said of the row; "" for none
  std::string quantity_text;
  std::string price_text;
  std::string amount_text;  // the absolute amount with "+" or "-" by direction
  std::string source;
  core::OptionalText subtype;
  core::Decimal quantity;
  core::Decimal price;
  core::Decimal amount;
  std::optional<core::Decimal> amount_in_base;  // on the trade date; none without a rate
  // Shares moved in (negative) or out (positive), signed as a stored amount: their market
  // value that day in the base (`valuation::transfer_value_in_base`); none for other rows.
  std::optional<core::Decimal> moved_value_in_base;
  core::Date trade_date{};
  core::TransactionKind kind = core::TransactionKind::Other;
  core::Currency currency = core::Currency::USD;
  int8_t direction = 0;       // +1 money in, -1 money out, 0 neither (the sign of amount_text)
  bool moves_shares = false;  // a transfer of a known security's shares, not cash-like units
  friend bool operator==(const TransactionRow&, const TransactionRow&) = default;
};

// The transaction rows, shared: the worker that built them keeps them too, to take over
// the rows of unchanged transactions next time.
using TransactionRows = SharedRows<TransactionRow>;

// Which way a figure moved; Unknown when it could not be computed.
enum class ChangeDirection : uint8_t { Down, Up, Flat, Unknown };

// One non-cash holding, valued.
// What a cost reads for shares whose cost is not known, here and on the import review.
inline constexpr std::string_view kNoCostBasis = "No cost basis";
// What a cost in the base says of a conversion other than each lot at its trade date's rate.
inline constexpr std::string_view kCostAtTodaysRate =
    "At today's rate: no transactions give this holding's trade dates";
inline constexpr std::string_view kCostAtAsOfRate =
    "At the rate of the day this holding is known from (its statement's date): no transactions give its "
    "trade dates";
inline constexpr std::string_view kCostAtEarliestRate =
    "Lots bought before the first stored rate are at that rate";

struct PositionRow {
  std::string security_id;
  std::string account_id;
  std::string symbol;  // ticker, else CUSIP, else the security id; empty for a value-only holding
  std::string name;
  std::string account_name;
  std::optional<std::string> account_color;
  std::string source;
  core::Currency price_currency = core::Currency::USD;
  uint8_t security_type = 255;   // SecurityType in variant order; 255 without a security row
  uint8_t asset_class_code = 4;  // 0 cash, 1 equity, 2 ETF, 3 fixed income, 4 other
  core::Decimal value;           // in the base currency; the sort and weight key
  bool priced = false;
  bool not_converted = false;
  bool gain_non_negative = false;
  bool day_change_non_negative = false;
  ChangeDirection gain_direction = ChangeDirection::Unknown;
  ChangeDirection day_direction = ChangeDirection::Unknown;
  std::optional<core::Decimal> day_change_pct;
  // The exact figures behind `cost_text`, `day_change_text` (in the base currency), `quantity_text`,
  // `price_text`, `local_value_text` (in `price_currency`), `gain_pct_text` (in percent), and the
  // gain `gain_text` writes (core::holding::shown_gain): what sorts and sums read, never the
  // texts. Each is there when its text is.
  std::optional<core::Decimal> cost;
  core::CostRate cost_rate = core::CostRate::TradeDate;  // how `cost` came into the base
  std::optional<core::Decimal> day_change;
  std::optional<core::Decimal> gain_pct;
  std::optional<core::Decimal> gain{};
  // Of `quantity`, the shares no cost is known for, and the value of the others: what `cost`
  // and `gain` are of. `cost` is none, and its text "No cost basis", when no share has one.
  core::Decimal shares_without_basis{};
  std::optional<core::Decimal> basis_value{};
  core::Decimal quantity{};
  std::optional<core::Decimal> price{};
  std::optional<core::Decimal> local_value{};
  std::string quantity_text;
  std::string price_text;
  std::string value_text;
  std::string local_value_text;
  std::string cost_text;
  std::string day_change_text;
  std::string day_change_pct_text;
  std::string gain_text;
  std::string gain_pct_text;
  std::string weight_text;
  // Percent of the portfolio, unrounded: what sums of weights add, formatting once.
  std::optional<core::Decimal> weight_pct;
  friend bool operator==(const PositionRow&, const PositionRow&) = default;
};

struct AccountSummary {
  std::string account_id;
  std::string display_name;
  std::string kind_label;
  std::optional<std::string> color;
  core::Decimal value;
  core::Decimal cash;
  std::string value_text;
  std::optional<std::string> cash_text;  // only when the cash is above zero
  // The currencies of what it holds that no rate converts, in order, and whether anything
  // of it converted: holding only the former, its `value` is unknown rather than zero.
  std::vector<core::Currency> unconverted_in;
  bool valued = false;
  friend bool operator==(const AccountSummary&, const AccountSummary&) = default;
};

struct SnapshotTotals {
  core::Decimal value;
  core::Decimal cash;
  core::Decimal day_change;
  core::Decimal cost_basis;  // of the priced positions: what their unrealized gain is over
  core::Decimal unrealized_gain;
  // The value of shares held without a known cost, and how many positions hold some: left
  // out of the unrealized gain, as their cost is left out of `cost_basis`.
  core::Decimal value_without_basis;
  uint64_t positions_without_basis = 0;
  core::Decimal day_change_pct;
  bool day_change_non_negative = true;
  bool gain_non_negative = true;
  uint64_t unpriced_positions = 0;  // without a price: no value, no gain
  // The currencies of amounts held that no rate converts, in order: left out of every sum.
  std::vector<core::Currency> unconverted_in;
  bool known = true;  // false while nothing held converts into the base currency
  friend bool operator==(const SnapshotTotals&, const SnapshotTotals&) = default;
};

// Absent texts are not shown at all.
struct SummaryTexts {
  std::optional<std::string> total_value;
  std::optional<std::string> day_change;
  std::optional<std::string> day_change_pct;
  std::optional<std::string> cash;
  std::optional<std::string> cost;
  std::optional<std::string> unrealized_gain;
  std::optional<std::string> gain_pct;
  // Why the totals are unknown, in the person's words, while no stored rate converts what is
  // held: "No USD→EUR rate stored yet; figures show once rates arrive".
  std::optional<std::string> totals_wait;
  friend bool operator==(const SummaryTexts&, const SummaryTexts&) = default;
};

struct RealizedAndIncome {
  core::Decimal realized_gain;
  std::string realized_gain_text;
  bool realized_gain_non_negative = true;
  core::Decimal total_gain;  // unrealized plus realized
  std::string total_gain_text;
  bool total_gain_non_negative = true;
  core::Decimal annual_income;
  std::string annual_income_text;
  std::string annual_income_window;              // which dividends the figure counts, in words
  std::vector<std::string> income_excluded_ids;  // dividends without an exchange rate
  uint64_t income_excluded_count = 0;
  friend bool operator==(const RealizedAndIncome&, const RealizedAndIncome&) = default;
};

struct CustomGroupRef {
  std::string id;  // the folded key
  std::string label;
  friend bool operator==(const CustomGroupRef&, const CustomGroupRef&) = default;
};

// One holding, or one account's cash balance ("__account_cash__<account id>").
struct AllocationInput {
  std::string id;
  std::string symbol;
  std::string name;
  std::string account_id;
  std::string account_type_key;
  std::string account_type_label;
  core::Currency currency = core::Currency::USD;
  core::Decimal value;    // zero when it could not be converted
  bool converted = true;  // false when no rate converts it: left out of every slice
  uint8_t asset_class_code = 4;
  std::optional<std::string> region_label;
  std::optional<std::vector<core::RegionWeight>> region_weights;
  std::optional<CustomGroupRef> custom_group;
  friend bool operator==(const AllocationInput&, const AllocationInput&) = default;
};

// A dated point of a snapshot series: unix seconds and the value.
using core::DatedPoint;
using core::DatedSeries;
using core::SparklineMap;

struct QuoteRow {
  std::string security_id;
  std::string symbol;
  std::string name;
  std::optional<std::string> price_text;
  std::optional<std::string> change_text;
  std::optional<std::string> change_pct_text;
  bool change_non_negative = true;
  std::optional<core::Decimal> day_change_fraction;  // 0.0123 is +1.23 %; none without a previous close
  friend bool operator==(const QuoteRow&, const QuoteRow&) = default;
};

// Hashes of what a snapshot holds (snapshot_digest.h); 0: not worked out.
struct SnapshotDigests {
  uint64_t whole = 0;  // all of it
  // What the window's copy keeps once the rows, the notes and the records went to their own
  // signals (see `apply_portfolio_snapshot`).
  uint64_t held = 0;
  uint64_t positions = 0;
  friend bool operator==(const SnapshotDigests&, const SnapshotDigests&) = default;
};

// Made, copied, moved and destroyed out of line: the snapshot holds many nested lists, and
// this code is emitted once instead of in every file that moves a snapshot.
struct PortfolioSnapshot {
  PortfolioSnapshot();
  PortfolioSnapshot(const PortfolioSnapshot&);
  PortfolioSnapshot(PortfolioSnapshot&&) noexcept;
  PortfolioSnapshot& operator=(const PortfolioSnapshot&) = default;
  PortfolioSnapshot& operator=(PortfolioSnapshot&&) noexcept;
  ~PortfolioSnapshot();

  core::Currency base_currency = core::Currency::USD;
  std::string benchmark_symbol;  // as received, untrimmed

  // Loaded lists passed through unchanged.
  std::vector<core::Tag> tags;
  std::vector<data::repo::SecurityTagMembership> tag_memberships;
  std::vector<core::UserEvent> notes;
  std::set<std::string> agent_note_ids;
  data::repo::AgentNoteProvenance note_provenance;             // by note id, for the agent's notes
  std::map<std::string, core::SectorProfile> sector_profiles;  // by security id
  std::vector<data::repo::HoldingSnapshot> holding_snapshots;
  // The stored records, for the pages that list accounts or look securities up; moved
  // into their own signals when the snapshot is applied, as the notes are.
  std::vector<core::Account> account_records;
  std::vector<core::Security> security_records;

  std::vector<PositionRow> positions;  // every account's, largest value first
  std::vector<AccountSummary> accounts;
  SnapshotTotals totals;
  SummaryTexts texts;
  RealizedAndIncome realized;

  std::vector<core::Currency> currencies_in_use;  // sorted, base included
  core::FxCoverage fx_coverage;

  std::vector<AllocationInput> allocation;

  // "total", "__investment__", and per account its id (returns) and "__val__<id>" (values).
  std::map<std::string, DatedSeries> series;
  std::vector<std::pair<std::string, std::string>> series_accounts;  // (account id, display name)
  // Money the accounts' rows say came from or went to elsewhere besides deposits: accounts
  // whose cash the record does not follow, and the part of a row the cash held did not pay
  // (see `performance::flow_rows`). Shared, never null: a large ledger's map took tens of
  // milliseconds of the window's thread at each copy a reader of the snapshot made.
  std::shared_ptr<const core::ledger_cash::OutsideMoney> outside_money =
      std::make_shared<const core::ledger_cash::OutsideMoney>();
  DatedSeries benchmark_series;
  uint64_t series_fingerprint = 0;
  // The history's first day: its first transaction or dated position; none without either.
  std::optional<core::Date> history_start;

  std::shared_ptr<const SparklineMap> sparklines = std::make_shared<const SparklineMap>();
  // The ledger's splits, which a security's price series is read across.
  core::split_day::SplitDays split_days;

  TransactionRows transaction_rows;            // newest first
  std::map<std::string, QuoteRow> quote_rows;  // by security id
  // The time of the newest stored market quote: what the freshness texts tell the age of.
  std::optional<core::Instant> quotes_as_of;
  // The window's tag writes stored when the build began (see `TagWrites`); none: a build
  // that did not count them. Not compared: it says when the rows were read, not what they hold.
  std::optional<uint64_t> tag_writes_stored;
  // The stamp of its notes' read (notes_reads.h), 0 for none; not compared either.
  uint64_t notes_read_at = 0;
  // What `snapshot_digests` (snapshot_digest.h) gives of it, worked out by its builder; zeros
  // for a snapshot made by hand, which the window compares whole. Not compared.
  SnapshotDigests digests;

  friend bool operator==(const PortfolioSnapshot& a, const PortfolioSnapshot& b);
};

// The newest stored market quote's time as RFC 3339 (UTC), the freshness texts' stamp; none
// without a stored quote. A refresh that stored nothing leaves it as it was.
std::optional<std::string> quotes_as_of_text(const PortfolioSnapshot& snapshot);

// The snapshot's money from outside; empty for a null handle.
const core::ledger_cash::OutsideMoney& outside_money_of(const PortfolioSnapshot& snapshot);
// The same money from outside in both: one handle, or two equal ones.
bool same_outside_money(const PortfolioSnapshot& a, const PortfolioSnapshot& b);

// The securities held: one per symbol (exact text; value-only positions share the empty
// one), however many accounts hold it. What the overview's Holdings tile and card count,
// and every summary that says how many holdings there are.
size_t held_security_count(std::span<const PositionRow> positions);

// Whether any value series holds a point: without one the Performance page has nothing to
// draw and the tour says so.
bool has_history(const PortfolioSnapshot& snapshot);

// The summary of a portfolio that holds nothing: "€0.00" and "€0.00 (0.00%)" in the base
// currency, with its own decimals ("¥0").
std::string empty_total_text(core::Currency base);
std::string empty_change_text(core::Currency base);

}  // namespace vek::app::state
