/*
 * Makes a one-line label whose text is fixed from the currency's code at creation while its look
 * is bound; no parent is passed, so the caller must place it.
 */
#include "app/ui/kit/security/pill_label_view.h"

#include "app/logic/kit/security/pill_label.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::security {

ui::toolkit::TextLabel* pill_label(core::Currency currency) {
  const std::string_view code = core::code(currency);
  auto* l = new ui::toolkit::TextLabel(ui::toolkit::text_of(code));
  l->setObjectName(QStringLiteral("currency-pill"));
  l->set_max_lines(1);
  ui::toolkit::bind(l, app::security::pill_label_style);
  return l;
}

}  // namespace vek::app::ui::security
