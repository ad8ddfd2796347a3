#include "app/logic/pages/symbol_picker/result_list.h"

#include <memory>
#include <utility>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/symbol_picker/symbol_picker.h"
#include "core/unicode.h"

namespace vek::app::symbol_picker {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

StyleRecord full_width() {
  theme::StyleRecord s;
  s.width = Length::percent(100);
  return s;
}

StyleRecord text(double size, uint16_t weight, T colour) {
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, size);
  s.font_weight = weight;
  s.color = theme::color(t, colour);
  return s;
}

std::string curly_quoted(std::string_view text) {
  std::string out = "\u201c";
  out += text;
  out += "\u201d";
  return out;
}
}  // namespace

std::string_view group_title(ResultGroup g) {
  switch (g) {
    case ResultGroup::Favorites: return "Favorites";
    case ResultGroup::Held: return "Held";
    case ResultGroup::Portfolio: return "Portfolio";
    case ResultGroup::Tags: return "Tags";
    case ResultGroup::PreviouslyCharted: return "Previously charted";
    case ResultGroup::Accounts: return "Accounts";
    case ResultGroup::SearchResults: return "Search results";
  }
  return "";
}

core::theme::ThemeToken group_colour(ResultGroup g) {
  using T = core::theme::ThemeToken;
  switch (g) {
    case ResultGroup::Favorites: return T::TextWarning;
    case ResultGroup::Held: return T::TextPositive;
    case ResultGroup::PreviouslyCharted:
    case ResultGroup::SearchResults: return T::TextSecondary;
    case ResultGroup::Portfolio:
    case ResultGroup::Tags:
    case ResultGroup::Accounts: return T::TextAccent;
  }
  return T::TextSecondary;
}

ResultGroup group_of(const SearchEntry& entry, const std::vector<std::string>& favorites) {
  if (entry.target.kind == PickKind::Symbol && is_favorite(favorites, entry.title))
    return ResultGroup::Favorites;
  switch (entry.source) {
    case EntrySource::Held: return ResultGroup::Held;
    case EntrySource::Tagged: return ResultGroup::Tags;
    case EntrySource::ChartOnly: return ResultGroup::PreviouslyCharted;
    case EntrySource::Portfolio: return ResultGroup::Portfolio;
    case EntrySource::Account: return ResultGroup::Accounts;
    case EntrySource::Remote: return ResultGroup::SearchResults;
  }
  return ResultGroup::SearchResults;
}

std::vector<ListLine> list_lines(const std::vector<SearchEntry>& entries,
                                 const std::vector<std::string>& favorites, size_t selected) {
  std::vector<ResultGroup> groups;
  groups.reserve(entries.size());
  for (const SearchEntry& e : entries) groups.push_back(group_of(e, favorites));
  std::vector<ListLine> lines;
  lines.reserve(entries.size() * 2);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i == 0 || groups[i] != groups[i - 1]) {
      size_t run = 1;
      while (i + run < entries.size() && groups[i + run] == groups[i]) ++run;
      lines.push_back({true, groups[i], run, 0, false, false});
    }
    lines.push_back({false, groups[i], 0, i, i == selected, groups[i] == ResultGroup::Favorites});
  }
  return lines;
}

EmptyText empty_text(const PickerInputs& in) {
  const std::string q(core::unicode::trim(in.query));
  if (in.searching) return {"Searching for " + curly_quoted(q) + "\u2026", ""};
  if (in.failed)
    return {"Search unavailable", "Couldn\u2019t reach Yahoo Finance. Showing local matches only."};
  return {"No matches for " + curly_quoted(q), "Check the symbol or try a full Yahoo ticker (e.g. JPMG.L)."};
}

std::optional<std::string> offline_note(const PickerInputs& in) {
  if (!in.failed || in.searching || core::unicode::trim(in.query).empty()) return std::nullopt;
  return "Search unavailable offline \u2014 showing local results";
}

std::optional<std::string> shown_subtitle(const SearchEntry& entry) {
  const std::string_view sub = core::unicode::trim(entry.subtitle);
  if (sub.empty()) return std::nullopt;
  if (core::unicode::ascii_upper(sub) == core::unicode::ascii_upper(core::unicode::trim(entry.title)))
    return std::nullopt;
  return std::string(sub);
}

std::vector<state::ContextMenuItem> favorite_menu(const SearchEntry& entry,
                                                  reactive::Signal<std::vector<std::string>> favorites) {
  if (entry.target.kind != PickKind::Symbol) return {};
  const bool favorite = is_favorite(favorites.get_untracked(), entry.title);
  state::ContextMenuItem item;
  item.label = favorite ? "Remove from favorites" : "Add to favorites";
  item.icon = favorite ? "\u2605" : "\u2606";
  item.action = std::make_shared<const std::function<void()>>(
      [favorites, ticker = core::unicode::ascii_upper(entry.title)] { toggle_favorite(ticker, favorites); });
  return {std::move(item)};
}

std::vector<std::pair<std::string, std::string>> footer_hints() {
  const core::keymap::KeyChord new_pane{core::keymap::Key::character(U'\u21b5'), true, false, false, false};
  return {{"\u2191\u2193", "navigate"},
          {"\u21b5", "add"},
          {keymap::format_key_sequence(std::span(&new_pane, 1)), "new pane"},
          {"esc", "dismiss"}};
}

theme::StyleRecord list_column_style() {
  StyleRecord s = full_width();
  s.padding = {std::nullopt, 6.0, 6.0, 6.0};
  s.row_gap = 2;
  s.column_gap = 2;
  return s;
}

theme::StyleRecord section_header_style() {
  StyleRecord s = full_width();
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 7;
  s.padding = {12.0, 12.0, 4.0, 12.0};
  return s;
}

theme::StyleRecord header_title_style() {
  const theme::Theme t = theme::current();
  return text(t.fonts.size_small, t.fonts.weight_strong, T::TextSecondary);
}

theme::StyleRecord header_count_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = text(t.fonts.size_caption, t.fonts.weight_normal, T::TextSecondary);
  s.set_padding(6, 1);
  s.background = theme::color(t, T::BgHover);
  s.radius = 7;
  return s;
}

theme::StyleRecord row_icon_style(core::theme::ThemeToken colour) {
  theme::StyleRecord s;
  s.width = theme::Length::px(14);
  s.height = theme::Length::px(14);
  s.flex_shrink = 0;
  s.color = theme::color(colour);
  return s;
}

theme::StyleRecord row_subtitle_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = text(t.fonts.size_caption, t.fonts.weight_normal, T::TextSecondary);
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord badge_row_style() {
  theme::StyleRecord s;
  s.column_gap = 5;
  s.align_items = theme::AlignItems::Center;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord favorite_star_style(bool shown) {
  theme::StyleRecord s;
  s.font_size = 11;
  s.flex_shrink = 0;
  s.color = theme::color(core::theme::ThemeToken::TextWarning);
  if (!shown) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord empty_state_style() {
  StyleRecord s = full_width();
  s.align_items = theme::AlignItems::Center;
  s.padding = {28.0, 16.0, 28.0, 16.0};
  s.row_gap = 5;
  s.column_gap = 5;
  return s;
}

theme::StyleRecord search_icon_style() {
  theme::StyleRecord s;
  s.width = theme::Length::px(15);
  s.height = theme::Length::px(15);
  s.flex_shrink = 0;
  s.color = theme::color(core::theme::ThemeToken::TextTertiary);
  return s;
}

theme::StyleRecord search_field_style() {
  const core::theme::Color clear{0, 0, 0, 0};
  theme::StyleRecord s = theme::tile_button_style();
  s.set_border(0, clear);
  s.focus.edit().set_border(0, clear);
  return s;
}

theme::StyleRecord field_row_style() {
  theme::StyleRecord s;
  s.flex_grow = 1;
  s.min_width = theme::Length::px(0);
  return s;
}

}  // namespace vek::app::symbol_picker
