#pragma once
// What the tags page's list shows: the pinned and the other tags, each in the tag list's
// order, and the data of each tag's card computed from the portfolio.

#include <optional>
#include <vector>

#include "app/logic/views/tags/member_rows.h"
#include "core/datetime.h"
#include "core/records.h"

namespace vek::app::tags {

struct TagSections {
  std::vector<core::Tag> pinned;  // "PINNED", absent when empty
  std::vector<core::Tag> rest;    // "ALL TAGS", always shown
};
TagSections tag_sections(const std::vector<core::Tag>& tags);

// The portfolio a build of the list reads, once for every card.
struct TagListSource {
  const state::TagMemberMap& members;
  const std::vector<state::PositionRow>& positions;
  const QuoteRows& quotes;
  const CompanyOverviews& overviews;
  core::Currency base = core::Currency::USD;
  core::Date today{};
};

struct TagCardData {
  core::Tag tag;
  std::vector<MemberRow> rows;
  MemberSummary summary;
  std::optional<MemberEarnings> next_earnings;  // within 45 days
  std::optional<core::Decimal> median_pe;
};
TagCardData tag_card_data(const core::Tag& tag, const TagListSource& source);

}  // namespace vek::app::tags
