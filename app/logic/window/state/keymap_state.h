#pragma once
// The window state of the keymap and the hotkey dialog.

#include <memory>
#include <optional>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/window/state/signals.h"
#include "core/keymap/keymap.h"

namespace vek::app::state {

// The keymap and the hotkey dialog.
struct KeymapState {
  Signal<std::shared_ptr<const core::keymap::Keymap>> keymap;
  Signal<bool> hotkey_dialog_open;
  Signal<std::optional<HotkeyRequest>> hotkey_request;
  Signal<HotkeyCapture> hotkey_capture;
};

}  // namespace vek::app::state
