/*
 * Carries values between a control's signal and the live signal it stands for. The theme and font
 * pairs have one effect in each direction, and they settle because each body writes only when the
 * two sides differ. The motion switches share one live record and each writes its own field of it.
 * The interval and encryption relays pass on only a number that parses or a switch value that has
 * changed.
 */
#include "app/logic/pages/settings/live_sync.h"

#include <cmath>
#include <limits>
#include <utility>

#include "app/logic/pages/settings/draft.h"

namespace vek::app::settings {

void apply_selected_theme(reactive::Signal<std::string> chosen, const std::vector<Theme>& themes,
                          reactive::Signal<Theme> live) {
  const std::string name = chosen.get();
  // Comes before the search, so a live theme that already bears the name is kept even when its
  // other contents differ from the listed one. A name that is not in the list leaves the live
  // theme alone.
  if (live.with_untracked([&](const Theme& t) { return t.name == name; })) return;
  for (const Theme& t : themes) {
    if (t.name == name) {
      reactive::untrack([&] { live.set(t); });
      return;
    }
  }
}

void follow_live_theme(reactive::Signal<Theme> live, reactive::Signal<std::string> chosen) {
  const std::string name = live.with([](const Theme& t) { return t.name; });
  if (chosen.get_untracked() != name) reactive::untrack([&] { chosen.set(name); });
}

void copy_text_when_differs(reactive::Signal<std::string> from, reactive::Signal<std::string> to) {
  const std::string text = from.get();
  if (to.get_untracked() != text) reactive::untrack([&] { to.set(text); });
}

namespace {

// The comparison and the write in apply_motion_flag both go through this reference, so they cannot
// address different fields.
bool& field_of(MotionConfig& m, MotionFlag field) {
  switch (field) {
    case MotionFlag::Enabled: return m.enabled;
    case MotionFlag::Flash: return m.flash.enabled;
    case MotionFlag::Transitions: return m.transitions_enabled;
  }
  return m.enabled;
}

}  // namespace

void apply_motion_flag(reactive::Signal<bool> flag, MotionFlag field, reactive::Signal<MotionConfig> live) {
  const bool on = flag.get();
  // A copy for the comparison only. The write goes into the record inside update, so fields set by
  // the other switches stay.
  MotionConfig now = live.get_untracked();
  if (field_of(now, field) == on) return;
  reactive::untrack([&] { live.update([&](MotionConfig& m) { field_of(m, field) = on; }); });
}

void apply_motion_speed(const std::string& speed, reactive::Signal<MotionConfig> live) {
  const double scale = parse_number(speed).value_or(1.0);
  if (std::abs(scale - live.get_untracked().scale) <= std::numeric_limits<double>::epsilon()) return;
  reactive::untrack([&] { live.update([&](MotionConfig& m) { m.scale = scale; }); });
}

std::optional<uint64_t> parse_interval_text(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // A lone "+" is empty by now and is refused here; without this test it would count as 0.
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, because unsigned arithmetic wraps silently. After
    // 1844674407370955161 a digit 5 passes and gives the 64-bit maximum, while a 6 lowers the
    // limit to 1844674407370955160 and is refused.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

void relay_sync_interval_text(reactive::Signal<std::string> text, reactive::Signal<uint64_t> value) {
  const std::optional<uint64_t> parsed = parse_interval_text(text.get());
  if (!parsed || value.get_untracked() == *parsed) return;
  reactive::untrack([&] { value.set(*parsed); });
}

void relay_encryption_switch(reactive::Signal<bool> on, EncryptionRelay& relay,
                             const EncryptionHandler& handler) {
  // last_seen stays empty until the handler has returned, so if the handler throws, the next run
  // counts as a first one. In the plain case a run with false stores false, and a later run with
  // true calls the handler with true.
  const std::optional<bool> last = std::exchange(relay.last_seen, std::nullopt);
  const bool now = on.get();
  if (last && *last != now && handler && *handler) reactive::untrack([&] { (*handler)(now); });
  relay.last_seen = now;
}

void install_appearance_links(const AppearanceLinks& links) {
  reactive::create_effect([l = links] { apply_selected_theme(l.theme_choice, l.themes, l.live_theme); });
  reactive::create_effect([l = links] { follow_live_theme(l.live_theme, l.theme_choice); });
  reactive::create_effect([l = links] { copy_text_when_differs(l.family_choice, l.live_family); });
  reactive::create_effect([l = links] { copy_text_when_differs(l.live_family, l.family_choice); });
  reactive::create_effect(
      [l = links] { apply_motion_flag(l.motion_enabled, MotionFlag::Enabled, l.live_motion); });
  reactive::create_effect(
      [l = links] { apply_motion_flag(l.flash_enabled, MotionFlag::Flash, l.live_motion); });
  reactive::create_effect(
      [l = links] { apply_motion_flag(l.transitions_enabled, MotionFlag::Transitions, l.live_motion); });
}

void install_encryption_relay(reactive::Signal<bool> on, EncryptionHandler handler) {
  if (!handler || !*handler) return;
  // Held by pointer because the effect's closure is not mutable: the remembered value has to
  // outlive a single run.
  auto relay = std::make_shared<EncryptionRelay>();
  reactive::create_effect(
      [on, relay, handler = std::move(handler)] { relay_encryption_switch(on, *relay, handler); });
}

}  // namespace vek::app::settings
