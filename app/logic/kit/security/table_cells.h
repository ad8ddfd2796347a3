#pragma once
// Looks of the drawer's small tables: rows of cells that share the row's width by weight,
// and the note that stands in for a table with nothing to show.

#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/theme/color.h"

namespace vek::app::security {

// Full width, items centred, gaps 8, padding 5 above and below, a 1 px bottom rule in the
// theme's own BorderDefault (grey when it has none).
theme::StyleRecord lot_row_style();
// A cell: grow by its weight from a zero basis, content at its start or end.
theme::StyleRecord lot_cell_style(bool end, float weight);
// 11 px fixed in the caller's colour (text and amount cells).
theme::StyleRecord lot_text_label_style(core::theme::Color colour);
// 11 px fixed, TextSecondary, padding 8 above and below.
theme::StyleRecord empty_note_style();

}  // namespace vek::app::security
