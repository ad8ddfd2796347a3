/*
 * Decides which key bindings count on a page and which key is shown beside a command there.
 * Bindings are first cut down to those that take part on the page, then those whose keys the
 * page's own context claims are dropped. The shortcut shown is looked up in what remains, in the
 * page's own context before its general one. All the functions work on copies or read-only views
 * and keep no state.
 */
#include "app/logic/window/keymap/view_lookups.h"

#include <algorithm>

#include "app/logic/kit/keymap/shortcuts.h"

namespace vek::app::keymap {

core::keymap::KeyContext view_key_context(state::View view) {
  using core::keymap::KeyContext;
  switch (view) {
    case state::View::Chart: return KeyContext::in_chart();
    case state::View::Allocation: return KeyContext::in_view("allocation");
    case state::View::Security: return KeyContext::in_view("security");
    case state::View::Notes: return KeyContext::in_list();
    default: break;
  }
  return KeyContext::global();
}

namespace {
// The page an action belongs to alone, where it is bound in a context other pages share.
std::optional<state::View> own_page(core::keymap::KeymapAction::Kind kind) {
  using Kind = core::keymap::KeymapAction::Kind;
  // No page means the action is not tied to one, and page_bindings then keeps its binding
  // everywhere. A new action of a single page, bound in a shared context, has to be listed here.
  switch (kind) {
    case Kind::NotesToggleReadingView:
    case Kind::NotesToggleList:
    case Kind::NotesSaveNow:
    case Kind::NotesFocusProperties:
    case Kind::NotesAddLink: return state::View::Notes;
    case Kind::SettingsSave: return state::View::Settings;
    default: return std::nullopt;
  }
}
}  // namespace

std::optional<core::keymap::KeyContext> page_own_context(state::View view) {
  switch (view) {
    case state::View::ImportReview:
      return core::keymap::KeyContext::in_view(std::string(kImportReviewContext));
    case state::View::Settings: return core::keymap::KeyContext::in_view(std::string(kSettingsContext));
    default: return std::nullopt;
  }
}

std::vector<core::keymap::KeyBinding> page_bindings(std::span<const core::keymap::KeyBinding> bindings,
                                                    state::View view) {
  std::vector<core::keymap::KeyBinding> out;
  out.reserve(bindings.size());
  for (const core::keymap::KeyBinding& b : bindings) {
    const std::optional<state::View> page = own_page(b.action.kind);
    if (!page || *page == view) out.push_back(b);
  }
  return out;
}

std::vector<core::keymap::KeyBinding> shown_page_bindings(std::span<const core::keymap::KeyBinding> bindings,
                                                          state::View view) {
  std::vector<core::keymap::KeyBinding> out = page_bindings(bindings, view);
  const std::optional<core::keymap::KeyContext> own = page_own_context(view);
  if (!own) return out;
  // The keys are gathered before anything is erased, so a page binding wins wherever it stands in
  // the list.
  std::vector<std::vector<core::keymap::KeyChord>> taken;
  for (const core::keymap::KeyBinding& b : out)
    if (b.context == *own) taken.push_back(b.keys);
  // Whole chord sequences are compared, so a binding that only begins with the same chord stays.
  // On Settings, a Ctrl+S bound in the settings context removes the Global Ctrl+S, while the
  // settings one is kept by the context test.
  std::erase_if(out, [&](const core::keymap::KeyBinding& b) {
    return !(b.context == *own) && std::find(taken.begin(), taken.end(), b.keys) != taken.end();
  });
  return out;
}

std::optional<std::string> page_shortcut(const core::keymap::KeymapAction& action,
                                         std::span<const core::keymap::KeyBinding> bindings,
                                         state::View view) {
  const std::vector<core::keymap::KeyBinding> shown = shown_page_bindings(bindings, view);
  if (const std::optional<core::keymap::KeyContext> own = page_own_context(view))
    if (auto keys = shortcut_for_action_in(action, shown, *own)) return keys;
  return shortcut_for_action_in(action, shown, view_key_context(view));
}

std::optional<core::keymap::KeymapAction> lookup_page_own(const core::keymap::Keymap& keymap,
                                                          state::View view,
                                                          const core::keymap::KeyChord& chord) {
  const std::optional<core::keymap::KeyContext> own = page_own_context(view);
  // The lookup gives a pointer, null when nothing is bound; the action is copied out, so the
  // result does not depend on the keymap's lifetime.
  const auto* action = own ? keymap.lookup(chord, *own) : nullptr;
  if (!action) return std::nullopt;
  return *action;
}

}  // namespace vek::app::keymap
