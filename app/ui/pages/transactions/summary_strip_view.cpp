#include "app/ui/pages/transactions/summary_strip_view.h"

#include <QString>
#include <utility>
#include <variant>

#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/security/pill_label_view.h"

namespace vek::app::transactions {

namespace {
namespace summary_strip_view_detail {

namespace toolkit = ui::toolkit;

theme::StyleRecord absent_style() {
  theme::StyleRecord s;
  s.display = theme::Display::None;
  return s;
}

}  // namespace summary_strip_view_detail
}  // namespace

ui::toolkit::View* summary_tile(const SummaryTile& tile, bool is_span) {
  namespace d = summary_strip_view_detail;
  auto* box = d::toolkit::box(d::toolkit::Axis::Column, summary_tile_style);
  box->setObjectName(QStringLiteral("transactions-summary-tile"));
  box->add(d::toolkit::label(tile.caption, summary_caption_style));
  auto* value = new d::toolkit::TextLabel;
  value->setObjectName(QStringLiteral("transactions-summary-value"));
  value->set_max_lines(1);
  d::toolkit::bind(value, [tile, is_span] { return summary_value_style(tile, is_span); });
  if (tile.masked) {
    d::toolkit::bind_text(value, [text = tile.value] { return visibility::mask_amount(text); });
  } else {
    value->set_text(d::toolkit::text_of(tile.value));
  }
  box->add(value);
  return box;
}

ui::toolkit::View* summary_strip(TransactionsSummary summary) {
  namespace d = summary_strip_view_detail;
  const std::vector<SummaryItem> items = summary_items(summary);
  if (items.empty()) {
    auto* none = d::toolkit::box(d::toolkit::Axis::Row, d::absent_style);
    none->setObjectName(QStringLiteral("transactions-summary-none"));
    return none;
  }
  auto* strip = new d::toolkit::View(d::toolkit::Axis::Flow);
  strip->setObjectName(QStringLiteral("transactions-summary"));
  d::toolkit::bind(strip, summary_strip_style);
  strip->scope().run([&] {
    d::toolkit::View* group = nullptr;  // the current currency's, after its pill
    for (size_t i = 0; i < items.size(); ++i) {
      if (const auto* pill = std::get_if<CurrencyPill>(&items[i])) {
        group = d::toolkit::box(d::toolkit::Axis::Row, summary_group_style);
        group->setObjectName(QStringLiteral("transactions-summary-currency"));
        strip->add(group);
        group->add(security::pill_label(pill->currency));
      } else {
        // The second tile is the span, in its own colour.
        (group ? group : strip)->add(summary_tile(std::get<SummaryTile>(items[i]), i == 1));
      }
    }
  });
  return strip;
}

ui::toolkit::View* summary_strip_host(reactive::Signal<TransactionsSummary> summary) {
  namespace d = summary_strip_view_detail;
  auto* host = new d::toolkit::View(d::toolkit::Axis::Column);
  host->setObjectName(QStringLiteral("transactions-summary-host"));
  d::toolkit::bind(host, [] {
    theme::StyleRecord s;
    s.width = theme::Length::percent(100);
    s.flex_shrink = 0;
    return s;
  });
  d::toolkit::dyn_child(host, [summary]() -> QWidget* {
    TransactionsSummary now = summary.get();
    return reactive::untrack([&] { return summary_strip(std::move(now)); });
  });
  return host;
}

}  // namespace vek::app::transactions
