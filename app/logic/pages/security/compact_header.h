#pragma once
// The compact header's texts and looks: the band over the page (as wide as the page's
// content column) and its row of name, symbol, price, change and tags.

#include <cstddef>
#include <optional>
#include <string>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/security/snapshots.h"

namespace vek::app::security {

// The company name when loaded, else the navigated name, else the symbol.
std::string compact_display_name(const CompactHeaderSnapshot& snap);
// The last close in the overview's currency, only when known; never masked.
std::optional<std::string> compact_price_text(const CompactHeaderSnapshot& snap);
// The symbol is not blank.
bool compact_shows_tags(const CompactHeaderSnapshot& snap);
// The band stays one line high: its tags past the first three fold into "+N".
inline constexpr size_t kCompactTagsShown = 3;

// Full width, centred, BgPrimary, a 1 px BorderSubtle rule below.
theme::StyleRecord compact_band_style();
// Full width up to 1480, padding 28 at the sides.
theme::StyleRecord compact_band_column_style();
// Full width, centred, gaps 16, padding 8 above and below.
theme::StyleRecord compact_band_line_style();
// Centred, gaps 10.
theme::StyleRecord compact_row_style();

}  // namespace vek::app::security
