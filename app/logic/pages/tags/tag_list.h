#pragma once
// What the tags page's list shows: the pinned and the other tags, each in the tag list's
// order, and the data of each tag's card computed from the portfolio.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/tags/member_rows.h"
#include "core/datetime.h"
#include "core/records.h"

namespace vek::app::tags {

struct TagSections {
  std::vector<core::Tag> pinned;  // "PINNED", absent when empty
  std::vector<core::Tag> rest;    // "ALL TAGS", absent when every tag is pinned
};

// The portfolio a build of the list reads, once for every card.
struct TagListSource {
  const state::TagMemberMap& members;
  const PositionsBySecurity& positions;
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
// How many cards `tag_card_data` computed in this process: what a test counts.
uint64_t tag_cards_computed();

// A card's key in the list: the tag's id and a digest of everything its card shows, with
// `built_with` (what the view bakes into a card when it builds it, such as a colour). A
// card whose key stays is kept; a changed key builds that card anew.
std::string tag_card_key(const TagCardData& data, std::string_view built_with);

// A card as the list keys it: its data and its key.
struct ShownCard {
  std::shared_ptr<const TagCardData> data;
  std::string key;
};

// What a member row reads of one position (see `merge_rows_by_key`): kept instead of the
// whole row, whose other texts a card never shows.
struct CardPositionInputs {
  core::Decimal quantity;
  core::Decimal value;
  std::optional<core::Decimal> weight_pct;
  std::optional<core::Decimal> day_change;
  std::optional<core::Decimal> day_change_pct;
  std::string symbol;
  std::string name;
  std::string price_text;
  friend bool operator==(const CardPositionInputs&, const CardPositionInputs&) = default;
};
CardPositionInputs card_position_inputs(const state::PositionRow& row);
bool reads_the_same(const CardPositionInputs& read, const state::PositionRow& row);

// What one member of a card read when the card was computed: its positions, and its quote
// when it has none.
struct CardMemberInputs {
  std::vector<CardPositionInputs> positions;
  std::optional<state::QuoteRow> quote;
  friend bool operator==(const CardMemberInputs&, const CardMemberInputs&) = default;
};
// What the card read of the overviews for one of its rows' tickers.
struct CardOverviewInputs {
  std::optional<core::Date> next_earnings;
  std::optional<core::Decimal> pe_ratio;
  friend bool operator==(const CardOverviewInputs&, const CardOverviewInputs&) = default;
};
struct CachedCard {
  ShownCard card;
  core::Tag tag;
  std::vector<core::SecurityId> members;
  std::vector<CardMemberInputs> member_inputs;      // in `members` order
  std::vector<CardOverviewInputs> overview_inputs;  // in the card's row order
  core::Currency base = core::Currency::USD;
  core::Date today{};
  uint64_t checked = 0;  // the generation its inputs were last found unchanged in
};

// The list's cards by tag id, kept across changes of the portfolio: a change that leaves
// everything a card read as it was computes nothing for that card.
struct TagCardCache {
  uint64_t generation = 0;
  std::string built_with;
  std::unordered_map<std::string, CachedCard> by_id;
};

// Those cards when every one of them is in the cache for this generation, so the caller
// need not gather a source; else none.
std::optional<std::vector<ShownCard>> cards_in_cache(const TagCardCache& cache, uint64_t generation,
                                                     std::string_view built_with,
                                                     const std::vector<core::Tag>& tags, bool pinned,
                                                     size_t limit);
// The cards of `tags` whose pinned flag is `pinned`, in order, at most `limit`. Within one
// `generation` a card is computed once; in a new one a card is computed again only when its
// tag, its members or what they read changed. A new `built_with` computes every card anew.
std::vector<ShownCard> cached_cards(TagCardCache& cache, uint64_t generation, std::string_view built_with,
                                    const std::vector<core::Tag>& tags, bool pinned, size_t limit,
                                    const TagListSource& source);

// The list builds its cards over frames, so the page's first frame stays within one: this
// many in its first frame and `kCardsPerLaterFrame` more in each frame after, pinned cards
// first, until every card is built. From then on the list has no budget, so a new tag's
// card shows in the frame that made it.
inline constexpr size_t kCardsPerFrame = 2;
// Each frame of the list lays out and paints it again and gathers the cards' source anew,
// so the frames after the first take more cards each: fewer frames, still each in budget.
inline constexpr size_t kCardsPerLaterFrame = 6;
inline constexpr size_t kEveryCard = static_cast<size_t>(-1);
// The first frame's budget for `total` cards: all of them when they fit in it.
size_t first_card_budget(size_t total);
// The budget of the frame after one of `budget` cards.
size_t next_card_budget(size_t budget, size_t total);
// How many of a section's `count` cards show under `budget` when `before` cards come
// ahead of it (the pinned ones, for the other section).
size_t section_card_count(size_t budget, size_t before, size_t count);

inline constexpr std::string_view kPinnedTitle = "PINNED";
inline constexpr std::string_view kAllTagsTitle = "ALL TAGS";
inline constexpr std::string_view kEmptyTitle = "No tags yet.";
inline constexpr std::string_view kEmptyDetail =
    "Group securities you own or watch, then track them together here.";
inline constexpr std::string_view kCreateFirstLabel = "Create your first tag";

// The list: full width, 28 px between its sections.
theme::StyleRecord tag_list_style();
// A section: full width, its title 12 px over the grid.
theme::StyleRecord tag_section_style();
// The grid: full width, 16 px between cards and lines, cards top-aligned.
theme::StyleRecord tag_grid_style();
// The box of the empty list: full width, padding 48, centred, 1 px BorderSubtle, radius 8,
// BgSurface; its column keeps 12 px between its lines.
theme::StyleRecord tag_list_empty_style();
theme::StyleRecord tag_list_empty_column_style();

}  // namespace vek::app::tags
