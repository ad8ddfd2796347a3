/*
 * Prepares what the decisions panel draws: its tabs, the raw file cut into numbered lines, the
 * scroll position for a focused line, and the looks of each part. The raw text is never copied
 * while it is cut; the lines are views into one shared string, which travels in the same RawFile.
 * The read-only page is given no raw text and shows a notice in its place. The styles build on
 * each other, the text styles on mono_caption and the framed bodies on panel_body_style, so a
 * change to either base reaches several places.
 */
#include "app/logic/pages/import_review/decisions_panel.h"

#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/control_styles.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::import_review {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// The theme's own mono font is resolved first; the generic "monospace" is handed along as the
// fallback name.
std::string mono_family() { return theme::resolve_font_family(theme::current().fonts.mono, "monospace"); }

// Clips by default. The styles whose text can outgrow the panel replace that with an ellipsis,
// while the line number keeps it.
StyleRecord mono_caption(T colour) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  // The raw text follows the person's text size like every other caption.
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_family = mono_family();
  s.color = theme::color(t, colour);
  s.text_overflow = theme::TextOverflow::Clip;
  return s;
}
}  // namespace

std::vector<TabEntry> summary_tabs(const core::import::ImportPlan* plan, bool with_decisions) {
  // A plan can exist without a statement, so both are tested; the counted tabs then stay in place
  // and show 0.
  const bool has = plan && plan->statement;
  const size_t rows = has ? plan->statement->rows.size() : 0;
  const size_t holdings = has ? plan->statement->holdings.size() : 0;
  std::vector<TabEntry> tabs;
  if (with_decisions) tabs.push_back({SummaryTab::Decisions, "Decisions"});
  tabs.push_back({SummaryTab::Transactions, "Transactions " + std::to_string(rows)});
  tabs.push_back({SummaryTab::Holdings, "Positions " + std::to_string(holdings)});
  tabs.push_back({SummaryTab::RawText, "Raw file"});
  return tabs;
}

// The selection itself is not changed, only what is shown for it, so Decisions comes back once the
// panel has that tab again.
SummaryTab shown_tab(SummaryTab selected, bool with_decisions) {
  if (selected == SummaryTab::Decisions && !with_decisions) return SummaryTab::Transactions;
  return selected;
}

RawFile split_raw_text(std::shared_ptr<const std::string> text) {
  RawFile out;
  // The string is moved into the result before any view is taken, so every view points into the
  // text the result owns. A line copied out of the RawFile is valid only while something still
  // holds that text.
  out.text = std::move(text);
  if (!out.text || out.text->empty()) return out;
  const std::string_view all(*out.text);
  size_t start = 0;
  uint64_t number = 1;
  // About one line per 40 bytes saves most regrowth on a large file.
  out.lines.reserve(all.size() / 40 + 1);
  // "a\r\nb\n" gives the header "a" and one line, number 2, "b": after the last line feed start
  // equals the size and the loop ends, so no empty third line appears. Blank lines in the middle
  // are kept, which keeps the numbers equal to those of the file.
  while (start < all.size()) {
    const size_t lf = all.find('\n', start);
    const size_t end = lf == std::string_view::npos ? all.size() : lf;
    std::string_view line = all.substr(start, end - start);
    // Only a carriage return that belongs to a line ending is dropped; one at the very end of a
    // file without a line feed stays. The test for empty must come before back(), which needs at
    // least one character.
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 1) {
      out.header = line;
    } else {
      out.lines.push_back({number, line});
    }
    ++number;
    // Needed to end the loop: npos + 1 wraps round to 0, and the file would be read again from its
    // start without end.
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return out;
}

std::shared_ptr<const std::string> review_raw_text(const ImportReviewState& s, bool read_only) {
  if (read_only) return nullptr;
  // Read untracked, so asking for the text does not subscribe the caller to the staged import. The
  // shared pointer is returned, so the text outlives a change of that signal.
  return s.staged_import.with_untracked([](const std::optional<state::StagedImport>& staged) {
    return staged ? staged->raw_text : std::shared_ptr<const std::string>();
  });
}

std::string_view missing_raw_text_notice(bool read_only) {
  return read_only ? kNoRawAfterCommit : kNoRawForOfx;
}

double raw_scroll_offset(uint64_t focused_line) {
  return focused_line > 4 ? static_cast<double>(focused_line - 4) * kRawLineHeight : 0.0;
}

theme::StyleRecord decisions_panel_style(bool with_decisions) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  // A flex item is by default no smaller than its content; a minimum of zero lets the panel shrink
  // and leaves the overflow to the parts inside it.
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  s.padding = theme::Edges{16, 32, 16, with_decisions ? 32.0 : 24.0};
  return s;
}

theme::StyleRecord tab_strip_holder_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_shrink = 0;
  s.margin.bottom = 10;
  s.align_items = theme::AlignItems::Start;
  return s;
}

theme::StyleRecord tab_button_style(bool selected) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.set_padding(12, 4);
  s.radius = 4;
  s.flex_grow = 0;
  s.flex_shrink = 0;
  s.font_size = 12;
  s.cursor = theme::Cursor::Pointer;
  // Only a tab that is not selected gets a hover colour; the selected one already has the primary
  // text colour.
  if (selected) {
    s.background = theme::color(t, T::BgSelected);
    s.color = theme::color(t, T::TextPrimary);
  } else {
    s.color = theme::color(t, T::TextSecondary);
    s.hover.edit().color = theme::color(t, T::TextPrimary);
  }
  return s;
}

theme::StyleRecord tab_group_style() {
  StyleRecord s = theme::segmented_group_style();
  s.flex_grow = 0;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord panel_body_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);  // takes the height the tab strip leaves
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  return s;
}

theme::StyleRecord raw_frame_style() {
  StyleRecord s = panel_body_style();
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 8;
  return s;
}

theme::StyleRecord raw_strip_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::px(kRawStripHeight);
  s.flex_shrink = 0;
  s.align_items = theme::AlignItems::Center;
  s.background = theme::color(T::BgSurface);
  s.border_bottom = {1.0, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord raw_line_style(bool highlighted) {
  StyleRecord s;
  s.width = Length::percent(100);
  // Must stay the same height that raw_scroll_offset multiplies by, or a focused line would come
  // to rest on the wrong row.
  s.height = Length::px(kRawLineHeight);
  s.align_items = theme::AlignItems::Center;
  if (highlighted) s.background = theme::color(T::BgWarning);
  return s;
}

theme::StyleRecord line_number_style() {
  StyleRecord s = mono_caption(T::TextSecondary);
  s.width = Length::px(kLineNumberWidth);
  // Width and minimum are equal and shrinking is off, so the texts of all lines start at the same
  // place however long they are.
  s.min_width = Length::px(kLineNumberWidth);
  s.flex_shrink = 0;
  s.padding.right = 12;
  return s;
}

// A line wider than the panel ends in an ellipsis; without it the line's whole width is the
// row's least, and the file's first line widened the window.
theme::StyleRecord line_text_style() {
  StyleRecord s = mono_caption(T::TextPrimary);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord strip_text_style() {
  StyleRecord s = mono_caption(T::TextSecondary);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord raw_notice_box_style() {
  StyleRecord s = panel_body_style();
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

}  // namespace vek::app::import_review
