#pragma once
// The tags widget's rows: one per tag holding a security of the portfolio, with its held
// member count, day change and exposure, sorted by the widget's choice; the scale its day
// bars share; where a row's bar fill sits; and the click that opens the tag's page.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/tags/member_rows.h"
#include "core/theme/color.h"
#include "core/theme/theme.h"

namespace vek::app::overview_grid {

inline constexpr std::string_view kNoTagsYet = "No tags yet. Tag holdings to see them here.";

struct TagListRow {
  std::string id;
  std::string name;
  std::string change_text;  // "+1.25%"
  uint64_t member_count = 0;
  double day_change = 0;  // the change text read back; 0 when it does not read
  double exposure = 0;    // percent, read the same way
  core::theme::Color colour;
  bool non_negative = true;
  friend bool operator==(const TagListRow&, const TagListRow&) = default;
};

// What every row of the list reads besides its own record.
struct TagListContext {
  double largest_change = 0.01;  // the largest absolute day change, at least 0.01
  bool exposure_bars = false;    // "show" is "exp"
  state::AppState state;
};

// What the rows are built from, read once per build.
struct TagListInputs {
  std::span<const core::Tag> tags;
  state::TagMemberMap members;
  const std::vector<state::PositionRow>* positions = nullptr;
  const tags::QuoteRows* quotes = nullptr;
  state::TagColorMap colours;  // resolved for the tag list; a tag missing takes its own
  core::Currency base = core::Currency::USD;
  std::optional<core::theme::ThemeKind> theme;  // none: the current one
};

// The rows in the tag list's order, tags without a held member left out.
std::vector<TagListRow> tag_list_rows(const TagListInputs& in);
// Stable: "name" by the names' bytes, "exp" by exposure descending, else by day change
// descending; numbers in their total order.
void sort_tag_rows(std::vector<TagListRow>& rows, std::string_view sort);
// The largest absolute day change (values that are no number left out), at least 0.01.
double largest_day_change(std::span<const TagListRow> rows);

// The fill of a row's bar: its exposure from the left edge, or its day change from the
// middle, half the track standing for the largest change.
BarSpan tag_bar_span(const TagListRow& row, const TagListContext& ctx);
// TextSecondary for no change or one that reads as none, TextPositive for a rise, else
// TextNegative.
Token tag_change_tone(const TagListRow& row);

// The card's subtitle: what a row's figures are, left to right, the bar as `show` draws it:
// "held · exposure · today" ("exp"), "held · today" (the bar is the day's change too).
std::string_view tags_subtitle(std::string_view show);

// Opens the tag's page, keeping the page to return to unless the Tag page already shows.
void open_tag_from_widget(const state::AppState& s, const std::string& tag_id);

// --- styles ---------------------------------------------------------------------------

StyleRecord tag_row_style();
StyleRecord tag_dot_style(core::theme::Color colour);
StyleRecord tag_name_style();
StyleRecord tag_count_style();
// Holds the bar's 4 px track: grows between 30 and 90 px.
StyleRecord tag_bar_box_style();
StyleRecord tag_change_style(Token tone);

}  // namespace vek::app::overview_grid
