#include "app/logic/pages/tags/tag_list.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "app/logic/kit/components/table/row_keys.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/tags/tag_card.h"
#include "core/unicode.h"

namespace vek::app::tags {

namespace {
std::atomic<uint64_t> g_cards_computed{0};

const std::vector<core::SecurityId>& members_of(const state::TagMemberMap& members, const core::TagId& id) {
  static const std::vector<core::SecurityId> kNone;
  if (!members) return kNone;
  auto found = members->find(id);
  return found == members->end() || !found->second ? kNone : *found->second;
}

// What the earnings chip and the median P/E read of a row's ticker, looked up as they do.
CardOverviewInputs overview_inputs(const CompanyOverviews& overviews, const std::string& ticker) {
  CardOverviewInputs out;
  if (overviews.empty()) return out;
  auto o = overviews.find(core::unicode::ascii_upper(ticker));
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

std::optional<state::QuoteRow> quote_of(const QuoteRows& quotes, const core::SecurityId& id) {
  auto q = quotes.find(id.str());
  return q == quotes.end() ? std::nullopt : std::optional<state::QuoteRow>(q->second);
}

bool unchanged(const CachedCard& was, const core::Tag& tag, const std::vector<core::SecurityId>& members,
               const TagListSource& source) {
  if (was.tag != tag || was.base != source.base || was.today != source.today || was.members != members)
    return false;
  for (size_t i = 0; i < members.size(); ++i) {
    const CardMemberInputs& read = was.member_inputs[i];
    const auto& held = positions_of(source.positions, members[i]);
    if (held.size() != read.positions.size()) return false;
    for (size_t k = 0; k < held.size(); ++k)
      if (!reads_the_same(read.positions[k], *held[k])) return false;
    // A held member's row never reads its quote.
    if (held.empty()) {
      auto q = source.quotes.find(members[i].str());
      if (q == source.quotes.end() ? read.quote.has_value() : !read.quote || !(*read.quote == q->second))
        return false;
    }
  }
  // Unchanged members give the same rows, so the same tickers to look up.
  const std::vector<MemberRow>& rows = was.card.data->rows;
  for (size_t i = 0; i < rows.size(); ++i)
    if (overview_inputs(source.overviews, rows[i].ticker) != was.overview_inputs[i]) return false;
  return true;
}

CachedCard computed_card(const core::Tag& tag, const std::vector<core::SecurityId>& members,
                         const TagListSource& source, std::string_view built_with, uint64_t generation) {
  CachedCard c;
  auto data = std::make_shared<const TagCardData>(tag_card_data(tag, source));
  c.card = ShownCard{data, tag_card_key(*data, built_with)};
  c.tag = tag;
  c.members = members;
  c.member_inputs.reserve(members.size());
  for (const core::SecurityId& id : members) {
    CardMemberInputs read;
    for (const state::PositionRow* p : positions_of(source.positions, id))
      read.positions.push_back(card_position_inputs(*p));
    if (read.positions.empty()) read.quote = quote_of(source.quotes, id);
    c.member_inputs.push_back(std::move(read));
  }
  c.overview_inputs.reserve(data->rows.size());
  for (const MemberRow& r : data->rows)
    c.overview_inputs.push_back(overview_inputs(source.overviews, r.ticker));
  c.base = source.base;
  c.today = source.today;
  c.checked = generation;
  return c;
}
}  // namespace

CardPositionInputs card_position_inputs(const state::PositionRow& row) {
  return {row.quantity,       row.value,  row.weight_pct, row.day_change,
          row.day_change_pct, row.symbol, row.name,       row.price_text};
}

bool reads_the_same(const CardPositionInputs& read, const state::PositionRow& row) {
  return read.quantity == row.quantity && read.value == row.value && read.weight_pct == row.weight_pct &&
         read.day_change == row.day_change && read.day_change_pct == row.day_change_pct &&
         read.symbol == row.symbol && read.name == row.name && read.price_text == row.price_text;
}

uint64_t tag_cards_computed() { return g_cards_computed.load(); }

std::optional<std::vector<ShownCard>> cards_in_cache(const TagCardCache& cache, uint64_t generation,
                                                     std::string_view built_with,
                                                     const std::vector<core::Tag>& tags, bool pinned,
                                                     size_t limit) {
  if (cache.built_with != built_with || cache.generation != generation) return std::nullopt;
  std::vector<ShownCard> out;
  for (const core::Tag& t : tags) {
    if (out.size() >= limit) break;
    if (t.pinned != pinned) continue;
    auto it = cache.by_id.find(t.id.str());
    if (it == cache.by_id.end() || it->second.checked != generation) return std::nullopt;
    out.push_back(it->second.card);
  }
  return out;
}

std::vector<ShownCard> cached_cards(TagCardCache& cache, uint64_t generation, std::string_view built_with,
                                    const std::vector<core::Tag>& tags, bool pinned, size_t limit,
                                    const TagListSource& source) {
  if (cache.built_with != built_with) {
    cache.by_id.clear();
    cache.built_with = std::string(built_with);
  }
  if (cache.generation != generation) {
    cache.generation = generation;
    std::unordered_set<std::string_view> live;
    for (const core::Tag& t : tags) live.insert(t.id.str());
    std::erase_if(cache.by_id, [&](const auto& entry) { return !live.contains(entry.first); });
  }
  std::vector<ShownCard> out;
  for (const core::Tag& t : tags) {
    if (out.size() >= limit) break;
    if (t.pinned != pinned) continue;
    const std::vector<core::SecurityId>& members = members_of(source.members, t.id);
    auto it = cache.by_id.find(t.id.str());
    if (it != cache.by_id.end() &&
        (it->second.checked == generation || unchanged(it->second, t, members, source))) {
      it->second.checked = generation;
      out.push_back(it->second.card);
      continue;
    }
    CachedCard c = computed_card(t, members, source, built_with, generation);
    out.push_back(c.card);
    cache.by_id.insert_or_assign(t.id.str(), std::move(c));
  }
  return out;
}

TagCardData tag_card_data(const core::Tag& tag, const TagListSource& source) {
  ++g_cards_computed;
  TagCardData out;
  out.tag = tag;
  out.rows = merge_rows_by_key(tag.id, source.members, source.positions, source.quotes, source.base);
  out.summary = rows_summary(out.rows, source.base);
  auto earnings = upcoming_earnings(out.rows, source.overviews, source.today, true);
  if (!earnings.empty()) out.next_earnings = std::move(earnings.front());
  out.median_pe = median_pe(out.rows, source.overviews);
  return out;
}

std::string tag_card_key(const TagCardData& data, std::string_view built_with) {
  const core::Tag& t = data.tag;
  const MemberSummary& m = data.summary;
  const auto move = [](const std::optional<MemberMove>& mv) {
    return mv ? mv->ticker + " " + mv->day_change_pct : std::string("-");
  };
  const std::string counts = std::to_string(m.member_count) + "/" + std::to_string(m.held_count) + "/" +
                             std::to_string(m.unheld_count) +
                             (m.day_flat ? "0"
                              : m.day_up ? "+"
                                         : "-") +
                             (t.pinned ? "p" : "");
  const std::string best = move(m.best), worst = move(m.worst);
  const std::string earnings = data.next_earnings ? data.next_earnings->ticker + " " +
                                                        std::to_string(data.next_earnings->days_until) + " " +
                                                        core::format_date(data.next_earnings->date)
                                                  : std::string("-");
  const std::string pe = data.median_pe ? data.median_pe->to_string() : std::string("-");
  std::vector<std::string_view> texts{built_with,
                                      t.name,
                                      t.color ? t.color->key() : "-",
                                      counts,
                                      m.market_value,
                                      m.day_change,
                                      m.day_change_pct,
                                      m.weight,
                                      best,
                                      worst,
                                      earnings,
                                      pe};
  std::vector<std::string> flags;
  flags.reserve(data.rows.size());
  for (const MemberRow& r : data.rows) {
    flags.push_back(std::string(r.day_up ? "+" : "-") + (r.held ? "h" : ""));
    texts.insert(texts.end(), {r.key, r.ticker, r.name, r.last, r.day_change, r.day_change_pct, r.quantity,
                               r.market_value, r.weight, flags.back()});
  }
  return t.id.str() + "#" + components::table::hex_u64(components::table::hash_texts(texts));
}

size_t first_card_budget(size_t total) { return total <= kCardsPerFrame ? kEveryCard : kCardsPerFrame; }

size_t next_card_budget(size_t budget, size_t total) {
  if (budget == kEveryCard || budget >= total || total - budget <= kCardsPerLaterFrame) return kEveryCard;
  return budget + kCardsPerLaterFrame;
}

size_t section_card_count(size_t budget, size_t before, size_t count) {
  const size_t left = budget > before ? budget - before : 0;
  return std::min(left, count);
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
  s.row_gap = 16;
  s.column_gap = 16;
  s.flex_wrap = theme::FlexWrap::Wrap;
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
