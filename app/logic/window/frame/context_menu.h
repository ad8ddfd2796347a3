#pragma once
// The window's one context menu without a display. Openers write the rows and then the
// pointer's point in window coordinates; the menu shows while a point is held and closes
// when a row runs (unless it keeps the menu open), on a click outside or on Escape. The
// card is kept 8 px inside the window: shifted left near the right edge, opened above the
// point near the bottom.

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/overlay_state.h"

namespace vek::app::shell {

inline constexpr double kMenuMargin = 8;

// Writes the rows, then the point, which opens the menu.
void open_context_menu(const state::OverlayState& overlays, std::vector<state::ContextMenuItem> items,
                       state::WindowPoint at);

struct MenuSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const MenuSize&, const MenuSize&) = default;
};

// What one opening remembers between layouts: where the card is and the size last placed.
struct MenuPlacement {
  state::WindowPoint placed;
  MenuSize measured;
};
MenuPlacement initial_placement(state::WindowPoint requested);

// A layout of the card at `laid_out`: the new top-left corner when the card must move (more
// than half a pixel), none when it stays. A size within half a pixel of the last one
// changes nothing.
std::optional<state::WindowPoint> place_context_menu(MenuPlacement& placement, MenuSize laid_out,
                                                     state::WindowPoint requested, MenuSize window);

// A row's click: runs the action, then closes the menu unless the row keeps it open.
components::EventFlow run_item_then_close(const state::ContextMenuItem& item,
                                          state::Signal<std::optional<state::WindowPoint>> position);
// Escape closes the menu and stops; other keys go on.
components::EventFlow context_menu_key(bool escape,
                                       state::Signal<std::optional<state::WindowPoint>> position);

// The key a row keeps its view under: its place, label, icon and detail.
using MenuRowKey = std::tuple<size_t, std::string, std::optional<std::string>, std::optional<std::string>>;
MenuRowKey menu_row_key(size_t index, const state::ContextMenuItem& item);

// Looks: the layer over the window, the click catcher, the card at its placed point, the
// rows' container (never taller than the window less 16), the column, a row, its icon
// column (in the item's own colour when it has one) and a divider.
theme::StyleRecord menu_layer_style();
theme::StyleRecord menu_catcher_style();
theme::StyleRecord context_menu_style(state::WindowPoint placed);
theme::StyleRecord menu_rows_style(double window_height);
theme::StyleRecord menu_column_style();
theme::StyleRecord menu_row_style();
theme::StyleRecord menu_icon_style(std::optional<core::theme::Color> own = std::nullopt);
// A colour's dot in place of the icon: filled with it and ringed in the strong border, so a
// colour near the menu's own (white on a light menu) still shows.
theme::StyleRecord menu_swatch_style(core::theme::Color colour);
theme::StyleRecord menu_label_style();
theme::StyleRecord menu_detail_style();
theme::StyleRecord menu_divider_style();

}  // namespace vek::app::shell
