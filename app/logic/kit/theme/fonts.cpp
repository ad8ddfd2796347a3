/*
 * Decides which font family a request ends up with, by asking the installed catalogue. Its state
 * sits behind one shared pointer: callers copy that pointer under the lock and then work without
 * it, so a slow catalogue call blocks nobody else's lookup and a catalogue replaced midway lives
 * until its last user is done. Registration comes before any listing, so the built-in faces are
 * among the names found.
 */
#include "app/logic/kit/theme/fonts.h"

#include <array>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "app/logic/kit/theme/store.h"
#include "core/unicode.h"

namespace vek::app::theme {

namespace {

// What one installed catalogue has done: each step runs once, whichever thread asks first.
struct FontState {
  std::shared_ptr<FontCatalog> catalog;
  std::once_flag registered;
  std::once_flag listed;
  std::unordered_set<std::string> families;  // lower-cased
};

std::mutex font_state_lock;
std::shared_ptr<FontState> font_state;

std::shared_ptr<FontState> installed_font_state() {
  std::lock_guard lock(font_state_lock);
  return font_state;
}

void register_faces(FontState& state) {
  // Listing calls this from inside its own call_once, so it needs a separate flag: re-entering the
  // same flag would deadlock.
  std::call_once(state.registered, [&state] { state.catalog->register_built_in_faces(); });
}

std::string key_of(std::string_view family) { return core::unicode::to_lower(core::unicode::trim(family)); }

constexpr std::array<std::string_view, 5> kGenericFamilies = {"serif", "sans-serif", "monospace", "cursive",
                                                              "fantasy"};

}  // namespace

void install_font_catalog(std::shared_ptr<FontCatalog> catalog) {
  auto state = std::make_shared<FontState>();
  state->catalog = std::move(catalog);
  // The new state is complete before the lock is taken; its unused flags make registration and
  // listing run again.
  std::lock_guard lock(font_state_lock);
  font_state = std::move(state);
}

void register_built_in_fonts() {
  auto state = installed_font_state();
  if (state && state->catalog) register_faces(*state);
}

std::vector<std::string> installed_family_names() {
  auto state = installed_font_state();
  if (!state || !state->catalog) return {};
  register_faces(*state);
  return state->catalog->installed_families();
}

bool is_family_installed(std::string_view family) {
  auto state = installed_font_state();
  if (!state || !state->catalog) return false;
  std::call_once(state->listed, [&state] {
    register_faces(*state);
    for (const std::string& name : state->catalog->installed_families()) {
      state->families.insert(core::unicode::to_lower(name));
    }
  });
  return state->families.contains(core::unicode::to_lower(family));
}

std::string resolve_font_family(std::string_view requested, std::string_view fallback) {
  std::string key = key_of(requested);
  if (key.empty()) return std::string(fallback);
  for (std::string_view generic : kGenericFamilies) {
    if (key == generic) return std::string(requested);
  }
  // The set holds lower-cased names and the lookup does not trim, so the trimmed key is passed.
  if (is_family_installed(key)) return std::string(requested);
  return std::string(fallback);
}

std::string mono_family() { return resolve_font_family(current().fonts.mono, "monospace"); }

std::string ui_font_family() {
  constexpr std::string_view kFallback = "sans-serif";
  std::optional<std::string> chosen = font_family_override();
  if (chosen && chosen->empty()) return std::string(kFallback);
  // A chosen family that is not installed falls to sans-serif, not to the theme's `ui` family.
  if (chosen && *chosen != "@theme-default") return resolve_font_family(*chosen, kFallback);
  return resolve_font_family(current().fonts.ui, kFallback);
}

}  // namespace vek::app::theme
