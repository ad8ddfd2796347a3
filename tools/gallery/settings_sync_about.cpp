// The Sync settings section (a fresh install, linked accounts with their transaction
// history, a resync running, the relink warning, failed attempts, no credentials) and the
// About section with its updates card in each state and in a 720 px window's column.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/settings/about.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/frame.h"
#include "app/logic/pages/settings/sync.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/settings/about_view.h"
#include "app/ui/pages/settings/sync_view.h"
#include "core/config/config.h"
#include "data/clock.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace settings_sync_about_parts {

namespace logic = app::settings;
using app::state::ReleaseDetails;
using app::state::UpdateProgress;
using Phase = UpdateProgress::Phase;

using Stamp = std::optional<std::string>;

// A callback that is present but does nothing. The inputs hold shared pointers to functions, so
// this differs from leaving one unset, which is how sync_state expresses an action that is not
// available.
std::shared_ptr<const std::function<void()>> nothing() {
  return std::make_shared<const std::function<void()>>([] {});
}

// The initial values describe a fresh install with credentials: no stamps, no attempt, no rows,
// and reconnecting possible. A state therefore sets just the members in which it differs.
struct SyncState {
  Stamp prices, holdings;
  std::optional<logic::BrokerageSyncAttempt> attempt;
  Stamp relink, error;
  bool resyncing = false;
  bool configured = true;
  std::vector<logic::TransactionSyncRow> rows;
  bool reconnect = true;
};

// Turns the plain values into the signals the section reads. The signals are created here and
// nothing changes them afterwards, so the section stays in the state it was given.
QWidget* sync_state(const SyncState& st) {
  logic::SettingsContext ctx = settings_context();
  // A reference into ctx, so the assignments below fill the context that goes to the section; a
  // copy would leave that one empty.
  logic::SyncInputs& in = ctx.sync;
  in.last_price_sync = reactive::create_signal(st.prices);
  in.last_brokerage_sync = reactive::create_signal(st.holdings);
  in.attempt = reactive::create_signal(st.attempt);
  in.relink_notice = reactive::create_signal(st.relink);
  in.brokerage_error = reactive::create_signal(st.error);
  in.resyncing = reactive::create_signal(st.resyncing);
  in.configured = st.configured;
  in.transaction_rows = reactive::create_signal(st.rows);
  in.refresh_prices = nothing();
  in.resync = nothing();
  // Left unset otherwise, so the section can tell that there is no way to reconnect.
  if (st.reconnect) in.reconnect = nothing();
  in.forget_column_maps = nothing();
  // Today is fixed, so the rows' colours do not move with the day the sheet is drawn.
  in.clock = std::make_shared<data::ManualClock>(std::chrono::sys_days(std::chrono::year(2026) / 3 / 10) +
                                                 std::chrono::hours(12));
  return settings_column(ui::settings::sync_section(ctx), 760, 1120);
}

// Dates chosen against the fixed clock of 2026-03-10: the first and third rows are one day old,
// the second is four days old, and the last has no date. The third also carries two symbols, and
// the first alone has its second date filled, so the rows cover the combinations of present and
// absent parts.
std::vector<logic::TransactionSyncRow> history() {
  return {
      {"Fidelity Brokerage ··4821", {}, std::string("2026-03-09"), std::string("2026-03-09")},
      {"Schwab Roth IRA ··0917", {}, std::string("2026-03-06"), std::nullopt},
      {"Robinhood Individual ··5530", {"AAPL", "MSFT"}, std::string("2026-03-09"), std::nullopt},
      {"Vanguard 401(k) ··2208", {}, std::nullopt, std::nullopt},
  };
}

// The sheet uses outcome 0 for up to date, 1 for available and 2 for required. The check time is
// fixed text, so it does not change with the day of drawing.
ReleaseDetails release(std::string version, uint8_t outcome) {
  ReleaseDetails r;
  r.version = std::move(version);
  r.outcome = outcome;
  r.checked_at = "Mar 10, 2026 08:41";
  return r;
}

// The sheet fills this by position, so the order of the members is part of its use: moving one
// changes what the braces below mean. Trailing members may be left out and keep the values given
// here.
struct CardState {
  UpdateProgress phase{};
  std::optional<ReleaseDetails> release{};
  bool checking = false;
  Stamp message{};
  // The offline state passes 2; the others leave this at 1.
  uint8_t network = 1;
};

// Makes the signals for one card from st. The startup and account texts are the same in each
// state, so the cards differ in their update part and width alone.
QWidget* about_state(const CardState& st, double width) {
  logic::SettingsContext ctx = settings_context("[startup]\ndefer_index_seed = false\n");
  // Refers to the card inside ctx, so what is set here is what about_section receives.
  logic::UpdateCardInputs& c = ctx.about.card;
  c.phase = reactive::create_signal(st.phase);
  c.release = reactive::create_signal(st.release);
  c.checking = reactive::create_signal(st.checking);
  c.message = reactive::create_signal(st.message);
  c.network_state = reactive::create_signal(st.network);
  // New triggers for each card, so a press on one does not reach the card beside it.
  c.check = reactive::create_trigger();
  c.install = reactive::create_trigger();
  ctx.about.last_startup = reactive::create_signal(Stamp("812 ms \u2014 Mar 10, 2026 08:40"));
  ctx.about.brokerage_user = reactive::create_signal(Stamp("7f3a9c2e-41d0-4b8e-9a55-c0ffee000042"));
  return settings_column(ui::settings::about_section(ctx), width, 520);
}

}  // namespace settings_sync_about_parts
}  // namespace

void settings_sync_sheet(toolkit::View& page) {
  using namespace settings_sync_about_parts;
  // Used for the attempts, and as the holdings stamp where the last attempt and the last sync are
  // to coincide.
  const std::string at = "2026-03-10T08:15:00Z";
  auto* row = flow(24, 24, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("fresh-install: never synced, no attempt"), sync_state({})));
  {
    SyncState st;
    st.prices = "2026-03-10T09:02:00Z";
    st.holdings = at;
    // The attempt has the same time as the holdings stamp, no error text and a count of 0, which
    // together describe a sync that went through.
    st.attempt = logic::BrokerageSyncAttempt{at, true, std::nullopt, 0};
    st.rows = history();
    row->add(captioned(QStringLiteral("linked-with-history: today 2026-03-10"), sync_state(st)));
  }
  {
    SyncState st;
    st.prices = "2026-03-10T09:02:00Z";
    st.holdings = at;
    st.attempt = logic::BrokerageSyncAttempt{at, false, std::nullopt, 0};
    // The rows are left empty here, so the running resync is seen without a transaction history.
    st.resyncing = true;
    row->add(captioned(QStringLiteral("resyncing"), sync_state(st)));
  }
  {
    SyncState st;
    st.prices = "2026-03-10T09:02:00Z";
    st.holdings = "2026-03-02T16:40:00Z";
    // The message and the error below are separate inputs, and both are set so that they appear
    // together. No attempt is given, which keeps the warning from being mixed with a failure
    // count.
    st.relink =
        "Your Fidelity connection is disabled \u2014 reconnect it to resume syncing. Reconnecting "
        "repairs the link in place.";
    st.error = "SnapTrade says the connection needs to be re-authorised.";
    row->add(captioned(QStringLiteral("relink-warning"), sync_state(st)));
  }
  {
    SyncState st;
    st.prices = "2026-03-10T09:02:00Z";
    // One day before the attempt, which leaves the last good sync visibly older than the last try.
    st.holdings = "2026-03-09T08:15:00Z";
    // The text goes into the attempt as well as into error below, and the 3 is the count of
    // failures the caption speaks of. Keep the two texts the same, since they describe one
    // failure.
    st.attempt = logic::BrokerageSyncAttempt{at, true, std::string("The broker did not answer in time."), 3};
    st.error = "The broker did not answer in time.";
    row->add(captioned(QStringLiteral("failed-attempts: three in a row"), sync_state(st)));
  }
  {
    SyncState st;
    // Text that cannot be parsed as a time, to show how the section treats a stamp that is present
    // but unreadable; the holdings stamp is left absent, so both cases stand in one picture.
    st.prices = "not a time";
    st.configured = false;
    // Set apart from configured, because sync_state does not derive one from the other.
    st.reconnect = false;
    row->add(captioned(QStringLiteral("not-configured: no credentials, an unreadable price stamp"),
                       sync_state(st)));
  }
  page.add(row);
}

void settings_about_sheet(toolkit::View& page) {
  using namespace settings_sync_about_parts;
  // One value for the five cards that show version 0.4.0, so they differ in progress or width and
  // not in the release.
  const auto available = release("0.4.0", 1);
  auto* row = flow(24, 24, app::theme::AlignItems::Start);
  // The first {} is the progress, at its initial value; the release follows it.
  row->add(captioned(QStringLiteral("up-to-date"), about_state({{}, release("0.3.0", 0)}, 760)));
  row->add(captioned(QStringLiteral("available: 0.4.0"), about_state({{}, available}, 760)));
  row->add(captioned(QStringLiteral("required: 0.5.0"), about_state({{}, release("0.5.0", 2)}, 760)));
  // The two numbers are the bytes received and the total: 1536 / 3072 = 0.5, the 50 of the
  // caption. The text before them is empty because nothing has failed.
  row->add(captioned(QStringLiteral("downloading-50: 1,536 of 3,072 bytes"),
                     about_state({{Phase::Downloading, "", 1536, 3072}, available}, 760)));
  // The folder is the fifth member of the progress, so the empty text and both zeros must be
  // written out to reach it.
  row->add(captioned(
      QStringLiteral("ready"),
      about_state({{Phase::Ready, "", 0, 0, "/home/me/.local/share/vek/updates/0.4.0"}, available}, 760)));
  // The reason is the second member of the progress, not the card's own message, and the release
  // is still given, so the card knows which version failed.
  row->add(captioned(
      QStringLiteral("failed"),
      about_state({{Phase::Failed, "The downloaded archive's signature does not match."}, available}, 760)));
  // With no release known, the message is all the card has to report; checking is false because
  // the check has already ended.
  row->add(captioned(QStringLiteral("offline-check: clicked while offline"),
                     about_state({{}, std::nullopt, false, Stamp("You appear to be offline."), 2}, 760)));
  // Laid at 460 px, the width left for the column in a window of 720, with the same inputs as the
  // available state above.
  row->add(captioned(QStringLiteral("narrow-720: the page column of a 720 px window, available"),
                     about_state({{}, available}, 460)));
  page.add(row);
}

}  // namespace vek::app::ui::gallery
