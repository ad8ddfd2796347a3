#pragma once
// The small looks of the ownership, notes and transaction bodies that the shared styles do
// not have. Each reads the active theme on every run.

#include "app/logic/kit/theme/style_record.h"
#include "core/theme/color.h"

namespace vek::app::security::research {

// The short-interest headline row: full width, centred, gaps 8.
theme::StyleRecord short_headline_row_style();
// The headline: the caption text, wrapping when the row is narrow.
theme::StyleRecord short_headline_style();
// "since {}": 10 px fixed, TextTertiary.
theme::StyleRecord short_since_style();
// A note card's header row: full width, centred, gaps 6.
theme::StyleRecord note_header_row_style();
// A note's colour dot: 7 × 7, radius 3.5, never shrunk, in the note's colour.
theme::StyleRecord note_dot_style(core::theme::Color colour);

}  // namespace vek::app::security::research
