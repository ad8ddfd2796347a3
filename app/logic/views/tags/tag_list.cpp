/*
 * Splits the tags by their pinned flag and builds each card's data from one merged list of member
 * rows, which has to exist before the summary, earnings and median can be derived.
 */
#include "app/logic/views/tags/tag_list.h"

#include "app/logic/views/tags/tag_card.h"

namespace vek::app::tags {

TagSections tag_sections(const std::vector<core::Tag>& tags) {
  TagSections out;
  for (const core::Tag& t : tags) (t.pinned ? out.pinned : out.rest).push_back(t);
  return out;
}

TagCardData tag_card_data(const core::Tag& tag, const TagListSource& source) {
  TagCardData out;
  out.tag = tag;
  out.rows = merge_rows_by_key(tag.id, source.members, source.positions, source.quotes, source.base);
  out.summary = rows_summary(out.rows, source.base);
  auto earnings = upcoming_earnings(out.rows, source.overviews, source.today, true);
  // The card keeps just the first entry, in the order upcoming_earnings gives.
  if (!earnings.empty()) out.next_earnings = std::move(earnings.front());
  out.median_pe = median_pe(out.rows, source.overviews);
  return out;
}

}  // namespace vek::app::tags
