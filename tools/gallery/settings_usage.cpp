// The Usage settings section: before the first measurement, a measurement of the M
// portfolio's folder, a walk that failed, a database without statistics, a compaction
// running, its outcome, a failed action, and the page column of a 720 px window.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/settings/usage.h"
#include "app/logic/support/perf/perf.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/settings/usage_view.h"
#include "core/datetime.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace settings_usage_parts {

namespace logic = app::settings;
using app::settings::DataDirKind;
using app::theme::Length;
using app::theme::StyleRecord;
// Binary megabytes, 1,048,576 bytes, in 64 bits: `48 * kMB + 310 * 1024` is 50,649,088.
constexpr uint64_t kMB = 1024 * 1024;

// The defaults describe the plain loaded state, so `{}` is that state and each other one sets a
// single field.
struct UsageShot {
  // False leaves the report null and also marks the section busy, see `usage_inputs`.
  bool measured = true;
  bool scan_failed = false;
  bool stats_missing = false;
  bool busy = false;
  // Empty while no maintenance action has ended; otherwise it holds either a compaction's figures
  // or a failure's text.
  std::optional<state::MaintenanceResult> outcome;
};

app::settings::DataDirEntry entry(std::string name, uint64_t size, DataDirKind kind, bool dir = false) {
  app::settings::DataDirEntry e;
  // Read before `name` is moved on the next line; the other way round the path would be built from
  // a moved-from string.
  e.path = "/home/you/.local/share/vek/" + name;
  e.name = std::move(name);
  e.size_bytes = size;
  e.kind = kind;
  e.is_dir = dir;
  // Dereferenced unchecked, so the literal has to stay a well-formed RFC 3339 time. Being fixed,
  // it gives the same entry on each run.
  e.modified = *core::parse_rfc3339("2026-03-02T18:20:00Z");
  return e;
}

// The folder walk and the database statistics each hold either a value or an error, so one can
// fail while the other is still shown. Memory, time and duration are filled in whichever of them
// failed.
std::shared_ptr<const services::UsageSnapshot> report_of(const UsageShot& shot) {
  auto report = std::make_shared<services::UsageSnapshot>();
  if (shot.scan_failed) {
    report->data_dir = Err(services::UsageError{"/home/you/.local/share/vek/attachments: Permission denied"});
  } else {
    app::settings::DataDirScan scan;
    scan.root = "/home/you/.local/share/vek";
    // Listed from the largest to the smallest, with one entry at least of each kind used; a new
    // one should keep that order if the picture is to stay as it is read now.
    scan.entries = {
        entry("vek.db", 48 * kMB + 310 * 1024, DataDirKind::Database),
        entry("notes", 21 * kMB + 77 * 1024, DataDirKind::Other, true),
        entry("index", 17 * kMB + 600 * 1024, DataDirKind::SearchIndex, true),
        entry("vek.db.damaged-1", 12 * kMB, DataDirKind::RecoveryArtifact),
        entry("vek.db-wal", 4 * kMB + 120 * 1024, DataDirKind::WriteAheadLog),
        entry("attachments", 2 * kMB + 12 * 1024, DataDirKind::Attachments, true),
        entry("vek.db-shm", 32 * 1024, DataDirKind::WriteAheadLog),
        entry("user.toml", 2 * 1024 + 312, DataDirKind::Config),
    };
    // Summed from the entries, so the total follows any change to the list: here 110,232,888
    // bytes, a little over 105 MB. It has to run before the scan is moved into the report.
    for (const auto& e : scan.entries) scan.total_bytes += e.size_bytes;
    report->data_dir = std::move(scan);
  }
  if (shot.stats_missing) {
    report->storage = Err(services::UsageError{""});
  } else {
    data::repo::StorageStats stats;
    // 12,390 pages of 4,096 bytes are 50,749,440 bytes, about 48.4 MB, close to the size of the
    // `vek.db` entry above; the 1,420 free pages are about 5.5 MB of it.
    stats.page_size = 4096;
    stats.page_count = 12'390;
    stats.freelist_count = 1'420;
    const char* names[] = {"prices",   "intraday_bars", "transactions", "filings",    "fundamental_periods",
                           "holdings", "market_events", "audit_log",    "securities", "notes_index",
                           "tags",     "accounts"};
    uint64_t bytes = 18 * kMB;
    uint64_t rows = 412'880;
    // Each table gets 5/8 of the bytes and 3/5 of the rows of the one before, so the names run
    // from largest to smallest. Multiplying before dividing matters in whole numbers, as 5 / 8
    // alone would be 0. Bytes go 18 MB, 11.25 MB, about 7 MB; rows go 412,880, 247,728, 148,636.
    for (const char* name : names) {
      stats.tables.push_back({name, rows, bytes});
      bytes = bytes * 5 / 8;
      rows = rows * 3 / 5;
    }
    report->storage = std::move(stats);
  }
  report->memory = services::ProcessMemory{212 * kMB + 400 * 1024, 268 * kMB};
  report->measured_at = *core::parse_rfc3339("2026-03-05T15:07:42Z");
  report->duration = std::chrono::microseconds(184'300);
  return report;
}

logic::UsageInputs usage_inputs(const UsageShot& shot) {
  logic::UsageInputs in;
  // A null report stands for no measurement yet, apart from a report whose parts failed.
  in.report = reactive::create_signal(shot.measured ? report_of(shot) : nullptr);
  // A first measurement counts as work too: measuring is busy without a report, working is busy
  // with one, and the remaining states are idle.
  in.busy = reactive::create_signal(shot.busy || !shot.measured);
  in.outcome = reactive::create_signal(shot.outcome);
  // One handler that does nothing serves all three actions, so no button measures or compacts
  // anything.
  const auto noop = std::make_shared<const std::function<void()>>([] {});
  in.actions = {noop, noop, noop};
  in.last_startup = reactive::create_signal(std::optional<std::string>("812 ms — 2026-03-05 09:14"));
  // Handed over as a function, like the stages and round trips below, but with fixed counts in
  // place of the process's own caches.
  in.caches = [] {
    logic::CacheCounts c;
    c.fundamentals_symbols = 12;
    c.periods = 480;
    c.filings = 1250;
    c.overviews = 14;
    c.live_quotes = 38;
    c.market_events = 2'315;
    c.holdings_rows = 64;
    c.detail_bars = 5'030;
    return c;
  };
  // A session that opened a few securities; the process's own table varies with what the
  // gallery drew before.
  in.stages = [] {
    struct Runs {
      perf::PerfStage stage;
      std::vector<uint64_t> ms;
    };
    // The sample counts differ on purpose: a stage with no runs shows how an unmeasured row looks,
    // and 1,284 runs of 1 ms show a large count. That vector needs its parentheses; in braces it
    // would hold just the two values 1,284 and 1.
    const Runs runs[] = {
        {perf::PerfStage::SecurityOpenFirstData, {42, 18, 25}},
        {perf::PerfStage::SecurityOpenComplete, {310, 188, 240}},
        {perf::PerfStage::FundamentalsFromCache, {9, 4}},
        {perf::PerfStage::FundamentalsNetworkRefresh, {}},
        {perf::PerfStage::PortfolioSnapshotRebuild, {64, 31, 29, 30}},
        {perf::PerfStage::UiMailboxDrain, std::vector<uint64_t>(1'284, 1)},
        {perf::PerfStage::OverviewWidgetDerivation, {6, 3, 4}},
    };
    std::vector<logic::UsageTableRow> rows;
    for (const Runs& r : runs) {
      // The samples go through a real metric and `stage_row`, so the figures in a row are worked
      // out by the application's code and not written here.
      perf::PerfMetric metric(perf::stage_label(r.stage));
      for (uint64_t ms : r.ms) metric.add(ms);
      rows.push_back(logic::stage_row(perf::stage_label(r.stage), metric));
    }
    return rows;
  };
  in.round_trips = [] {
    return std::vector<logic::UsageValueRow>{
        {"Company overview fetches", "3"}, {"Price history fetches", "3"}, {"Fundamentals refreshes", "0"}};
  };
  return in;
}

// Builds the whole page from fresh inputs at a fixed width, so no two pictures share a signal.
toolkit::View* usage_column(const UsageShot& shot, double width) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  col->set_layer(0, s);
  col->add(ui::settings::usage_page(usage_inputs(shot)));
  return col;
}

}  // namespace settings_usage_parts
}  // namespace

void settings_usage_sheet(toolkit::View& page) {
  using namespace settings_usage_parts;
  auto* row = flow(24, 24, app::theme::AlignItems::Start);
  UsageShot measuring;
  measuring.measured = false;
  row->add(captioned(QStringLiteral("measuring"), usage_column(measuring, 640)));
  row->add(captioned(QStringLiteral("loaded-M"), usage_column({}, 640)));
  UsageShot failed;
  failed.scan_failed = true;
  row->add(captioned(QStringLiteral("scan-failed"), usage_column(failed, 640)));
  UsageShot no_stats;
  no_stats.stats_missing = true;
  row->add(captioned(QStringLiteral("stats-missing"), usage_column(no_stats, 640)));
  UsageShot working;
  working.busy = true;
  row->add(captioned(QStringLiteral("working"), usage_column(working, 640)));
  UsageShot compacted;
  // The second size repeats the `vek.db` entry of `report_of`, so the outcome agrees with the file
  // list shown with it; change the two together. The sizes differ by 3,786 KB.
  compacted.outcome = state::Compacted{52 * kMB, 48 * kMB + 310 * 1024, 1.42};
  row->add(captioned(QStringLiteral("compacted"), usage_column(compacted, 640)));
  UsageShot failed_action;
  // The measurement stays a good one here: just the action failed, so its message is shown along
  // with the full figures.
  failed_action.outcome = state::MaintenanceFailed{"database is locked"};
  row->add(captioned(QStringLiteral("action-failed"), usage_column(failed_action, 640)));
  // Reuses the compacted state, so the narrow column has to fit the outcome as well as the tables.
  row->add(captioned(QStringLiteral("narrow-720: the page column of a 720 px window"),
                     usage_column(compacted, 460)));
  page.add(row);
}

}  // namespace vek::app::ui::gallery
