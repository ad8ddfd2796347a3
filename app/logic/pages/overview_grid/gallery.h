#pragma once
// The widget gallery: the side panel over the page's right edge that lists the catalog's
// kinds under their group headings, each with an "Add" badge, or "Added" for a single kind
// the layout holds already. It is rebuilt whenever it opens, closes or the layout's kinds
// change, so the marks always match the layout.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/signals.h"
#include "data/config/pref_lists.h"

namespace vek::app::overview_grid {

inline constexpr std::string_view kGalleryTitle = "Widget gallery";
inline constexpr double kGalleryPanelWidth = 330;
inline constexpr double kGalleryTextWidth = 160;

// What the gallery is built from.
struct GalleryInput {
  bool open = false;
  std::vector<std::string> kinds;  // every widget's kind in layout order, hidden ones too
  friend bool operator==(const GalleryInput&, const GalleryInput&) = default;
};
// Reads both signals with tracking.
GalleryInput gallery_input(state::Signal<bool> open,
                           state::Signal<std::vector<data::config::WidgetPref>> layout);

struct GalleryCard {
  std::string_view id;
  std::string_view title;
  std::string_view description;
  std::string_view icon;  // an SVG document in currentColor
  std::string size_line;  // "sizes: M · L · XL"
  bool added = false;     // a single kind the layout holds
};

// One row of the panel's content: a group heading (upper-cased) or a card.
struct GalleryRow {
  std::string heading;  // empty on a card's row
  GalleryCard card;
};
// The catalog in order, a heading before each new group.
std::vector<GalleryRow> gallery_rows(const std::vector<std::string>& kinds);
std::string gallery_size_line(const std::vector<data::config::WidgetSize>& sizes);
std::string_view gallery_badge_text(bool added);

// Two crossing diagonals on the 24-unit grid, in currentColor.
std::string_view close_icon_svg();

// --- styles ---------------------------------------------------------------------------

using theme::StyleRecord;

StyleRecord gallery_root_style();
StyleRecord gallery_backdrop_style();
StyleRecord gallery_panel_style();
StyleRecord gallery_header_style();
StyleRecord gallery_title_style();
StyleRecord gallery_close_style();
StyleRecord gallery_scroll_style();
StyleRecord gallery_content_style();
StyleRecord gallery_heading_style();
StyleRecord gallery_card_style();
StyleRecord gallery_icon_box_style();
StyleRecord gallery_icon_style();
StyleRecord gallery_text_column_style();
StyleRecord gallery_card_title_style();
StyleRecord gallery_description_style();
StyleRecord gallery_size_line_style();
StyleRecord gallery_badge_style(bool added);

}  // namespace vek::app::overview_grid
