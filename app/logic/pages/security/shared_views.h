#pragma once
// Looks of the pieces several security and tag views share: the sector chip's colour and
// the website pill.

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

// Children centred, gaps 6, padding 12 by 6, radius 6, pointer; a 1 px TextAccent border at
// 60 % and a 6 % accent background, full border and 12 % while hovered.
theme::StyleRecord website_link_style();

}  // namespace vek::app::security
