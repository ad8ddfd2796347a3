#pragma once
// What the global search's result list shows: the rows in runs of one group each under a
// header with the run's length, the line shown when there is no row, the favourite menu of
// a symbol row, and the looks of the list's parts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/symbol_picker/entries.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace vek::app::symbol_picker {

enum class ResultGroup : uint8_t {
  Favorites,
  Held,
  Portfolio,
  Tags,
  PreviouslyCharted,
  Accounts,
  SearchResults
};
std::string_view group_title(ResultGroup g);
core::theme::ThemeToken group_colour(ResultGroup g);
ResultGroup group_of(const SearchEntry& entry, const std::vector<std::string>& favorites);

// One line of the list: a header (`count` rows of `group` follow) or a row.
struct ListLine {
  bool header = false;
  ResultGroup group = ResultGroup::Held;
  size_t count = 0;  // headers
  size_t index = 0;  // rows: the entry's place, headers not counted
  bool selected = false;
  bool favorite = false;
  friend bool operator==(const ListLine&, const ListLine&) = default;
};
std::vector<ListLine> list_lines(const std::vector<SearchEntry>& entries,
                                 const std::vector<std::string>& favorites, size_t selected);

// The two lines shown instead of rows: searching, unavailable, or no matches.
struct EmptyText {
  std::string title;
  std::string line;
  friend bool operator==(const EmptyText&, const EmptyText&) = default;
};
EmptyText empty_text(const PickerInputs& in);

// The line under the rows while the remote search cannot be reached and the query is not
// blank: "Search unavailable offline — showing local results".
std::optional<std::string> offline_note(const PickerInputs& in);

// The subtitle a row shows: none when blank or equal to the title (ASCII case ignored).
std::optional<std::string> shown_subtitle(const SearchEntry& entry);

// A symbol row's menu: "Add to favorites" (☆), or "Remove from favorites" (★) for a
// favourite; the item toggles the upper-cased ticker. Other rows have none.
std::vector<state::ContextMenuItem> favorite_menu(const SearchEntry& entry,
                                                  reactive::Signal<std::vector<std::string>> favorites);

// The footer's hints; the new-pane key in the platform's form ("Ctrl+↵").
std::vector<std::pair<std::string, std::string>> footer_hints();
inline constexpr std::string_view kFavoriteHint = "right-click to favorite";

// Looks.
theme::StyleRecord list_column_style();
theme::StyleRecord section_header_style();
theme::StyleRecord header_title_style();
theme::StyleRecord header_count_style();
theme::StyleRecord row_icon_style(core::theme::ThemeToken colour);
theme::StyleRecord row_subtitle_style();
theme::StyleRecord badge_row_style();
theme::StyleRecord favorite_star_style(bool shown);
theme::StyleRecord empty_state_style();
theme::StyleRecord search_icon_style();
theme::StyleRecord field_row_style();  // the field grows to the clear button
// The borderless field of the header row, laid over the pickers' field look.
theme::StyleRecord search_field_style();

}  // namespace vek::app::symbol_picker
