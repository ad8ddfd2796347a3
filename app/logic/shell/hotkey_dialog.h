#pragma once
// The hotkey dialog's recorder without a display. Whoever opens the dialog hands over a
// request with the label to show, a check that names the action already owning a sequence,
// and an apply that stores it. The dialog is closed, open and idle, or open and recording:
// a click on the field or Clear starts recording afresh; keys add chords (three at most,
// Enter and Escape never among them); Enter ends a recording and then saves; Save refuses
// a sequence in use with a warning and stays open, and stores a free one before closing;
// Cancel, a click on the backdrop and Escape close without storing.

#include <string>
#include <string_view>

#include "app/logic/components/handlers.h"
#include "app/logic/keymap/shortcuts.h"
#include "app/logic/state/app_state.h"
#include "app/logic/theme/style_record.h"

namespace vek::app::shell {

inline constexpr size_t kMaxChords = 3;
inline constexpr std::string_view kHotkeyHint =
    "Click the box, press a key or a sequence (e.g. G then H), then Save.";

// "Set hotkey for " and the request's label, or "command" without a request.
std::string hotkey_dialog_title(const std::optional<state::HotkeyRequest>& request);

// The recording field's text for the capture.
std::string recording_box_label(const state::HotkeyCapture& capture);
// The held modifiers' glyphs, control ⌃, option ⌥, shift ⇧, command ⌘, in that order.
std::string held_glyphs(const state::HeldModifiers& held);

// Opening: the request first, then the open flag.
void open_hotkey_dialog(const state::KeymapState& keys, state::HotkeyRequest request);
// Every opening starts from an empty capture that is not recording.
void install_capture_reset_effect(const state::KeymapState& keys);

// Field or Clear: recording afresh, nothing captured, nothing held.
void restart_recording(const state::KeymapState& keys);
// Cancel, backdrop, Escape: closed, nothing stored.
void cancel_hotkey_dialog(const state::KeymapState& keys);
// Save, or Enter while idle: nothing without chords or without a request; a sequence in
// use raises "Hotkey already in use" and changes nothing; a free one is applied, then the
// recording stops and the dialog closes.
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
theme::StyleRecord dialog_save_button_style(bool has_chords);

}  // namespace vek::app::shell
