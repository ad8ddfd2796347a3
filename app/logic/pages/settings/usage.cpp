/*
 * Formats measurements of the data folder, the database, process memory, caches and timings into
 * labelled rows, sentences and style records. Most functions depend only on their arguments; the
 * stage and round-trip rows read the perf counters when called, and dates use the local time zone.
 * A missing scan, memory reading or usable time gets a text of its own, so it can't be mistaken
 * for a measured zero. run_usage_inputs collects the signals and launchers and adds a closure that
 * counts the cached data on demand, while start_if_idle uses a busy flag to keep a second run from
 * starting.
 */
#include "app/logic/pages/settings/usage.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/support/perf/perf.h"
#include "app/logic/window/mailbox/flow_notices.h"
#include "core/datetime.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "data/text.h"

namespace vek::app::settings {

namespace {
std::string grouped(uint64_t n) { return core::money_fmt::group_digits(std::to_string(n)); }
std::string bytes(uint64_t n) { return data::text::human_bytes(n); }

// Takes a percentage, not a fraction, so callers multiply by 100 first. It rounds to a whole
// number: 12.6 gives "13%" and 0.4 gives "0%".
std::string whole_percent(double share) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f%%", share);
  return buf;
}

std::optional<struct tm> local_tm(core::Instant at) {
  // Rounds down, not towards zero, so half a second before 1970 falls in second -1 and not in
  // second 0.
  const auto secs = std::chrono::floor<std::chrono::seconds>(at);
  const time_t t = static_cast<time_t>(secs.time_since_epoch().count());
  struct tm out {};
  // localtime_r fills the caller's struct, where localtime would share one static buffer between
  // callers. It returns null when the time cannot be expressed, which becomes an empty result.
  if (::localtime_r(&t, &out) == nullptr) return std::nullopt;
  return out;
}

// The lead brings its own colon and space. An empty message becomes "unknown error", so the
// sentence never ends after the lead.
std::string failure_text(std::string_view lead, std::string_view message) {
  return std::string(lead) + (message.empty() ? std::string("unknown error") : std::string(message));
}
}  // namespace

std::string_view data_dir_kind_label(DataDirKind kind) {
  // The enum value is the index, so the labels must stand in the enum's order and cover each value
  // passed in; there is no range check.
  return kDataDirKindLabels[static_cast<size_t>(kind)];
}

std::string data_dir_size_label(const services::UsageSnapshot* report) {
  // Null means that no report has arrived yet, which is different from a report whose folder walk
  // gave no result, handled next.
  if (report == nullptr) return "Scanning…";
  // A walk that failed measured nothing: no size is better than a wrong one.
  if (!report->data_dir) return "\u2014";
  return bytes(report->data_dir->total_bytes) + " on disk";
}

std::string last_startup_label(const std::optional<std::string>& text) {
  return "Last startup: " + (text ? *text : std::string("Never"));
}

// Rows come out in the order of `kinds`, with entries of the same kind added together. For a total
// of 1000, entries of 150 and 100 bytes give one row with fraction 0.25.
std::vector<KindRow> storage_kind_rows(std::span<const DataDirKind> kinds,
                                       std::span<const DataDirEntry> entries, uint64_t total) {
  std::vector<KindRow> rows;
  // The floor of 1 avoids dividing by zero for an empty folder.
  const double whole = static_cast<double>(std::max<uint64_t>(total, 1));
  for (DataDirKind kind : kinds) {
    uint64_t sum = 0;
    for (const DataDirEntry& e : entries)
      if (e.kind == kind) sum += e.size_bytes;
    // Kinds that take no space get no row, so the result can be shorter than `kinds`, or empty.
    if (sum == 0) continue;
    // `total` is passed separately from the entries and may be smaller than a kind's sum; the
    // clamp then keeps the bar at full width.
    const double fraction = std::clamp(static_cast<double>(sum) / whole, 0.0, 1.0);
    rows.push_back({kind, std::string(data_dir_kind_label(kind)), fraction, bytes(sum)});
  }
  return rows;
}

std::vector<KindRow> storage_kind_rows(const DataDirScan& scan) {
  // Builds the list of kinds from the label table, so the enum must count up from 0 without gaps.
  // A kind added without a label would be left out of these rows.
  std::array<DataDirKind, kDataDirKindLabels.size()> kinds{};
  for (size_t i = 0; i < kinds.size(); ++i) kinds[i] = static_cast<DataDirKind>(i);
  return storage_kind_rows(kinds, scan.entries, scan.total_bytes);
}

std::string modified_date_text(const std::optional<core::Instant>& at) {
  if (!at) return std::string(core::num_fmt::kNoFigure);
  const auto tm = local_tm(*at);
  if (!tm) return std::string(core::num_fmt::kNoFigure);
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 mean January 2026. The day is the
  // local one, which near midnight can differ from the UTC day.
  return core::calendar_date_text(core::Date{std::chrono::year(tm->tm_year + 1900),
                                             std::chrono::month(static_cast<unsigned>(tm->tm_mon + 1)),
                                             std::chrono::day(static_cast<unsigned>(tm->tm_mday))});
}

std::optional<BackupsBlock> backups_block(const DataDirScan& scan) {
  // These pointers lead into scan.entries, which stays unchanged for the whole call, so sorting
  // them moves no entries.
  std::vector<const DataDirEntry*> kept;
  for (const DataDirEntry& e : scan.entries)
    if (e.kind == DataDirKind::Backup || e.kind == DataDirKind::RecoveryArtifact) kept.push_back(&e);
  // An empty result, not a block without rows, tells the caller that there is nothing to show.
  if (kept.empty()) return std::nullopt;
  // Largest first. The stable sort keeps entries of equal size in the order of the scan, so the
  // list does not reshuffle between calls.
  std::ranges::stable_sort(kept, std::greater<>(), [](const DataDirEntry* e) { return e->size_bytes; });
  BackupsBlock block;
  uint64_t sum = 0;
  for (const DataDirEntry* e : kept) {
    sum += e->size_bytes;
    block.rows.push_back({e->name,
                          {{std::string(data_dir_kind_label(e->kind)), true},
                           {bytes(e->size_bytes), false},
                           {modified_date_text(e->modified), true}}});
  }
  block.title = "Backups and recovery artifacts (" + bytes(sum) + ")";
  return block;
}

std::string scan_failure_text(std::string_view message) {
  return failure_text("Data directory could not be scanned: ", message);
}

std::string stats_failure_text(std::string_view message) {
  return failure_text("Database statistics unavailable: ", message);
}

DatabaseFigures database_figures(const data::repo::StorageStats& stats, const DataDirScan* scan) {
  // With 4096-byte pages, 1000 pages and 250 of them free, the size is 4,096,000 bytes, 1,024,000
  // can be reclaimed and the free share reads "25%".
  const uint64_t size = stats.page_size * stats.page_count;
  const uint64_t reclaimable = stats.page_size * stats.freelist_count;
  // A database without pages would divide zero by zero, so it is given a share of 0.
  const double free_share =
      size == 0 ? 0.0 : static_cast<double>(reclaimable) / static_cast<double>(size) * 100.0;
  uint64_t wal = 0;
  if (scan != nullptr)
    for (const DataDirEntry& e : scan->entries)
      if (e.kind == DataDirKind::WriteAheadLog) wal += e.size_bytes;
  uint64_t rows = 0;
  uint64_t table_bytes = 0;
  // Sums over all tables, including those past the display limit, so that each share below refers
  // to the same whole.
  for (const auto& t : stats.tables) {
    rows += t.rows;
    table_bytes += t.bytes;
  }
  // Shares are parts of the tables' combined bytes, not of the database size, which also counts
  // free pages. Each is rounded by itself, so a column need not add up to 100: three equal tables
  // show 33% each.
  const double divisor = static_cast<double>(std::max<uint64_t>(table_bytes, 1));
  const auto share = [&](uint64_t b) { return whole_percent(static_cast<double>(b) / divisor * 100.0); };

  DatabaseFigures out;
  out.values = {
      {"Database size", bytes(size)},
      {"Reclaimable by compacting", bytes(reclaimable) + " (" + whole_percent(free_share) + " free pages)"},
      // The log's size comes from the folder's walk: without one it is not known.
      {"Write-ahead log", scan != nullptr ? bytes(wal) : std::string("\u2014")},
      {"Rows", grouped(rows) + " across " + std::to_string(stats.tables.size()) + " tables"},
  };
  constexpr size_t kShown = 8;
  // Takes the first eight in the order given. Nothing is sorted here, so the order of stats.tables
  // decides which tables are named.
  for (size_t i = 0; i < stats.tables.size() && i < kShown; ++i) {
    const auto& t = stats.tables[i];
    out.tables.push_back(
        {t.name, {{grouped(t.rows), false}, {bytes(t.bytes), false}, {share(t.bytes), true}}});
  }
  // Folds the remainder into one row: 12 tables give eight named rows and "4 other tables", while
  // exactly eight give no extra row.
  if (stats.tables.size() > kShown) {
    uint64_t rest_rows = 0;
    uint64_t rest_bytes = 0;
    for (size_t i = kShown; i < stats.tables.size(); ++i) {
      rest_rows += stats.tables[i].rows;
      rest_bytes += stats.tables[i].bytes;
    }
    out.tables.push_back({std::to_string(stats.tables.size() - kShown) + " other tables",
                          {{grouped(rest_rows), true}, {bytes(rest_bytes), true}, {share(rest_bytes), true}},
                          true});
  }
  return out;
}

DatabaseStatus database_status(bool busy, const std::optional<state::MaintenanceResult>& outcome) {
  // Busy comes first, so the message of an earlier run is hidden while a new one is working.
  if (busy) return {"Working…", false};
  if (!outcome) return {};
  return {window::maintenance_message(*outcome), std::holds_alternative<state::MaintenanceFailed>(*outcome)};
}

std::vector<UsageValueRow> memory_rows(const std::optional<services::ProcessMemory>& memory) {
  // Both rows stay when there is no reading, so the list keeps its length and labels.
  if (!memory) return {{"Resident memory", "Unavailable"}, {"Peak resident memory", "Unavailable"}};
  return {{"Resident memory", bytes(memory->resident_bytes)},
          {"Peak resident memory", bytes(memory->peak_resident_bytes)}};
}

std::vector<UsageValueRow> cache_rows(const CacheCounts& c) {
  return {
      {"Fundamentals", std::to_string(c.fundamentals_symbols) + " symbols, " + grouped(c.periods) +
                           " periods, " + grouped(c.filings) + " filings"},
      {"Company overviews", grouped(c.overviews)},
      {"Live quotes", grouped(c.live_quotes)},
      {"Market events", grouped(c.market_events)},
      {"Holdings rows", grouped(c.holdings_rows)},
      {"Security detail bars", grouped(c.detail_bars)},
  };
}

UsageTableRow stage_row(std::string_view label, const perf::PerfMetric& metric) {
  // Read once, so the zero test below and the later division use the same number even if another
  // run is recorded in between.
  const uint64_t runs = metric.count();
  UsageTableRow row{std::string(label), {{grouped(runs), true}}};
  if (runs == 0) {
    // Three placeholders stand in for last, average and longest, so a stage that never ran still
    // has four cells and lines up with the others. Returning here also avoids dividing by zero
    // runs.
    for (int i = 0; i < 3; ++i) row.cells.push_back({std::string(core::num_fmt::kNoFigure), true});
    return row;
  }
  // The average is a whole-number division: 100 ms over 3 runs shows 33 ms. The order is last,
  // average, maximum, and the table's headings must match it.
  for (uint64_t ms : {metric.last_ms(), metric.total_ms() / runs, metric.max_ms()})
    row.cells.push_back({std::to_string(ms) + " ms", false});
  return row;
}

// Reads the counters at the moment of the call; the rows do not follow later runs and must be
// built again to show them.
std::vector<UsageTableRow> stage_rows() {
  std::vector<UsageTableRow> rows;
  for (perf::PerfStage s : perf::kPerfStages) rows.push_back(stage_row(perf::stage_label(s), perf::stage(s)));
  return rows;
}

std::vector<UsageValueRow> round_trip_rows() {
  std::vector<UsageValueRow> rows;
  for (perf::RoundTrip t : perf::kRoundTrips)
    rows.push_back({std::string(perf::round_trip_label(t)), grouped(perf::round_trips(t).count())});
  return rows;
}

std::string counters_footnote(core::Instant finished_at, std::chrono::nanoseconds elapsed) {
  // This placeholder stays in the sentence if the local time cannot be worked out.
  std::string time = std::string(core::num_fmt::kNoFigure);
  if (const auto tm = local_tm(finished_at)) {
    // Hours 0 and 12 both print as 12: 00:05:09 becomes "12:05:09 AM", 12:05:09 becomes "12:05:09
    // PM" and 13:05:09 becomes "1:05:09 PM".
    const int hour12 = tm->tm_hour % 12 == 0 ? 12 : tm->tm_hour % 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", hour12, tm->tm_min, tm->tm_sec,
                  tm->tm_hour < 12 ? "AM" : "PM");
    time = buf;
  }
  // Whole milliseconds, a negative duration as 0.
  const int64_t ms =
      std::max<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 0);
  return "Counters reset when Vek restarts. Scanned " + time + " in " + std::to_string(ms) + " ms.";
}

UsageInputs run_usage_inputs(const state::StatusState& status, const state::LoadedState& loaded,
                             const state::PortfolioState& portfolio, const state::FlowState& flows,
                             const state::SharedHandles& shared) {
  UsageInputs in;
  in.report = flows.usage_report;
  in.busy = flows.maintenance_running;
  in.outcome = flows.maintenance_outcome;
  // Reduces a null handle and a handle around an empty callable to the same null, so users of the
  // actions need only one test.
  const auto present = [](const state::Launcher<void()>& l) -> UsageAction { return l && *l ? l : nullptr; };
  const state::JobSlots& jobs = shared.callbacks.jobs;
  // Filled by position: measure, compact, prune. All three have the same type, so a changed order
  // would compile and tie buttons to the wrong job.
  in.actions = {present(jobs.settings.measure_usage), present(jobs.storage.compact_database),
                present(jobs.storage.prune_orphans)};
  in.last_startup = status.startup_time_line;
  // Captures copies of what it reads, so it can run after this function's reference parameters are
  // gone. Each call counts afresh, and the reads are untracked: a view that calls it is not
  // redrawn when the caches change.
  in.caches = [loaded = loaded, holdings = portfolio.holding_rows, snapshot = portfolio.portfolio_snapshot] {
    CacheCounts c;
    c.holdings_rows = holdings.with_untracked([](const state::HoldingRows& rows) { return rows.size(); });
    // Data that is not loaded leaves its counts at the defaults of CacheCounts. Two symbols with 4
    // and 6 periods give 2 symbols and 10 periods.
    if (const auto periods = loaded.fundamentals_periods.get_untracked()) {
      c.fundamentals_symbols = periods->size();
      for (const auto& [symbol, list] : *periods) c.periods += list.size();
    }
    if (const auto filings = loaded.fundamentals_filings.get_untracked())
      for (const auto& [symbol, list] : *filings) c.filings += list.size();
    if (const auto overviews = loaded.overviews.get_untracked()) c.overviews = overviews->size();
    // The securities whose stored live quote the window holds, one row each in the ledger's
    // quote table; the Overview's market card keeps its own tickers apart.
    c.live_quotes = snapshot.with_untracked([](const state::PortfolioSnapshot& snap) {
      // Counts only rows with a price text: of five rows with two unpriced, 3 are counted. The
      // cast is there because count_if returns a signed type.
      return static_cast<uint64_t>(
          std::count_if(snap.quote_rows.begin(), snap.quote_rows.end(),
                        [](const auto& row) { return row.second.price_text.has_value(); }));
    });
    if (const auto events = loaded.market_events.get_untracked())
      for (const auto& [symbol, entry] : *events) c.market_events += entry.events.size();
    // The security page's own two series, not a chart's request.
    if (const auto research = loaded.security_research.get_untracked())
      c.detail_bars = research->prices.size() + research->benchmark_prices.size();
    return c;
  };
  return in;
}

// The flag goes up before the work starts, so a second click, or a call made from within `start`,
// returns at the first line. The test and the set are separate steps, which relies on calls coming
// from one thread. The flag is not lowered here.
void start_if_idle(const reactive::Signal<bool>& busy, const std::function<void()>& start) {
  if (busy.get_untracked()) return;
  busy.set(true);
  if (start) start();
}

using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

StyleRecord usage_subheading_style() {
  StyleRecord s = theme::body_primary_style();
  s.font_weight = theme::current().fonts.weight_title;
  s.padding.top = 16;
  s.padding.bottom = 6;
  return s;
}

StyleRecord usage_footnote_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.max_width = Length::px(560);
  s.padding.top = 10;
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

StyleRecord usage_value_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 12;
  // Matters only once the row has wrapped, as the space between label and value; side by side, the
  // column gap separates them.
  s.row_gap = 4;
  s.padding.top = 8;
  s.padding.bottom = 8;
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  // A narrow page puts the value below its label.
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

StyleRecord usage_value_label_style() {
  StyleRecord s = theme::body_primary_style();
  // A fixed width that does not shrink makes the values of all rows start at the same place.
  s.width = Length::px(200);
  s.flex_shrink = 0;
  return s;
}

StyleRecord usage_value_text_style() {
  StyleRecord s = theme::body_secondary_style();
  s.flex_grow = 1;
  return s;
}

StyleRecord usage_panel_style(bool padded_below) {
  StyleRecord s;
  s.width = Length::percent(100);
  if (padded_below) s.padding.bottom = 24;
  return s;
}

StyleRecord folder_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 8;
  s.row_gap = 4;
  s.padding.bottom = 6;
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

StyleRecord backups_block_style() {
  StyleRecord s = usage_panel_style(false);
  s.padding.top = 8;
  return s;
}

StyleRecord folder_path_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.flex_grow = 1;
  s.flex_shrink = 1;
  // With the zero minimum width and wrapping, a long path breaks over several lines instead of
  // pushing the row wider than the page.
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

StyleRecord storage_bar_track_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // Keeps a visible piece of the bar when its neighbours take up most of the row. The radius of 3
  // is half the height, which rounds the ends; the fill uses the same two figures to match.
  s.min_width = Length::px(40);
  s.height = Length::px(6);
  s.radius = 3;
  s.background = theme::color(T::BgSurface);
  return s;
}

StyleRecord storage_bar_fill_style(double fraction) {
  StyleRecord s;
  s.height = Length::px(6);
  // Clamped here as well, since any number can be passed in: 0.25 fills 25% of the track and 1.4
  // fills exactly all of it.
  s.width = Length::percent(std::clamp(fraction, 0.0, 1.0) * 100.0);
  s.radius = 3;
  s.background = theme::color(T::TextAccent);
  return s;
}

StyleRecord fixed_value_text_style() {
  StyleRecord s = theme::body_secondary_style();
  // The same width for each figure, long or short, keeps the columns aligned from row to row.
  s.width = Length::px(84);
  s.flex_shrink = 0;
  return s;
}

StyleRecord usage_actions_row_style() {
  StyleRecord s;
  s.column_gap = 8;
  s.row_gap = 8;
  s.padding.top = 12;
  s.align_items = theme::AlignItems::Center;
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

StyleRecord database_status_style(bool failed) {
  StyleRecord s = theme::caption_secondary_style();
  // A failure changes only the colour, so the line keeps its size and place.
  if (failed) s.color = theme::color(T::TextNegative);
  s.padding.top = 6;
  return s;
}

StyleRecord startup_line_style() {
  StyleRecord s = theme::body_primary_style();
  s.padding.top = 10;
  s.padding.bottom = 10;
  return s;
}

}  // namespace vek::app::settings
