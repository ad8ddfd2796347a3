/*
 * Supplies the texts, styles and click handling of the encryption section and the reset dialog.
 * run_privacy_inputs gathers the window's signals and the callbacks that can be run, and the
 * dialog's handlers then act on those same signals. A confirm click raises the running flag but
 * does not lower it here, so whoever carries out the reset has to clear it. The label and disabled
 * checks work on plain values, while the click reads the signals again for itself.
 */
#include "app/logic/pages/settings/privacy.h"

#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::settings {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;
using EncryptionKind = state::EncryptionStatus::Kind;

StyleRecord privacy_note(double top, double bottom) {
  StyleRecord s = theme::caption_secondary_style();
  s.padding.top = top;
  s.padding.bottom = bottom;
  s.max_width = Length::px(560);
  s.text_overflow = theme::TextOverflow::Wrap;  // wraps within its cap, and below it on a narrow page
  return s;
}
}  // namespace

std::string_view encryption_status_label(const state::EncryptionStatus& status) {
  switch (status.kind) {
    case EncryptionKind::On: return "On";
    case EncryptionKind::Off: return "Off";
    case EncryptionKind::OffByOverride: return "Off (session override)";
    case EncryptionKind::Unavailable: return "Unavailable";
  }
  // Each kind named above has returned by now; this answers for a value outside them.
  return "Off";
}

std::string encryption_description(const state::EncryptionStatus& status) {
  switch (status.kind) {
    case EncryptionKind::On: {
      using Place = state::EncryptionStatus::KeyPlace;
      // Shared ending of the texts for encryption that is on. It starts with a space because it
      // follows a finished sentence, and it is made a std::string below because a literal and a
      // string_view cannot be joined with +.
      constexpr std::string_view kWhile =
          " While Vek is running it is decrypted on disk and it re-encrypts when you quit. Toggle changes "
          "apply at the next quit.";
      switch (status.key_place) {
        case Place::Passphrase:
          return "The database file is encrypted at rest with your passphrase (VEK_ENCRYPTION_PASSPHRASE), "
                 "which Vek does not store: without it the data cannot be opened." +
                 std::string(kWhile);
        case Place::KeyFile:
          return "The database file is encrypted at rest with a key kept in a file in " + status.key_folder +
                 ", readable only by you. Back up that folder with vek.db.age." + std::string(kWhile);
        // Leaves the inner switch for the keychain text below, which also serves a key place that
        // no case names.
        case Place::Keychain: break;
      }
      return "The database file is encrypted at rest with a key stored in the OS keychain." +
             std::string(kWhile);
    }
    case EncryptionKind::Off:
      return "The database is stored unencrypted on this machine. Turning encryption on takes effect the "
             "next "
             "time you quit Vek.";
    case EncryptionKind::OffByOverride:
      return "A startup override on this machine keeps the database unencrypted for this session. The saved "
             "setting still applies wherever the override is absent.";
    case EncryptionKind::Unavailable:
      // The reason lands between a colon and a full stop, so it reads best as a phrase without its
      // own closing stop.
      return "Encryption is unavailable this session: " + status.error +
             ". The database stays unencrypted until the OS keychain can supply a key.";
  }
  return {};
}

std::string_view reset_confirm_label(bool in_progress) {
  return in_progress ? "Deleting..." : "Yes, delete everything";
}

bool reset_confirm_disabled(std::string_view confirm_text, bool in_progress) {
  return confirm_text != kResetWord || in_progress;
}

void reset_confirm_click(const ResetAllDataState& reset) {
  // The reads are untracked because a click needs the values of this moment and must not subscribe
  // its caller to later changes.
  if (reset.confirm_text.get_untracked() != kResetWord) return;
  if (reset.in_progress.get_untracked()) return;
  // Both a null pointer and an empty function end the click here, since calling an empty
  // std::function throws. This has to come before the flag is set: otherwise the flag would stay
  // up with no reset to lower it, and the button would stay disabled.
  if (!reset.reset_action || !*reset.reset_action) return;
  // Set before the action runs, so a second click stops at the check above, and an action that
  // clears the flag before returning is not overwritten afterwards.
  reset.in_progress.set(true);
  (*reset.reset_action)();
}

void reset_dialog_cancel(const ResetAllDataState& reset) {
  // Batched so the emptied word and the closed dialog count as one change. The running flag is
  // left alone, so reopening the dialog during a reset still finds the button disabled.
  reactive::batch([&] {
    reset.confirm_text.set(std::string());
    reset.open.set(false);
  });
}

PrivacyInputs run_privacy_inputs(const state::StatusState& status, const state::FlowState& flows,
                                 const state::SharedHandles* shared) {
  PrivacyInputs in;
  in.status = status.encryption_status;
  in.saved_switch = status.encryption_saved;
  in.reset.confirm_text = flows.reset_confirm_text;
  in.reset.open = flows.reset_dialog_open;
  in.reset.in_progress = flows.reset_running;
  // Without shared handles the signals above are still wired; only the two callbacks stay unset.
  if (shared) {
    // A pointer that holds an empty function is treated like no pointer, so the page shows no
    // switch that would do nothing.
    if (const auto& toggle = shared->callbacks.jobs.settings.save_encryption_toggle; toggle && *toggle)
      in.toggle = toggle;
    // Copying the shared pointer keeps the function alive for as long as the dialog's state holds
    // it.
    if (const auto& reset = shared->callbacks.jobs.storage.reset_all_data; reset && *reset)
      in.reset.reset_action = reset;
  }
  return in;
}

theme::StyleRecord encryption_note_style() { return privacy_note(12, 0); }
theme::StyleRecord telemetry_note_style() { return privacy_note(6, 0); }
theme::StyleRecord danger_note_style() { return privacy_note(0, 12); }

theme::StyleRecord reset_prompt_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.padding.bottom = 4;
  return s;
}

theme::StyleRecord reset_field_style() {
  // One copy of the theme serves the whole record, so its colors and font size come from the same
  // theme.
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::percent(100);
  s.set_padding(6, 6);
  s.background = theme::color(t, T::BgSurface);
  s.color = theme::color(t, T::TextPrimary);
  s.set_border(1, theme::color(t, T::BorderDefault));
  s.radius = 4;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  // Focus keeps the border 1 wide and changes only its color, so the field does not shift when it
  // gains focus.
  s.focus.edit().set_border(1, theme::color(t, T::BorderFocus));
  return s;
}

theme::StyleRecord reset_buttons_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 12;
  s.column_gap = 12;
  s.padding.top = 20;
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::End;
  return s;
}

theme::StyleRecord reset_title_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_large);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = theme::color(t, T::TextPrimary);
  s.padding.bottom = 12;
  return s;
}

theme::StyleRecord reset_text_style() {
  // Starts from the section hint's style, so a change there carries over to the dialog; only the
  // width cap is set here.
  theme::StyleRecord s = theme::section_hint_style();
  s.max_width = theme::Length::px(kDialogTextWidth);
  return s;
}

}  // namespace vek::app::settings
