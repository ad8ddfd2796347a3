#pragma once
// Looks and texts of the short-fact pieces: stat tiles in a three-column grid or a
// wrapping row, the bordered return tile, and the titled blocks with and without the data
// age. Every style reads the active theme; fixed sizes ignore its scale.

#include <cstddef>
#include <optional>
#include <string>

#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/decimal.h"
#include "core/theme/token.h"

namespace vek::app::security {

// 14 px fixed, strong, TextPrimary: the value above a tile's caption.
theme::StyleRecord stat_tile_value_style();
// 11 px fixed, TextSecondary.
theme::StyleRecord stat_tile_caption_style();
// A grid tile (also its fillers): gaps 2, zero basis, grow 1, minimum width 0, padding 6 above
// and below and 8 on the right.
theme::StyleRecord grid_tile_style();
theme::StyleRecord grid_filler_style();
// A row of three: full width, gaps 8. The grid: full width, gaps 6.
theme::StyleRecord grid_row_style();
theme::StyleRecord grid_style();
// Fillers after the last tiles so the last row keeps the columns of the rows above.
size_t grid_fillers(size_t tiles);
// A wrapping-row tile: at least `width` wide from a basis of `width`, grow 1, padding 6
// above and below and 12 on the right; the row wraps at full width.
theme::StyleRecord compact_tile_style(float width);
theme::StyleRecord compact_tiles_style();

// The return tile's value: the percent number rounded to two places with its sign, or "—";
// coloured by the value shown, so one that reads 0% is neutral.
struct ReturnText {
  std::string text;
  core::theme::ThemeToken token = core::theme::ThemeToken::TextSecondary;
  friend bool operator==(const ReturnText&, const ReturnText&) = default;
};
ReturnText return_tile_text(const std::optional<core::Decimal>& percent);
// 10 px fixed TextTertiary label; 14 px fixed strong value in the token's colour.
theme::StyleRecord return_label_style();
theme::StyleRecord return_value_style(core::theme::ThemeToken token);

// A titled block: full width, gaps 4; its title 11 px fixed, strong, TextSecondary.
theme::StyleRecord titled_block_style();
theme::StyleRecord titled_block_title_style();
// The header row of the block with the data age: full width, items centred; the age
// 10 px fixed TextTertiary.
theme::StyleRecord titled_header_row_style();
theme::StyleRecord data_age_style();

}  // namespace vek::app::security
