#include "app/logic/kit/components/colour_row.h"

namespace vek::app::components {

EventFlow choose_auto_colour(reactive::Signal<uint8_t> choice) {
  choice.set(kAutoColour);
  return EventFlow::Stop;
}

}  // namespace vek::app::components
