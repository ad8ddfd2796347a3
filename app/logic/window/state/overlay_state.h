#pragma once
// The window state of the context menu, the drawers and the note dialogs.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/shared_records.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::state {

// Context menu, drawers and the note dialogs.
struct OverlayState {
  Signal<std::vector<ContextMenuItem>> context_menu_items;
  Signal<std::optional<WindowPoint>> context_menu_position;                           // shown while present
  Signal<std::optional<std::pair<std::string, std::string>>> holdings_drawer_target;  // (account, security)
  Signal<std::optional<SecurityTarget>> security_drawer_target;
  Signal<std::optional<SecurityTarget>> drawer_selection;  // shared by both drawers
  Signal<std::optional<NoteEditorRequest>> note_editor_request;
  Signal<std::optional<QuickCaptureRequest>> quick_capture_request;
};

}  // namespace vek::app::state
