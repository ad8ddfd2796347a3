#pragma once
// What background jobs and flows hand the window through the UI mailbox and the window
// keeps as they sent it: chart series, start-up progress, page results, maintenance,
// reset, import, account, self-update and brokerage outcomes. Records of flows built
// elsewhere are their least forms; the owning flow widens them and the drain moves them
// through unchanged.

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/state/portfolio_snapshot.h"
#include "app/logic/state/view.h"
#include "core/datetime.h"
#include "core/fundamentals/period.h"
#include "core/overview.h"
#include "core/records.h"
#include "core/result.h"
#include "data/repo/fundamentals.h"

namespace vek::app::state {

// A flow's answer: its value, or the message of its failure.
template <class T>
using Outcome = Result<T, std::string>;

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

struct CachedSeries {
  DatedSeries points;           // ascending time
  std::vector<SeriesBar> bars;  // ascending time, one per time
  friend bool operator==(const CachedSeries&, const CachedSeries&) = default;
};

// Replaced whole on every change, so a reader may keep the map it got.
using SeriesCache = std::shared_ptr<const std::map<SeriesKey, CachedSeries>>;
// Security id to the first time the price source has history for it.
using FirstHistoryDates = std::shared_ptr<const std::map<std::string, core::Instant>>;

// --- start-up -----------------------------------------------------------------------

struct StartupState {
  enum class Phase : uint8_t { NotReported, DataLoaded, Complete, Failed };
  Phase phase = Phase::NotReported;
  std::string error;  // Failed only
  friend bool operator==(const StartupState&, const StartupState&) = default;
};

// --- page results -------------------------------------------------------------------

struct PositionDetail {
  std::string security_id;
  std::optional<std::string> account_id;  // none: across accounts
  std::vector<core::Transaction> transactions;
  friend bool operator==(const PositionDetail&, const PositionDetail&) = default;
};

// One page of the transactions listing and the sequence number of the query it answers.
struct TransactionsPageResult {
  uint64_t sequence = 0;
  std::vector<core::Transaction> rows;
  uint64_t total = 0;
  friend bool operator==(const TransactionsPageResult&, const TransactionsPageResult&) = default;
};

struct SecurityResearch {
  std::string security_id;
  std::optional<core::CompanyOverview> overview;
};

struct TagInsights {
  std::vector<std::string> tickers;
  friend bool operator==(const TagInsights&, const TagInsights&) = default;
};

struct MarketEventsEntry {
  std::string symbol;
  std::vector<std::string> event_lines;
  friend bool operator==(const MarketEventsEntry&, const MarketEventsEntry&) = default;
};

struct MarketSnapshotEntry {
  std::string symbol;
  std::vector<core::PriceBar> bars;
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

// The staged import the review page opens (a handle on the import plan).
struct StagedImport {
  uint64_t row_count = 0;
  bool can_commit = false;
  std::optional<View> return_view;  // the page to go back to after the commit
  std::shared_ptr<const void> plan;
};

// A re-parse either replaces the staged import or explains why it could not.
using ReviewUpdate = std::variant<StagedImport, std::string>;

struct ImportSummary {
  std::string text;
  friend bool operator==(const ImportSummary&, const ImportSummary&) = default;
};

struct ImportCompleted {
  std::string summary;
  std::optional<std::string> warnings;
};
struct ImportFailed {
  std::string message;
};
using ImportOutcome = std::variant<ImportCompleted, ImportFailed>;

// --- self-update --------------------------------------------------------------------

struct ReleaseDetails {
  std::string version;
  std::string notes;
  bool notify = false;
  friend bool operator==(const ReleaseDetails&, const ReleaseDetails&) = default;
};

struct UpdateProgress {
  enum class Phase : uint8_t { Idle, Downloading, Installing, Ready, Message };
  Phase phase = Phase::Idle;
  std::string message;  // Message only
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

// A notice a resync may set, clear, or leave as it was.
struct ClearedNotice {};
using NoticeUpdate = std::variant<ClearedNotice, std::string>;

}  // namespace vek::app::state
