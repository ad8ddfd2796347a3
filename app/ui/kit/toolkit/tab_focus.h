#pragma once
// A control reached by Tab. While it holds the keyboard focus it wears the focus ring
// (theme::focus_ring, a text field's focus border); Space or Enter click it. A pointer
// press gives it no focus, so the ring shows only for the keyboard.

namespace vek::app::ui::toolkit {

class View;

void take_tab_focus(View* view);

}  // namespace vek::app::ui::toolkit
