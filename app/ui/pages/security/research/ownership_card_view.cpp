#include "app/ui/pages/security/research/ownership_card_view.h"

#include <chrono>
#include <memory>
#include <string>

#include "app/logic/kit/security/research/card_styles.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/security/research/body_styles.h"
#include "app/logic/pages/security/tiles.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/components/pictures.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/pages/security/shared_widgets_view.h"
#include "app/ui/window/security/shared_views_view.h"

namespace vek::app::security::research {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

constexpr float kTileWidth = 110;

View* breakdown_block(const core::CompanyOverview& overview) {
  const std::optional<std::vector<BreakdownTile>> tiles = breakdown_tiles(overview);
  if (!tiles) return placeholder_label(std::string(kNoBreakdown));
  View* row = ui::toolkit::box(Axis::Flow, compact_tiles_style);
  row->setObjectName(QStringLiteral("ownership-breakdown"));
  for (const BreakdownTile& t : *tiles) {
    View* tile = ui::toolkit::box(Axis::Column, [] { return compact_tile_style(kTileWidth); });
    tile->setObjectName(QStringLiteral("stat-tile"));
    tile->add(ui::toolkit::label(t.value, ownership_value_style));
    tile->add(ui::toolkit::label(t.label, ownership_label_style));
    new ui::toolkit::TooltipController(tile, [text = std::string(t.explanation)] {
      return ui::components::tooltip_text(ui::toolkit::text_of(text));
    });
    row->add(tile);
  }
  return row;
}

View* holders_block(const OwnershipCardInput& input) {
  static const HolderHistory kNone;
  std::optional<components::MiniTable> table =
      holders_table(*input.overview, input.holders ? *input.holders : kNone, input.kind, input.table_context);
  if (!table) return placeholder_label(no_holders_text(input.kind));
  View* t = ui::components::mini_table(std::move(*table));
  t->setObjectName(QStringLiteral("ownership-holders"));
  return t;
}

View* insider_block(const OwnershipCardInput& input) {
  std::optional<components::MiniTable> table =
      insider_transactions_table(*input.overview, input.table_context);
  if (!table) return placeholder_label(std::string(kNoInsiderTransactions));
  return ui::components::mini_table(std::move(*table));
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

View* short_interest_block(const core::CompanyOverview& overview, ShortSnapshots snapshots) {
  const std::optional<std::string> headline = short_interest_headline(overview.short_interest);
  if (!headline) return placeholder_label(std::string(kNoShortInterest));
  View* block = ui::toolkit::box(Axis::Column, [] { return stack_style(4); });
  block->setObjectName(QStringLiteral("short-interest"));
  View* row = ui::toolkit::box(Axis::Row, short_headline_row_style);
  row->add(ui::toolkit::label(*headline, short_headline_style));
  row->add(ui::toolkit::grow_spacer());
  std::optional<ShortHistory> history = short_interest_history(snapshots);
  if (history) {
    View* holder = ui::toolkit::box(Axis::Row, [] { return theme::StyleRecord{}; });
    holder->setObjectName(QStringLiteral("short-interest-sparkline"));
    auto series = std::make_shared<const components::SparkSeries>(std::move(history->points));
    reactive::Signal<components::SparklineData> data;
    holder->scope().run([&] { data = reactive::create_signal(components::SparklineData{series, {}}); });
    ui::toolkit::derive<components::SparklineData>(
        holder, data,
        [series] {
          return components::SparklineData{series, theme::color(theme::ThemeToken::TextSecondary)};
        },
        [](const components::SparklineData& a, const components::SparklineData& b) {
          return a.points == b.points && a.color == b.color;
        });
    auto* spark = new ui::components::SparklineView(data, holder);
    spark->setFixedSize(static_cast<int>(kShortSparkWidth), static_cast<int>(kShortSparkHeight));
    holder->setFixedSize(static_cast<int>(kShortSparkWidth), static_cast<int>(kShortSparkHeight));
    row->add(holder);
  }
  block->add(row);
  block->add(history ? static_cast<QWidget*>(ui::toolkit::label(history->since, short_since_style))
                     : empty_row());
  return block;
}

View* ownership_card(const OwnershipCardInput& input) {
  View* card = ui::toolkit::box(Axis::Column, [] { return stack_style(14); });
  card->setObjectName(QStringLiteral("ownership-card"));
  card->add(stat_tile_row("Breakdown", breakdown_block(*input.overview)));
  card->add(stat_tile_row("Holders", holders_block(input)));
  card->add(stat_tile_row("Short Interest", short_interest_block(*input.overview, input.short_interest)));
  card->add(stat_tile_row("Insider Transactions", insider_block(input)));
  return card;
}

}  // namespace vek::app::security::research
