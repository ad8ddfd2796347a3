/*
 * Derives the peer-set chips of the selected security and stores the one that is clicked, beside
 * fixed tables for the window and period chips and the bar's styles. The signal-reading
 * peer_set_state gathers the inputs and calls the pure overload, which finds the stored choice and
 * the tags; peer_chips then turns that state into a row with the active chip marked. A click goes
 * through choose_peer_chip into the PeerSets map that the next state is read from. Both ends must
 * use the upper-cased symbol as the key.
 */
#include "app/logic/pages/security/research_bar.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/state/app_state.h"
#include "core/unicode.h"

namespace vek::app::security {

namespace {
using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;
using Kind = state::PeerSetChoice::Kind;

// Each code equals its entry's position in the table; the same holds for the frequencies.
constexpr BarChoice kWindows[] = {
    {0, "1Y", "Fundamentals over the last 1 year"},
    {1, "3Y", "Fundamentals over the last 3 years"},
    {2, "5Y", "Fundamentals over the last 5 years"},
    {3, "10Y", "Fundamentals over the last 10 years"},
    {4, "Max", "All available history"},
};
constexpr BarChoice kFrequencies[] = {
    {0, "Annual", "Fiscal-year periods"},
    {1, "Quarterly", "Fiscal quarters"},
    {2, "TTM", "Trailing twelve months, rolled from the last four quarters"},
};

constexpr size_t kSecurityTagsShown = 3;

state::PeerSetChoice tag_choice(const std::string& id) {
  state::PeerSetChoice c;
  c.kind = Kind::Tag;
  c.tag_id = id;
  return c;
}

// Two choices are the same chip when their kinds and tags agree (a hand-made
// list is one chip whatever it holds).
bool same_chip(const state::PeerSetChoice& a, const state::PeerSetChoice& b) {
  // Tag ids matter only for Tag choices, so a leftover id on another kind cannot tell two chips
  // apart.
  return a.kind == b.kind && (a.kind != Kind::Tag || a.tag_id == b.tag_id);
}
}  // namespace

// The span views a constant table that lives as long as the program, so callers may keep it.
std::span<const BarChoice> window_choices() { return kWindows; }
std::span<const BarChoice> frequency_choices() { return kFrequencies; }

std::optional<PeerSetState> peer_set_state(const std::optional<SecurityRef>& selected, const PeerSets& sets,
                                           std::span<const state::PositionRow> positions,
                                           std::span<const core::Security> securities,
                                           const state::SymbolTagMap& symbol_tags,
                                           const state::TagColorMap& tag_colors,
                                           std::span<const core::Tag> tags) {
  if (!selected) return std::nullopt;
  PeerSetState out;
  out.symbol = core::unicode::to_upper(selected->symbol);
  // With no stored entry the default-constructed choice stays, which is the one the "Related" chip
  // carries.
  if (auto it = sets.find(out.symbol); it != sets.end()) out.choice = it->second;
  // Tags are looked up by security id, not by ticker, so the selection has to be resolved first.
  const std::string id = resolve_security_id(*selected, positions, securities);
  for (const window::ResolvedTag& t : window::tags_of_symbol(core::SecurityId(id), symbol_tags, tag_colors)) {
    if (out.security_tags.size() == kSecurityTagsShown) break;
    out.security_tags.emplace_back(t.id.str(), t.name);
  }
  // The chosen tag is looked up in the full list because it may not be one of the security's own
  // first three. If it is no longer there, chosen_tag stays empty while the choice keeps its id.
  if (out.choice.kind == Kind::Tag) {
    for (const core::Tag& t : tags)
      if (t.id.str() == out.choice.tag_id) {
        out.chosen_tag = TagChoice(t.id.str(), t.name);
        break;
      }
  }
  return out;
}

std::optional<PeerSetState> peer_set_state(const state::AppState& s) {
  const std::optional<SecurityRef> selected = security_ref_of(s.subject.open_security.get());
  if (!selected) return std::nullopt;
  const std::string symbol = core::unicode::to_upper(selected->symbol);
  // Only this symbol's entry is kept, so the state compares cheaply.
  PeerSets sets;
  s.layout.peer_sets.with([&](const PeerSets& all) {
    if (auto it = all.find(symbol); it != all.end()) sets.insert(*it);
  });
  const state::SymbolTagMap symbol_tags = s.subject.symbol_tags.get();
  const state::TagColorMap colors = s.subject.tag_colors.get();
  // The map holds at most this one symbol's entry, so its first element is the current choice.
  const bool tag = !sets.empty() && sets.begin()->second.kind == Kind::Tag;
  // The spans handed on point into the signals' values, so the pure overload runs inside the
  // nested callbacks and returns a state that owns its strings.
  auto over_tags = [&](std::span<const core::Tag> tags) {
    return s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& snap) {
      return s.portfolio.securities.with([&](const std::vector<core::Security>& securities) {
        return peer_set_state(selected, sets, snap.positions, securities, symbol_tags, colors, tags);
      });
    });
  };
  // Any other choice needs no tag names, so the tag signal is not read and a change to the tag
  // list does not concern this reader.
  if (!tag) return over_tags({});
  return s.subject.tags.with([&](const std::vector<core::Tag>& tags) { return over_tags(tags); });
}

std::vector<TagChoice> tag_choices(std::span<const core::Tag> tags) {
  std::vector<TagChoice> out;
  out.reserve(tags.size());
  for (const core::Tag& t : tags) out.emplace_back(t.id.str(), t.name);
  return out;
}

std::vector<PeerChip> peer_chips(const PeerSetState& state) {
  std::vector<PeerChip> out;
  out.push_back({"Related", state::PeerSetChoice{}, false});
  // Chips start inactive here and are marked in one pass at the end, once the row is complete.
  for (const auto& [id, name] : state.security_tags) out.push_back({name, tag_choice(id), false});
  if (state.chosen_tag) {
    // Guards against a duplicate chip. With tags A, B and C on the security and A chosen, nothing
    // is added; with D chosen, D follows C.
    bool listed = false;
    for (const auto& t : state.security_tags) listed = listed || t.first == state.chosen_tag->first;
    if (!listed) out.push_back({state.chosen_tag->second, tag_choice(state.chosen_tag->first), false});
  }
  // The chip carries the stored choice itself, so clicking it stores the same hand-made list again
  // instead of an empty one.
  if (state.choice.kind == Kind::AdHoc) out.push_back({"Custom", state.choice, false});
  for (PeerChip& chip : out) chip.active = same_chip(chip.choice, state.choice);
  return out;
}

void choose_peer_chip(const reactive::Signal<PeerSets>& sets, const std::string& symbol,
                      const state::PeerSetChoice& choice) {
  // The signal's owner may be gone by the time of the click; the choice is then dropped.
  if (!sets.is_alive()) return;
  // The symbol is used as given, so callers pass PeerSetState::symbol; a key in another case would
  // not be found by the lookup.
  sets.update([&](PeerSets& map) { map.insert_or_assign(symbol, choice); });
}

theme::StyleRecord research_bar_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 2;
  s.column_gap = 2;
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.padding.top = 6;
  s.padding.bottom = 6;
  s.border_bottom = {1, theme::color(ThemeToken::BorderSubtle)};
  return s;
}

theme::StyleRecord bar_chip_group_style() {
  theme::StyleRecord s;
  s.row_gap = 2;
  s.column_gap = 2;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord peer_selector_style() {
  theme::StyleRecord s;
  s.row_gap = 4;
  s.column_gap = 4;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord bar_spacer_style() {
  theme::StyleRecord s;
  // Takes the free width and so pushes what follows to the end of the bar.
  s.flex_grow = 1;
  s.min_width = theme::Length::px(8);
  return s;
}

theme::StyleRecord layout_button_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.column_gap = 4;
  s.font_size = theme::caption_size();
  s.color = theme::color(ThemeToken::TextSecondary);
  s.set_padding(10, 4);
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  // Holds only what changes under the pointer: text colour and background.
  StyleRecord& hover = s.hover.edit();
  hover.color = theme::direct_color(ThemeToken::TextPrimary);
  hover.background = theme::color(ThemeToken::BgHover);
  return s;
}

theme::StyleRecord layout_chevron_style() {
  theme::StyleRecord s;
  s.width = theme::Length::px(10);
  s.height = theme::Length::px(10);
  // Keeps the chevron square when the button is tight.
  s.flex_shrink = 0;
  s.color = theme::color(core::theme::ThemeToken::TextSecondary);
  return s;
}

}  // namespace vek::app::security
