/*
 * Turns a flat list of items into nested views: a currency pill opens a group, and the tiles after
 * it join that group until the next pill. The host builds a new strip whenever the summary signal
 * changes. Within a strip, styles and masked amounts are bound and follow their own signals, while
 * the other texts are set once.
 */
#include "app/ui/pages/transactions/summary_strip_view.h"

#include <QString>
#include <utility>
#include <variant>

#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/security/pill_label_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::transactions {

namespace {
namespace toolkit = ui::toolkit;

// Keeps a summary without items a real view that layout skips, so callers get a view to hold
// rather than null.
app::theme::StyleRecord absent_style() {
  app::theme::StyleRecord s;
  s.display = app::theme::Display::None;
  return s;
}
}  // namespace

ui::toolkit::View* summary_tile(const app::transactions::SummaryTile& tile, bool is_span) {
  auto* box = toolkit::box(toolkit::Axis::Column, app::transactions::summary_tile_style);
  box->setObjectName(QStringLiteral("transactions-summary-tile"));
  box->add(toolkit::label(tile.caption, app::transactions::summary_caption_style));
  auto* value = new toolkit::TextLabel;
  value->setObjectName(QStringLiteral("transactions-summary-value"));
  value->set_max_lines(1);
  // The tile is captured by copy, since the binding can run again after the caller's reference has
  // ended.
  toolkit::bind(value, [tile, is_span] { return app::transactions::summary_value_style(tile, is_span); });
  if (tile.masked) {
    toolkit::bind_text(value, [text = tile.value] { return visibility::mask_amount(text); });
  } else {
    value->set_text(toolkit::text_of(tile.value));
  }
  box->add(value);
  return box;
}

ui::toolkit::View* summary_strip(app::transactions::TransactionsSummary summary) {
  const std::vector<app::transactions::SummaryItem> items = app::transactions::summary_items(summary);
  if (items.empty()) {
    auto* none = toolkit::box(toolkit::Axis::Row, absent_style);
    none->setObjectName(QStringLiteral("transactions-summary-none"));
    return none;
  }
  auto* strip = new toolkit::View(toolkit::Axis::Flow);
  strip->setObjectName(QStringLiteral("transactions-summary"));
  toolkit::bind(strip, app::transactions::summary_strip_style);
  strip->scope().run([&] {
    toolkit::View* group = nullptr;  // the current currency's, after its pill
    // For count, span, pill, tile, the items at 0 and 1 go straight into the strip, 1 as the span;
    // the pill at 2 opens a group and the tile at 3 lands in it.
    for (size_t i = 0; i < items.size(); ++i) {
      if (const auto* pill = std::get_if<app::transactions::CurrencyPill>(&items[i])) {
        group = toolkit::box(toolkit::Axis::Row, app::transactions::summary_group_style);
        group->setObjectName(QStringLiteral("transactions-summary-currency"));
        strip->add(group);
        group->add(security::pill_label(pill->currency));
      } else {
        // The second tile is the span, in its own colour.
        (group ? group : strip)
            ->add(summary_tile(std::get<app::transactions::SummaryTile>(items[i]), i == 1));
      }
    }
  });
  return strip;
}

ui::toolkit::View* summary_strip_host(reactive::Signal<app::transactions::TransactionsSummary> summary) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  host->setObjectName(QStringLiteral("transactions-summary-host"));
  toolkit::bind(host, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.flex_shrink = 0;
    return s;
  });
  toolkit::dyn_child(host, [summary]() -> QWidget* {
    // This read is the one the rebuild depends on. Building is untracked, so a signal read while
    // making the tiles doesn't rebuild the whole strip.
    app::transactions::TransactionsSummary now = summary.get();
    return reactive::untrack([&] { return summary_strip(std::move(now)); });
  });
  return host;
}

}  // namespace vek::app::ui::transactions
