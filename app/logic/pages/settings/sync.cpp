/*
 * Gathers the window's sync signals and actions into one SyncInputs value and turns that state
 * into labels, sentences, colours and click behaviour. run_sync_inputs comes first: it takes over
 * the signals and drops actions that can't be called, so a null action means there is nothing to
 * run. The text functions are given plain values and read no signals, while resync_click reads the
 * busy flag at the moment of the click. The style functions share two small bases, one for body
 * text and one for captions, each coloured by a theme token.
 */
#include "app/logic/pages/settings/sync.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/effects/config_followers.h"
#include "app/logic/window/frame/command_bar.h"
#include "core/config/readers.h"
#include "data/clock.h"

namespace vek::app::settings {

namespace {
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// The cap shared by the help paragraphs and the status sentence, which keeps their right edges
// alike.
constexpr double kSyncNoteWidth = 560;
constexpr double kSyncLabelWidth = 260;
// With a 260 px label, this share stops mattering at a row width of 260 / 0.4 = 650 px.
constexpr double kNarrowLabelShare = 0.4;
constexpr double kUnmeasuredLabelWidth = 120;
// A synced-through date this many days old or older is flagged.
constexpr int kStaleDays = 3;

// An action can be missing in two ways: a null pointer, or a pointer to an empty function, which
// would throw when called. Both become null here, so one null test is enough later.
SectionAction present_action(const SectionAction& action) { return action && *action ? action : nullptr; }

StyleRecord sync_body(T token) {
  theme::StyleRecord s = theme::body_primary_style();
  s.color = theme::color(token);
  return s;
}

StyleRecord sync_caption(T token) {
  theme::StyleRecord s = theme::caption_secondary_style();
  s.color = theme::color(token);
  return s;
}

// A stored time that does not parse is shown as it was stored, so the sentence never loses
// its time.
std::string attempt_head(const BrokerageSyncAttempt& a) {
  // Ends without a full stop because the caller goes on with either ", completed." or " failed: "
  // and the error.
  return "Last attempt: " + window::format_local_timestamp(a.at) + " (" +
         (a.automatic ? "automatic" : "manual") + ")";
}
}  // namespace

// A null shared leaves configured false and every action null, while the signals and the clock are
// still filled in.
SyncInputs run_sync_inputs(const state::StatusState& status, const state::FlowState& flows,
                           const state::SharedHandles* shared) {
  SyncInputs in;
  in.last_price_sync = status.last_market_sync_at;
  in.last_brokerage_sync = status.last_brokerage_sync_at;
  in.attempt = flows.brokerage_attempt;
  in.relink_notice = flows.reconnect_notice;
  in.brokerage_error = flows.link_error;
  in.resyncing = flows.syncing;
  in.prices_refreshing = status.prices_refreshing;
  in.transaction_rows = flows.transaction_sync_rows;
  in.clock = data::SystemClock::shared();
  if (shared) {
    const state::CallbackSlots& c = shared->callbacks;
    // A plain bool copied once, unlike the signals around it, so a later change in the shared
    // handles doesn't reach this value.
    in.configured = shared->brokerage_linking_configured;
    // The command bar's refresh, which asks for none while one runs.
    if (const SectionAction refresh = present_action(c.price_sync.refresh_prices))
      in.refresh_prices =
          std::make_shared<const std::function<void()>>([refreshing = status.prices_refreshing, refresh] {
            // The flag is tested when the action runs, not when it is built, so a click that
            // arrives after a refresh has begun does nothing. The closure keeps its own copies of
            // the signal handle and the action.
            if (window::refresh_prices_available(refreshing)) (*refresh)();
          });
    in.resync = present_action(c.brokerage.resync_brokerage);
    in.reconnect = present_action(c.brokerage.reconnect_brokerage);
    in.connect = present_action(c.brokerage.connect_account);
    in.forget_column_maps = present_action(c.jobs.preferences.forget_column_mappings);
  }
  return in;
}

bool auto_sync_on(const core::config::LayeredConfig& layers) {
  // Uses the window's own reader instead of looking the key up here, so the switch and the window
  // agree on the default and on what counts as on.
  return window::daily_resync_from_config(layers);
}

bool skip_review_on(const core::config::LayeredConfig& layers) {
  // A key without a boolean value reads as off, so review is skipped only after an explicit
  // choice.
  return core::config::get_bool(layers, kSkipReviewKey).value_or(false);
}

std::string last_sync_label(const std::optional<std::string>& stored) {
  if (!stored) return "Never";
  // An unreadable stamp says no time, not an empty cell.
  if (!core::parse_rfc3339(*stored)) return "\u2014";
  return window::format_local_timestamp(*stored);
}

std::string_view resync_button_label(bool resyncing) {
  return resyncing ? "Resyncing..." : "Resync SnapTrade Now";
}

bool resync_disabled(bool resyncing, bool configured, bool has_action) {
  // Any one of the three is enough to disable the button. resync_click tests the same conditions
  // again.
  return resyncing || !configured || !has_action;
}

void resync_click(const SyncInputs& in) {
  // The busy flag may have changed since the button was drawn, so it is read again here, untracked
  // so that the click handler subscribes to nothing. The pointer is tested before the function
  // behind it, because dereferencing a null one would crash.
  if (in.resyncing.get_untracked() || !in.configured || !in.resync || !*in.resync) return;
  (*in.resync)();
}

SectionAction reconnect_or_connect(const SyncInputs& in) {
  // An empty reconnect function counts as missing too, so the button falls through to connect
  // instead of doing nothing.
  if (auto reconnect = present_action(in.reconnect)) return reconnect;
  return present_action(in.connect);
}

std::string sync_status_sentence(const std::optional<BrokerageSyncAttempt>& attempt) {
  // Three outcomes: no attempt, an attempt without an error, and a failed one. The failure count
  // is looked at only in the last. With a count of 3 the advice begins "3 attempts in a row have
  // failed"; with 1 it gives the 15-minute retry. The error text goes in as it is, followed by a
  // space and the advice.
  if (!attempt) return "No sync attempted yet this install.";
  if (!attempt->error) return attempt_head(*attempt) + ", completed.";
  const std::string advice =
      attempt->consecutive_failures > 1
          ? std::to_string(attempt->consecutive_failures) +
                " attempts in a row have failed; retries continue with a longer wait each time."
          : std::string("Retrying in about 15 minutes while Vek is open.");
  return attempt_head(*attempt) + " failed: " + *attempt->error + " " + advice;
}

core::theme::ThemeToken sync_status_token(const std::optional<BrokerageSyncAttempt>& attempt) {
  // Tests the same error field as sync_status_sentence, so the warning colour appears exactly when
  // the sentence says the attempt failed.
  return attempt && attempt->error ? core::theme::ThemeToken::TextWarning
                                   : core::theme::ThemeToken::TextSecondary;
}

// The three lines are worked out independently: an account still waiting for its first sync can
// show its latest activity and missing trades as well. Optional lines stay unset when there is
// nothing to say.
TransactionSyncLines transaction_sync_lines(const TransactionSyncRow& row, core::Date today) {
  TransactionSyncLines lines;
  if (!row.synced_through) {
    lines.sync_text = "Pending initial transaction sync";
    lines.sync_token = T::TextWarning;
  } else {
    // A date that can't be parsed is still shown as stored, but its age is unknown, so it keeps
    // the default secondary colour.
    const auto through = core::parse_date(*row.synced_through);
    lines.sync_text =
        "Synced through " + (through ? core::calendar_date_text(*through) : *row.synced_through);
    if (through) {
      // Converting to sys_days makes this a count of calendar days, also across month ends. Synced
      // through the 10th, an account is 2 days behind on the 12th and keeps its colour; on the
      // 13th it is 3 behind and turns to the warning. A date after today gives a negative count
      // and is never flagged.
      const auto days = (std::chrono::sys_days(today) - std::chrono::sys_days(*through)).count();
      if (days >= kStaleDays) lines.sync_token = T::TextWarning;
    }
  }
  if (row.latest_activity) {
    const auto latest = core::parse_date(*row.latest_activity);
    lines.activity = "Latest activity " + (latest ? core::calendar_date_text(*latest) : *row.latest_activity);
  }
  if (!row.missing_trades.empty()) {
    std::string joined;
    for (const std::string& entry : row.missing_trades) {
      // The separator goes before each entry except the first, so the list has no trailing comma.
      if (!joined.empty()) joined += ", ";
      joined += entry;
    }
    lines.missing = "Trades missing from history: " + joined;
  }
  return lines;
}

core::Date local_today(const data::Clock& clock) { return data::local_calendar_date(clock.wall()); }

// ---- Looks ----

theme::StyleRecord divided_row_style() {
  theme::StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.set_padding(10, 4);
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord sync_status_row_style() {
  theme::StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Start;
  s.set_padding(4, 10);
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord sync_status_label_style(double row_width) {
  theme::StyleRecord s = sync_body(T::TextPrimary);
  // A narrow row gives its label 40 % so the lines keep room beside it; every label of a
  // section is as wide, so the lines start at one edge.
  // Before the row is measured the label starts small, so the first layout never widens a
  // narrow section; the row's first width follows at once.
  double width = kUnmeasuredLabelWidth;
  // A 400 px row gives 160, a 650 px row 260, and an 800 px row would give 320 but is held at 260.
  // Rounding down keeps whole pixels. Zero or a negative width counts as not yet measured.
  if (row_width > 0) width = std::min(kSyncLabelWidth, std::floor(row_width * kNarrowLabelShare));
  s.width = Length::px(width);
  // Without this a long line beside the label could squeeze it, and the lines would no longer
  // start at one edge.
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord sync_status_lines_style() {
  theme::StyleRecord s;
  s.flex_grow = 1;
  // A flex item normally won't shrink below its content; a minimum of zero lets long lines give
  // way instead of pushing the row wider than the page.
  s.min_width = theme::Length::px(0);
  s.row_gap = 2;
  return s;
}

theme::StyleRecord status_value_style() {
  theme::StyleRecord s = sync_body(T::TextPrimary);
  s.width = Length::px(200);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord sync_line_style(core::theme::ThemeToken token) { return sync_body(token); }
theme::StyleRecord sync_status_muted_style() { return sync_body(core::theme::ThemeToken::TextSecondary); }
theme::StyleRecord sync_warning_text_style() { return sync_body(core::theme::ThemeToken::TextWarning); }

theme::StyleRecord relink_box_style() {
  theme::StyleRecord s;
  s.width = Length::percent(100);
  s.background = theme::color(T::BgWarning);
  s.radius = 8;
  s.set_padding(12, 12);
  s.row_gap = 12;
  s.column_gap = 12;
  s.align_items = AlignItems::Center;
  s.margin.bottom = 16;
  return s;
}

// Growing with a zero minimum lets the text fill the box beside the button and still shrink on a
// narrow page.
theme::StyleRecord relink_text_style() {
  theme::StyleRecord s = sync_caption(T::TextWarning);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  return s;
}

theme::StyleRecord how_sync_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 2;
  s.padding.bottom = 16;
  return s;
}

theme::StyleRecord help_paragraph_style() {
  theme::StyleRecord s = sync_caption(T::TextSecondary);
  s.max_width = Length::px(kSyncNoteWidth);
  s.text_overflow = theme::TextOverflow::Wrap;  // wraps within its cap, and below it on a narrow page
  return s;
}

theme::StyleRecord sync_buttons_style() {
  theme::StyleRecord s;
  s.padding.top = 20;
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord sync_error_style() {
  theme::StyleRecord s = sync_caption(T::TextNegative);
  s.padding.top = 8;
  return s;
}

theme::StyleRecord transaction_history_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.padding.top = 24;
  s.row_gap = 2;
  s.column_gap = 2;
  return s;
}

theme::StyleRecord history_note_style() {
  // Built on the help paragraph, so a change to that style's width cap or wrapping also reaches
  // this note.
  theme::StyleRecord s = help_paragraph_style();
  s.padding.bottom = 8;
  return s;
}

theme::StyleRecord sync_card_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.padding.top = 24;
  return s;
}

// Repeats the help paragraph's cap and wrapping, because its colour comes from the caller,
// normally out of sync_status_token.
theme::StyleRecord sync_status_sentence_style(core::theme::ThemeToken token) {
  theme::StyleRecord s = sync_caption(token);
  s.max_width = Length::px(kSyncNoteWidth);
  s.text_overflow = theme::TextOverflow::Wrap;  // wraps within its cap, and below it on a narrow page
  s.padding.top = 8;
  return s;
}

theme::StyleRecord forget_box_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.padding.top = 12;
  return s;
}

}  // namespace vek::app::settings
