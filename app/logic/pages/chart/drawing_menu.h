#pragma once
// The menu a secondary press on a drawing opens: lock or unlock, the colours, duplicate and
// delete, acting on the pane's selection as it is when an entry is chosen.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/pages/chart/drawing_overlay.h"

namespace vek::app::drawing_menu {

struct Colour {
  std::string_view name;
  std::optional<std::string_view> hex;  // none: the default colour
};
inline constexpr std::array<Colour, 7> kColours{{{"Blue", "#3B82F6"},
                                                 {"Red", "#EF4444"},
                                                 {"Green", "#10B981"},
                                                 {"Amber", "#F59E0B"},
                                                 {"Purple", "#8B5CF6"},
                                                 {"White", "#E5E7EB"},
                                                 {"Default", std::nullopt}}};

// "Lock" or "Unlock", "Color: <name>" for each colour, "Duplicate", and "Delete" unless the
// drawing pressed on is locked.
std::vector<state::ContextMenuItem> entries(const drawing_overlay::Overlay& o, bool locked);

// Every selected drawing whose flag differs takes `target`; one commit when any changed.
void set_locked(const drawing_overlay::Overlay& o, bool target);
// The rail's colour becomes `hex`, then the rail recolours the selection.
void choose_colour(const drawing_overlay::Overlay& o, std::optional<std::string_view> hex);
// Unlocked copies under fresh ids, 4 % of the visible span right and down, appended and
// selected.
void duplicate_selected(const drawing_overlay::Overlay& o);
void delete_selected(const drawing_overlay::Overlay& o);

}  // namespace vek::app::drawing_menu
