/*
 * Carries a shortcut from key presses to storage through three signals of the keymap state: the
 * open flag, the request and the capture. Opening sets the request and the flag, the reset effect
 * answers the flag with a fresh capture, recorder_key fills that capture, and commit checks it
 * against the request before applying it and closing. The handlers read the signals untracked, as
 * they act once per event. The style functions at the end take their colours from the current
 * theme at each call.
 */
#include "app/logic/window/frame/hotkey_dialog.h"

#include <array>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "reactive/reactive.h"

namespace vek::app::shell {

namespace {
using theme::Edges;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// Shared by the dialog's three button styles. It sets no text colour, background or cursor, so
// each caller has to add them.
StyleRecord button_base() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.set_padding(14, 6);
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 6;
  return s;
}

// The capture is left as it is, since the next opening replaces it. One batch keeps anything from
// seeing the dialog open with its request already gone.
void close(const state::KeymapState& keys) {
  reactive::batch([&] {
    keys.hotkey_dialog_open.set(false);
    keys.hotkey_request.set(std::nullopt);
  });
}
}  // namespace

std::string hotkey_dialog_title(const std::optional<state::HotkeyRequest>& request) {
  return "Set hotkey for " + (request ? request->label : std::string("command"));
}

// Control and Command fold into one flag, so either of them held with Shift gives the same text.
std::string held_modifiers_text(const state::HeldModifiers& held) {
  return keymap::modifiers_text(held.control || held.command, held.option, held.shift);
}

// Idle, the held modifiers are ignored and the box shows the captured keys or the invitation to
// click. While recording, with K captured, it reads "K …" until a modifier goes down, and then K
// followed by that modifier.
std::string recording_box_label(const state::HotkeyCapture& capture) {
  const std::string keys =
      capture.chords.empty() ? std::string() : keymap::format_key_sequence(capture.chords);
  const std::string held = held_modifiers_text(capture.held);
  if (!capture.recording) return capture.chords.empty() ? "Click to record a shortcut" : keys;
  if (capture.chords.empty()) return held.empty() ? "Recording… press a key or sequence" : held;
  return held.empty() ? keys + " …" : keys + " " + held;
}

// The two writes are not batched, so their order counts: whatever reacts to the flag already finds
// the request in place.
void open_hotkey_dialog(const state::KeymapState& keys, state::HotkeyRequest request) {
  keys.hotkey_request.set(std::move(request));
  keys.hotkey_dialog_open.set(true);
}

void install_capture_reset_effect(const state::KeymapState& keys) {
  // Open, it records at once: the first key pressed is the shortcut's.
  reactive::create_effect([open = keys.hotkey_dialog_open, capture = keys.hotkey_capture] {
    // The flag is the only signal this effect reads, so changes to the capture do not run it
    // again. Closing runs it too, but writes nothing.
    if (open.get()) capture.set(state::HotkeyCapture{{}, {}, true});
  });
}

// Puts back the same value an opening starts from, while the request stays, so the new keys still
// go to the same command.
void restart_recording(const state::KeymapState& keys) {
  keys.hotkey_capture.set(state::HotkeyCapture{{}, {}, true});
}

void cancel_hotkey_dialog(const state::KeymapState& keys) { close(keys); }

std::optional<std::string> hotkey_conflict(const std::optional<state::HotkeyRequest>& request,
                                           const state::HotkeyCapture& capture) {
  // `check` is a pointer to a function that may itself be empty, so both are tested before the
  // call. A request without a check never reports a conflict.
  if (!request || capture.chords.empty() || !request->check || !*request->check) return std::nullopt;
  const std::optional<std::string> owner = (*request->check)(capture.chords);
  if (!owner) return std::nullopt;
  return keymap::format_key_sequence(capture.chords) + " is assigned to " + *owner + ".";
}

// Each early return leaves the dialog open and the capture untouched, so the user can go on from
// there. Capture and request are copies, so they stay valid whatever `apply` or the closing does
// to the signals.
void commit(const state::KeymapState& keys) {
  const state::HotkeyCapture capture = keys.hotkey_capture.get_untracked();
  const std::vector<core::keymap::KeyChord>& chords = capture.chords;
  if (chords.empty()) return;
  const std::optional<state::HotkeyRequest> request = keys.hotkey_request.get_untracked();
  if (!request) return;
  // Keys in use are named in the dialog itself; a toast would sit under its backdrop.
  if (hotkey_conflict(request, capture)) return;
  // Runs before the batch, while the dialog is still open; an empty `apply` is skipped and the
  // dialog closes all the same.
  if (request->apply && *request->apply) (*request->apply)(chords);
  reactive::batch([&] {
    keys.hotkey_capture.update([](state::HotkeyCapture& c) { c.recording = false; });
    close(keys);
  });
}

// Example: G, H, Enter, Enter. The first two add chords, the first Enter ends the recording, and
// the second finds it idle and commits. Enter with nothing captured does nothing, so the recording
// goes on.
components::EventFlow recorder_key(const state::KeymapState& keys, const RecorderKey& key) {
  const state::HotkeyCapture capture = keys.hotkey_capture.get_untracked();
  switch (key.kind) {
    case RecorderKey::Kind::Escape: close(keys); break;
    case RecorderKey::Kind::Enter:
      if (capture.chords.empty()) break;
      if (capture.recording) {
        keys.hotkey_capture.update([](state::HotkeyCapture& c) { c.recording = false; });
      } else {
        commit(keys);
      }
      break;
    case RecorderKey::Kind::Modifier:
      // Written only on a change, so a modifier that repeats while held down does not notify the
      // box again.
      if (capture.recording && capture.held != key.held) {
        keys.hotkey_capture.update([&](state::HotkeyCapture& c) { c.held = key.held; });
      }
      break;
    case RecorderKey::Kind::Other: {
      if (!capture.recording) break;
      // A key that makes no chord is ignored here, yet still stopped below.
      const std::optional<core::keymap::KeyChord> chord = keymap::chord_from_key_event(key.press);
      if (!chord) break;
      keys.hotkey_capture.update([&](state::HotkeyCapture& c) {
        // Once three chords are in, a fourth is dropped and the first three stay. The held
        // modifiers clear either way, as the key press has used them up.
        if (c.chords.size() < kMaxChords) c.chords.push_back(*chord);
        c.held = {};
      });
      break;
    }
  }
  return components::EventFlow::Stop;
}

theme::StyleRecord dialog_root_style() {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset = Edges{0, 0, 0, 0};
  s.z_index = window::kHotkeyDialogZ;
  return s;
}

theme::StyleRecord dialog_backdrop_style() {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset = Edges{0, 0, 0, 0};
  s.background = theme::color(T::BgBackdrop);
  return s;
}

// Laid over the same area as the backdrop by its own zero insets, so the card is centred in the
// whole dialog area.
theme::StyleRecord dialog_centring_style() {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset = Edges{0, 0, 0, 0};
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

// Only a minimum width is set, so a long title can widen the card.
theme::StyleRecord dialog_card_style() {
  StyleRecord s;
  s.background = theme::color(T::BgOverlay);
  s.set_border(1, theme::color(T::BorderFocus));
  s.radius = 10;
  s.padding = Edges{24, 24, 24, 24};
  s.row_gap = 8;
  s.column_gap = 8;
  s.min_width = theme::Length::px(360);
  return s;
}

theme::StyleRecord dialog_title_style() { return theme::subtitle_strong_text_style(); }

theme::StyleRecord dialog_hint_style() {
  theme::StyleRecord s = theme::caption_secondary_style();
  s.padding.top = 4;
  return s;
}

// Both states draw a 1 px border and differ in its colour, so the box keeps its size when
// recording starts or stops. The hover look belongs to the idle box, where a click starts a
// recording.
theme::StyleRecord recording_box_style(bool recording) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_subtitle);
  s.font_weight = t.fonts.weight_strong;
  s.set_padding(16, 12);
  s.background = theme::color(t, T::BgSurface);
  s.radius = 6;
  s.min_width = theme::Length::px(220);
  s.min_height = theme::Length::px(48);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.cursor = theme::Cursor::Pointer;
  if (recording) {
    s.color = theme::color(t, T::TextPrimary);
    s.set_border(1, theme::color(t, T::BorderFocus));
  } else {
    s.color = theme::color(t, T::TextSecondary);
    s.set_border(1, theme::color(t, T::BorderSubtle));
    StyleRecord& hover = s.hover.edit();
    hover.background = theme::color(t, T::BgHover);
    hover.color = theme::color(t, T::TextPrimary);
  }
  return s;
}

theme::StyleRecord dialog_button_row_style() {
  StyleRecord s;
  s.justify_content = theme::JustifyContent::End;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  s.padding.top = 20;
  return s;
}

theme::StyleRecord dialog_button_style() {
  theme::StyleRecord s = button_base();
  s.color = theme::color(T::TextPrimary);
  s.background = theme::color(T::BgSurface);
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

// Starts with quieter text than dialog_button_style and reaches the primary colour on hover.
theme::StyleRecord dialog_secondary_button_style() {
  theme::StyleRecord s = button_base();
  s.color = theme::color(T::TextSecondary);
  s.background = theme::color(T::BgSurface);
  s.cursor = theme::Cursor::Pointer;
  StyleRecord& hover = s.hover.edit();
  hover.background = theme::color(T::BgHover);
  hover.color = theme::color(T::TextPrimary);
  return s;
}

theme::StyleRecord dialog_conflict_style(bool shown) {
  const theme::Theme t = theme::current();
  theme::StyleRecord s = theme::caption_secondary_style();
  s.color = theme::color(t, T::TextWarning);
  s.text_overflow = theme::TextOverflow::Wrap;
  // Matches the card's minimum width, so a long conflict message wraps instead of stretching the
  // card.
  s.max_width = theme::Length::px(360);
  s.padding.top = 4;
  if (!shown) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord dialog_save_button_style(bool can_save) {
  const theme::Theme t = theme::current();
  theme::StyleRecord s = button_base();
  if (can_save) {
    s.font_weight = t.fonts.weight_strong;
    s.color = theme::color(t, T::TextPositive);
    s.background = theme::color(t, T::BgGain);
    s.cursor = theme::Cursor::Pointer;
  } else {
    // The kit's disabled look: fainter than the buttons beside it, text and outline faded as
    // far as still reads, so Save does not pass for the live one.
    const std::array<theme::Color, 1> fill = {theme::color(t, T::BgSurface)};
    s.font_weight = t.fonts.weight_normal;
    // The faded text is worked out against the fill it is drawn on, so this colour and the
    // background below must come from the same value.
    s.color = theme::disabled_color(theme::color(t, T::TextSecondary), fill, theme::kTextContrast);
    s.background = fill[0];
    // Replaces the border from button_base at the same width, so the button does not change size
    // when it becomes enabled.
    s.set_border(1, theme::fade(theme::color(t, T::BorderSubtle), theme::kDisabledFade));
    s.cursor = theme::Cursor::Default;
  }
  return s;
}

}  // namespace vek::app::shell
