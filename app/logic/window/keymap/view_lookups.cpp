#include "app/logic/window/keymap/view_lookups.h"

namespace vek::app::keymap {

std::optional<core::keymap::KeymapAction> lookup_import_review(const core::keymap::Keymap& keymap,
                                                               const core::keymap::KeyChord& chord) {
  const auto* action =
      keymap.lookup(chord, core::keymap::KeyContext::in_view(std::string(kImportReviewContext)));
  if (!action) return std::nullopt;
  return *action;
}

}  // namespace vek::app::keymap
