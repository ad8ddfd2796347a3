#pragma once
// Text moved just far enough to read on several grounds at once (a tint over the page and
// the card, a chart block).

#include <span>

#include "core/theme/theme.h"

namespace vek::app::theme {

// `fg` moved straight toward white or black (the end further from the grounds) just far
// enough to reach `min_ratio` on every ground; the full end when even that falls short.
core::theme::Color readable_on(core::theme::Color fg, std::span<const core::theme::Color> grounds,
                               double min_ratio);

}  // namespace vek::app::theme
