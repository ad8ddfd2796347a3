/*
 * Builds a card of four titled blocks from a company overview, an optional holder history and
 * short-interest snapshots. Each block asks for its model as an optional and falls back to a
 * placeholder label when there is none, so the titles and their order stay the same whatever data
 * exists. The data is taken once, at build time; in the short-interest block the sparkline's
 * colour is derived separately from its points. The overview pointer is dereferenced right away
 * and must be set.
 */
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

namespace vek::app::ui::security::research {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// Shared by all breakdown tiles, so their width does not depend on how long a value or label is.
constexpr float kTileWidth = 110;

// A missing tile list gives the placeholder; otherwise there is one tile per entry, in the order
// of the list, with the value above its label.
View* breakdown_block(const core::CompanyOverview& overview) {
  const std::optional<std::vector<app::security::research::BreakdownTile>> tiles =
      app::security::research::breakdown_tiles(overview);
  if (!tiles) return placeholder_label(std::string(app::security::research::kNoBreakdown));
  View* row = ui::toolkit::box(Axis::Flow, app::security::compact_tiles_style);
  row->setObjectName(QStringLiteral("ownership-breakdown"));
  for (const app::security::research::BreakdownTile& t : *tiles) {
    View* tile = ui::toolkit::box(Axis::Column, [] { return app::security::compact_tile_style(kTileWidth); });
    tile->setObjectName(QStringLiteral("stat-tile"));
    tile->add(ui::toolkit::label(t.value, app::security::research::ownership_value_style));
    tile->add(ui::toolkit::label(t.label, app::security::research::ownership_label_style));
    // The explanation is copied into a string of its own because tiles is destroyed on return,
    // while the tooltip text is made later, on demand.
    new ui::toolkit::TooltipController(tile, [text = std::string(t.explanation)] {
      return ui::components::tooltip_text(ui::toolkit::text_of(text));
    });
    row->add(tile);
  }
  return row;
}

View* holders_block(const OwnershipCardInput& input) {
  // Stands in for a null history, so holders_table can take a reference in both cases. A null
  // history does not by itself lead to the placeholder: the overview is passed too, and the table
  // decides.
  static const app::security::research::HolderHistory kNone;
  std::optional<app::components::MiniTable> table = app::security::research::holders_table(
      *input.overview, input.holders ? *input.holders : kNone, input.kind, input.table_context);
  // The text depends on the kind, so the reader is told which sort of holder is missing. The
  // object name below goes to a real table and not to this label.
  if (!table) return placeholder_label(app::security::research::no_holders_text(input.kind));
  View* t = ui::components::mini_table(std::move(*table));
  t->setObjectName(QStringLiteral("ownership-holders"));
  return t;
}

// Works like holders_block but from the overview alone; the holder kind has no effect on it.
View* insider_block(const OwnershipCardInput& input) {
  std::optional<app::components::MiniTable> table =
      app::security::research::insider_transactions_table(*input.overview, input.table_context);
  if (!table) return placeholder_label(std::string(app::security::research::kNoInsiderTransactions));
  return ui::components::mini_table(std::move(*table));
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

View* short_interest_block(const core::CompanyOverview& overview,
                           app::security::research::ShortSnapshots snapshots) {
  // The headline decides whether the block exists. Without one the snapshots are not looked at,
  // even if they would give a history.
  const std::optional<std::string> headline =
      app::security::research::short_interest_headline(overview.short_interest);
  if (!headline) return placeholder_label(std::string(app::security::research::kNoShortInterest));
  View* block = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(4); });
  block->setObjectName(QStringLiteral("short-interest"));
  View* row = ui::toolkit::box(Axis::Row, app::security::research::short_headline_row_style);
  row->add(ui::toolkit::label(*headline, app::security::research::short_headline_style));
  // Takes up the free width, which pushes the sparkline to the end of the row.
  row->add(ui::toolkit::grow_spacer());
  std::optional<app::security::research::ShortHistory> history =
      app::security::research::short_interest_history(snapshots);
  if (history) {
    View* holder = ui::toolkit::box(Axis::Row, [] { return app::theme::StyleRecord{}; });
    holder->setObjectName(QStringLiteral("short-interest-sparkline"));
    // Only the points are moved out of history. Its since text is still read further down, so
    // history as a whole must not be moved here. The series is shared so that the signal and the
    // derive closure refer to the same points without copying them.
    auto series = std::make_shared<const app::components::SparkSeries>(std::move(history->points));
    // The signal starts with an empty colour, and the derive step below supplies the secondary
    // text colour. Both values hold the same series, so the comparison comes down to the colour.
    reactive::Signal<app::components::SparklineData> data;
    holder->scope().run([&] { data = reactive::create_signal(app::components::SparklineData{series, {}}); });
    ui::toolkit::derive<app::components::SparklineData>(
        holder, data,
        [series] {
          return app::components::SparklineData{series,
                                                app::theme::color(app::theme::ThemeToken::TextSecondary)};
        },
        [](const app::components::SparklineData& a, const app::components::SparklineData& b) {
          return a.points == b.points && a.color == b.color;
        });
    // The sparkline gets holder through its constructor and not through add. Both are fixed to the
    // same size, so it fills the holder exactly.
    auto* spark = new ui::components::SparklineView(data, holder);
    spark->setFixedSize(static_cast<int>(app::security::research::kShortSparkWidth),
                        static_cast<int>(app::security::research::kShortSparkHeight));
    holder->setFixedSize(static_cast<int>(app::security::research::kShortSparkWidth),
                         static_cast<int>(app::security::research::kShortSparkHeight));
    row->add(holder);
  }
  block->add(row);
  // Without a history an empty row takes the place of the "since" line, so the block has two
  // children either way. The cast gives both branches of the conditional one pointer type.
  block->add(history ? static_cast<QWidget*>(
                           ui::toolkit::label(history->since, app::security::research::short_since_style))
                     : empty_row());
  return block;
}

// Every block is added unconditionally, since each returns a view even when it has no data.
View* ownership_card(const OwnershipCardInput& input) {
  View* card = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(14); });
  card->setObjectName(QStringLiteral("ownership-card"));
  card->add(stat_tile_row("Breakdown", breakdown_block(*input.overview)));
  card->add(stat_tile_row("Holders", holders_block(input)));
  card->add(stat_tile_row("Short Interest", short_interest_block(*input.overview, input.short_interest)));
  card->add(stat_tile_row("Insider Transactions", insider_block(input)));
  return card;
}

}  // namespace vek::app::ui::security::research
