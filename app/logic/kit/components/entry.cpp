/*
 * Maps Enter and Escape presses to callbacks, telling the caller through the returned `EventFlow`
 * whether the press was consumed, and builds tooltip texts from the installed keymap. The form
 * handler is the two-key handler with a fixed Escape action. Tooltips read the signal that
 * `install_keymap_signal` stored, so before that call they show the bare label.
 */
#include "app/logic/kit/components/entry.h"

namespace vek::app::components {

namespace {

// One slot per thread: a signal installed on one thread is not seen from another, where
// `current_keymap` returns null.
thread_local std::optional<reactive::Signal<std::shared_ptr<const core::keymap::Keymap>>> t_keymap;

bool is_named(const keymap::KeyPress& press, keymap::ToolkitKey key) {
  // `get_if` gives null when the press holds another kind of key, so such a press matches no named
  // key.
  const auto* named = std::get_if<keymap::ToolkitKey>(&press.key);
  return named && *named == key;
}

}  // namespace

EventFlow enter_key(const keymap::KeyPress& press, const std::function<void()>& on_enter) {
  if (press.kind != keymap::KeyEventKind::Down || !is_named(press, keymap::ToolkitKey::Enter))
    return EventFlow::Continue;
  // The press is consumed even when no callback is set.
  if (on_enter) on_enter();
  return EventFlow::Stop;
}

EventFlow enter_escape_key(const keymap::KeyPress& press, const std::function<void()>& on_enter,
                           const std::function<void()>& on_escape) {
  if (press.kind != keymap::KeyEventKind::Down) return EventFlow::Continue;
  if (is_named(press, keymap::ToolkitKey::Enter)) {
    if (on_enter) on_enter();
    return EventFlow::Stop;
  }
  if (is_named(press, keymap::ToolkitKey::Escape)) {
    if (on_escape) on_escape();
    return EventFlow::Stop;
  }
  return EventFlow::Continue;
}

EventFlow form_entry_key(const keymap::KeyPress& press, const std::function<void()>& submit,
                         reactive::Signal<int64_t> state) {
  return enter_escape_key(press, submit, [state] { state.set(-1); });
}

void install_keymap_signal(reactive::Signal<std::shared_ptr<const core::keymap::Keymap>> signal) {
  t_keymap = signal;
}

std::shared_ptr<const core::keymap::Keymap> current_keymap() {
  // A signal that has died counts as not installed, so it is not read.
  if (!t_keymap || !t_keymap->is_alive()) return nullptr;
  return t_keymap->get();
}

std::optional<std::string> icon_button_tooltip_text(
    const std::optional<std::string>& tooltip,
    const std::optional<std::pair<std::string, core::keymap::KeymapAction>>& tooltip_action) {
  if (tooltip_action) {
    const auto map = current_keymap();
    if (!map) return tooltip_action->first;
    return keymap::label_with_shortcut(tooltip_action->first, tooltip_action->second, map->bindings);
  }
  return tooltip;
}

}  // namespace vek::app::components
