/*
 * Edits a list of keymap layers so that it agrees with a single Vim switch; the reactive effect
 * makes its change through the same helper that plain callers use.
 */
#include "app/logic/pages/settings/keyboard.h"

#include <algorithm>

namespace vek::app::settings {

bool holds_vim(const std::vector<std::string>& layers) {
  return std::find(layers.begin(), layers.end(), kVimLayer) != layers.end();
}

bool apply_vim_flag(std::vector<std::string>& layers, bool on) {
  if (holds_vim(layers) == on) return false;
  if (on) {
    layers.emplace_back(kVimLayer);
  } else {
    // Duplicates go too, so holds_vim is false afterwards and a second call with the same flag
    // returns false.
    std::erase(layers, std::string(kVimLayer));
  }
  return true;
}

void install_vim_flag(reactive::Signal<bool> vim, reactive::Signal<std::vector<std::string>> layers) {
  reactive::create_effect([vim, layers] {
    const bool on = vim.get();
    // Tested before the update, so a list that already agrees is not written at all.
    if (holds_vim(layers.get_untracked()) == on) return;
    reactive::untrack([&] { layers.update([on](std::vector<std::string>& l) { apply_vim_flag(l, on); }); });
  });
}

const std::vector<std::string>& builtin_keymap_names() {
  static const std::vector<std::string> names = {"default", "vim"};
  return names;
}

}  // namespace vek::app::settings
