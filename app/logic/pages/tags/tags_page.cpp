/*
 * Gives the tags page its layout styles, splits the tags into the order the cards are shown in,
 * and builds the key handling of the card grid. The keyed card is a place in `card_order`, not an
 * id, so the card places passed to `card_keys` must follow that same order. `card_keys` starts
 * from the plain list navigation and replaces its arrow moves when places are given.
 */
#include "app/logic/pages/tags/tags_page.h"

#include "app/logic/pages/tags/handlers.h"
#include "app/logic/window/state/app_state.h"

#include "app/logic/kit/components/arrow_walk.h"
#include "app/logic/kit/components/mini_table.h"

namespace vek::app::tags {

theme::StyleRecord tags_page_column_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.max_width = theme::Length::px(1480);
  s.padding = theme::Edges{28, 28, 28, 28};
  s.row_gap = 20;
  s.column_gap = 20;
  return s;
}

// Past the column's 1480 px cap the spare width is split: a row of 1880 px leaves 200 px on each
// side.
theme::StyleRecord tags_page_centre_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.justify_content = theme::JustifyContent::Center;
  s.align_items = theme::AlignItems::Start;
  return s;
}

theme::StyleRecord tags_header_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 12;
  s.column_gap = 12;
  return s;
}

theme::StyleRecord tags_list_area_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  return s;
}

// The comparison is with the stored width, not the last one seen, so small moves add up: from 900,
// a width of 900.6 is dropped and 901.2 is stored.
bool record_list_width(const TagsPageState& page, double width) {
  if (!components::width_moved(page.tag_list_width.get_untracked(), width)) return false;
  page.tag_list_width.set(width);
  return true;
}

std::vector<core::Tag> section_tags(const std::vector<core::Tag>& tags, bool pinned) {
  std::vector<core::Tag> out;
  for (const core::Tag& t : tags)
    if (t.pinned == pinned) out.push_back(t);
  return out;
}

// With A, B (pinned) and C the order is B, A, C. Each tag appears once, so the result is as long
// as `tags`.
std::vector<core::TagId> card_order(const std::vector<core::Tag>& tags) {
  std::vector<core::TagId> out;
  out.reserve(tags.size());
  for (const bool pinned : {true, false})
    for (const core::Tag& t : section_tags(tags, pinned)) out.push_back(t.id);
  return out;
}

// Pinning a tag can make the same place name another card, as places are counted anew at each
// call.
std::optional<core::TagId> keyed_card_id(const std::vector<core::Tag>& tags,
                                         components::table::Selection keyed) {
  if (!keyed) return std::nullopt;
  const std::vector<core::TagId> order = card_order(tags);
  if (*keyed >= order.size()) return std::nullopt;
  return order[*keyed];
}

components::table::NavHandle card_keys(const state::AppState& s, const TagsPageState& page,
                                       CardPlaces card_places) {
  components::table::NavHandle keys = components::table::list_nav(
      page.keyed_card,
      [tags = s.subject.tags] {
        return tags.with_untracked([](const std::vector<core::Tag>& all) { return all.size(); });
      },
      [s](size_t at) {
        // `at` counts in the shown order, so it is resolved through `keyed_card_id` and not used
        // as an index into the tag list.
        if (auto id = keyed_card_id(s.subject.tags.get_untracked(), at)) (void)open_tag_page(s, *id);
      });
  if (!card_places) return keys;
  // A wrapping grid walks by the cards' places: Down the card below, not the next in reading
  // order; Right the next on the line (the first of the next line at its end).
  auto walk = [keyed = page.keyed_card, places = std::move(card_places), in_order = keys.move_by](
                  components::ArrowStep step, ptrdiff_t by) {
    const components::table::Selection at = keyed.get_untracked();
    // Asked for at each key press, so the walk follows the layout of that moment.
    const std::vector<Rect> shown = places();
    if (!at || *at >= shown.size()) {
      // `in_order` is the list's own move, copied before `move_by` is replaced below; copied
      // afterwards it would be this walk calling itself. It serves when no card is chosen or the
      // chosen one has no place.
      if (in_order && *in_order) (*in_order)(by);
      return;
    }
    // Without a target in that direction the choice stays where it is.
    if (const std::optional<size_t> target = components::arrow_target(shown, *at, step)) keyed.set(*target);
  };
  using components::ArrowStep;
  // The grid walk takes just the sign of `by`, one card a call; its size matters to the fallback
  // alone.
  keys.move_by = components::table::share_handler<void(ptrdiff_t)>(
      [walk](ptrdiff_t by) { walk(by > 0 ? ArrowStep::Down : ArrowStep::Up, by); });
  keys.move_across = components::table::share_handler<void(ptrdiff_t)>(
      [walk](ptrdiff_t by) { walk(by > 0 ? ArrowStep::Right : ArrowStep::Left, by); });
  return keys;
}

}  // namespace vek::app::tags
