/*
 * Maps the pages of the main window to their names, labels and loading needs, and parses names
 * back into pages. The View number is the shared key: it indexes kViews and picks the bit in
 * kNeedsPortfolio, so a page added or moved in the enum has to be matched in both, and in
 * kViewCount.
 */
#include "app/logic/kit/state/view.h"

#include <string>

#include "core/unicode.h"

namespace vek::app::state {

namespace {
struct ViewInfo {
  std::string_view name;
  std::string_view label;
};

// Entries stand in enum order, since view_name and view_label index by the View number. A missing
// entry would still compile and leave empty texts at the end.
constexpr std::array<ViewInfo, kViewCount> kViews{{
    {"overview", "Overview"},
    {"holdings", "Holdings"},
    {"allocation", "Allocation"},
    {"performance", "Performance"},
    {"chart", "Charts"},
    {"transactions", "Transactions"},
    {"accounts", "Accounts"},
    {"settings", "Settings"},
    {"security", "Security"},
    {"tag", "Tag"},
    {"notes", "Notes"},
    {"tags", "Tags"},
    {"import_review", "Import review"},
}};

// Bit n is set when the page numbered n needs the portfolio.
constexpr uint32_t kNeedsPortfolio = 0xE6F;

struct Alias {
  std::string_view text;
  View view;
};

// Texts must be lower case, because view_from_name compares them with folded input.
constexpr std::array<Alias, 13> kParsed{{
    {"overview", View::Overview},
    {"holdings", View::Holdings},
    {"allocation", View::Allocation},
    {"performance", View::Performance},
    {"chart", View::Chart},
    {"charts", View::Chart},
    {"transactions", View::Transactions},
    {"accounts", View::Accounts},
    {"settings", View::Settings},
    {"notes", View::Notes},
    {"tags", View::Tags},
    {"import review", View::ImportReview},
    {"import_review", View::ImportReview},
}};
}  // namespace

const std::array<View, kViewCount>& all_views() {
  static const std::array<View, kViewCount> views = [] {
    std::array<View, kViewCount> out{};
    for (size_t i = 0; i < kViewCount; ++i) out[i] = static_cast<View>(i);
    return out;
  }();
  return views;
}

std::string_view view_name(View view) { return kViews[static_cast<size_t>(view)].name; }

std::string_view view_label(View view) { return kViews[static_cast<size_t>(view)].label; }

// 0xE6F has bits 0-3, 5, 6 and 9-11 set: Chart (4) gives 0, Transactions (5) gives 1.
bool view_needs_portfolio(View view) { return (kNeedsPortfolio >> static_cast<uint32_t>(view)) & 1u; }

std::optional<View> view_from_name(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string lower = core::unicode::ascii_lower(text);
  for (const Alias& a : kParsed)
    if (a.text == lower) return a.view;
  return std::nullopt;
}

}  // namespace vek::app::state
