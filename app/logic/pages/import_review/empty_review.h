#pragma once
// What the review page shows with nothing to review: an invitation to import a statement,
// with the import command's button and its shortcut when the window has the command.

#include <string_view>

namespace vek::app::import_review {

inline constexpr std::string_view kEmptyTitle = "No import in review";
inline constexpr std::string_view kEmptyMessage =
    "Import a CSV or OFX statement and Vek shows every account, symbol, and row here before anything is "
    "written.";
inline constexpr std::string_view kImportStatementLabel = "Import statement";
// A downward arrow onto a base line, 24 × 24, stroked in the current colour.
inline constexpr std::string_view kEmptyIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M12 3v12"/><path d="M8 11l4 4 4-4"/><path d="M4 19h16"/></svg>)";

}  // namespace vek::app::import_review
