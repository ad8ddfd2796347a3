/*
 * Builds the switch as a knob inside a track, both styled from the same boolean signal, so a click
 * that changes the signal restyles both without a rebuild.
 */
#include "app/ui/kit/components/toggle_switch.h"

#include "app/logic/kit/theme/control_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/tab_focus.h"

namespace vek::app::ui::components {

namespace {
constexpr double kKnobOnLeft = 16;
}  // namespace

toolkit::View* toggle_switch(reactive::Signal<bool> value) {
  auto* track = new toolkit::View(toolkit::Axis::Row);
  auto* knob = new toolkit::View(toolkit::Axis::Row);
  // The knob lets the pointer through, so a press on it lands on the track, which holds the click
  // handler.
  knob->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind(knob, [value] { return app::theme::switch_knob_style(value.get(), kKnobOnLeft); });
  toolkit::bind(track, [value] { return app::theme::switch_track_style(value.get()); });
  track->add(knob);
  track->set_on_click([value] { return app::components::toggle_switch_clicked(value); });
  toolkit::take_tab_focus(track, toolkit::ClickKeys::SpaceOnly);
  return track;
}

}  // namespace vek::app::ui::components
