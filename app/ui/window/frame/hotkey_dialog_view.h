#pragma once
// The hotkey dialog: built while its open flag is set, as a layer at z 1500 over the whole
// window with a dimmed backdrop and a card holding the title, the hint, the recording field
// and the Clear, Cancel and Save buttons. Keyboard focus lands on the recording field when
// the dialog opens; every key-down stays in the dialog while it is open.

#include <QKeyEvent>
#include <QWidget>

#include "app/logic/window/frame/hotkey_dialog.h"
#include "app/logic/window/state/keymap_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::frame {

void install_hotkey_dialog(QWidget* window, const state::KeymapState& keys);

// A Qt key press as the recorder tells keys apart.
shell::RecorderKey recorder_key_of(const QKeyEvent& event);

}  // namespace vek::app::ui::frame
