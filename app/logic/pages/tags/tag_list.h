#pragma once
// What the tags page's list shows: the pinned and the other tags, each in the tag list's
// order, and the data of each tag's card computed from the portfolio.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/tags/member_rows.h"
#include "core/datetime.h"
#include "core/records.h"

namespace vek::app::tags {

// The portfolio a build of the list reads, once for every card.
struct TagListSource {
  const state::TagMemberMap& members;
  const PositionsBySecurity& positions;
  const QuoteRows& quotes;
  const CompanyOverviews& overviews;
  core::Currency base = core::Currency::USD;
  core::Date today{};
};

// What a card shows of its tag's members: their summary and chips. The members' rows are not
// kept: a card shows them only when expanded (`card_member_rows`).
struct TagCardData {
  core::Tag tag;
  MemberSummary summary;
  std::optional<MemberEarnings> next_earnings;  // within 45 days
  std::optional<core::Decimal> median_pe;
  friend bool operator==(const TagCardData&, const TagCardData&) = default;
};
// How many cards the list computed in this process (see `cached_cards`): what a test counts.
uint64_t tag_cards_computed();
// The rows of an expanded card: one per member, held first (`card_member_order`).
std::vector<MemberRow> card_member_rows(const core::TagId& tag, const TagListSource& source);

// What a card's figures read of one position's row (see `merge_rows_by_key`): kept instead
// of the whole row, whose other texts a collapsed card never shows.
struct CardPositionInputs {
  core::Decimal value;
  std::optional<core::Decimal> weight_pct;
  std::optional<core::Decimal> day_change;
  std::optional<core::Decimal> day_change_pct;
  std::string symbol;
  bool not_converted = false;
  friend bool operator==(const CardPositionInputs&, const CardPositionInputs&) = default;
};
CardPositionInputs card_position_inputs(const state::PositionRow& row);
bool reads_the_same(const CardPositionInputs& read, const state::PositionRow& row);

// What one member of a card read when the card was computed: its positions, and the ticker
// its quote names when it has none.
struct CardMemberInputs {
  std::vector<CardPositionInputs> positions;
  std::optional<std::string> quoted_symbol;
  friend bool operator==(const CardMemberInputs&, const CardMemberInputs&) = default;
};
// What the card read of the overviews for one of its rows' tickers.
struct CardOverviewInputs {
  std::string ticker;
  std::optional<core::Date> next_earnings;
  std::optional<core::Decimal> pe_ratio;
  friend bool operator==(const CardOverviewInputs&, const CardOverviewInputs&) = default;
};
struct CachedCard {
  std::shared_ptr<const TagCardData> data;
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
  std::unordered_map<std::string, CachedCard> by_id;
};

// The list's cards that were asked for, by tag id. A card kept from one computation to the
// next is the same record.
using CardsById = std::unordered_map<std::string, std::shared_ptr<const TagCardData>>;

// The cards of those `tags` whose ids are in `wanted`; no other card is computed or kept.
// Within one `generation` a card is computed once; in a new one a card is computed again
// only when its tag, its members or what they read changed.
CardsById cached_cards(TagCardCache& cache, uint64_t generation, const std::vector<core::Tag>& tags,
                       const std::set<std::string>& wanted, const TagListSource& source);

// What the cards read of the portfolio, owned, so that a worker reads it while the window
// goes on: the positions in their order with only what a card's figures read of them (see
// `merge_rows_by_key`), and the quotes.
struct CardPortfolio {
  std::vector<state::PositionRow> positions;
  QuoteRows quotes;
};
std::shared_ptr<const CardPortfolio> card_portfolio(const state::PortfolioSnapshot& snapshot);

// One computation of the cards asked for, as `cached_cards` makes them, over inputs it owns
// or shares read-only: it runs on a worker, one at a time over one cache.
struct CardRequest {
  uint64_t generation = 0;
  std::vector<core::Tag> tags;
  std::set<std::string> wanted;
  state::TagMemberMap members;
  std::shared_ptr<const CompanyOverviews> overviews;  // null: none loaded
  std::shared_ptr<const CardPortfolio> portfolio;     // null: nothing held
  core::Currency base = core::Currency::USD;
  core::Date today{};
};
CardsById compute_cards(TagCardCache& cache, const CardRequest& request);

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
