// The activity card's list: the chosen transactions page by page, each row a kind badge,
// the ticker, a description, the amount (masked while amounts are hidden) and the date; a
// click opens the Transactions page.
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/overview_grid/activity_rows.h"
#include "app/ui/kit/components/masked_amount_label.h"
#include "app/ui/kit/components/table/column_strip.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/overview_grid/paged_list_view.h"
#include "app/ui/pages/overview_grid/renderer_view.h"
#include "app/ui/pages/overview_grid/widgets_view.h"

namespace vek::app::ui::overview_grid {

namespace {
using toolkit::box;
using toolkit::label;

QWidget* activity_row(const state::AppState& s, const state::TransactionRow& row) {
  auto* r = box(toolkit::Axis::Row, logic::security_row_style);
  r->setObjectName(QStringLiteral("overview-activity-row"));
  const logic::ActivityBadge badge = logic::activity_badge(row);
  auto* pill = label(badge.text, [tone = badge.tone] { return logic::activity_badge_style(tone); });
  pill->set_alignment(Qt::AlignCenter);
  r->add(pill);
  r->add(label(logic::activity_ticker(row), logic::activity_ticker_style));
  // The quantity keeps the mask of the moment the row is built.
  const bool hidden = reactive::untrack([] { return visibility::amounts_hidden(); });
  // The description that fits the room the row leaves it: a narrow card drops its words
  // and then its figures whole, never cutting one.
  const std::vector<std::string> choices = logic::activity_description_choices(row, hidden);
  auto* description = label(choices.front(), logic::activity_description_style);
  description->setObjectName(QStringLiteral("overview-activity-description"));
  toolkit::watch_width(
      description, [description, choices, measure = components::table::text_measure()](double w) {
        const QString fitted = QString::fromStdString(logic::fitted_description(choices, w, measure));
        if (fitted != description->text()) description->set_text(fitted);
      });
  r->add(description);
  r->add(components::masked_amount_label(row.amount_text, [tone = logic::activity_amount_tone(row)] {
    return logic::activity_amount_style(tone);
  }));
  r->add(label(logic::month_day_text(row.trade_date), logic::activity_date_style));
  r->set_on_click([nav = s.nav] {
    logic::open_transactions_from_widget(nav);
    return toolkit::EventFlow::Stop;
  });
  return r;
}

// A place past the rows' end (they moved and the new order is on its way) builds an empty
// row.
QWidget* activity_page(const std::vector<uint32_t>& places, const state::AppState& s, size_t, uint32_t page,
                       uint32_t page_size, uint32_t row_height) {
  return page_of_rows<uint32_t, state::AppState>(
      places, s, page, page_size, row_height, [](const state::AppState& st, const uint32_t& i) -> QWidget* {
        return st.portfolio.transaction_rows.with_untracked(
            [&](const std::vector<state::TransactionRow>& rows) -> QWidget* {
              if (i >= rows.size()) return box(toolkit::Axis::Row, logic::security_row_style);
              return activity_row(st, rows[i]);
            });
      });
}
}  // namespace

QWidget* activity_list(const state::AppState& s, logic::ActivityOrderHandle order, double height) {
  return paged_list<uint32_t, state::AppState>(order ? order->rows : std::vector<uint32_t>{}, s, height,
                                               activity_page);
}

}  // namespace vek::app::ui::overview_grid
