/*
 * Takes the shared disclosure chevron, whose direction follows `details_shown`, and binds the
 * bridge's own style to it.
 */
#include "app/ui/pages/security/style_views.h"

#include "app/ui/kit/components/pictures.h"

namespace vek::app::ui::security {

ui::toolkit::SvgIcon* bridge_chevron(bool details_shown) {
  ui::toolkit::SvgIcon* icon = ui::components::disclosure_chevron(details_shown);
  ui::toolkit::bind(icon, app::security::research::bridge_chevron_style, 1);
  return icon;
}

}  // namespace vek::app::ui::security
