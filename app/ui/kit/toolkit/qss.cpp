/*
 * Builds Qt style sheet text from theme records, with colours written by one shared helper. Unset
 * optional values either leave their rule out or fall back to a default.
 */
#include "app/ui/kit/toolkit/qss.h"

namespace vek::app::ui::toolkit {

QString css_colour(core::theme::Color c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.r).arg(c.g).arg(c.b).arg(c.a);
}

QString line_edit_qss(const app::theme::StyleRecord& record) {
  QString qss =
      QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; margin: 0px;");
  if (record.color) qss += QStringLiteral(" color: %1;").arg(css_colour(*record.color));
  // An unset, zero or negative size adds no rule; 13.4 is written as 13px.
  if (record.font_size && *record.font_size > 0)
    qss += QStringLiteral(" font-size: %1px;").arg(qRound(*record.font_size));
  qss += QStringLiteral(" }");
  return qss;
}

QString scroll_bar_qss(const app::theme::ScrollBars& bars) {
  const int thick = qRound(bars.thickness.value_or(8));
  // Half the thickness in whole pixels: the default 8 gives 4 when rounded, and 7 gives 3.
  const int radius = bars.rounded.value_or(false) ? thick / 2 : 0;
  // The arguments fill the markers in number order, so the chain must stay thickness, track,
  // radius, handle; %1 and %2 serve both directions.
  QString qss =
      QStringLiteral(
          "QScrollBar:vertical { width: %1px; margin: 0px; background: %2; }"
          "QScrollBar:horizontal { height: %1px; margin: 0px; background: %2; }"
          "QScrollBar::handle { border-radius: %3px; background: %4; min-height: 24px; min-width: 24px; }"
          "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }"
          "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
          .arg(thick)
          .arg(bars.track && bars.track->background ? css_colour(*bars.track->background)
                                                    : QStringLiteral("transparent"))
          .arg(radius)
          .arg(bars.handle && bars.handle->background ? css_colour(*bars.handle->background)
                                                      : QStringLiteral("rgba(128, 128, 128, 128)"));
  // Without a hover background no rule is added, and the handle keeps its plain colour under the
  // pointer.
  if (bars.handle && bars.handle->hover && bars.handle->hover->background) {
    qss += QStringLiteral("QScrollBar::handle:hover { background: %1; }")
               .arg(css_colour(*bars.handle->hover->background));
  }
  return qss;
}

}  // namespace vek::app::ui::toolkit
