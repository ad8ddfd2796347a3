#pragma once
// The option chip of the security views' selection rows and the enterprise-value bridge's
// chevron.

#include <string_view>

#include "app/logic/kit/security/styles.h"
#include "app/logic/pages/security/small_handlers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "reactive/reactive.h"

namespace vek::app::ui::security {

// A chip of a selection row: active while the selection holds `option`, and a click selects
// it. The style binding reads the selection, so the active look moves in place.
template <class T>
ui::toolkit::TextLabel* option_chip(std::string_view text, reactive::Signal<T> selection, T option) {
  auto* chip = ui::toolkit::label(
      text, [selection, option] { return app::security::bound_chip_style(selection, option); });
  chip->set_on_click([selection, option] { return app::security::set_option(selection, option); });
  return chip;
}

// The disclosure chevron at 14 px in TextTertiary: down while the details are shown.
ui::toolkit::SvgIcon* bridge_chevron(bool details_shown);

}  // namespace vek::app::ui::security
