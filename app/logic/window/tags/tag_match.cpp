/*
 * Scores each tag's name against the trimmed text, drops the tags without a score and sorts the
 * rest, then writes the rows with the offer to create a tag in front. Sorting works on small
 * records that point into the caller's tags, and the rows copy what they need, so nothing returned
 * depends on that list.
 */
#include "app/logic/window/tags/tag_match.h"

#include <algorithm>
#include <optional>

#include "app/logic/window/display/tag_helpers.h"
#include "core/fuzzy.h"
#include "core/name_rule.h"
#include "core/tag_colors.h"
#include "core/unicode.h"

namespace vek::app::tags {

namespace {
constexpr core::fuzzy::Weights kTagWeights{
    .match = 16,
    .gap_start = -3,
    .gap_extension = -1,
    .first_multiplier = 2,
    .word_start = 8,
    .after_separator = 7,
    .case_change = 6,
    .consecutive = 4,
    .case_mismatch = -2,
};

struct Scored {
  int score = 0;
  std::string lowered;
  const core::Tag* tag = nullptr;
};
}  // namespace

std::vector<TagPickerRow> match_tag_text(const std::vector<core::Tag>& tags, std::string_view text,
                                         const std::unordered_set<core::TagId>& member_of) {
  const std::string_view query = core::unicode::trim(text);
  std::vector<Scored> kept;
  kept.reserve(tags.size());
  for (const core::Tag& t : tags) {
    if (auto score = core::fuzzy::aligned_score(query, t.name, kTagWeights))
      kept.push_back({*score, core::unicode::to_lower(t.name), &t});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) {
    if (a.score != b.score) return a.score > b.score;
    return window::natural_less(a.lowered, b.lowered);
  });

  std::vector<TagPickerRow> rows;
  rows.reserve(kept.size() + 1);
  // A text the name rule refuses gets no create row. The search for a namesake covers all tags,
  // not just the kept ones, since a name can be taken without scoring: "theme 1" is not offered
  // beside "Theme 1".
  if (auto name = core::tag::normalize_name(query)) {
    const bool taken = std::any_of(tags.begin(), tags.end(),
                                   [&](const core::Tag& t) { return core::name_rule::same(t.name, *name); });
    if (!taken) rows.push_back(CreateTagRow{*name});
  }
  for (const Scored& s : kept) {
    const core::Tag& t = *s.tag;
    rows.push_back(ExistingTagRow{t.id, t.name, member_of.contains(t.id), core::shown_tag_color(t)});
  }
  return rows;
}

}  // namespace vek::app::tags
