#pragma once
// The review page's frame: the header with the file's identity (its name, size, layout and
// checksum) and the page's two buttons, the notice strip with "Dismiss", the body in one
// column or beside a left pane, and the looks of each. The commit bar and the discard
// dialog have modules of their own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/import_review/review_state.h"

namespace vek::app::import_review {

inline constexpr std::string_view kPageTitle = "Import review";
inline constexpr std::string_view kCancelLabel = "Cancel";
inline constexpr std::string_view kCloseLabel = "Close";
inline constexpr std::string_view kDismissLabel = "Dismiss";

// "Generic CSV" for an empty or "generic" key, "OFX", "Interactive Brokers", "E*TRADE",
// else the key with its first character upper-cased ("schwab" gives "Schwab"); keys are
// compared exactly, so "Generic" stays as it is.
std::string review_layout_label(std::string_view layout);
// "1023 B", "1.0 KB", "1.5 KB", "1.0 MB".
std::string file_size_text(uint64_t bytes);
// "{source} · {size} · {layout}" of the plan's statement; the size is the staged import's,
// else the committed import's, else 0. Empty without a plan.
std::string source_line_text(const core::import::ImportPlan* plan, const std::optional<uint64_t>& staged_size,
                             const std::optional<uint64_t>& committed_size);
// "sha256 {digest}" for a digest of at most 12 characters, else its first 8, "…" and its last
// 4. Empty without a plan.
std::string checksum_text(const core::import::ImportPlan* plan);

// The notice strip's text: only in the review mode, and only while there is one.
std::optional<std::string> shown_notice(ReviewMode mode, const std::optional<std::string>& notice);

// Looks.
theme::StyleRecord review_page_style();
theme::StyleRecord review_header_style();
theme::StyleRecord header_titles_style();
theme::StyleRecord source_line_style();
theme::StyleRecord checksum_line_style();
theme::StyleRecord header_buttons_style();
theme::StyleRecord notice_strip_style();
theme::StyleRecord notice_text_style();
// The body fills what the header and the bar leave: a column, or a row of the pane and the
// summary.
theme::StyleRecord review_body_style(bool single_column);
// The left pane: fixed width, full height, not shrinking, a rule on its right.
theme::StyleRecord left_pane_style(double width);
theme::StyleRecord summary_area_style();

}  // namespace vek::app::import_review
