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

std::optional<core::keymap::KeymapAction> lookup_import_review(const core::keymap::Keymap& keymap,
                                                               const core::keymap::KeyChord& chord) {
  const auto* action =
      keymap.lookup(chord, core::keymap::KeyContext::in_view(std::string(kImportReviewContext)));
  if (!action) return std::nullopt;
  return *action;
}

}  // namespace vek::app::keymap
