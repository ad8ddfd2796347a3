#pragma once
// The tags page's frame: its texts, the looks of its column and header, and the list
// width it keeps.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/geometry.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/tags/tag_state.h"

namespace vek::app::state {
struct AppState;
}

namespace vek::app::tags {

inline constexpr std::string_view kTagsTitle = "Tags";
inline constexpr std::string_view kNewTagLabel = "+ New tag";

// The page's one column: full width up to 1480, padding 28, 20 px between header and list.
theme::StyleRecord tags_page_column_style();
// The row that centres the column in the scroll area.
theme::StyleRecord tags_page_centre_style();
// Title, spacer and "+ New tag": full width, centred, gap 12.
theme::StyleRecord tags_header_style();
theme::StyleRecord tags_list_area_style();

// Stores the list area's laid-out width when it moved by more than 1 px; true when stored.
bool record_list_width(const TagsPageState& page, double width);

// The tags of the page's pinned section, or of the other one, in the tag list's order.
std::vector<core::Tag> section_tags(const std::vector<core::Tag>& tags, bool pinned);
// The cards in the order the page shows them: the pinned section's, then the others'.
std::vector<core::TagId> card_order(const std::vector<core::Tag>& tags);
// The card the keys chose; none without one or once its place is past the list.
std::optional<core::TagId> keyed_card_id(const std::vector<core::Tag>& tags,
                                         components::table::Selection keyed);
// The card grid by keys: Down and Up go to the card below or above, Right and Left to the
// next or the one before on the line, past its end to the next line's first (components::
// arrow_target over `card_places`, the cards' places in the shown order); the first key with
// none chosen goes to the first card. Enter opens the chosen card's tag as a click on it
// does, Escape lets the choice go. Without places, the arrows step through the shown order.
using CardPlaces = std::function<std::vector<Rect>()>;
components::table::NavHandle card_keys(const state::AppState& s, const TagsPageState& page,
                                       CardPlaces card_places = {});

}  // namespace vek::app::tags
