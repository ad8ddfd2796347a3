/*
 * Builds the dividends in three layers: the section computes a history from the holding signal,
 * the body turns that history into a message or a table, and the summary line heads the table. The
 * section's host is what follows the holding, and it replaces the whole body on a change. The
 * total has a binding of its own for the mask.
 */
#include "app/ui/pages/security/dividends_view.h"

#include <string>

#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/security/drawer_sections.h"
#include "app/logic/pages/security/lots_styles.h"
#include "app/ui/kit/security/table_cells_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "core/money.h"
#include "core/money_fmt_compact.h"

namespace vek::app::ui::security {

namespace {
using T = core::theme::ThemeToken;

// The heading and the payment rows pass the same weights, which keeps their columns in line. Of
// the sum of 5, the date has 2, or 40 percent, and each amount column 1.5, or 30 percent.
constexpr float kDateWeight = 2.0F;
constexpr float kAmountWeight = 1.5F;
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

View* dividend_summary_line(const std::optional<core::Decimal>& total, size_t count,
                            core::Currency currency) {
  View* row = ui::toolkit::box(Axis::Row, app::security::dividend_summary_row_style);
  row->setObjectName(QStringLiteral("dividends-summary"));
  auto* amount = new ui::toolkit::TextLabel();
  amount->setObjectName(QStringLiteral("dividends-total"));
  ui::toolkit::bind(amount, app::security::dividend_total_style);
  // The text is formatted once, outside the binding, so a change of visibility only masks or
  // unmasks it. The dash for a missing total goes through the same mask call.
  const std::string text =
      total ? core::money_fmt::format_money_compact(*total, currency) : std::string("\u2014");
  ui::toolkit::bind_text(amount, [text] { return visibility::mask_amount(text); });
  row->add(amount);
  row->add(ui::toolkit::label("received", app::security::dividend_received_style));
  row->add(ui::toolkit::grow_spacer());
  row->add(ui::toolkit::label(app::security::payments_text(count), app::security::dividend_count_style));
  return row;
}

QWidget* dividends_body(const app::security::DividendHistory& history) {
  // Absent entries and an empty list are different cases: the first gives a blank box, the second
  // a message. This test also guards the dereference that follows.
  if (!history.entries)
    return ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(0); });
  const std::vector<app::security::DividendEntry>& entries = *history.entries;
  if (entries.empty()) return empty_note(std::string(app::security::kNoDividendsReceived));
  View* body = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(4); });
  body->setObjectName(QStringLiteral("dividends-body"));
  // The total and the count cover all entries, while the rows below stop at the history size. With
  // 30 payments and a size of 12 the line counts 30 above at most 12 rows.
  body->add(dividend_summary_line(app::security::dividends_total(entries), entries.size(), history.currency));
  body->add(
      lot_table_row({lot_header_cell("Date", false, kDateWeight),
                     lot_header_cell(app::security::per_share_heading(history.currency), true, kAmountWeight),
                     lot_header_cell("Total", true, kAmountWeight)}));
  View* rows = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(0); });
  rows->setObjectName(QStringLiteral("dividends-rows"));
  const core::theme::Color secondary = app::theme::color(T::TextSecondary);
  const core::theme::Color primary = app::theme::direct_color(T::TextPrimary);
  for (const app::security::DividendEntry& e :
       app::security::newest_dividends(entries, history.history_size)) {
    // Cells are made from finished text and plain values, so the table does not depend on the
    // history once this call returns.
    rows->add(lot_table_row({
        lot_text_cell(core::calendar_date_text(e.date), false, secondary, kDateWeight),
        lot_text_cell(app::security::per_share_amount_text(e.per_share, history.currency), true, secondary,
                      kAmountWeight),
        lot_amount_cell(core::Money{e.amount, history.currency}.fmt(), primary, kAmountWeight),
    }));
  }
  body->add(rows);
  return body;
}

View* dividends_section(reactive::Signal<std::optional<state::PositionDetail>> holding) {
  View* section = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(6); });
  section->setObjectName(QStringLiteral("drawer-dividends"));
  section->add(ui::toolkit::label("Dividends", app::security::drawer_heading_style));
  // The host is separate from the heading, so a change of the holding replaces the body and leaves
  // the heading alone.
  View* host = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(0); });
  ui::toolkit::dyn_child(host, [holding] {
    // Computing inside the tracked read is what subscribes the host to the holding. The result is
    // a local, which the untracked builder may reference because it runs at once.
    app::security::DividendHistory history = holding.with(app::security::compute_dividends);
    return reactive::untrack([&] { return dividends_body(history); });
  });
  section->add(host);
  return section;
}

}  // namespace vek::app::ui::security
