#pragma once
// The option popovers and small floating cards without a display: the looks of the
// searchable and multiple-choice popovers (card, backdrop, search field, rows, marks), the
// anchored popover's box and the glossary term card, the shared container and list-row
// styles, the peer-set choice of a select, and the bookkeeping of an open overlay (closing
// it, and closing it when its anchor moves).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/state/shared_records.h"
#include "app/logic/kit/theme/style_record.h"
#include "reactive/reactive.h"

namespace vek::app::components {

// The open overlay of one opener: its id while open, none while closed.
using OverlayCell = reactive::Signal<std::optional<uint64_t>>;
using RemoveOverlay = std::function<void(uint64_t)>;

// Removes the open overlay (if any) and clears the cell, then runs `on_close` when given,
// also when nothing was open.
void close_overlay(OverlayCell open, const RemoveOverlay& remove, const std::function<void()>& on_close = {});

// Where an anchor is, in window coordinates, for the popover it opens.
struct AnchorTrack {
  reactive::Signal<PopoverPoint> origin;
  reactive::Signal<PopoverSize> size;
  OverlayCell open;
};
// The anchor was resized: the popover stays.
void track_size(const AnchorTrack& anchor, PopoverSize size);
// The repositioning form: a move of more than half a pixel while `shown` holds an id closes
// the popover and runs `reopen`.
void follow_origin(const AnchorTrack& anchor, PopoverPoint at, const OverlayCell& shown,
                   const RemoveOverlay& remove, const std::function<void()>& reopen);

// The select popovers open at the trigger's left edge, 4 below it, as wide as the largest of
// the trigger, the requested minimum and 180; their rows are 10 narrower (never below 0).
double select_popover_width(double trigger_width, double min_width);
double option_row_width(double popover_width);

// The popover card: absolute at (x, y), `width` wide, elevated, bordered, radius 8, padding
// 4, shadowed, above its backdrop.
theme::StyleRecord popup_card_style(double x, double y, double width);
// The searchable list's backdrop: covers any window beneath the card.
theme::StyleRecord list_backdrop_style();
// The search field: the same look hovered, focused or not; a rule below it.
theme::StyleRecord search_field_style();
// The column of option rows: full width, at least the popover's width.
theme::StyleRecord option_rows_style(double min_width);

// The multiple-choice list: its Select all / Clear all button, a row, a row's mark.
theme::StyleRecord select_all_style();
// The box of the list's rows: full width, at most kOptionListHeight tall, past which the
// rows scroll (a long list of accounts would otherwise run past the window's edge).
inline constexpr double kOptionListHeight = 320;
theme::StyleRecord option_list_box_style();
theme::StyleRecord option_row_style();
theme::StyleRecord option_mark_style(bool selected);

// The anchored popover's box at its placed point, and the glossary's clickable term, its
// card (at most 280 wide), the term and the explanation.
theme::StyleRecord popover_box_style(PopoverPoint at, double min_width);
theme::StyleRecord glossary_term_style();
theme::StyleRecord term_card_style();
theme::StyleRecord label13_style();
theme::StyleRecord term_explanation_style();

// Shared containers: the page's toolbar row, the centred empty-state box, the full-width
// card, a checkmark-menu row and its check cell.
theme::StyleRecord page_toolbar_style();
theme::StyleRecord empty_state_box_style();
theme::StyleRecord full_width_card_style();
theme::StyleRecord list_row_style(bool selected);
theme::StyleRecord check_mark_style();
// "✓" on the row of the current value, else empty.
std::string_view check_mark(const std::optional<std::string>& current, std::string_view value);

// The trigger text of selects that show nothing for an unknown value.
std::string matching_label(std::span<const SelectOption> options, std::string_view value);
// The peer set a choice names: "custom" an empty hand-picked list, "tag:{id}" the tag of
// that id (the id may be empty), anything else the related securities.
state::PeerSetChoice parse_peer_source(std::string_view value);
// Stores the value and, while the map lives, the parsed choice under the symbol; "custom"
// keeps the symbol's hand-made list when it has one.
void store_peer_source(reactive::Signal<std::string> value,
                       reactive::Signal<std::map<std::string, state::PeerSetChoice>> peer_sets,
                       const std::string& symbol, const std::string& chosen);

}  // namespace vek::app::components
