#pragma once
// The decisions panel: its tab strip (Decisions when asked for, Transactions and Positions
// with their counts, Raw file), which body a tab shows, the width the panel records and the
// mode it derives, and the Raw file tab's lines, scroll offset and looks.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/import_review/review_state.h"
#include "app/logic/pages/import_review/rows_table.h"

namespace vek::app::import_review {

inline constexpr std::string_view kNoRawAfterCommit = "Raw text is not kept after a commit.";
inline constexpr std::string_view kNoRawForOfx = "Raw text is not kept for OFX files.";

struct TabEntry {
  SummaryTab tab = SummaryTab::Transactions;
  std::string label;
  friend bool operator==(const TabEntry&, const TabEntry&) = default;
};
// "Decisions" first when asked for, then "Transactions {n}", "Positions {n}" (the statement's
// rows, 0 without a plan: its positions, named apart from the holdings the commit bar counts
// as changed) and "Raw file".
std::vector<TabEntry> summary_tabs(const core::import::ImportPlan* plan, bool with_decisions);

// What the body shows for the tab: Decisions only when the panel has that tab, else its
// place is taken by Transactions.
SummaryTab shown_tab(SummaryTab selected, bool with_decisions);

// What the body is keyed by; a change of either rebuilds it.
struct BodyKey {
  SummaryTab tab = SummaryTab::Transactions;
  PanelWidthMode mode = PanelWidthMode::Wide;
  friend bool operator==(const BodyKey&, const BodyKey&) = default;
};
// A new panel is Wide until its first layout reports a width.
inline constexpr double kInitialPanelWidth = kWideFrom;

// One line of the file below its header line: its number (the header is line 1) and its
// text, a view into the shared text.
struct RawLine {
  uint64_t number = 0;
  std::string_view text;
};
struct RawFile {
  std::shared_ptr<const std::string> text;  // keeps the lines' texts alive
  std::string_view header;
  std::vector<RawLine> lines;  // numbered from 2
};
// Lines end at a line feed, a carriage return just before it dropped; a last line without
// one counts, and a final line feed starts no empty line. No text has no lines.
RawFile split_raw_text(std::shared_ptr<const std::string> text);
// The file text the tab shows: the staged import's, never a committed one's.
std::shared_ptr<const std::string> review_raw_text(const ImportReviewState& s, bool read_only);
std::string_view missing_raw_text_notice(bool read_only);

inline constexpr double kRawLineHeight = 18;
inline constexpr double kRawStripHeight = 26;
inline constexpr double kLineNumberWidth = 52;
// A focused line n rests as the third visible row: offset max(n − 4, 0) × 18.
double raw_scroll_offset(uint64_t focused_line);

// Looks.
theme::StyleRecord decisions_panel_style(bool with_decisions);
theme::StyleRecord tab_strip_holder_style();
theme::StyleRecord tab_group_style();  // the segmented group, as wide as its tabs
theme::StyleRecord tab_button_style(bool selected);
theme::StyleRecord panel_body_style();
theme::StyleRecord raw_frame_style();
theme::StyleRecord raw_strip_style();
theme::StyleRecord raw_line_style(bool highlighted);
theme::StyleRecord line_number_style();
theme::StyleRecord line_text_style();
theme::StyleRecord strip_text_style();
theme::StyleRecord raw_notice_box_style();

}  // namespace vek::app::import_review
