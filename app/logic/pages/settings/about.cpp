/*
 * Turns the window's update signals into the texts, colours and button behaviour of the updates
 * card, and supplies the start-up switches and notes beside it. The signals are first read into
 * one plain record, and the label, colour and click functions are pure over it, so they agree with
 * one another for the same moment. A click takes a fresh untracked record, picks one kind of
 * action from it, then relaunches, pulls the install trigger or starts a check. The check is also
 * offered as a window callback, which builds the same inputs from the app state.
 */
#include "app/logic/pages/settings/about.h"

#include <array>
#include <utility>

#include "app/logic/flows/brokerage/texts.h"
#include "app/logic/flows/update/check.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/display/update_status.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/network_state.h"
#include "data/net/environment.h"

namespace vek::app::settings {

namespace {
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;
using Phase = UpdateProgress::Phase;

// Outcome numbers of a release record; the status line reads any other number as up to date.
constexpr uint8_t kAvailable = 1;
constexpr uint8_t kRequired = 2;
// The signal holds a plain uint8_t, so the enum is cast once here for the comparison.
constexpr auto kOfflineNetworkState = static_cast<uint8_t>(state::NetworkState::Offline);
constexpr double kAboutNoteWidth = 560;

// Ready and Failed are not busy: the button has to stay clickable there, to restart or to try
// again.
bool update_busy(const UpdateProgress& p) {
  return p.phase == Phase::Preparing || p.phase == Phase::Downloading || p.phase == Phase::Verifying;
}

// The last check found a release to install.
bool release_installable(const UpdateCardValues& v) {
  return v.release && (v.release->outcome == kAvailable || v.release->outcome == kRequired);
}

// `startup_switch_on` matches these keys by literal text, so a key added only here would read as
// on whatever the configuration says.
constexpr std::array<StartupSwitch, 3> kStartupSwitches{{
    {"startup.defer_snapshot_load", "Defer data load"},
    {"startup.defer_sync_until_ready", "Defer background sync"},
    {"startup.defer_index_seed", "Defer search index seed"},
}};

StyleRecord about_note(double top, double bottom) {
  theme::StyleRecord s = theme::caption_secondary_style();
  s.padding.top = top;
  s.padding.bottom = bottom;
  s.max_width = Length::px(kAboutNoteWidth);
  s.text_overflow = theme::TextOverflow::Wrap;  // wraps within its cap, and below it on a narrow page
  return s;
}
}  // namespace

UpdateCardValues read_update_card(const UpdateCardInputs& in) {
  return {in.phase.get(), in.release.get(), in.checking.get(), in.message.get(),
          in.network_state.get() == kOfflineNetworkState};
}

// For clicks, which need the values of the moment without making the surrounding computation
// follow the signals.
UpdateCardValues read_update_card_untracked(const UpdateCardInputs& in) {
  return reactive::untrack([&] { return read_update_card(in); });
}

std::string version_line() { return "Vek " + std::string(services::kAppVersion); }

std::string download_link_text() {
  std::string address = snaptrade_flow::download_address();
  if (address.empty()) return address;
  constexpr std::string_view kScheme = "https://";
  // Only a leading https scheme is dropped; any other scheme stays visible in the text.
  if (address.starts_with(kScheme)) address.erase(0, kScheme.size());
  return address;
}

std::string update_status_label(const UpdateCardValues& v) {
  // A phase that has a label wins over the check, so an update's progress hides what the last
  // check found.
  if (auto label = window::status_label(v.phase)) return *label;
  if (v.checking) return "Checking for updates\u2026";
  if (!v.release) return "Vek checks for updates automatically.";
  switch (v.release->outcome) {
    case kAvailable: return "Vek " + v.release->version + " is available.";
    case kRequired:
      return "Vek " + v.release->version + " is required \u2014 this build can no longer sync accounts.";
    default: return "Vek is up to date.";
  }
}

core::theme::ThemeToken update_status_token(const UpdateCardValues& v) {
  // Tested first, so a required release stays negative even while it downloads. Outcome 1 with an
  // Idle phase gives TextWarning; no release with an Idle phase gives TextSecondary.
  if (v.release && v.release->outcome == kRequired) return T::TextNegative;
  if ((v.release && v.release->outcome == kAvailable) || v.phase.phase != Phase::Idle) return T::TextWarning;
  return T::TextSecondary;
}

std::string last_checked_label(const UpdateCardValues& v) {
  // The most urgent text wins: after an offline click the notice replaces "Last checked …"
  // although the earlier release record is still held.
  if (v.phase.phase == Phase::Failed) return v.phase.message;
  if (v.message) return *v.message;
  if (v.release) return "Last checked " + v.release->checked_at;
  return "Not checked yet.";
}

std::string update_button_label(const UpdateCardValues& v) {
  // The fallback keeps the button from going blank should a busy phase have no label.
  if (update_busy(v.phase)) return window::status_label(v.phase).value_or("Working\u2026");
  if (v.phase.phase == Phase::Ready) return "Restart to update";
  if (v.phase.phase == Phase::Failed) return "Try again";
  // An installable release keeps this label during a new check; only the disabled state then shows
  // that the button is waiting.
  if (release_installable(v)) return "Update to " + v.release->version;
  return v.checking ? "Checking\u2026" : "Check for updates";
}

bool update_button_disabled(const UpdateCardValues& v) { return update_busy(v.phase) || v.checking; }

// Tests the phase and the release in the label's order, so a click does what the button says; a
// running check turns every kind into Nothing. Failed has no case of its own: with outcome 1 and
// no check running, "Try again" installs again, and without an installable release it checks
// again.
UpdateClick update_click_kind(const UpdateCardValues& v) {
  if (update_busy(v.phase)) return UpdateClick::Nothing;
  if (v.phase.phase == Phase::Ready) return v.checking ? UpdateClick::Nothing : UpdateClick::Relaunch;
  if (release_installable(v)) return v.checking ? UpdateClick::Nothing : UpdateClick::Install;
  if (v.checking) return UpdateClick::Nothing;
  return v.offline ? UpdateClick::Offline : UpdateClick::Check;
}

void update_button_click(const UpdateCardInputs& in) {
  const UpdateCardValues v = read_update_card_untracked(in);
  switch (update_click_kind(v)) {
    case UpdateClick::Nothing: return;
    case UpdateClick::Relaunch:
      if (in.relaunch) in.relaunch(v.phase.bundle_path);
      return;
    case UpdateClick::Install: in.install.notify(); return;
    // Both go the same way, because `start_update_check` reads the network state itself and sets
    // the offline notice.
    case UpdateClick::Offline:
    case UpdateClick::Check: start_update_check(in); return;
  }
}

// Reads and guards the state itself, since the window callback reaches it without passing through
// `update_click_kind`.
void start_update_check(const UpdateCardInputs& in) {
  const UpdateCardValues v = read_update_card_untracked(in);
  if (v.checking) return;
  if (v.offline) {
    in.message.set(std::string(update_flow::kOfflineMessage));
    return;
  }
  // Batched so that watchers see the old notice go and the flag rise as one change. The flag is up
  // before the trigger fires, so a second call stops at the `checking` guard. Nothing here lowers
  // it again: until that happens, further checks return early.
  reactive::batch([&] {
    in.message.set(std::nullopt);
    in.checking.set(true);
  });
  in.check.notify();
}

void open_download_page(const UpdateCardInputs& in) {
  if (in.opener) platform::open_external(in.opener, snaptrade_flow::download_address());
}

std::span<const StartupSwitch> startup_switches() { return kStartupSwitches; }

bool startup_switch_on(const core::config::LayeredConfig& layers, std::string_view key) {
  // Without a readable table the member defaults of StartupConfig decide.
  const core::config::StartupConfig c = core::config::get_startup(layers).value_or({});
  if (key == "startup.defer_snapshot_load") return c.defer_snapshot_load;
  if (key == "startup.defer_sync_until_ready") return c.defer_sync_until_ready;
  if (key == "startup.defer_index_seed") return c.defer_index_seed;
  return true;
}

// Leaves `card.relaunch` and `card.opener` empty. The caller fills them in where a Ready click or
// the download link has to work; a check needs neither.
AboutInputs run_about_inputs(const state::StatusState& status, const state::FlowState& flows,
                             reactive::Trigger check, reactive::Trigger install) {
  AboutInputs in;
  in.card.phase = flows.update_progress;
  in.card.release = flows.release_details;
  in.card.checking = flows.update_checking;
  in.card.message = flows.update_check_message;
  in.card.network_state = status.network_state;
  in.card.check = check;
  in.card.install = install;
  in.last_startup = status.startup_time_line;
  in.brokerage_user = flows.brokerage_user;
  return in;
}

std::string update_check_note() {
  // The host brings its own trailing space, so without one the sentence closes up to "asks about
  // once a day".
  const std::optional<std::string> host = window::shown_web_host(data::net::kWebHost);
  return "Vek automatically asks " + (host ? *host + " " : std::string()) +
         "about once a day for the latest released version. The request carries no account data and no "
         "identifiers.";
}

std::string customer_id_text(const std::optional<std::string>& user) {
  return user ? *user : std::string(kNotConnected);
}

std::string last_startup_text(const std::optional<std::string>& line) {
  return line ? *line : std::string(kNever);
}

// ---- Looks ----

theme::StyleRecord update_card_style() {
  theme::StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 16;
  s.column_gap = 16;
  s.set_padding(16, 16);
  s.margin.top = 8;
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 8;
  s.background = theme::color(T::BgSurface);
  return s;
}

theme::StyleRecord update_card_main_style() {
  theme::StyleRecord s;
  s.flex_grow = 1;
  // Lets the text column shrink below its content's width instead of pushing out the button
  // column, which does not shrink.
  s.min_width = theme::Length::px(0);
  s.row_gap = 4;
  return s;
}

theme::StyleRecord update_card_side_style() {
  theme::StyleRecord s;
  s.flex_shrink = 0;
  s.row_gap = 6;
  s.align_items = theme::AlignItems::End;
  return s;
}

theme::StyleRecord update_status_text_style(core::theme::ThemeToken token) {
  theme::StyleRecord s = theme::body_primary_style();
  s.color = theme::color(token);
  return s;
}

theme::StyleRecord last_checked_style() { return theme::caption_secondary_style(); }

theme::StyleRecord startup_note_style() { return about_note(8, 8); }
theme::StyleRecord defer_note_style() { return about_note(16, 0); }

theme::StyleRecord about_value_row_style() {
  theme::StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.set_padding(4, 10);
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  // A page narrower than the label and the identifier puts the identifier below the label.
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.row_gap = 4;
  return s;
}

// The callback captures nothing and builds its inputs from the app state it is called with.
// `s.shared` must be set, and a callback installed earlier is replaced.
void install_update_check(const state::AppState& s) {
  s.shared->callbacks.pages.start_update_check =
      std::make_shared<const std::function<void(const state::AppState&)>>([](const state::AppState& app) {
        start_update_check(
            run_about_inputs(app.status, app.flows, app.update_check_request, app.update_install_request)
                .card);
      });
}

}  // namespace vek::app::settings
