#pragma once
// Look-ups the window's key handler makes besides the keymap's own: the import review
// page's bindings, a pending pair of texts taken out of its slot, and one entry of a
// keyed signal.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/logic/kit/state/view.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"

namespace vek::app::keymap {

inline constexpr std::string_view kImportReviewContext = "import_review";
inline constexpr std::string_view kSettingsContext = "settings";

// The context the window's keys resolve in on the page, as far as the page decides it:
// Charts in InChart, Allocation and the security page in their views, Notes (whose list
// takes its keys) in InList, the rest Global. A label of a key shown for a page is true there.
core::keymap::KeyContext view_key_context(state::View view);

// The context of the bindings a page has before every other (the import review's, the
// Settings page's): they come first on that page, whatever list it shows; none for other pages.
std::optional<core::keymap::KeyContext> page_own_context(state::View view);

// The bindings that take part on `view`: those of another page's own actions are left out.
// The Notes page takes its keys as a list, so its Ctrl+S (save now) is bound in every list;
// on Holdings it would hide the Global Ctrl+S and do nothing there. The window's keys and
// every shortcut a page shows read through it, so a key shown is the key that acts.
std::vector<core::keymap::KeyBinding> page_bindings(std::span<const core::keymap::KeyBinding> bindings,
                                                    state::View view);

// The bindings whose keys a page shows beside its commands: as above, less those whose keys
// the page's own bindings take first (Ctrl+S saves the Settings page, exporting nothing).
std::vector<core::keymap::KeyBinding> shown_page_bindings(std::span<const core::keymap::KeyBinding> bindings,
                                                          state::View view);

// The key the page shows beside the action: the first that runs it there, in the page's own
// context first (the Settings page's Ctrl+S), through `shown_page_bindings`; none when no key does.
std::optional<std::string> page_shortcut(const core::keymap::KeymapAction& action,
                                         std::span<const core::keymap::KeyBinding> bindings,
                                         state::View view);

// The action bound to the chord in the page's own context; none on a page without one.
std::optional<core::keymap::KeymapAction> lookup_page_own(const core::keymap::Keymap& keymap,
                                                          state::View view,
                                                          const core::keymap::KeyChord& chord);

// A copy of the entry under the key; the map is only read.
template <class K, class T>
std::optional<T> lookup_entry(const reactive::Signal<std::map<K, T>>& map,
                              const std::type_identity_t<K>& key) {
  return map.with([&](const std::map<K, T>& m) -> std::optional<T> {
    auto it = m.find(key);
    if (it == m.end()) return std::nullopt;
    return it->second;
  });
}

}  // namespace vek::app::keymap
