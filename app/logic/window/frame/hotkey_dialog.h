#pragma once
// The hotkey dialog's recorder without a display. Whoever opens the dialog hands over a
// request with the label to show, a check that names the action already owning a sequence,
// and an apply that stores it. The dialog is closed, open and idle, or open and recording:
// a click on the field or Clear starts recording afresh; keys add chords (three at most,
// Enter and Escape never among them); Enter ends a recording and then saves; a sequence in
// use is named in the dialog and Save stays disabled; Save stores a free one and closes;
// Cancel, a click on the backdrop and Escape close without storing.

#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/keymap_state.h"

namespace vek::app::shell {

inline constexpr size_t kMaxChords = 3;
inline constexpr std::string_view kHotkeyHint =
    "Press a key or a sequence (e.g. G then H), then Save. Click the box to start again.";

// "Set hotkey for " and the request's label, or "command" without a request.
std::string hotkey_dialog_title(const std::optional<state::HotkeyRequest>& request);

// The recording field's text for the capture.
std::string recording_box_label(const state::HotkeyCapture& capture);
// The held modifiers as a shortcut writes them ("Ctrl+Shift+").
std::string held_modifiers_text(const state::HeldModifiers& held);

// Opening: the request first, then the open flag.
void open_hotkey_dialog(const state::KeymapState& keys, state::HotkeyRequest request);
// Every opening starts from an empty capture that records.
void install_capture_reset_effect(const state::KeymapState& keys);

// Field or Clear: recording afresh, nothing captured, nothing held.
void restart_recording(const state::KeymapState& keys);
// Cancel, backdrop, Escape: closed, nothing stored.
void cancel_hotkey_dialog(const state::KeymapState& keys);
// What the dialog says, above its buttons, while the captured keys belong to another
// action ("Ctrl+K is assigned to Command Palette."); none while they are free or none are
// captured. Save stays disabled while it shows.
std::optional<std::string> hotkey_conflict(const std::optional<state::HotkeyRequest>& request,
                                           const state::HotkeyCapture& capture);
// Save, or Enter while idle: nothing without chords, without a request or while the keys
// are in use (the dialog says so); free keys are applied, then the recording stops and the
// dialog closes.
void commit(const state::KeymapState& keys);

// A key-down on the dialog, as the view tells it apart: Escape, Enter, a modifier pressed
// alone (with the modifiers now held), or any other key.
struct RecorderKey {
  enum class Kind : uint8_t { Escape, Enter, Modifier, Other };
  Kind kind = Kind::Other;
  state::HeldModifiers held;  // Modifier only
  keymap::KeyPress press;     // Other only
};
// Every key-down stops at the dialog, so no window shortcut fires while it has focus.
components::EventFlow recorder_key(const state::KeymapState& keys, const RecorderKey& key);

// Looks.
theme::StyleRecord dialog_root_style();
theme::StyleRecord dialog_backdrop_style();
theme::StyleRecord dialog_centring_style();
theme::StyleRecord dialog_card_style();
theme::StyleRecord dialog_title_style();
theme::StyleRecord dialog_hint_style();
theme::StyleRecord recording_box_style(bool recording);
theme::StyleRecord dialog_button_row_style();
// Cancel.
theme::StyleRecord dialog_button_style();
// Clear.
theme::StyleRecord dialog_secondary_button_style();
// Enabled while there are free keys to save.
theme::StyleRecord dialog_save_button_style(bool can_save);
// The conflict line: a warning in the card, gone while there is none.
theme::StyleRecord dialog_conflict_style(bool shown);

}  // namespace vek::app::shell
