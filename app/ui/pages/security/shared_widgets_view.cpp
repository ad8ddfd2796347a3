/*
 * Assembles small labels and a titled column from the toolkit's boxes and the styles of the logic
 * layer.
 */
#include "app/ui/pages/security/shared_widgets_view.h"

#include "app/logic/kit/security/shared_widgets.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::security {

ui::toolkit::TextLabel* change_badge(const core::Decimal& change) {
  // The text is fixed at build, but the style function can run again later, so it holds its own
  // copy of `change`.
  auto* badge = ui::toolkit::label(app::security::change_badge_text(change),
                                   [change] { return app::security::change_badge_style(change); });
  badge->setObjectName(QStringLiteral("change-badge"));
  badge->set_max_lines(1);
  return badge;
}

// `content` must be a real widget, as it is added under the title without a null test.
ui::toolkit::View* stat_tile_row(const std::string& title, QWidget* content) {
  ui::toolkit::View* column = ui::toolkit::box(ui::toolkit::Axis::Column, app::security::stat_tile_row_style);
  column->setObjectName(QStringLiteral("stat-tile-row"));
  column->add(ui::toolkit::label(title, app::security::block_title_style));
  column->add(content);
  return column;
}

ui::toolkit::TextLabel* crumb_separator() {
  return ui::toolkit::label("\u203a", app::theme::caption_tertiary_style);
}

}  // namespace vek::app::ui::security
