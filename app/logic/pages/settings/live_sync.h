#pragma once
// Effects that keep a section's own signal and the value it stands for elsewhere in step:
// the Appearance section's theme, font family and motion against the window's live
// preferences, and the relays other sections feed (a presence flag, the sync interval's
// text, the encryption switch's handler). Each body reads its source tracked and its target
// untracked, and writes only where the rule says, so writing never re-runs it. None of them
// touches the draft or a file. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/sections.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

using core::config::MotionConfig;
using core::theme::Theme;

// The first listed theme named as chosen becomes live, unless the live one has that name.
void apply_selected_theme(reactive::Signal<std::string> chosen, const std::vector<Theme>& themes,
                          reactive::Signal<Theme> live);
// The chosen name follows a live theme of another name.
void follow_live_theme(reactive::Signal<Theme> live, reactive::Signal<std::string> chosen);
// Copies one text into the other when they differ (the font picker and the live override,
// each way).
void copy_text_when_differs(reactive::Signal<std::string> from, reactive::Signal<std::string> to);

enum class MotionFlag : uint8_t { Enabled, Flash, Transitions };
// The switch's value into its field of the live record when they differ.
void apply_motion_flag(reactive::Signal<bool> flag, MotionFlag field, reactive::Signal<MotionConfig> live);
// The picked speed (not a number: 1.0) into the record's scale when it differs by more than
// the machine epsilon. Read untracked: it runs on a pick, never on showing the page, so a
// configured scale between the options stays until the user picks one.
void apply_motion_speed(const std::string& speed, reactive::Signal<MotionConfig> live);

// The flag holds whether a value is present, and is notified on every run.
template <typename T>
void track_has_value(reactive::Signal<std::optional<T>> source, reactive::Signal<bool> flag) {
  const bool present = source.get().has_value();
  reactive::untrack([&] { flag.set(present); });
}

// The sync interval's text as an unsigned number: an optional "+", then ASCII digits only,
// within 64 bits; anything else is none.
std::optional<uint64_t> parse_interval_text(std::string_view text);
// A text that parses into the value signal when it differs.
void relay_sync_interval_text(reactive::Signal<std::string> text, reactive::Signal<uint64_t> value);

// What the encryption relay remembers between runs: the switch value it saw last.
struct EncryptionRelay {
  std::optional<bool> last_seen;
};
using EncryptionHandler = std::shared_ptr<const std::function<void(bool)>>;
// Calls the handler with each new value of the switch; the first run only remembers it.
void relay_encryption_switch(reactive::Signal<bool> on, EncryptionRelay& relay,
                             const EncryptionHandler& handler);

// The Appearance section's effects, in the current scope: the theme and font pairs both
// ways and the three motion switches one way.
struct AppearanceLinks {
  reactive::Signal<std::string> theme_choice;
  std::vector<Theme> themes;
  reactive::Signal<Theme> live_theme;
  reactive::Signal<std::string> family_choice;
  reactive::Signal<std::string> live_family;
  reactive::Signal<bool> motion_enabled;
  reactive::Signal<bool> flash_enabled;
  reactive::Signal<bool> transitions_enabled;
  reactive::Signal<MotionConfig> live_motion;
};
void install_appearance_links(const AppearanceLinks& links);
// The encryption relay as an effect of the current scope; none without a handler.
void install_encryption_relay(reactive::Signal<bool> on, EncryptionHandler handler);

}  // namespace vek::app::settings
