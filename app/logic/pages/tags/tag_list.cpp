/*
 * Computes the data of the tag cards and caches it, so that a card whose inputs did not change is
 * not worked out again. compute_cards gathers a request's members, portfolio and overviews into
 * one source; cached_cards then compares each wanted card's recorded inputs with it and reuses the
 * card, rereads its overview chips, or rebuilds it. The recorded inputs must cover whatever a
 * card's figures read, or a stale card would be kept. Card data is shared as const: an update puts
 * a new object in the cache, and a card already handed out stays as it was.
 */
#include "app/logic/pages/tags/tag_list.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/tags/tag_card.h"
#include "core/unicode.h"

namespace vek::app::tags {

namespace {
// Counts full computations and rereads of the overview chips alike; a card reused as it is adds
// nothing.
std::atomic<uint64_t> g_cards_computed{0};

// A missing map, an unknown tag and an empty list pointer all read as no members. The result
// refers into the map or to the static empty list, so the map must outlive its use.
const std::vector<core::SecurityId>& members_of(const state::TagMemberMap& members, const core::TagId& id) {
  static const std::vector<core::SecurityId> kNone;
  if (!members) return kNone;
  auto found = members->find(id);
  return found == members->end() || !found->second ? kNone : *found->second;
}

// What the earnings chip and the median P/E read of a row's ticker, looked up as they do.
CardOverviewInputs overview_inputs(const CompanyOverviews& overviews, const std::string& ticker) {
  CardOverviewInputs out;
  out.ticker = ticker;
  if (overviews.empty()) return out;
  auto o = overviews.find(core::unicode::ascii_upper(ticker));
  // Without an overview both figures stay empty, so one that arrives later with a date or ratio
  // compares as different and the chips are read again.
  if (o == overviews.end()) return out;
  if (o->second.earnings) out.next_earnings = o->second.earnings->next_earnings_date;
  out.pe_ratio = o->second.pe_ratio;
  return out;
}

const std::vector<const state::PositionRow*>& positions_of(const PositionsBySecurity& positions,
                                                           const core::SecurityId& id) {
  static const std::vector<const state::PositionRow*> kNone;
  auto held = positions.find(id.str());
  return held == positions.end() ? kNone : held->second;
}

// The ticker a watched member's row takes from its quote; none without one.
std::optional<std::string> quoted_symbol(const QuoteRows& quotes, const core::SecurityId& id) {
  auto q = quotes.find(id.str());
  return q == quotes.end() ? std::nullopt : std::optional<std::string>(q->second.symbol);
}

// What of a card's inputs changed since it was computed: nothing, only what its chips read of
// the overviews, or its members' rows (or the tag, the base currency, the day).
enum class Changed : uint8_t { Nothing, Overviews, Rows };

Changed what_changed(const CachedCard& was, const core::Tag& tag,
                     const std::vector<core::SecurityId>& members, const TagListSource& source) {
  // Equal member lists must be established first: the loop below uses one index for both the
  // members and their recorded inputs, which are stored one per member in the same order.
  if (was.tag != tag || was.base != source.base || was.today != source.today || was.members != members)
    return Changed::Rows;
  for (size_t i = 0; i < members.size(); ++i) {
    const CardMemberInputs& read = was.member_inputs[i];
    const auto& held = positions_of(source.positions, members[i]);
    // The counts are compared before the positions are paired up, so the recorded list is not read
    // past its end.
    if (held.size() != read.positions.size()) return Changed::Rows;
    for (size_t k = 0; k < held.size(); ++k)
      if (!reads_the_same(read.positions[k], *held[k])) return Changed::Rows;
    // A held member's row never reads its quote.
    if (held.empty() && quoted_symbol(source.quotes, members[i]) != read.quoted_symbol) return Changed::Rows;
  }
  // Unchanged members give the same rows, so the same tickers to look up.
  for (const CardOverviewInputs& read : was.overview_inputs)
    if (overview_inputs(source.overviews, read.ticker) != read) return Changed::Overviews;
  return Changed::Nothing;
}

// Both a card's figures and its displayed member rows come from this one merge, so they agree with
// each other.
std::vector<MemberRow> rows_of(const core::TagId& tag, const TagListSource& source) {
  return merge_rows_by_key(tag, source.members, source.positions, source.quotes, source.base);
}

// The chips that read the overviews (the next earnings, the median P/E), from the rows'
// tickers: all either reads of a row.
void overview_chips(TagCardData& card, const std::vector<MemberRow>& rows, const TagListSource& source) {
  // The first entry is taken as the next earnings, which relies on the list coming soonest first.
  auto earnings = upcoming_earnings(rows, source.overviews, source.today, true);
  card.next_earnings =
      earnings.empty() ? std::nullopt : std::optional<MemberEarnings>(std::move(earnings.front()));
  card.median_pe = median_pe(rows, source.overviews);
}

// The card's figures from its members' rows.
TagCardData card_of_rows(const core::Tag& tag, const std::vector<MemberRow>& rows,
                         const TagListSource& source) {
  ++g_cards_computed;
  TagCardData out;
  out.tag = tag;
  out.summary = rows_summary(rows, source.base);
  overview_chips(out, rows, source);
  return out;
}

// The card again with only its overview chips read anew: its rows are as they were, so their
// tickers, in order, are those it looked up.
void reread_overviews(CachedCard& card, const TagListSource& source) {
  ++g_cards_computed;
  // These rows carry a ticker and nothing else. That is enough while overview_chips reads just
  // tickers; a chip that needed another field would see its default here, though a full
  // computation would show the real value.
  std::vector<MemberRow> rows(card.overview_inputs.size());
  for (size_t i = 0; i < rows.size(); ++i) rows[i].ticker = card.overview_inputs[i].ticker;
  // Works on a copy, because the current object may still be held by whoever received it. The tag
  // and summary carry over unchanged.
  TagCardData next = *card.data;
  overview_chips(next, rows, source);
  card.data = std::make_shared<const TagCardData>(std::move(next));
  // Records what was just read; otherwise the next check would find the same difference and reread
  // the card again.
  for (CardOverviewInputs& read : card.overview_inputs) read = overview_inputs(source.overviews, read.ticker);
}

CachedCard computed_card(const core::Tag& tag, const std::vector<core::SecurityId>& members,
                         const TagListSource& source, uint64_t generation) {
  CachedCard c;
  const std::vector<MemberRow> rows = rows_of(tag.id, source);
  c.data = std::make_shared<const TagCardData>(card_of_rows(tag, rows, source));
  c.tag = tag;
  c.members = members;
  c.member_inputs.reserve(members.size());
  for (const core::SecurityId& id : members) {
    // Copies the values instead of keeping pointers, since the position rows belong to this
    // request's source and may be gone by the next comparison.
    CardMemberInputs read;
    for (const state::PositionRow* p : positions_of(source.positions, id))
      read.positions.push_back(card_position_inputs(*p));
    // The quote is recorded just for a member without positions, matching the test in
    // what_changed.
    if (read.positions.empty()) read.quoted_symbol = quoted_symbol(source.quotes, id);
    c.member_inputs.push_back(std::move(read));
  }
  c.overview_inputs.reserve(rows.size());
  for (const MemberRow& r : rows) c.overview_inputs.push_back(overview_inputs(source.overviews, r.ticker));
  c.base = source.base;
  c.today = source.today;
  c.checked = generation;
  return c;
}
}  // namespace

CardPositionInputs card_position_inputs(const state::PositionRow& row) {
  return {row.value, row.weight_pct, row.day_change, row.day_change_pct, row.symbol, row.not_converted};
}

// Must compare the same fields that card_position_inputs records. A new field that affects a card
// has to be added to both, and to the copy in card_portfolio.
bool reads_the_same(const CardPositionInputs& read, const state::PositionRow& row) {
  return read.value == row.value && read.weight_pct == row.weight_pct && read.day_change == row.day_change &&
         read.day_change_pct == row.day_change_pct && read.symbol == row.symbol &&
         read.not_converted == row.not_converted;
}

uint64_t tag_cards_computed() { return g_cards_computed.load(); }

CardsById cached_cards(TagCardCache& cache, uint64_t generation, const std::vector<core::Tag>& tags,
                       const std::set<std::string>& wanted, const TagListSource& source) {
  // A generation stands for one set of inputs: a card already checked in it is reused without a
  // comparison, so the caller must pass a new number whenever an input changes.
  if (cache.generation != generation) {
    cache.generation = generation;
    std::unordered_set<std::string_view> live;
    for (const core::Tag& t : tags) live.insert(t.id.str());
    // Drops the cards of tags that no longer exist. It goes by the full tag list, not the wanted
    // ones, so a card that is merely not wanted now stays cached. The set's views point into the
    // tags' ids, which outlive it.
    std::erase_if(cache.by_id, [&](const auto& entry) { return !live.contains(entry.first); });
  }
  CardsById out;
  for (const core::Tag& t : tags) {
    if (!wanted.contains(t.id.str())) continue;
    const std::vector<core::SecurityId>& members = members_of(source.members, t.id);
    auto it = cache.by_id.find(t.id.str());
    // At generation 7, a card checked at 7 is reused at once. One last checked at 5 is compared
    // with the source: a new P/E alone rereads its chips, a changed position value rebuilds it. A
    // tag not yet cached is computed in full.
    const Changed changed = it == cache.by_id.end()            ? Changed::Rows
                            : it->second.checked == generation ? Changed::Nothing
                                                               : what_changed(it->second, t, members, source);
    if (changed != Changed::Rows) {
      if (changed == Changed::Overviews) reread_overviews(it->second, source);
      it->second.checked = generation;
      out.emplace(t.id.str(), it->second.data);
      continue;
    }
    CachedCard c = computed_card(t, members, source, generation);
    // The data pointer is copied out before the next line moves the card into the cache.
    out.emplace(t.id.str(), c.data);
    cache.by_id.insert_or_assign(t.id.str(), std::move(c));
  }
  return out;
}

// Copies the listed fields of each position and leaves the rest at their defaults, so the result
// does not depend on the snapshot staying alive. A field that a card or member row starts to read
// must be added here, or it will come out as its default.
std::shared_ptr<const CardPortfolio> card_portfolio(const state::PortfolioSnapshot& snapshot) {
  auto out = std::make_shared<CardPortfolio>();
  out->positions.reserve(snapshot.positions.size());
  for (const state::PositionRow& p : snapshot.positions) {
    state::PositionRow& kept = out->positions.emplace_back();
    kept.security_id = p.security_id;
    kept.symbol = p.symbol;
    kept.name = p.name;
    kept.price_text = p.price_text;
    kept.price_currency = p.price_currency;
    kept.quantity = p.quantity;
    kept.value = p.value;
    kept.weight_pct = p.weight_pct;
    kept.day_change = p.day_change;
    kept.day_change_pct = p.day_change_pct;
    kept.not_converted = p.not_converted;
  }
  out->quotes = snapshot.quote_rows;
  return out;
}

CardsById compute_cards(TagCardCache& cache, const CardRequest& request) {
  static const CompanyOverviews kNoOverviews;
  static const CardPortfolio kNothing;
  const CardPortfolio& portfolio = request.portfolio ? *request.portfolio : kNothing;
  // The index points at the rows inside the portfolio, which the request keeps alive throughout
  // the call. The cache records copies, so nothing in it refers to them afterwards.
  const PositionsBySecurity positions = positions_by_security(portfolio.positions);
  const TagListSource source{request.members,  positions,
                             portfolio.quotes, request.overviews ? *request.overviews : kNoOverviews,
                             request.base,     request.today};
  return cached_cards(cache, request.generation, request.tags, request.wanted, source);
}

std::vector<MemberRow> card_member_rows(const core::TagId& tag, const TagListSource& source) {
  return card_member_order(rows_of(tag, source));
}

theme::StyleRecord tag_list_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 28;
  s.column_gap = 28;
  return s;
}

theme::StyleRecord tag_section_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 12;
  s.column_gap = 12;
  return s;
}

theme::StyleRecord tag_grid_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  // The gap must equal the 16 px that card_width reckons with. In a list of 1000 px, three cards
  // of 322 and two gaps take 998 and fit on one line; a wider gap could push the last card to the
  // next.
  s.row_gap = 16;
  s.column_gap = 16;
  s.flex_wrap = theme::FlexWrap::Wrap;
  // Cards keep their own height, so opening the holdings of one does not stretch the others on its
  // line.
  s.align_items = theme::AlignItems::Start;
  return s;
}

theme::StyleRecord tag_list_empty_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.padding = theme::Edges{48, 48, 48, 48};
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.set_border(1, theme::color(core::theme::ThemeToken::BorderSubtle));
  s.radius = 8;
  s.background = theme::color(core::theme::ThemeToken::BgSurface);
  return s;
}

theme::StyleRecord tag_list_empty_column_style() {
  theme::StyleRecord s;
  s.row_gap = 12;
  s.column_gap = 12;
  s.align_items = theme::AlignItems::Center;
  return s;
}

}  // namespace vek::app::tags
