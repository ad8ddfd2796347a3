/*
 * Lays the built-in themes side by side in a grid, one column per theme and one row per theme key,
 * with the series palettes below. The themes are loaded once at the start, and every cell reads
 * from that list by column index. One row counter runs through both loops, so the palette rows
 * continue where the keys end. A swatch is filled from its column's theme, while its border and
 * the text come from app::theme::color, whichever column they stand in.
 */
#include <QGridLayout>

#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "core/theme/token.h"
#include "data/themes/load.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {

using core::theme::ThemeToken;

// Header names are fixed to this width too, so a name cannot make its column wider than the
// swatches under it.
constexpr int kSwatchW = 62;
constexpr int kSwatchH = 14;

toolkit::TextLabel* small_text(const QString& text, bool strong) {
  auto* label = new toolkit::TextLabel(text);
  toolkit::bind(label, [strong] {
    app::theme::StyleRecord s;
    s.font_size = strong ? 11 : 10;
    if (strong) s.font_weight = 600;
    s.color = app::theme::color(strong ? ThemeToken::TextPrimary : ThemeToken::TextSecondary);
    // Header labels get a fixed width, so a long theme name has to break onto more lines.
    s.text_overflow = app::theme::TextOverflow::Wrap;
    return s;
  });
  return label;
}

// One swatch: the theme's own value of the key, or a empty outlined cell when the theme leaves the
// key out (the key then falls back along its chain).
toolkit::View* swatch(std::optional<core::theme::Color> colour) {
  auto* cell = new toolkit::View;
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(kSwatchW);
  s.height = app::theme::Length::px(kSwatchH);
  s.radius = 2;
  // Without a colour the background stays unset, and the cell shows as an outline.
  if (colour) s.background = *colour;
  toolkit::bind(cell, [s, absent = !colour] {
    // The captured record is const inside the lambda, so the border goes on a copy.
    app::theme::StyleRecord r = s;
    r.set_border(1, app::theme::color(absent ? ThemeToken::TextTertiary : ThemeToken::BorderSubtle));
    return r;
  });
  return cell;
}

}  // namespace

void theme_swatches_sheet(toolkit::View& page) {
  const auto themes = data::themes::load_all(std::nullopt);
  auto* grid_box = new QWidget;
  auto* grid = new QGridLayout(grid_box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  grid->addWidget(small_text(QStringLiteral("Key"), true), 0, 0);
  for (size_t c = 0; c < themes.size(); ++c) {
    auto* name = small_text(QString::fromStdString(themes[c].name), true);
    name->setFixedWidth(kSwatchW);
    // Column 0 holds the key names, so theme 0 goes in column 1. Bottom alignment keeps one-line
    // names next to the swatches when another name wraps.
    grid->addWidget(name, 0, static_cast<int>(c) + 1, Qt::AlignBottom);
  }
  int row = 1;
  for (const ThemeToken token : core::theme::all_tokens()) {
    grid->addWidget(small_text(QString::fromUtf8(core::theme::token_name(token).data(),
                                                 static_cast<int>(core::theme::token_name(token).size())),
                               false),
                    row, 0);
    for (size_t c = 0; c < themes.size(); ++c) {
      grid->addWidget(swatch(core::theme::token_color(themes[c], token)), row, static_cast<int>(c) + 1);
    }
    ++row;
  }
  // The longest palette sets the number of rows. With palettes of 8 and 10 colours there are 10
  // rows, and the shorter theme gets outlined cells in the last two. With no themes it stays 0 and
  // no palette row is added.
  size_t longest = 0;
  for (const auto& t : themes) longest = std::max(longest, t.chart_palette.size());
  for (size_t i = 0; i < longest; ++i) {
    grid->addWidget(small_text(QStringLiteral("Palette %1").arg(i + 1), false), row, 0);
    for (size_t c = 0; c < themes.size(); ++c) {
      const auto& pal = themes[c].chart_palette;
      // The bounds check must come before pal[i], since the row index can run past a shorter
      // palette.
      grid->addWidget(swatch(i < pal.size() ? std::optional(pal[i]) : std::nullopt), row,
                      static_cast<int>(c) + 1);
    }
    ++row;
  }
  auto* body =
      section(QStringLiteral(
                  "Theme keys and series palette of the %1 built-in themes (an empty outlined cell: not set)")
                  .arg(themes.size()));
  body->add(grid_box);
  page.add(body);
}

}  // namespace vek::app::ui::gallery
