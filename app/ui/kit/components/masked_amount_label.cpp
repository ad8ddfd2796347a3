#include "app/ui/kit/components/masked_amount_label.h"

#include <utility>

#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::components {

toolkit::TextLabel* masked_amount_label(std::string text, std::function<app::theme::StyleRecord()> style) {
  auto* l = toolkit::label("", std::move(style));
  toolkit::bind_text(l, [text = std::move(text)] { return visibility::mask_amount(text); });
  return l;
}

}  // namespace vek::app::ui::components
