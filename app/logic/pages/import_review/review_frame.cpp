/*
 * Makes the texts and looks of the review page's frame: the header with its source and checksum
 * lines, the notice strip, and the body with its left pane and summary area. The text functions
 * take the plan by pointer and give an empty string when there is no plan or no statement, so they
 * can be called before either exists. The styles nest: the page holds a header and strip that keep
 * their height, and the body takes what is left.
 */
#include "app/logic/pages/import_review/review_frame.h"

#include <cstdio>

#include "app/logic/flows/import/handover.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::import_review {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// A string_view need not end in a null character, so the unit is printed with an explicit length,
// which the format requires as an int.
std::string one_decimal(double value, std::string_view unit) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %.*s", value, static_cast<int>(unit.size()), unit.data());
  return buf;
}
}  // namespace

// An empty layout and "generic" mean the same hand-mapped CSV and are caught here; any other name
// gets the import flow's own label.
std::string review_layout_label(std::string_view layout) {
  if (layout.empty() || layout == "generic") return "Generic CSV";
  return import_flow::layout_label(layout);
}

// Steps are of 1024: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives "1.0 MB". MB is
// the largest unit, so 5 GB reads "5120.0 MB".
std::string file_size_text(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  const double kb = static_cast<double>(bytes) / 1024.0;
  if (kb < 1024.0) return one_decimal(kb, "KB");
  return one_decimal(kb / 1024.0, "MB");
}

std::string source_line_text(const core::import::ImportPlan* plan, const std::optional<uint64_t>& staged_size,
                             const std::optional<uint64_t>& committed_size) {
  if (!plan || !plan->statement) return {};
  // The staged file's size wins over the committed one; with neither known, the line says "0 B".
  const uint64_t size = staged_size.value_or(committed_size.value_or(0));
  return plan->statement->source_name + " · " + file_size_text(size) + " · " +
         review_layout_label(plan->statement->layout);
}

// A full 64-digit digest shows its first 8 and last 4 digits around an ellipsis.
std::string checksum_text(const core::import::ImportPlan* plan) {
  if (!plan || !plan->statement) return {};
  const std::string& digest = plan->statement->file_sha256;
  // Up to 12 characters the two ends would cover the whole digest or overlap, so it is shown as it
  // is. This also keeps the substr offset below from wrapping on a digest shorter than 4.
  if (digest.size() <= 12) return "sha256 " + digest;
  return "sha256 " + digest.substr(0, 8) + "…" + digest.substr(digest.size() - 4);
}

// A notice belongs to a review in progress; in any other mode it is withheld even when one is set.
std::optional<std::string> shown_notice(ReviewMode mode, const std::optional<std::string>& notice) {
  if (mode != ReviewMode::Review) return std::nullopt;
  return notice;
}

theme::StyleRecord review_page_style() {
  StyleRecord s = window::import_body_style();
  s.flex_grow = 1;
  // Lets the page shrink to the window's height instead of growing with its content.
  s.min_height = Length::px(0);
  return s;
}

theme::StyleRecord review_header_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_shrink = 0;
  s.padding = theme::Edges{24, 32, 16, 32};
  s.column_gap = 16;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord header_titles_style() {
  StyleRecord s;
  s.row_gap = 2;
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.min_width = Length::px(0);
  return s;
}

theme::StyleRecord source_line_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord checksum_line_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.font_family = theme::resolve_font_family(theme::current().fonts.mono, "monospace");
  return s;
}

theme::StyleRecord header_buttons_style() {
  StyleRecord s;
  s.column_gap = 8;
  s.flex_shrink = 0;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord notice_strip_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_shrink = 0;
  s.background = theme::color(T::BgWarning);
  // The same 32 px at the sides as the header, so the notice's text starts level with the titles
  // above.
  s.padding = theme::Edges{8, 32, 8, 32};
  s.column_gap = 12;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord notice_text_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.color = theme::color(T::TextWarning);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord review_body_style(bool single_column) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_grow = 1;
  s.min_height = Length::px(0);
  s.min_width = Length::px(0);
  // Side by side, both panes fill the body's height; a single column keeps the default alignment.
  if (!single_column) s.align_items = theme::AlignItems::Stretch;
  return s;
}

// The given width holds because the pane does not shrink; the summary area beside it absorbs any
// change in the window's width.
theme::StyleRecord left_pane_style(double width) {
  StyleRecord s;
  s.width = Length::px(width);
  s.height = Length::percent(100);
  s.flex_shrink = 0;
  s.border_right = {1.0, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord summary_area_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // Wide content in the summary would otherwise set its minimum width and push it past the
  // window's edge, as the left pane gives no room.
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  s.height = Length::percent(100);
  return s;
}

}  // namespace vek::app::import_review
