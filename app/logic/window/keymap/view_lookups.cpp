#include "app/logic/window/keymap/view_lookups.h"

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
  switch (kind) {
    case Kind::NotesToggleReadingView:
    case Kind::NotesToggleList:
    case Kind::NotesSaveNow:
    case Kind::NotesFocusProperties:
    case Kind::NotesAddLink: return state::View::Notes;
    default: return std::nullopt;
  }
}
}  // namespace

std::optional<core::keymap::KeyContext> page_own_context(state::View view) {
  switch (view) {
    case state::View::ImportReview:
      return core::keymap::KeyContext::in_view(std::string(kImportReviewContext));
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

std::optional<core::keymap::KeymapAction> lookup_page_own(const core::keymap::Keymap& keymap,
                                                          state::View view,
                                                          const core::keymap::KeyChord& chord) {
  const std::optional<core::keymap::KeyContext> own = page_own_context(view);
  const auto* action = own ? keymap.lookup(chord, *own) : nullptr;
  if (!action) return std::nullopt;
  return *action;
}

}  // namespace vek::app::keymap
