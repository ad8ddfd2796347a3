#pragma once
// The ring a control reached by the keyboard wears: a text field's focus border, one pixel
// in BorderFocus (moved toward white or black where the box's own fill is too near it to
// tell apart), laid over whatever box it marks.

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::theme {

// The layer that rings `base`: its border turns BorderFocus; a side without a border takes
// the ring's pixel from its padding, so neither the box nor its content moves.
StyleRecord focus_ring(const StyleRecord& base);

}  // namespace vek::app::theme
