/*
 * Resolves a plan's account choices into the text lines of the read-only review, and builds the
 * style records for the rail's column, sections, headers and rows. The lines read only the plan
 * passed in, and the styles are built anew on each call, so nothing is kept between calls.
 */
#include "app/logic/pages/import_review/review_rail.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/import_review/account_card.h"
#include "app/logic/pages/import_review/review_cards.h"

namespace vek::app::import_review {

namespace {
using core::import::AccountChoice;
using theme::Length;
using theme::StyleRecord;

// Gives the name to show for an account key's choice, or "Unassigned" when the plan has no choice
// for it.
std::string target_of(const core::import::ImportPlan& plan, std::string_view key) {
  const std::optional<AccountChoice> choice = plan.account_choice(key);
  if (!choice) return "Unassigned";
  if (const auto* created = choice->as<AccountChoice::New>())
    return "new account \"" + created->account.name + "\"";
  // Whatever is not New is taken to be Existing here without a test, so a further kind of choice
  // needs its own branch above.
  const auto& id = choice->as<AccountChoice::Existing>()->id;
  for (const core::import::KnownAccount& k : plan.known_accounts)
    if (k.id == id) return k.label;
  return id.str();
}
}  // namespace

std::string accounts_count_text(const core::import::ImportPlan& plan) {
  return std::to_string(plan.accounts.size());
}

std::vector<std::string> read_only_account_lines(const core::import::ImportPlan& plan) {
  std::vector<std::string> lines;
  // Reserves for the account lines alone; warnings make the vector grow. Two accounts with one
  // warning on the first give three lines, the warning second.
  lines.reserve(plan.accounts.size());
  for (const core::import::PlannedAccount& a : plan.accounts) {
    lines.push_back(a.key + " \u2192 " + target_of(plan, a.key));
    for (const std::string& figure : account_figure_warnings(&plan, a.key))
      lines.push_back(a.key + ": " + figure);
  }
  return lines;
}

theme::StyleRecord rail_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 24;
  s.padding.bottom = 24;
  return s;
}

theme::StyleRecord rail_section_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  return s;
}

theme::StyleRecord rail_header_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 8;
  s.margin.bottom = 8;
  s.padding.left = kCardInset;
  s.padding.right = kCardInset;
  return s;
}

theme::StyleRecord text_line_style() {
  // Starts from the caption look, so the assignments below override it and must stay after it.
  StyleRecord s = theme::caption_secondary_style();
  s.width = Length::percent(100);
  s.text_overflow = theme::TextOverflow::Wrap;
  s.padding.left = kCardInset;
  s.padding.right = kCardInset;
  return s;
}

theme::StyleRecord rail_rows_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 8;
  return s;
}

}  // namespace vek::app::import_review
