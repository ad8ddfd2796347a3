/*
 * Draws the status bar, its activity log and the update banner from made-up inputs. inputs()
 * builds one busy set, and the sheets either use it whole or clear and replace parts of it before
 * passing it to activity_panel or activity_panel_expanded, framed at a common width. Dates and
 * times are fixed values rather than readings of the clock, so the pictures can be compared from
 * run to run.
 */
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ui/window/frame/status_area.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace status_parts {

using app::activity::ActivityEntry;
using app::activity::ActivityKind;
using namespace std::chrono;

// Used as today's date in the inputs, which keeps the age of the exchange rates the same whenever
// the gallery runs.
constexpr year_month_day kToday{year{2026}, January, day{1}};

// Times count from 09:00:00: 4900 seconds gives 9 + 1 hours, 81 % 60 = 21 minutes and 4900 % 60 =
// 40 seconds, so 10:21:40. The entry takes outcome before state, the reverse of the parameters
// here, and both are uint8_t, so swapping them would still compile.
ActivityEntry at(uint64_t seq, int seconds, std::string message, uint8_t state, uint8_t outcome = 0) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", 9 + seconds / 3600, (seconds / 60) % 60, seconds % 60);
  return {std::move(message), time, seq, outcome, state, ActivityKind::Sync};
}

// Fifty entries, oldest first, ending with a running one.
std::vector<ActivityEntry> fifty_entries() {
  static const char* const kMessages[] = {"Fetched prices for 38 securities", "Synced 3 accounts",
                                          "Saved note \"Q4 review\"", "Fetched history for VWRL.L",
                                          "Exchange rates refreshed"};
  std::vector<ActivityEntry> list;
  // Entries lie 97 seconds apart. The last one of the loop falls at 48 * 97 = 4656 seconds, before
  // the 4900 and 4930 of the two added afterwards, which keeps the list in time order.
  for (uint64_t i = 1; i <= 48; ++i) {
    // Picks entries 11, 22, 33 and 44. A failure sets both state and outcome, while the other
    // entries leave outcome at 0.
    if (i % 11 == 0) {
      list.push_back(at(i, static_cast<int>(i * 97), "Price refresh failed: quote service timed out",
                        app::activity::kStateFailed, app::activity::kFailed));
    } else {
      list.push_back(at(i, static_cast<int>(i * 97), kMessages[i % 5], app::activity::kFinished));
    }
  }
  list.push_back(
      at(49, 4900, "Imported 42 transactions with 3 warnings", app::activity::kFinishedWithWarning));
  list.push_back(at(50, 4930, "Syncing brokerage accounts", app::activity::kRunning));
  return list;
}

// Makes new signals on each call, so a caller can set values in its own inputs without changing
// another picture.
notices::StatusAreaInputs inputs(bool open) {
  notices::StatusAreaInputs in;
  in.sync_text = app::status::sync_label(true, std::nullopt);
  in.entries = fifty_entries();
  in.log_open = reactive::create_signal(open);
  in.tick = reactive::create_signal(uint32_t{12});
  in.demo = true;
  in.fx.currencies = {core::Currency::USD, core::Currency::EUR};
  in.fx.base = core::Currency::EUR;
  // year_month_day has no arithmetic in days, so the date goes through sys_days and back: 1
  // January 2026 less 3 days is 29 December 2025.
  in.fx.as_of = year_month_day{sys_days(kToday) - days(3)};
  in.today = kToday;
  in.current_view = reactive::create_signal(app::state::View::Notes);
  in.settings_section = reactive::create_signal(std::optional<std::string>());
  in.save_status =
      reactive::create_signal(app::status::SaveStatus{app::status::SaveStatus::Phase::Saving, {}});
  return in;
}

// Fixes the width alone. The height stays unset, so the one-row bar and the open log can share
// this holder.
toolkit::View* framed(QWidget* view) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(1060);
  holder->set_layer(0, s);
  holder->add(view);
  return holder;
}

// The collapsed row with only the sync text and the given update inputs.
toolkit::View* update_row(std::optional<app::state::ReleaseDetails> release,
                          app::state::UpdateProgress update, bool offline = false) {
  notices::StatusAreaInputs in = inputs(false);
  in.sync_text = "Last sync: 14:03";
  in.entries.clear();
  in.demo = false;
  in.fx = {};
  in.save_status.set({});
  in.release = std::move(release);
  in.update = std::move(update);
  in.offline = offline;
  return framed(notices::activity_panel(in));
}

}  // namespace status_parts
}  // namespace

void status_sheet(toolkit::View& page) {
  using namespace status_parts;

  auto* collapsed = section(QStringLiteral("Status bar"));
  collapsed->add(captioned(QStringLiteral("syncing, rates for USD 3 days old, demo data, a note saving"),
                           framed(notices::activity_panel(inputs(false)))));
  notices::StatusAreaInputs empty = inputs(false);
  empty.sync_text = "Last sync: 14:03";
  empty.entries.clear();
  empty.demo = false;
  // JPY is listed as missing and also added to currencies, which then holds USD, EUR and JPY, so
  // the absent rate belongs to a currency of the set.
  empty.fx.missing = {core::Currency::JPY};
  empty.fx.currencies.push_back(core::Currency::JPY);
  empty.save_status.set({app::status::SaveStatus::Phase::Saved, "14:02"});
  collapsed->add(captioned(QStringLiteral("no activity, a rate missing, note saved"),
                           framed(notices::activity_panel(empty))));
  page.add(collapsed);

  // fifty_entries() is oldest first, so the newest-first order in the caption has to come from the
  // panel.
  auto* log = section(QStringLiteral("Activity log, open with 50 entries (newest first, scrolls past 150)"));
  log->add(framed(notices::activity_panel_expanded(inputs(true))));
  page.add(log);
}

void update_banner_sheet(toolkit::View& page) {
  using namespace status_parts;
  using Phase = app::state::UpdateProgress::Phase;
  // The two releases differ only in the fourth field, 1 against 2, and that alone separates the
  // available picture from the required one. The up-to-date release below has 0 there.
  const app::state::ReleaseDetails available{"0.4.0", "", false, 1, "Mar 1, 2026 09:05"};
  const app::state::ReleaseDetails required{"0.4.0", "", false, 2, "Mar 1, 2026 09:05"};
  auto* column = section(QStringLiteral("Update banner"));
  column->add(captioned(QStringLiteral("hidden: checked, up to date"),
                        update_row(app::state::ReleaseDetails{"0.3.0", "", false, 0, ""}, {})));
  column->add(captioned(QStringLiteral("available"), update_row(available, {})));
  column->add(captioned(QStringLiteral("required"), update_row(required, {})));
  column->add(captioned(QStringLiteral("downloading-37"),
                        update_row(available, {Phase::Downloading, {}, 37, 100, {}})));
  column->add(
      captioned(QStringLiteral("ready"), update_row(available, {Phase::Ready, {}, 0, 0, "/opt/vek"})));
  column->add(captioned(QStringLiteral("failed"),
                        update_row(available, {Phase::Failed, "update digest mismatch", 0, 0, {}})));
  page.add(column);
}

void activity_glyphs_sheet(toolkit::View& page) {
  using namespace status_parts;
  // The four entries are a minute apart, 09:00:00 to 09:03:00, with one for each state named in
  // the section title.
  notices::StatusAreaInputs in = inputs(true);
  in.entries = {at(1, 0, "Fetched prices for 38 securities", app::activity::kFinished),
                at(2, 60, "Imported 42 transactions with 3 warnings", app::activity::kFinishedWithWarning),
                at(3, 120, "Price refresh failed: quote service timed out", app::activity::kStateFailed,
                   app::activity::kFailed),
                at(4, 180, "Syncing brokerage accounts", app::activity::kRunning)};
  in.demo = false;
  in.fx = {};
  in.save_status.set({});
  in.offline = true;
  auto* log = section(QStringLiteral("Activity log: running, ok, warning, failed; offline"));
  log->add(framed(notices::activity_panel_expanded(in)));
  page.add(log);
  auto* row = section(QStringLiteral("Status bar while offline"));
  row->add(update_row(std::nullopt, {}, true));
  page.add(row);
}

}  // namespace vek::app::ui::gallery
