/*
 * Words and groups the plan's securities for the review: what each was identified as, what will
 * happen to it, and whether it needs the user's eye. Nothing is kept between calls except the
 * constant option list; each text is worked out again from the plan passed in. The plan's
 * `security_choice` says what applies to a symbol, while split_securities compares the user's
 * overrides with the defaults to set untouched matches apart from the rest. The remaining
 * functions are the styles for those texts.
 */
#include "app/logic/pages/import_review/securities_section.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/import_review/choices.h"
#include "app/logic/pages/import_review/review_cards.h"
#include "core/name_rule.h"
#include "core/unicode.h"

namespace vek::app::import_review {

namespace {
using core::import::SecurityChoice;
using theme::Length;
using theme::StyleRecord;

// Only 1 takes the singular: "0 rows", "1 row", "2 rows".
std::string counted_rows(uint64_t n) { return std::to_string(n) + (n == 1 ? " row" : " rows"); }

// Words the outcome of a symbol's choice in the past tense. No choice at all reads the same as an
// explicit skip.
std::string read_only_target(const core::import::ImportPlan& plan, std::string_view key) {
  const std::optional<SecurityChoice> choice = plan.security_choice(key);
  if (!choice) return "skipped";
  if (const auto* existing = choice->as<SecurityChoice::Existing>()) return "mapped to " + existing->id.str();
  if (const auto* created = choice->as<SecurityChoice::New>()) {
    // An excluded row writes nothing: a security only excluded rows name was not created.
    const auto names = [&](const core::import::PlanRow& r) {
      // Without a statement no row can be tied to a symbol, so the exclusion test below fails and
      // the text stays "created as".
      if (!plan.statement) return false;
      const core::ParsedStatement& st = *plan.statement;
      // A plan row holds no symbol itself, only its kind and an index into the statement's list of
      // that kind. An index beyond the list names nothing instead of reading past its end.
      if (r.kind == core::import::RowKind::Transaction)
        return r.index < st.rows.size() && st.rows[r.index].symbol == key;
      return r.index < st.holdings.size() && st.holdings[r.index].symbol == key;
    };
    const auto written = [&](const core::import::PlanRow& r) {
      return r.status.kind != core::import::RowStatus::Excluded && names(r);
    };
    // Both tests are needed: the second alone would also hold for a security that no row names.
    // With three rows naming it, three exclusions give "not created", two still give "created as",
    // and no rows at all give "created as".
    if (std::any_of(plan.rows.begin(), plan.rows.end(), names) &&
        !std::any_of(plan.rows.begin(), plan.rows.end(), written))
      return "not created: its rows are excluded";
    return "created as " + std::string(security_type_label(created->security_type));
  }
  return "skipped";
}
}  // namespace

std::string_view security_type_label(core::SecurityType type) {
  switch (type) {
    case core::SecurityType::Stock: return "Stock";
    case core::SecurityType::Etf: return "ETF";
    case core::SecurityType::MutualFund: return "Mutual fund";
    case core::SecurityType::Bond: return "Bond";
    case core::SecurityType::Cash: return "Cash";
    case core::SecurityType::Option: return "Option";
    case core::SecurityType::Other: return "Other";
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new type lacks a label.
  return "Other";
}

// Built on the first call and shared from then on. The values must stay equal to those
// security_choice_value returns, or a select could not find its current option.
const std::vector<components::SelectOption>& security_choice_options() {
  static const std::vector<components::SelectOption> options = {
      {"create_stock", "Create as Stock"},
      {"create_etf", "Create as ETF"},
      {"create_mutual_fund", "Create as Mutual fund"},
      {"create_bond", "Create as Bond"},
      {std::string(kMapToExisting), "Map to existing\u2026"},
      {std::string(kSkipRows), "Skip rows"},
  };
  return options;
}

std::string security_choice_value(const core::import::SecurityChoice& choice) {
  using core::import::SecurityChoice;
  if (choice.as<SecurityChoice::Existing>()) return std::string(kMapToExisting);
  if (choice.as<SecurityChoice::Skip>()) return std::string(kSkipRows);
  // Relies on the two returns above: with Existing and Skip ruled out the choice is taken to be
  // New, and the pointer is used unchecked. A further alternative would need its own test before
  // this line.
  switch (choice.as<SecurityChoice::New>()->security_type) {
    case core::SecurityType::Etf: return "create_etf";
    case core::SecurityType::MutualFund: return "create_mutual_fund";
    case core::SecurityType::Bond: return "create_bond";
    // Types with no option of their own (Cash, Option and Other) share the Stock value here.
    default: return "create_stock";
  }
}

std::string security_row_count_text(uint64_t rows) { return counted_rows(rows); }

// The first source present wins: the look-up's hit, then the description, then how a stored
// security was matched. A hit reads "name · detail · ETF", or "name · ETF" without a detail.
std::string security_identification(const core::import::PlannedSecurity& security) {
  if (security.lookup_candidate) {
    const core::import::LookupCandidate& hit = *security.lookup_candidate;
    std::string text = hit.name;
    if (hit.detail) text += " \u00b7 " + *hit.detail;
    return text + " \u00b7 " + std::string(security_type_label(hit.kind));
  }
  if (security.description) return *security.description;
  // A stored security the plan found: "no match" would say the opposite.
  if (security.match_source) return "stored security, matched by " + *security.match_source;
  return "no match";
}

// Uses the first rename recorded for the symbol; an empty result means there is nothing to tell.
std::string security_name_change_text(const core::import::ImportPlan* plan, std::string_view symbol) {
  if (!plan || !plan->statement) return {};
  for (const core::RenamedSecurity& r : plan->statement->renamed_securities) {
    if (r.symbol != symbol) continue;
    // A name of thousands of characters is quoted by its start.
    constexpr size_t kQuoted = 40;
    // Cuts by Unicode scalars, not bytes, so a multi-byte character is never split. A name of 40
    // is quoted whole; one of 41 loses its last and gains the ellipsis.
    std::string given = core::name_rule::shown(core::unicode::take_scalars(r.given, kQuoted));
    if (core::unicode::count_scalars(r.given) > kQuoted) given += "\u2026";
    // `kept` separates a name that was altered but is still used from one that was dropped
    // altogether.
    if (r.kept) return "Name changed from the file's \"" + given + "\": " + r.reason;
    return "The file's name \"" + given + "\" is not used: " + r.reason;
  }
  return {};
}

// A choice to create gives empty text, as does a missing plan or choice; only a mapping or a skip
// is spelled out.
std::string security_status_text(const core::import::ImportPlan* plan,
                                 const core::import::PlannedSecurity& security) {
  using core::import::SecurityChoice;
  if (!plan) return {};
  const std::optional<SecurityChoice> choice = plan->security_choice(security.key);
  if (!choice) return {};
  if (const auto* existing = choice->as<SecurityChoice::Existing>()) return "Mapped to " + existing->id.str();
  if (choice->as<SecurityChoice::Skip>()) return counted_rows(security.row_count) + " skipped";
  return {};
}

SecurityGroups split_securities(const core::import::ImportPlan& plan) {
  SecurityGroups g;
  for (const core::import::PlannedSecurity& p : plan.securities) {
    const auto decided = plan.decisions.security_overrides.find(p.key);
    // An override equal to the default counts as untouched, so a user who changes a match and then
    // changes it back returns it to the matched group. One remapped to a different stored security
    // goes to `fresh`, although it is still an existing one. Both groups keep the plan's order.
    const bool kept =
        decided == plan.decisions.security_overrides.end() || decided->second == p.default_choice;
    const bool matched = p.default_choice.as<core::import::SecurityChoice::Existing>() && kept;
    (matched ? g.matched : g.fresh).push_back(p);
  }
  return g;
}

// "New" counts the choices now in effect, not the `fresh` group: of five securities with two
// matched, two to create and one skipped, this says "5 · 2 new" while `fresh` holds three.
std::string securities_count_text(const core::import::ImportPlan& plan) {
  const auto fresh = std::count_if(plan.securities.begin(), plan.securities.end(),
                                   [&](const core::import::PlannedSecurity& p) {
                                     const auto choice = plan.security_choice(p.key);
                                     return choice && choice->as<core::import::SecurityChoice::New>();
                                   });
  return std::to_string(plan.securities.size()) + " \u00b7 " + std::to_string(fresh) + " new";
}

std::string matched_label(bool open, size_t count) {
  return std::to_string(count) + " matched " + (open ? "\u25be" : "\u25b8");
}

// A security without a description keeps its pair with an empty second text, so the list stays as
// long as the matched count.
std::vector<std::pair<std::string, std::string>> matched_pairs(const SecurityGroups& groups) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const core::import::PlannedSecurity& p : groups.matched)
    out.emplace_back(p.key, p.description.value_or(""));
  return out;
}

// Leaves out untouched matches. Each other security gives one line, followed directly by a second
// when its name was changed or not used.
std::vector<std::string> read_only_security_lines(const core::import::ImportPlan& plan) {
  std::vector<std::string> lines;
  for (const core::import::PlannedSecurity& p : split_securities(plan).fresh) {
    lines.push_back(p.key + " \u2192 " + read_only_target(plan, p.key));
    if (std::string changed = security_name_change_text(&plan, p.key); !changed.empty())
      lines.push_back(std::move(changed));
  }
  return lines;
}

theme::StyleRecord security_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 6;
  return s;
}

theme::StyleRecord security_title_line_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord security_symbol_style() {
  StyleRecord s = theme::body_emphasis_primary_style();
  s.flex_shrink = 1;
  // With shrinking allowed and no minimum, a long symbol gives way and ends in an ellipsis, while
  // the row count beside it, which does not shrink, stays readable.
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord security_count_style() {
  theme::StyleRecord s = theme::caption_secondary_style();
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord security_identification_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.width = Length::percent(100);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord security_status_style(bool shown) {
  StyleRecord s = theme::caption_secondary_style();
  s.width = Length::percent(100);
  // Takes the line out of the layout, so a hidden status leaves no empty line behind.
  if (!shown) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord security_name_change_style() {
  StyleRecord s = security_status_style(true);
  // Replaces the usual cut with wrapping, because the reason comes at the end of the text and
  // would be the first part lost.
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord matched_group_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.margin.top = 8;
  s.row_gap = 4;
  s.padding.left = kCardInset;
  s.padding.right = kCardInset;
  return s;
}

theme::StyleRecord pair_key_style() {
  StyleRecord s = theme::caption_emphasis_primary_style();
  // A fixed width that does not shrink makes the details of all pairs start at the same place; a
  // longer key is cut.
  s.width = Length::px(72);
  s.flex_shrink = 0;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord pair_detail_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

}  // namespace vek::app::import_review
