#pragma once
// Pieces several security and tag views share: the live row of a security's tag
// chips, the sector chip, the website pill, the one-line placeholder, the empty
// row and the chip of a choice group.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/window/state/tag_maps.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/ids.h"
#include "reactive/reactive.h"

namespace vek::app::ui::security {

using TagClick = std::function<void(const core::TagId&)>;

// The security's tag chips, rebuilt whenever the membership or the tag looks
// change; a click hands the chip's tag id to `on_click`. They wrap in the width given, or
// with `at_most` stay on one line: that many, and "+N" for the rest.
ui::toolkit::View* security_tags(std::string security_id, reactive::Signal<state::SymbolTagMap> symbol_tags,
                                 reactive::Signal<state::TagColorMap> tag_colors, TagClick on_click,
                                 std::optional<size_t> at_most = std::nullopt);
// The sector text as written, tinted by the sector's colour.
ui::toolkit::TextLabel* sector_chip(const std::string& sector);
// "Visit website ↗"; a click opens the site (web links only) through the
// opener.
ui::toolkit::View* website_link(std::string website, std::shared_ptr<app::platform::Opener> opener);
// A secondary caption while loading or when there is nothing to show.
ui::toolkit::TextLabel* placeholder_label(const std::string& message);
// An unstyled empty row: the stand-in for a part that shows nothing.
ui::toolkit::View* empty_row();
// A chip of a choice group: the label in the chip look, active while `active`
// answers true (followed in a style effect); a click runs `choose` and stops
// there.
ui::toolkit::View* bar_chip(std::string_view label, std::function<bool()> active,
                            std::function<void()> choose);

}  // namespace vek::app::ui::security
