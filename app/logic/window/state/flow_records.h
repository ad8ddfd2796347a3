#pragma once
// What background jobs and flows hand the window through the UI mailbox and the window
// keeps as they sent it: chart series, start-up progress, page results, maintenance,
// reset, import, account, self-update and brokerage outcomes. Records of flows built
// elsewhere are their least forms; the owning flow widens them and the drain moves them
// through unchanged.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/kit/state/view.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/by_index.h"
#include "core/datetime.h"
#include "core/filing.h"
#include "core/fundamentals/period.h"
#include "core/import.h"
#include "core/overview.h"
#include "core/records.h"
#include "core/result.h"
#include "data/import_commit/commit.h"
#include "data/repo/fundamentals.h"

namespace vek::app::state {

// Why a flow failed: the message the window shows.
struct FlowError {
  std::string message;
  friend bool operator==(const FlowError&, const FlowError&) = default;
};

// A flow's answer: its value, or its failure.
template <class T>
using Outcome = Result<T, FlowError>;

// --- chart series -------------------------------------------------------------------

enum class SeriesKind : uint8_t { Total, Investment, Named, Benchmark, Security };

// `name` is the series name (Named), "__benchmark_{symbol}__" (Benchmark) or the security
// id (Security); empty otherwise.
struct SeriesKey {
  SeriesKind kind = SeriesKind::Total;
  std::string name;
  friend auto operator<=>(const SeriesKey&, const SeriesKey&) = default;
};

struct SeriesBar {
  int64_t time = 0;  // unix seconds
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  int64_t volume = 0;
  friend bool operator==(const SeriesBar&, const SeriesBar&) = default;
};

// A security's bars as the window keeps them for its whole history: 24 bytes a bar instead
// of 48. Prices are whole numbers of 10^-scale in 32 bits, at the one scale the series needs,
// and times are seconds from the first bar; a series where any number would not come back
// bit for bit keeps its bars as they were given. Read back, every bar is the one stored.
class PackedBars {
 public:
  struct Row {
    int32_t offset = 0;  // seconds after `base_`
    int32_t open = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t close = 0;
    uint32_t volume = 0;
  };

  using Iterator = core::by_index::Iterator<PackedBars, SeriesBar>;

  PackedBars() = default;
  PackedBars(std::initializer_list<SeriesBar> bars) : PackedBars(std::span<const SeriesBar>(bars)) {}
  explicit PackedBars(std::span<const SeriesBar> bars);

  size_t size() const { return rows_.size() + wide_.size(); }
  bool empty() const { return rows_.empty() && wide_.empty(); }
  SeriesBar operator[](size_t i) const;
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }
  // Keeps the bars packed while the new one fits the series' scale, else packs them again.
  void push_back(const SeriesBar& bar);
  std::vector<SeriesBar> unpack() const;
  // Each bar's time is later than the one before.
  bool ascending() const;
  // False when some number did not fit, and the bars are kept as given.
  bool packed() const { return wide_.empty(); }
  size_t heap_bytes() const { return rows_.capacity() * sizeof(Row) + wide_.capacity() * sizeof(SeriesBar); }

  friend bool operator==(const PackedBars& a, const PackedBars& b);

 private:
  bool append_packed(const SeriesBar& bar);

  std::vector<Row> rows_;
  std::vector<SeriesBar> wide_;  // only when the bars do not pack
  int64_t base_ = 0;             // the first bar's time
  uint8_t scale_ = 0;
};

// A series' points as the window keeps them: 8 bytes a point instead of 16, by the rule
// of PackedBars (values in 32 bits at the series' one scale, times from the first point;
// a series that would not come back bit for bit keeps its points as given). A security's
// prices pack; a value or return series mostly does not. Read back, every point is the
// one stored.
class PackedPoints {
 public:
  struct Row {
    int32_t offset = 0;  // seconds after `base_`
    int32_t value = 0;
  };

  using Iterator = core::by_index::Iterator<PackedPoints, DatedPoint>;

  PackedPoints() = default;
  PackedPoints(std::initializer_list<DatedPoint> points) : PackedPoints(DatedSeries(points)) {}
  // Implicit, so a series handed over whole reads as the points it holds.
  PackedPoints(const DatedSeries& points);  // NOLINT(google-explicit-constructor)

  size_t size() const { return rows_.size() + wide_.size(); }
  bool empty() const { return rows_.empty() && wide_.empty(); }
  DatedPoint operator[](size_t i) const;
  DatedPoint front() const { return (*this)[0]; }
  DatedPoint back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }
  // Keeps the points packed while the new one fits the series' scale, else packs them again.
  void push_back(const DatedPoint& point);
  DatedSeries unpack() const;
  // False when some value did not fit, and the points are kept as given.
  bool packed() const { return wide_.empty(); }
  size_t heap_bytes() const { return rows_.capacity() * sizeof(Row) + wide_.capacity() * sizeof(DatedPoint); }

  friend bool operator==(const PackedPoints& a, const PackedPoints& b);

 private:
  std::vector<Row> rows_;
  DatedSeries wide_;  // only when the points do not pack
  int64_t base_ = 0;  // the first point's time
  uint8_t scale_ = 0;
};

struct CachedSeries {
  PackedPoints points;  // ascending time
  PackedBars bars;      // ascending time, one per time
  // The prices' currency as the market-data answer named it, for a chart-only security the
  // snapshot does not list yet; none when not told.
  std::optional<core::Currency> currency = std::nullopt;
  friend bool operator==(const CachedSeries&, const CachedSeries&) = default;
};

// Replaced whole on every change, so a reader may keep the map it got. Entries are shared
// and never changed once published: a new map copies pointers, never a series' bars.
using SeriesEntry = std::shared_ptr<const CachedSeries>;
using SeriesMap = std::map<SeriesKey, SeriesEntry>;
using SeriesCache = std::shared_ptr<const SeriesMap>;

// The cached series under `key`, or null when there is none (or no cache).
const CachedSeries* find_series(const SeriesCache& cache, const SeriesKey& key);
// A cache holding `entries`, each in its own shared entry.
SeriesCache series_cache_of(std::map<SeriesKey, CachedSeries> entries);
// Security id to the first time the price source has history for it.
using FirstHistoryDates = std::shared_ptr<const std::map<std::string, core::Instant>>;

// --- start-up -----------------------------------------------------------------------

// The onboarding overlay's page: the nine tour steps are 0 to 8; 12 is never used.
enum class OnboardingPage : uint8_t {
  Navigation = 0,
  CommandPalette = 1,
  Research = 2,
  Charts = 3,
  Tags = 4,
  Overview = 5,
  Performance = 6,
  Holdings = 7,
  Privacy = 8,
  Welcome = 9,
  Connect = 10,
  Personalize = 11,
  Done = 13,
};

struct StartupState {
  enum class Phase : uint8_t { NotReported, DataLoaded, Complete, Failed };
  Phase phase = Phase::NotReported;
  std::string error;  // Failed only
  friend bool operator==(const StartupState&, const StartupState&) = default;
};

// --- page results -------------------------------------------------------------------

// One account's part of a position: its transactions in the security (trade date, then
// id) and the lot disposals of those sells.
struct PositionAccount {
  std::string account_id;
  std::string label;
  std::vector<core::Transaction> transactions;
  std::vector<core::LotDisposal> disposals;
  friend bool operator==(const PositionAccount&, const PositionAccount&) = default;
};

struct PositionDetail {
  std::string security_id;
  std::string ticker{};                // the security id when there is none
  std::string name{};                  // empty for an unknown security
  std::vector<core::PriceBar> bars{};  // the newest daily bars, oldest first
  std::vector<PositionAccount> accounts{};
  core::Currency currency = core::Currency::USD;
  // The stored live quote's price, the one the holdings table values the position at; none
  // without a quote (offline with no history, the drawer still has it).
  std::optional<core::Decimal> quote{};
  friend bool operator==(const PositionDetail&, const PositionDetail&) = default;
};

// Sums over the matches in one currency; `net` adds every signed amount.
struct CurrencyTotals {
  core::Currency currency = core::Currency::USD;
  core::Decimal bought;
  core::Decimal sold;
  core::Decimal income;
  core::Decimal fees;
  core::Decimal other;
  core::Decimal net;
  uint64_t buy_count = 0;  // the counts of this currency's matches
  uint64_t sell_count = 0;
  uint64_t income_count = 0;
  friend bool operator==(const CurrencyTotals&, const CurrencyTotals&) = default;
};

// Over every transaction the filter keeps, not only the page.
struct TransactionTotals {
  uint64_t count = 0;
  uint64_t buy_count = 0;
  uint64_t sell_count = 0;
  uint64_t income_count = 0;
  std::optional<core::Date> first_date;
  std::optional<core::Date> last_date;
  std::vector<CurrencyTotals> by_currency;  // in order of first occurrence, oldest first
  friend bool operator==(const TransactionTotals&, const TransactionTotals&) = default;
};

// One page of the transactions listing and the sequence number of the query it answers.
struct TransactionsPageResult {
  uint64_t sequence = 0;
  std::vector<TransactionRow> rows;
  uint64_t total = 0;
  TransactionTotals totals{};
  uint64_t offset = 0;                             // of the first row among the matches
  std::map<std::string, uint64_t> account_counts;  // all matches per account id
  friend bool operator==(const TransactionsPageResult&, const TransactionsPageResult&) = default;
};

// A point of a chart series: Unix seconds and the value.
using SeriesPoint = std::pair<int64_t, double>;
using SharedSeries = std::shared_ptr<const std::vector<SeriesPoint>>;

struct HolderKey {
  std::string kind;
  std::string holder;
  friend auto operator<=>(const HolderKey&, const HolderKey&) = default;
};

// What the security page's research modules show: local data first, then the refreshed.
struct SecurityResearch {
  std::optional<core::CompanyOverview> overview;
  std::vector<core::PriceBar> prices;
  std::optional<core::Quote> quote;  // stored live; the header weighs it against the last bar
  std::vector<core::PriceBar> benchmark_prices;
  std::string benchmark_symbol;
  std::vector<std::pair<core::Date, uint64_t>> short_interest;  // oldest first
  std::map<HolderKey, std::vector<std::pair<core::Date, core::Decimal>>> holders;
  bool prices_pending = false;
};

// The holder snapshots of one symbol by (kind, holder), each oldest first.
struct HolderSnapshots {
  std::string symbol;
  std::map<HolderKey, std::vector<std::pair<core::Date, core::Decimal>>> holders;
  friend bool operator==(const HolderSnapshots&, const HolderSnapshots&) = default;
};

// The bars a chart asked for, with the number of its request, in the service's order.
struct PriceBars {
  uint64_t sequence = 0;
  std::string symbol;
  std::string interval;
  std::vector<core::PriceBar> bars;
  friend bool operator==(const PriceBars&, const PriceBars&) = default;
};

// A tag's chart draws its first twelve members; the members table shows every member's trend.
inline constexpr size_t kChartedTagMembers = 12;

struct TagInsights {
  std::vector<std::pair<std::string, SharedSeries>> members;  // ticker, series: the charted members
  // The members past the charted ones, with their last weeks only: the table's trend lines.
  std::vector<std::pair<std::string, SharedSeries>> sparklines;
  std::optional<std::pair<std::string, SharedSeries>> benchmark;
  friend bool operator==(const TagInsights&, const TagInsights&) = default;
};

// One marker of the chart's event ribbon: a company's earnings or a filing.
struct ChartEvent {
  enum class Kind : uint8_t { Earnings, Filing };
  Kind kind = Kind::Earnings;
  int64_t time = 0;  // Unix seconds, 00:00 UTC of `date`
  core::Date date{};
  // Earnings
  std::string period;
  std::optional<core::Decimal> eps_actual;
  std::optional<core::Decimal> eps_estimate;
  bool upcoming = false;
  // Filing
  std::string form;
  core::FilingFamily family;
  std::string accession;
  std::optional<core::Date> report_date;
  std::string url;
  friend bool operator==(const ChartEvent&, const ChartEvent&) = default;
};

struct MarketEventsEntry {
  std::string symbol;
  std::vector<ChartEvent> events;  // by time
  friend bool operator==(const MarketEventsEntry&, const MarketEventsEntry&) = default;
};

struct MarketSnapshotEntry {
  std::optional<double> change_pct;
  std::string symbol;
  std::string label;
  std::string last;                  // two decimals; empty without a quote
  std::optional<std::string> as_of;  // RFC 3339, with a quote only
  SharedSeries series;               // by time; null or empty without bars
  friend bool operator==(const MarketSnapshotEntry&, const MarketSnapshotEntry&) = default;
};

struct FundamentalsPeriods {
  std::string symbol;
  std::vector<core::FundamentalPeriod> periods;
};
struct FundamentalsOverview {
  std::string symbol;
  std::optional<core::CompanyOverview> overview;
};
struct FundamentalsFilings {
  std::string symbol;
  std::vector<data::repo::Filing> filings;
};

// The window's per-symbol market-data caches; each replaced whole on change.
using OverviewCache = std::shared_ptr<const std::map<std::string, core::CompanyOverview>>;
using MarketEventMap = std::shared_ptr<const std::map<std::string, MarketEventsEntry>>;
using MarketSnapshotMap = std::shared_ptr<const std::map<std::string, MarketSnapshotEntry>>;
using PeriodsCache = std::shared_ptr<const std::map<std::string, std::vector<core::FundamentalPeriod>>>;
using FilingsCache = std::shared_ptr<const std::map<std::string, std::vector<data::repo::Filing>>>;

// --- maintenance and reset ------------------------------------------------------------

struct StorageStats {
  uint64_t data_dir_bytes = 0;
  uint64_t page_size = 0;
  uint64_t page_count = 0;
  uint64_t freelist_count = 0;
  core::Instant measured_at{};
  friend bool operator==(const StorageStats&, const StorageStats&) = default;
};

struct Compacted {
  uint64_t size_before = 0;
  uint64_t size_after = 0;
  double seconds = 0;
};
struct Pruned {
  uint64_t prices = 0;
  uint64_t quotes = 0;
  uint64_t intraday_bars = 0;
  uint64_t audit_rows = 0;
};
struct MaintenanceFailed {
  std::string message;
};
using MaintenanceResult = std::variant<Compacted, Pruned, MaintenanceFailed>;

enum class BrokerageDelete : uint8_t { Failed, Deleted, NoUser };

struct DataResetReport {
  std::vector<std::string> failed_keychain_entries;
  std::optional<double> elapsed_seconds;
  uint64_t rows_deleted = 0;
  uint64_t keychain_removed = 0;
  BrokerageDelete brokerage = BrokerageDelete::NoUser;
};

// --- statement import -----------------------------------------------------------------
//
// What the import threads hand the window (the mailbox slots in brackets) and the window
// hands them back. Plans, statements and texts are shared read-only; nothing here is
// changed once built.

// A planned import waiting for review [staged_import; a re-map's in review_update]. The
// plan holds the parsed statement.
struct StagedImport {
  std::shared_ptr<const core::import::ImportPlan> plan{};  // the base plan, default decisions
  core::LocalDateTime staged_at{};                         // when the plan was built
  // The decoded file text, kept so the columns can be mapped again; null for OFX and QFX.
  std::shared_ptr<const std::string> raw_text{};
  uint64_t file_size = 0;           // bytes, shown by the review; 0 when unknown
  std::optional<View> return_view;  // the page current when the import started
  friend bool operator==(const StagedImport&, const StagedImport&) = default;
};

// A re-map either replaces the staged import or says why it could not.
using ReviewUpdate = std::variant<StagedImport, std::string>;

// The review's plan of a large statement, derived on a thread of its own [review_plan]: the
// derivation it answers and the staged plan rebuilt with the decisions.
struct DerivedPlan {
  uint64_t generation = 0;
  std::shared_ptr<const core::import::ImportPlan> plan{};
};

// A committed import, which the review can show read-only [import_summary].
struct ImportSummary {
  std::string message;                        // the run's result message, as the activity log has it
  core::import::ImportDecisions decisions{};  // what the commit used
  std::shared_ptr<const core::import::ImportPlan> plan{};  // the base plan the commit used
  core::LocalDateTime committed_at{};
  data::import_commit::CommitSummary summary{};
  uint64_t file_size = 0;  // from the staged import
  // The run's activity-log entry, which opens this review again while it is the last one.
  uint64_t activity_sequence = 0;
  friend bool operator==(const ImportSummary&, const ImportSummary&) = default;
};

// How a run ended, for its toast [import_outcome]. `warnings` is already wrapped
// ("…; see the Activity Log").
struct ImportCompleted {
  std::string summary;
  std::optional<std::string> warnings;
};
struct ImportFailed {
  std::string message;
};
using ImportOutcome = std::variant<ImportCompleted, ImportFailed>;

// What the review's re-map asks of the import flow: read the kept text again under
// `column_map` (none: the defaults) and plan it afresh.
struct ColumnMapRequest {
  std::optional<core::CsvColumnMap> column_map;
  std::shared_ptr<const core::import::ImportPlan> plan;  // the staged plan
  std::shared_ptr<const std::string> raw_text;           // null for OFX and QFX
  bool remember = false;                                 // store the map for the header row the re-read finds
  bool look_up_online = true;                            // let the planning look new symbols up
  std::optional<View> return_view;
};

// --- accounts ---------------------------------------------------------------------------

// One row of the accounts list, as the brokerage connections state delivers it: one per
// stored account, in the order the accounts are stored.
struct AccountListRow {
  std::string id;
  std::string type_label{};  // "Brokerage", "Roth IRA", … or a custom type's own text
  std::string institution{};
  std::string last_synced{};              // the last brokerage sync, local "%Y-%m-%d %H:%M", or "Never"
  std::optional<std::string> nickname{};  // for a linked account the brokerage's own name
  std::optional<std::string> display_name{};
  // The name pickers and groupings give the account when another one reads alike ("Brokerage
  // · Broker 1 (2)"); empty when its own name already tells it apart.
  std::string alike_name{};
  std::optional<std::string> color{};  // a TagColor key
  uint64_t transaction_count = 0;
  std::optional<core::Date> latest_snapshot{};  // the newest dated positions
  bool tracking = false;                        // true: snapshot tracking, false: ledger
  core::LinkedVia linked_via = core::LinkedVia::Manual;
  friend bool operator==(const AccountListRow&, const AccountListRow&) = default;
};

// Who opened the new-account form; the form treats them alike except Onboarding, which
// preselects snapshot tracking.
enum class AccountFormRequest : uint8_t { NewFromAccounts, NewFromSettings, NewFromCommand, Onboarding };

// What the change-tracking dialog is opened for.
struct TrackingDialogRequest {
  std::string account_id;
  std::string account_label;  // the name shown in the title
  uint64_t transaction_count = 0;
  bool snapshot = false;  // tracked by snapshots now
  friend bool operator==(const TrackingDialogRequest&, const TrackingDialogRequest&) = default;
};

// --- self-update --------------------------------------------------------------------

// What a release check found: the offered version, how it stands to this build (0 up to
// date, 1 an update is available, 2 an update is required) and when it was looked at.
struct ReleaseDetails {
  std::string version;
  std::string notes;
  bool notify = false;
  uint8_t outcome = 1;
  std::string checked_at{};  // local, "2026-03-01 09:05"
  friend bool operator==(const ReleaseDetails&, const ReleaseDetails&) = default;
};

// The in-app update's phase; the phase's number is the window's update flow state.
struct UpdateProgress {
  enum class Phase : uint8_t { Idle, Preparing, Downloading, Verifying, Ready, Failed };
  Phase phase = Phase::Idle;
  std::string message{};      // Failed only
  uint64_t downloaded = 0;    // Downloading only
  uint64_t total = 0;         // Downloading only
  std::string bundle_path{};  // Ready only: the installed folder to relaunch
  friend bool operator==(const UpdateProgress&, const UpdateProgress&) = default;
};

// --- brokerage link and sync --------------------------------------------------------------

struct LinkedAccount {
  std::string account_id;
  std::string name;
  friend bool operator==(const LinkedAccount&, const LinkedAccount&) = default;
};

struct ConnectionStatus {
  std::string connection_id;
  std::string status;
  friend bool operator==(const ConnectionStatus&, const ConnectionStatus&) = default;
};

struct SyncDetails {
  std::string first;
  std::string second;
  uint64_t accounts = 0;
  uint64_t transactions = 0;
  friend bool operator==(const SyncDetails&, const SyncDetails&) = default;
};

// The last brokerage sync attempt: when (as stored), whether the scheduler started it, the
// error when it failed, and how many attempts in a row have failed.
struct BrokerageSyncAttempt {
  std::string at;
  bool automatic = false;
  std::optional<std::string> error;
  uint32_t consecutive_failures = 0;
  friend bool operator==(const BrokerageSyncAttempt&, const BrokerageSyncAttempt&) = default;
};

// How far one linked account's transaction history is synced: the date it is synced through
// (normally "%Y-%m-%d"; none before the first transaction sync completed), its latest known
// activity, and what the history lacks.
struct TransactionSyncRow {
  std::string label;
  std::vector<std::string> missing_trades;
  std::optional<std::string> synced_through;
  std::optional<std::string> latest_activity;
  friend bool operator==(const TransactionSyncRow&, const TransactionSyncRow&) = default;
};

// A notice a resync may set, clear, or leave as it was.
struct ClearedNotice {};
using NoticeUpdate = std::variant<ClearedNotice, std::string>;

}  // namespace vek::app::state
