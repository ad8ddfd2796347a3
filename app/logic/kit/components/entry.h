#pragma once
// Small pieces the controls and pages share: the form entry's keys, the keyed-list input,
// the inline editor's commit, the one-line setters, and the shortcut text of a tooltip.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"

namespace vek::app::components {

// A key-down of Enter runs `on_enter` and is consumed; every other key (and every release)
// goes on, so the field's Escape keeps its meaning.
EventFlow enter_key(const keymap::KeyPress& press, const std::function<void()>& on_enter);
// A key-down of Enter runs `on_enter`, of Escape `on_escape`; both are consumed, every other
// key (and every key release) goes on. Modifiers are not looked at.
EventFlow enter_escape_key(const keymap::KeyPress& press, const std::function<void()>& on_enter,
                           const std::function<void()>& on_escape);
// Enter submits, Escape sets the form's state to −1 (the text stays), as above.
EventFlow form_entry_key(const keymap::KeyPress& press, const std::function<void()>& submit,
                         reactive::Signal<int64_t> state);

// The rows of a keyed list: each item with its position, counting from 0.
template <class T>
std::vector<std::pair<size_t, T>> keyed_positions(const std::vector<T>& items) {
  std::vector<std::pair<size_t, T>> out;
  out.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) out.emplace_back(i, items[i]);
  return out;
}

// The keymap the window's shortcut texts read, installed once by start-up on the UI
// thread; reading it subscribes the running effect. Empty before anything is installed.
void install_keymap_signal(reactive::Signal<std::shared_ptr<const core::keymap::Keymap>> signal);
std::shared_ptr<const core::keymap::Keymap> current_keymap();

// An icon button's tooltip: the shortcut form when an action is named (it follows the
// installed keymap), else the plain text, else none.
std::optional<std::string> icon_button_tooltip_text(
    const std::optional<std::string>& tooltip,
    const std::optional<std::pair<std::string, core::keymap::KeymapAction>>& tooltip_action);

}  // namespace vek::app::components
