/*
 * Checks the texts and rows that the settings page shows for storage, the database, memory and the
 * session counters. Small builders make directory scans and database statistics in memory, so most
 * tests pass made-up figures to a formatting function and compare the finished texts. Two tests go
 * further: one fills a real AppState and reads its cache counts back, the other sends requests
 * over loopback to a fake server. The perf counters belong to the process, not to a test, so the
 * round-trip test compares with a count taken beforehand. Tests that print local dates or times
 * hold a LocalZone while they run.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "app/logic/pages/settings/usage.h"
#include "app/logic/support/perf/perf.h"
#include "app/logic/window/state/app_state.h"
#include "data/net/transport.h"
#include "data/tests/fake_http_server.h"
#include "reactive/reactive.h"

namespace vek::app::settings {
namespace {

using namespace std::chrono;
constexpr uint64_t kMB = 1024 * 1024;

// Five hours behind UTC for the test's length; no zone files needed.
struct LocalZone {
  // In the POSIX form of TZ a positive offset lies west of Greenwich, so 5 means UTC-5. No
  // daylight rule follows the name, so January and March dates shift by the same five hours. tzset
  // makes the C library read the variable again.
  LocalZone() {
    ::setenv("TZ", "XST5", 1);
    ::tzset();
  }
  // Removes TZ instead of putting an earlier value back, so the code that runs afterwards gets the
  // system's default zone.
  ~LocalZone() {
    ::unsetenv("TZ");
    ::tzset();
  }
};

DataDirEntry entry(std::string name, uint64_t size, DataDirKind kind, std::optional<core::Instant> at = {}) {
  DataDirEntry e;
  e.name = std::move(name);
  e.size_bytes = size;
  e.kind = kind;
  e.modified = at;
  return e;
}

DataDirScan scan_of(std::vector<DataDirEntry> entries) {
  DataDirScan scan;
  scan.root = "/data";
  // The sum has to be taken before the next statement moves the vector away. It makes total_bytes
  // agree with the entries, which the bar fractions and size labels are worked out from.
  for (const auto& e : entries) scan.total_bytes += e.size_bytes;
  scan.entries = std::move(entries);
  return scan;
}

// The file is 1000 pages of 4096 bytes, 4,096,000 in all, and the 250 free pages make up 1,024,000
// of them, a quarter. The expected size and reclaimable texts come from these figures.
data::repo::StorageStats stats_with(size_t tables) {
  data::repo::StorageStats stats;
  stats.page_size = 4096;
  stats.page_count = 1000;
  stats.freelist_count = 250;
  // Sizes fall while row counts rise: of 12 tables, t0 has 1,000 rows in 12 KB and t11 has 1,011
  // rows in 1 KB. A list ordered by rows instead of size would therefore come out reversed.
  for (size_t i = 0; i < tables; ++i)
    stats.tables.push_back({"t" + std::to_string(i), 1000 + i, static_cast<uint64_t>((tables - i) * 1024)});
  return stats;
}

TEST(UsageTexts, HeaderStartupAndFailures) {
  // A null snapshot stands for a scan that has not come back yet, and must read differently from a
  // snapshot that came back without a directory scan.
  EXPECT_EQ(data_dir_size_label(nullptr), "Scanning…");
  services::UsageSnapshot report;
  EXPECT_EQ(data_dir_size_label(&report), "\u2014") << "a failed walk measured nothing";
  report.data_dir = scan_of({entry("vek.db", 1024, DataDirKind::Database)});
  EXPECT_EQ(data_dir_size_label(&report), "1.0 KB on disk");

  EXPECT_EQ(last_startup_label(std::nullopt), "Last startup: Never");
  EXPECT_EQ(last_startup_label("812 ms — 3 accounts"), "Last startup: 812 ms — 3 accounts");
  EXPECT_EQ(scan_failure_text(""), "Data directory could not be scanned: unknown error");
  EXPECT_EQ(scan_failure_text("/d: Permission denied"),
            "Data directory could not be scanned: /d: Permission denied");
  EXPECT_EQ(stats_failure_text(""), "Database statistics unavailable: unknown error");
}

TEST(UsageTexts, StatusLineFollowsBusyThenTheOutcome) {
  EXPECT_EQ(database_status(false, std::nullopt), DatabaseStatus{});
  // Busy is tested first: the earlier failure is still passed in, yet neither its text nor its
  // error flag shows while work is running.
  EXPECT_EQ(database_status(true, state::MaintenanceFailed{"disk full"}),
            (DatabaseStatus{"Working…", false}));
  EXPECT_EQ(database_status(false, state::MaintenanceFailed{"disk full"}),
            (DatabaseStatus{"Action failed: disk full", true}));
  // The file went from 1024 to 4096 bytes, so before minus after would be below zero and is held
  // at 0 B. The 0.44 seconds are printed with one decimal.
  EXPECT_EQ(database_status(false, state::Compacted{1024, 4096, 0.44}).text,
            "Compacted database: 1.0 KB to 4.0 KB (0 B reclaimed, 0.4s)")
      << "a compaction that grew the file reclaims nothing";
  // A zero count is still written out, and the fourth value has no place in the text.
  EXPECT_EQ(database_status(false, state::Pruned{3, 0, 12, 1}),
            (DatabaseStatus{"Pruned 3 price rows, 0 live quotes, 12 intraday bars", false}));
}

TEST(UsageStorage, KindRowsSkipEmptyKindsKeepTheOrderAndClampTheBar) {
  const DataDirEntry entries[] = {
      entry("notes", 1, DataDirKind::Other),
      entry("attachments", 0, DataDirKind::Attachments),
      entry("vek.db", 2, DataDirKind::Database),
      entry("vek.db-wal", 1536, DataDirKind::WriteAheadLog),
  };
  const DataDirKind all[] = {DataDirKind::Database, DataDirKind::WriteAheadLog, DataDirKind::Attachments,
                             DataDirKind::Other};
  // Rows come in the order of the kinds passed first, not of the entries, which are shuffled here.
  // The total of 3 is deliberately smaller than the log's 1536 bytes: 1536 / 3 would be a bar 512
  // times too wide.
  auto rows = storage_kind_rows(all, entries, 3);
  ASSERT_EQ(rows.size(), 3U) << "the empty attachments folder has no row";
  EXPECT_EQ(rows[0].label, "Database");
  EXPECT_DOUBLE_EQ(rows[0].fraction, 2.0 / 3.0);
  EXPECT_EQ(rows[1].label, "Write-ahead log");
  EXPECT_EQ(rows[1].size, "1.5 KB");
  EXPECT_DOUBLE_EQ(rows[1].fraction, 1.0) << "more than the total is a full bar, never wider";
  EXPECT_EQ(rows[2].label, "Other");
  EXPECT_DOUBLE_EQ(rows[2].fraction, 1.0 / 3.0);

  // This form takes kinds and total from the scan itself. An empty scan has a total of zero and
  // gives no rows, so no fraction is worked out from it.
  EXPECT_TRUE(storage_kind_rows(scan_of({})).empty());
  auto only_db = storage_kind_rows(scan_of({entry("vek.db", 5000, DataDirKind::Database)}));
  ASSERT_EQ(only_db.size(), 1U);
  EXPECT_DOUBLE_EQ(only_db[0].fraction, 1.0);
}

TEST(UsageStorage, BackupsAreSortedBySizeAndTitledWithTheirSum) {
  LocalZone zone;
  // 03:00 UTC on January 2 is 22:00 on January 1 at UTC-5, so a date formatted in UTC would be a
  // day late.
  const core::Instant jan2 = sys_days{year{2026} / 1 / 2} + hours{3};  // Jan 1 locally
  auto scan = scan_of({
      entry("vek.db", 50 * kMB, DataDirKind::Database),
      entry("vek.db.age.bak", 10 * kMB, DataDirKind::Backup, jan2),
      entry("vek.db.damaged-1", 20 * kMB, DataDirKind::RecoveryArtifact, jan2),
      entry("vek.db.age.bak2", 30 * kMB, DataDirKind::Backup),
  });
  // Backups and recovery artifacts share the block, and the live database is left out of its sum:
  // 10 + 20 + 30 is 60 MB, not 110. The entries are given smallest first, so the rows show that
  // sorting took place.
  auto block = backups_block(scan);
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(block->title, "Backups and recovery artifacts (60.0 MB)");
  ASSERT_EQ(block->rows.size(), 3U);
  EXPECT_EQ(block->rows[0].label, "vek.db.age.bak2");
  EXPECT_EQ(block->rows[0].cells[2].text, "—") << "no modification time";
  EXPECT_EQ(block->rows[1].label, "vek.db.damaged-1");
  EXPECT_EQ(block->rows[1].cells[0], (UsageCell{"Recovery artifact", true}));
  EXPECT_EQ(block->rows[1].cells[1], (UsageCell{"20.0 MB", false}));
  EXPECT_EQ(block->rows[1].cells[2].text, "Jan 1, 2026");
  EXPECT_EQ(block->rows[2].cells[1].text, "10.0 MB");

  // With nothing to list there is no block at all, rather than one with a title and no rows.
  EXPECT_FALSE(backups_block(scan_of({entry("vek.db", 1, DataDirKind::Database)})).has_value());
}

TEST(UsageDatabase, FiguresAndTheLargestTables) {
  // Both files have the write-ahead log kind, so their sizes are added for one figure: 2048 + 1024
  // bytes is 3.0 KB.
  auto scan = scan_of({entry("vek.db-wal", 2048, DataDirKind::WriteAheadLog),
                       entry("vek.db-shm", 1024, DataDirKind::WriteAheadLog)});
  auto twelve = database_figures(stats_with(12), &scan);
  ASSERT_EQ(twelve.values.size(), 4U);
  EXPECT_EQ(twelve.values[0], (UsageValueRow{"Database size", "3.9 MB"}));
  EXPECT_EQ(twelve.values[1], (UsageValueRow{"Reclaimable by compacting", "1000.0 KB (25% free pages)"}));
  EXPECT_EQ(twelve.values[2], (UsageValueRow{"Write-ahead log", "3.0 KB"}));
  EXPECT_EQ(twelve.values[3], (UsageValueRow{"Rows", "12,066 across 12 tables"}));
  // Eight tables are listed by themselves and the rest share one closing row. Here t8 to t11 are
  // folded: 1,008 + 1,009 + 1,010 + 1,011 is 4,038 rows, and 4 + 3 + 2 + 1 is 10 KB.
  ASSERT_EQ(twelve.tables.size(), 9U);
  // 78 KB of tables: the largest is 12 KB, the four left 10 KB.
  EXPECT_EQ(twelve.tables[0],
            (UsageTableRow{"t0", {{"1,000", false}, {"12.0 KB", false}, {"15%", true}}, false}));
  EXPECT_EQ(twelve.tables[8],
            (UsageTableRow{"4 other tables", {{"4,038", true}, {"10.0 KB", true}, {"13%", true}}, true}));

  auto eight = database_figures(stats_with(8), nullptr);
  EXPECT_EQ(eight.tables.size(), 8U) << "exactly eight tables have no remainder row";
  EXPECT_EQ(eight.values[2].value, "\u2014") << "no scan: the log's size is not known";

  data::repo::StorageStats empty;
  auto none = database_figures(empty, nullptr);
  EXPECT_EQ(none.values[1].value, "0 B (0% free pages)") << "an empty database divides by nothing";
  EXPECT_TRUE(none.tables.empty());
}

TEST(UsageMemory, UnavailableFiguresAndCacheCounts) {
  auto missing = memory_rows(std::nullopt);
  EXPECT_EQ(missing[0], (UsageValueRow{"Resident memory", "Unavailable"}));
  EXPECT_EQ(missing[1], (UsageValueRow{"Peak resident memory", "Unavailable"}));
  auto known = memory_rows(services::ProcessMemory{1023, 1024});
  EXPECT_EQ(known[0].value, "1023 B");
  EXPECT_EQ(known[1].value, "1.0 KB");
  // The unit is chosen from the byte count before rounding: 1,048,575 bytes are still below a
  // megabyte, and 1023.999 KB then rounds to 1024.0.
  auto megabyte = memory_rows(services::ProcessMemory{1'048'575, 1'048'576});
  EXPECT_EQ(megabyte[0].value, "1024.0 KB") << "one byte short of a megabyte";
  EXPECT_EQ(megabyte[1].value, "1.0 MB");

  CacheCounts counts;
  counts.fundamentals_symbols = 12;
  counts.periods = 480;
  counts.filings = 1250;
  counts.holdings_rows = 4321;
  auto rows = cache_rows(counts);
  // Six rows are returned though counts were set for two of them, so a cache with nothing in it
  // keeps its row.
  ASSERT_EQ(rows.size(), 6U);
  EXPECT_EQ(rows[0], (UsageValueRow{"Fundamentals", "12 symbols, 480 periods, 1,250 filings"}));
  EXPECT_EQ(rows[4], (UsageValueRow{"Holdings rows", "4,321"}));
}

// The section counts the rows the Holdings page is built from, the bars of the security
// page's two series and the stored live quotes, whatever else is loaded.
TEST(UsageMemory, HoldingsRowsAreTheLoadedRows) {
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    state::AppState s = state::AppState::create_empty();
    const UsageInputs none = run_usage_inputs(s.status, s.loaded, s.portfolio, s.flows, *s.shared);
    EXPECT_EQ(none.caches().holdings_rows, 0u);
    s.portfolio.holding_rows.set(std::vector<state::HoldingRow>(3));
    auto research = std::make_shared<state::SecurityResearch>();
    research->prices.resize(1200);
    research->benchmark_prices.resize(1100);
    s.loaded.security_research.set(research);
    const UsageInputs three = run_usage_inputs(s.status, s.loaded, s.portfolio, s.flows, *s.shared);
    const auto rows = cache_rows(three.caches());
    EXPECT_EQ(rows[4], (UsageValueRow{"Holdings rows", "3"}));
    EXPECT_EQ(rows[5], (UsageValueRow{"Security detail bars", "2,300"})) << "the security page's two series";

    // Live quotes are the securities with a stored quote (a row of the quote table each), not
    // the market card's tickers nor the securities without a quote.
    s.portfolio.portfolio_snapshot.update([](state::PortfolioSnapshot& snap) {
      // Three securities have a quote row but only s1 and s3 have a price text. The market card
      // below also gets three tickers, so counting either wrong source would give 3 instead of 2.
      for (const char* id : {"s1", "s2", "s3"}) snap.quote_rows[id].security_id = id;
      snap.quote_rows["s1"].price_text = "$10.00";
      snap.quote_rows["s3"].price_text = "$7.50";
    });
    s.loaded.market_snapshots.set(std::make_shared<const std::map<std::string, state::MarketSnapshotEntry>>(
        std::map<std::string, state::MarketSnapshotEntry>{{"^GSPC", {}}, {"^VIX", {}}, {"DX-Y.NYB", {}}}));
    const auto quoted =
        cache_rows(run_usage_inputs(s.status, s.loaded, s.portfolio, s.flows, *s.shared).caches());
    EXPECT_EQ(quoted[2], (UsageValueRow{"Live quotes", "2"}));
  });
  scope.dispose();
}

// A round trip is a request a server answered, a failing status too; one that reached no
// server (nothing listening, as offline) is not counted.
TEST(UsageSessionCounters, ARoundTripIsARequestAServerAnswered) {
  uint16_t gone_port = 0;
  {
    // This server exists only to obtain a port number. It is destroyed at the end of the block,
    // which leaves a port where nothing listens.
    data::testing::FakeHttpServer gone;
    gone_port = gone.port();
  }
  data::testing::FakeHttpServer server;
  data::testing::FakeAnswer missing = data::testing::answer_text("no");
  missing.status = 404;
  server.on("/x", missing);
  const auto send_to = [](uint16_t port, const std::string& url) {
    data::net::NetEnvironment env = data::net::NetEnvironment::loopback(port);
    data::net::ClientSettings settings;
    settings.name = "test";
    auto client = data::net::build_client(env, settings);
    EXPECT_TRUE(client.ok());
    data::net::Request r;
    r.url = url;
    return data::net::send(*client, r).ok();
  };
  // This is the process-wide counter, which other tests may have raised already, so the checks
  // below use the difference from before.
  perf::RequestCounter& trips = perf::round_trips(perf::RoundTrip::PriceHistory);
  const uint64_t before = trips.count();
  // count_round_trip hands back the result of the call it wraps, and a false result leaves the
  // counter as it was.
  EXPECT_FALSE(perf::count_round_trip(perf::RoundTrip::PriceHistory, [&] {
    return send_to(gone_port, "http://127.0.0.1:" + std::to_string(gone_port) + "/x");
  }));
  EXPECT_EQ(trips.count(), before) << "nothing answered";
  EXPECT_TRUE(perf::count_round_trip(perf::RoundTrip::PriceHistory,
                                     [&] { return send_to(server.port(), server.url("/x")); }));
  EXPECT_EQ(trips.count(), before + 1) << "a 404 is an answer";
  EXPECT_EQ(round_trip_rows()[1].value, std::to_string(before + 1));
}

TEST(UsageSessionCounters, StagesRoundTripsAndTheFootnote) {
  const auto rows = stage_rows();
  ASSERT_EQ(rows.size(), 7U) << "every stage, run or not";
  EXPECT_EQ(rows[0].label, "Security open, first data");
  EXPECT_EQ(rows[5].label, "UI mailbox drain");
  EXPECT_EQ(rows[6].label, "Overview widget derivation");
  EXPECT_EQ(&perf::ui_mailbox_drain(), &perf::stage(perf::PerfStage::UiMailboxDrain))
      << "the drain records where the section reads";

  perf::PerfMetric fresh("fresh");
  EXPECT_EQ(stage_row("Fresh", fresh).cells,
            (std::vector<UsageCell>{{"0", true}, {"—", true}, {"—", true}, {"—", true}}))
      << "a stage that never ran";
  perf::PerfMetric once("once");
  once.add(7);
  EXPECT_EQ(stage_row("Once", once).cells,
            (std::vector<UsageCell>{{"1", true}, {"7 ms", false}, {"7 ms", false}, {"7 ms", false}}));
  perf::PerfMetric three("three");
  // The longest run, 4 ms, is added in the middle, so the last cell cannot be showing merely the
  // first or the latest run.
  for (uint64_t ms : {3, 4, 3}) three.add(ms);
  EXPECT_EQ(stage_row("Three", three).cells,
            (std::vector<UsageCell>{{"3", true}, {"3 ms", false}, {"3 ms", false}, {"4 ms", false}}))
      << "10 ms over 3 runs averages 3 ms";
  perf::PerfMetric many("many");
  for (int i = 0; i < 1200; ++i) many.add(1);
  EXPECT_EQ(stage_row("Many", many).cells[0].text, "1,200");

  const auto trips = round_trip_rows();
  ASSERT_EQ(trips.size(), 3U);
  EXPECT_EQ(trips[1].label, "Price history fetches");

  LocalZone zone;
  // 20:07:42 UTC is 15:07:42 at UTC-5. The scan's 1,234,900 microseconds are 1234.9 ms and are cut
  // to 1234, not rounded up.
  const core::Instant at = sys_days{year{2026} / 3 / 4} + hours{20} + minutes{7} + seconds{42};
  EXPECT_EQ(counters_footnote(at, microseconds{1'234'900}),
            "Counters reset when Vek restarts. Scanned 3:07:42 PM in 1234 ms.");
  // 05:00 UTC is local midnight, which the twelve-hour clock writes as 12, not 0.
  EXPECT_EQ(counters_footnote(sys_days{year{2026} / 3 / 4} + hours{5}, nanoseconds{0}),
            "Counters reset when Vek restarts. Scanned 12:00:00 AM in 0 ms.");
}

}  // namespace
}  // namespace vek::app::settings
