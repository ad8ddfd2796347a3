#pragma once
// Looks of the pieces several security and tag views share: the sector chip's colour and
// the website pill.

#include <array>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "core/sector_profile.h"
#include "core/theme/theme.h"

namespace vek::app::security {

// Eleven fixed colours; Cash, FixedIncome and Unclassified take the theme's chart category
// colours.
core::theme::Color sector_color(const core::theme::Theme& theme, core::Sector sector);
// The chip's colour for a provider's sector text (unknown names are Unclassified).
core::theme::Color sector_text_color(const core::theme::Theme& theme, std::string_view sector);

// The sector chip's look: the sector's colour as a 14 % tint behind text of that colour,
// moved toward black or white until it reads at 4.5:1 on the tint over each of the theme's
// surfaces a chip sits on (the page, cards and raised panels).
theme::StyleRecord sector_chip_style(const core::theme::Theme& theme, std::string_view sector);
// The chip's fill over one surface, as a person sees it.
core::theme::Color sector_chip_fill(core::theme::Color sector, core::theme::Color surface);
// The surfaces a chip may sit on.
std::array<core::theme::Color, 3> sector_chip_surfaces(const core::theme::Theme& theme);

// Children centred, gaps 6, padding 12 by 6, radius 6, pointer; a 1 px TextAccent border at
// 60 % and a 6 % accent background, full border and 12 % while hovered.
theme::StyleRecord website_link_style();

}  // namespace vek::app::security
