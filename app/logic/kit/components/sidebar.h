#pragma once
// The looks of a sidebar row: a section header (small upper-case title, no background) or
// an entry (a page, a workspace, a tag) with its selected and hover backgrounds, and the
// title, caption, icon and disclosure controls inside it.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::components {

enum class SidebarRowKind : uint8_t { Primary, Secondary, SectionHeader };

// Headers show their title upper-cased (full Unicode mapping); entries as given.
std::string sidebar_title_text(SidebarRowKind kind, std::string_view title);
// The row: margins and padding 8, radius 6, pointer; height by kind; gaps 5 for headers,
// else 7 with a caption and 8 without. Entries: BgSelected while active, else BgHover under
// the pointer (with the shared transition); headers never show a background.
theme::StyleRecord sidebar_row_style(SidebarRowKind kind, bool active, bool has_caption);
// The title: its own width beside a caption or on a header, else the free width; the type
// and colour by kind, brighter while `active` or `hovered`.
theme::StyleRecord sidebar_title_style(SidebarRowKind kind, bool active, bool hovered, bool has_caption);
theme::StyleRecord sidebar_caption_style(bool hovered);
// The zero-width, full-height place holder of an absent child.
theme::StyleRecord sidebar_empty_slot_style();
// The header's spacer that pushes the trailing children to the right end.
theme::StyleRecord sidebar_spacer_style();
// The wrapper of the hover-only actions.
theme::StyleRecord sidebar_hover_actions_style(bool hovered);
// Leading pictures: an 8 px dot, a 15 px icon (accent while active, primary while hovered,
// else tertiary).
theme::StyleRecord sidebar_dot_style(core::theme::Color colour);
theme::StyleRecord sidebar_icon_style(bool active, bool hovered);
// The 16 px disclosure box; on a header it shows only while the header is hovered.
theme::StyleRecord sidebar_disclosure_box_style(bool header, bool row_hovered);
// The entry's disclosure glyph (▾ expanded, ▸ collapsed) and its look.
std::string_view sidebar_disclosure_glyph(bool expanded);
theme::StyleRecord sidebar_disclosure_glyph_style();

}  // namespace vek::app::components
