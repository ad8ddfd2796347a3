/*
 * Turns a comparison key into a wrapping row of colour and label entries. The logic layer decides
 * both the entries and the optional closing note.
 */
#include "app/ui/pages/tags/compare_legend_view.h"

#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/segmented_control.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::tags {

QWidget* compare_legend(const std::shared_ptr<const app::tags::CompareLegendKey>& key) {
  using ui::toolkit::Axis;
  // An empty view rather than null, so the caller can place the result without a null check.
  if (!key) return new ui::toolkit::View(Axis::Row);
  ui::toolkit::View* row =
      ui::toolkit::box(Axis::Flow, [] { return app::security::drawer_wrap_row_style(10); });
  row->setObjectName(QStringLiteral("compare-legend"));
  for (const app::tags::LegendEntry& e : app::tags::compare_legend_entries(*key)) {
    // The index is optional and tested before it is read; an entry without one takes a neutral
    // text colour, not a series colour.
    const core::theme::Color colour = e.series_index
                                          ? app::theme::series_color(*e.series_index)
                                          : app::theme::color(core::theme::ThemeToken::TextTertiary);
    row->add(ui::components::legend_item(ui::toolkit::text_of(e.label), colour));
  }
  if (auto note = app::tags::compare_legend_note(*key))
    row->add(ui::toolkit::label(*note, app::theme::caption_secondary_style));
  return row;
}

}  // namespace vek::app::ui::tags
