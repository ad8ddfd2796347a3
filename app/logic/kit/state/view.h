#pragma once
// The top-level pages of the main window. A page is stored as its number (the variant's
// position below); the crash record keeps its own page codes, which differ.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vek::app::state {

enum class View : uint8_t {
  Overview,
  Holdings,
  Allocation,
  Performance,
  Chart,
  Transactions,
  Accounts,
  Settings,
  Security,
  Tag,
  Notes,
  Tags,
  ImportReview,
};

inline constexpr size_t kViewCount = 13;

// Every page in variant order.
const std::array<View, kViewCount>& all_views();

// The lower-case name a page is written and parsed under: "overview", "import_review".
std::string_view view_name(View view);
// The title shown in navigation and timing lines: "Charts", "Import review".
std::string_view view_label(View view);
// Pages that show a loading or failure panel until the portfolio has been read.
bool view_needs_portfolio(View view);

// A name as written by people or files: ASCII letters folded, nothing trimmed. "charts"
// and "import review" are accepted too; Security and Tag are only reached from their
// subject, never by name.
std::optional<View> view_from_name(std::string_view text);

}  // namespace vek::app::state
