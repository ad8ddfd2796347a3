/*
 * Lays out short facts as tiles and wraps other content in titled blocks. The grid and the
 * wrapping row fill their tiles through the same helper and differ only in how they arrange and
 * size them. Texts are computed once during the build, so new figures need a new widget, while the
 * styles are passed as functions.
 */
#include "app/ui/pages/security/tiles_view.h"

#include "app/logic/pages/security/research_texts.h"
#include "app/logic/pages/security/tiles.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::security {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// The value above its caption.
void fill_tile(View* tile, const std::pair<std::string, std::string>& pair) {
  // A pair holds the caption first and the value second, so the members are added in reverse to
  // put the value on top.
  tile->add(stat_tile_value_label(pair.second));
  tile->add(ui::toolkit::label(pair.first, app::security::stat_tile_caption_style));
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

ui::toolkit::TextLabel* stat_tile_value_label(const std::string& value) {
  return ui::toolkit::label(value, app::security::stat_tile_value_style);
}

View* stat_tile_grid(const StatPairs& pairs) {
  View* grid = ui::toolkit::box(Axis::Column, app::security::grid_style);
  grid->setObjectName(QStringLiteral("stat-tile-grid"));
  std::vector<QWidget*> cells;
  for (const auto& pair : pairs) {
    View* tile = ui::toolkit::box(Axis::Column, app::security::grid_tile_style);
    tile->setObjectName(QStringLiteral("stat-tile"));
    fill_tile(tile, pair);
    cells.push_back(tile);
  }
  // Fillers bring the cell count up to a multiple of three: seven pairs need two, which makes nine
  // cells in three full rows.
  for (size_t i = app::security::grid_fillers(pairs.size()); i > 0; --i) {
    View* filler = ui::toolkit::box(Axis::Column, app::security::grid_filler_style);
    filler->setObjectName(QStringLiteral("stat-tile-filler"));
    cells.push_back(filler);
  }
  // The inner loop reads `cells[i]` to `cells[i + 2]` without a bounds test, so it relies on the
  // fillers above. A change to the number of columns has to be made both here and in
  // `grid_fillers`.
  for (size_t i = 0; i < cells.size(); i += 3) {
    View* row = ui::toolkit::box(Axis::Row, app::security::grid_row_style);
    for (size_t j = i; j < i + 3; ++j) row->add(cells[j]);
    grid->add(row);
  }
  return grid;
}

View* compact_stat_tiles(const StatPairs& pairs, float width) {
  View* row = ui::toolkit::box(Axis::Flow, app::security::compact_tiles_style);
  row->setObjectName(QStringLiteral("compact-stat-tiles"));
  for (const auto& pair : pairs) {
    // `width` is captured by value because the style can be evaluated after this call has ended.
    View* tile = ui::toolkit::box(Axis::Column, [width] { return app::security::compact_tile_style(width); });
    tile->setObjectName(QStringLiteral("stat-tile"));
    fill_tile(tile, pair);
    row->add(tile);
  }
  return row;
}

View* return_tile(const std::string& label, const std::optional<core::Decimal>& percent) {
  View* tile = ui::toolkit::box(Axis::Column, app::security::return_tile_style);
  tile->setObjectName(QStringLiteral("return-tile"));
  // Text and token are settled once from the percent. The style keeps only the token and turns it
  // into a look when it runs, so the colour can follow the theme.
  const app::security::ReturnText value = app::security::return_tile_text(percent);
  tile->add(ui::toolkit::label(label, app::security::return_label_style));
  tile->add(ui::toolkit::label(value.text,
                               [token = value.token] { return app::security::return_value_style(token); }));
  return tile;
}

View* titled_block(const std::string& title, QWidget* content) {
  View* block = ui::toolkit::box(Axis::Column, app::security::titled_block_style);
  block->setObjectName(QStringLiteral("titled-block"));
  block->add(ui::toolkit::label(title, app::security::titled_block_title_style));
  block->add(content);
  return block;
}

View* titled_block_with_age(const std::string& title, std::optional<core::Instant> fetched_at,
                            const data::Clock& clock, QWidget* content) {
  View* block = ui::toolkit::box(Axis::Column, app::security::titled_block_style);
  block->setObjectName(QStringLiteral("titled-block"));
  View* header = ui::toolkit::box(Axis::Row, app::security::titled_header_row_style);
  header->add(ui::toolkit::label(title, app::security::titled_block_title_style));
  // The spacer takes up the free width between the two labels, which pushes the age to the end of
  // the row.
  header->add(ui::toolkit::grow_spacer());
  if (fetched_at) {
    // The age is plain text worked out at this moment; it does not advance until the block is
    // built again.
    auto* age =
        ui::toolkit::label(app::security::as_of_age_text(clock, *fetched_at), app::security::data_age_style);
    age->setObjectName(QStringLiteral("data-age"));
    header->add(age);
  } else {
    // An empty view takes the label's place, so the header has three children with or without an
    // age.
    header->add(new View(Axis::Row));
  }
  block->add(header);
  block->add(content);
  return block;
}

}  // namespace vek::app::ui::security
