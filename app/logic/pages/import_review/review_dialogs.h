#pragma once
// The review's two dialogs: the search over stored securities that maps a statement symbol
// (its candidates, query and matches), the assignment of a statement account to a stored
// account (its dots and badges), and what their clicks write into the review decisions.
// Both read memory only and write nothing but the decisions; each click then closes.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/records.h"
#include "core/import.h"
#include "reactive/reactive.h"

namespace vek::app::import_review {

inline constexpr size_t kStoredSecurityResultCap = 60;
inline constexpr double kReviewDialogWidth = 520;
inline constexpr double kReviewDialogListHeight = 420;
inline constexpr std::string_view kStoredSecurityNote =
    "Searches securities already in this database. Nothing is sent online.";
inline constexpr std::string_view kStoredSecurityPlaceholder = "Search stored securities";
inline constexpr std::string_view kNoStoredSecurityMatch = "No stored security matches.";
inline constexpr std::string_view kSkipSymbolLabel = "Skip rows with this symbol";
inline constexpr std::string_view kAssignmentNote =
    "Pick an account already in Vek, or create one. The rail's card can rename it.";
inline constexpr std::string_view kNewAccountFromReferenceLabel =
    "New account named after the file reference";
inline constexpr std::string_view kDialogCancelLabel = "Cancel";

struct StoredSecurityCandidate {
  std::string id;
  std::string ticker;
  std::string name;
  friend bool operator==(const StoredSecurityCandidate&, const StoredSecurityCandidate&) = default;
};

// One candidate per security id of the position list (the first row wins; value-only
// holdings name no security), stably sorted by ticker in natural order ("C2" before "C10").
std::vector<StoredSecurityCandidate> stored_security_candidates(
    const std::vector<state::HoldingRow>& positions);
// Trimmed of Unicode white space and fully lower-cased.
std::string normalize_search_query(std::string_view query);
// In candidate order, at most 60: every candidate for an empty query, else those whose
// lower-cased ticker, or else name, holds the query.
std::vector<StoredSecurityCandidate> stored_security_matches(
    const std::vector<StoredSecurityCandidate>& candidates, std::string_view normalized_query);

// "Map {symbol} to a stored security", "Where does {reference} belong?".
std::string stored_security_title(std::string_view symbol);
std::string account_assignment_title(std::string_view reference);

// What a click decides, written under the symbol or reference (replacing an earlier
// decision) unless the decisions are gone; the close callback runs either way.
using Decisions = reactive::Signal<core::import::ImportDecisions>;
void pick_stored_security(Decisions decisions, const std::string& symbol, const std::string& security_id,
                          const std::function<void()>& close);
void skip_symbol(Decisions decisions, const std::string& symbol, const std::function<void()>& close);
void new_account_from_reference(Decisions decisions, const std::string& reference, core::Currency currency,
                                const std::function<void()>& close);

// The assignment row's dot: the account's tag colour when its key is exactly one, else the
// category colour hashed from its id.
theme::Color assignment_dot_color(const core::import::KnownAccount& account);
std::string_view tracking_badge(const core::import::KnownAccount& account);

// Looks: the dialog's column, a result or account row (hovered on BgHover), the ticker's
// 72 px column, the name taking the rest, the no-match text, the list's scroll box and the
// button row.
theme::StyleRecord review_dialog_style();
theme::StyleRecord dialog_row_style();
theme::StyleRecord result_ticker_style();
theme::StyleRecord result_name_style();
theme::StyleRecord no_match_style();
theme::StyleRecord dialog_list_style();
theme::StyleRecord dialog_buttons_style();
theme::StyleRecord assignment_name_style();

}  // namespace vek::app::import_review
