/*
 * Turns the position list into searchable securities and writes what the two dialogs decide into
 * the review decisions. Data runs one way: positions become candidates, the typed query is
 * normalised, and the matches are filtered from both. A click then stores one override, keyed by
 * the statement's symbol or account reference, and closes its dialog. Candidates are sorted once
 * when built, and filtering keeps that order, so matches need no sort of their own.
 */
#include "app/logic/pages/import_review/review_dialogs.h"

#include <algorithm>
#include <set>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/import_review/review_rows.h"
#include "app/logic/window/display/tag_helpers.h"
#include "core/unicode.h"

namespace vek::app::import_review {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// A holdings row of an account tracked by its value alone names no stored security.
bool value_only(std::string_view security_id) { return security_id.ends_with(":VALUE"); }

// Only the text is lower-cased here, so the query must already be: "App" would never be found in
// "apple", while "app" is.
bool holds(std::string_view text, std::string_view lower_query) {
  return core::unicode::to_lower(text).find(lower_query) != std::string::npos;
}
}  // namespace

// The same security can be held in several accounts and so appear in several rows; the set of seen
// ids reduces these to one candidate.
std::vector<StoredSecurityCandidate> stored_security_candidates(
    const std::vector<state::HoldingRow>& positions) {
  std::vector<StoredSecurityCandidate> out;
  std::set<std::string, std::less<>> seen;
  for (const state::HoldingRow& row : positions) {
    if (row.security_id.empty() || value_only(row.security_id)) continue;
    // The insert both tests and records the id: it reports false for a repeat, which leaves the
    // first row's ticker and name in place.
    if (!seen.insert(row.security_id).second) continue;
    out.push_back({row.security_id, row.ticker, row.name.value_or(std::string())});
  }
  // Stable, so securities with equal tickers keep the order of the position list and do not swap
  // places between builds.
  std::stable_sort(out.begin(), out.end(),
                   [](const StoredSecurityCandidate& a, const StoredSecurityCandidate& b) {
                     return window::natural_less(a.ticker, b.ticker);
                   });
  return out;
}

// Must run before the matching, which compares lower-cased text. A query of blanks alone becomes
// empty and so lists every candidate up to the cap; spaces inside the query stay and have to
// match.
std::string normalize_search_query(std::string_view query) {
  return core::unicode::to_lower(core::unicode::trim(query));
}

std::vector<StoredSecurityCandidate> stored_security_matches(
    const std::vector<StoredSecurityCandidate>& candidates, std::string_view normalized_query) {
  std::vector<StoredSecurityCandidate> out;
  for (const StoredSecurityCandidate& c : candidates) {
    // Checked before the next candidate is tested, so the scan stops as soon as 60 are found. With
    // 200 candidates and an empty query, the first 60 in ticker order are returned.
    if (out.size() == kStoredSecurityResultCap) break;
    if (normalized_query.empty() || holds(c.ticker, normalized_query) || holds(c.name, normalized_query))
      out.push_back(c);
  }
  return out;
}

std::string stored_security_title(std::string_view symbol) {
  return "Map " + std::string(symbol) + " to a stored security";
}

std::string account_assignment_title(std::string_view reference) {
  return "Where does " + std::string(reference) + " belong?";
}

// Symbol overrides share one map with the skip choice, so picking a security for a skipped symbol
// undoes the skip, and the other way round.
void pick_stored_security(Decisions decisions, const std::string& symbol, const std::string& security_id,
                          const std::function<void()>& close) {
  // The signal can be gone by the time the click arrives; the write is then dropped, but the
  // dialog still closes.
  if (decisions.is_alive()) {
    decisions.update([&](core::import::ImportDecisions& d) {
      d.security_overrides.insert_or_assign(
          symbol, core::import::SecurityChoice::existing(core::SecurityId(security_id)));
    });
  }
  // An empty std::function throws when called, so a caller may pass none.
  if (close) close();
}

void skip_symbol(Decisions decisions, const std::string& symbol, const std::function<void()>& close) {
  if (decisions.is_alive()) {
    decisions.update([&](core::import::ImportDecisions& d) {
      d.security_overrides.insert_or_assign(symbol, core::import::SecurityChoice::skip());
    });
  }
  if (close) close();
}

// The new account travels inside the decision, made from the reference and the given currency. It
// is keyed by the reference, so a second click replaces the first account rather than adding
// another.
void new_account_from_reference(Decisions decisions, const std::string& reference, core::Currency currency,
                                const std::function<void()>& close) {
  if (decisions.is_alive()) {
    decisions.update([&](core::import::ImportDecisions& d) {
      d.account_overrides.insert_or_assign(
          reference, core::import::AccountChoice::create(core::Account::new_imported(reference, currency)));
    });
  }
  if (close) close();
}

// A stored colour that does not parse as a tag colour is treated like a missing one: both fall
// through to the colour derived from the id, so a row always has a dot.
theme::Color assignment_dot_color(const core::import::KnownAccount& account) {
  if (account.color) {
    if (const auto tag = core::TagColor::parse(*account.color)) return theme::tag_color(*tag);
  }
  return theme::color(account_dot_token(account.id.str()));
}

std::string_view tracking_badge(const core::import::KnownAccount& account) {
  return account.is_snapshot() ? "Snapshot" : "Ledger";
}

theme::StyleRecord review_dialog_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 12;
  s.column_gap = 12;
  return s;
}

theme::StyleRecord dialog_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 8;
  s.set_padding(12, 6);
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

// The fixed column that does not shrink lines up the names of all results; a ticker too long for
// 72 px ends in an ellipsis instead of pushing its name aside.
theme::StyleRecord result_ticker_style() {
  StyleRecord s = theme::caption_emphasis_primary_style();
  s.width = Length::px(72);
  s.flex_shrink = 0;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord result_name_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.flex_grow = 1;
  s.flex_shrink = 1;
  // Lets a long name shrink below its text width, which the ellipsis needs to take effect.
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord no_match_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.padding = theme::Edges{12, 12, 12, 12};
  return s;
}

theme::StyleRecord dialog_list_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  // A maximum rather than a height: a short list takes only the room of its rows, and a long one
  // stops at 420 px.
  s.max_height = Length::px(kReviewDialogListHeight);
  s.min_height = Length::px(0);
  return s;
}

theme::StyleRecord dialog_buttons_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 8;
  s.row_gap = 8;
  return s;
}

theme::StyleRecord assignment_name_style() {
  StyleRecord s = theme::caption_primary_style();
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

}  // namespace vek::app::import_review
