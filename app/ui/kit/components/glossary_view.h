#pragma once
// A documentation paragraph: running text word by word, so lines break between words;
// glossary terms underlined, each found one opening its card on a click; inline formulas.

#include <span>

#include "app/logic/kit/components/glossary.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::components {

// Keeps no reference to the spans.
toolkit::View* glossary_view(std::span<const app::components::RichSpan> spans);

}  // namespace vek::app::ui::components
