#pragma once
// The ring a control reached by the keyboard wears: a text field's focus border, one pixel
// in BorderFocus, laid over whatever box it marks. On a filled box where that is hard to tell
// from the fill or from the page and card around it, the ring takes white, black or its own
// colour moved from the fill, whichever of them is seen best against all three.

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::theme {

// The layer that rings `base`: its border turns BorderFocus; a side without a border takes
// the ring's pixel from its padding, so neither the box nor its content moves.
StyleRecord focus_ring(const StyleRecord& base);

}  // namespace vek::app::theme
