#pragma once
// The review rail's SECURITIES section: the statement's securities split by what the plan
// proposes (those matched to a stored security fold into one disclosure, the others get a
// row each), the row's choice of what a symbol becomes, its identification and status
// lines, and the read-only lines of a committed import.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/import.h"

namespace vek::app::import_review {

// "Stock", "ETF", "Mutual fund", "Bond", "Cash", "Option", "Other".
std::string_view security_type_label(core::SecurityType type);

// The row's six choices: four kinds to create as, "Map to existing…" and "Skip rows".
const std::vector<components::SelectOption>& security_choice_options();
// The choice's value: "__map", "__skip", or the kind to create as (Stock for the kinds
// offered no option of their own).
std::string security_choice_value(const core::import::SecurityChoice& choice);

// "{n} row{s}".
std::string security_row_count_text(uint64_t rows);
// The look-up hit's name, detail and kind; else the file's description; else, for one the plan
// found stored, "stored security, matched by ticker" (or its other source); else "no match".
std::string security_identification(const core::import::PlannedSecurity& security);
// What the name rule made of the file's name for the symbol: "Name changed from the file's
// "Evil<U+202E>proC": it contains text direction characters (U+202E)", or "The file's name
// "<U+200B><U+200B>" is not used: it has no visible characters"; empty when it kept the name.
std::string security_name_change_text(const core::import::ImportPlan* plan, std::string_view symbol);
// "Mapped to {id}", "{n} row{s} skipped", or empty (a new security, or no plan).
std::string security_status_text(const core::import::ImportPlan* plan,
                                 const core::import::PlannedSecurity& security);

// Matched: proposed as a stored security and left so; the others (a proposal the person
// changed among them) get a row each; both in plan order.
struct SecurityGroups {
  std::vector<core::import::PlannedSecurity> matched;
  std::vector<core::import::PlannedSecurity> fresh;
};
SecurityGroups split_securities(const core::import::ImportPlan& plan);
// "12 · 3 new": the securities, and those the commit will create under the decisions as
// they stand (one mapped to a stored security or skipped is not new).
std::string securities_count_text(const core::import::ImportPlan& plan);
// "5 matched ▸", "5 matched ▾".
std::string matched_label(bool open, size_t count);
// Key and file name of each matched security ("" without one).
std::vector<std::pair<std::string, std::string>> matched_pairs(const SecurityGroups& groups);
// "{key} → mapped to {id}", "→ created as {type}", "→ skipped", per new security.
std::vector<std::string> read_only_security_lines(const core::import::ImportPlan& plan);

// Looks: the row's column, its symbol line, the symbol and count, the identification and
// status lines, the disclosure's column and a matched pair's two texts.
theme::StyleRecord security_row_style();
theme::StyleRecord security_title_line_style();
theme::StyleRecord security_symbol_style();
theme::StyleRecord security_count_style();
theme::StyleRecord security_identification_style();
// Not shown while the status says nothing, so the card keeps no empty line.
theme::StyleRecord security_status_style(bool shown);
// The status look, wrapped: the line quotes the file's name and the rule's reason whole.
theme::StyleRecord security_name_change_style();
theme::StyleRecord matched_group_style();
theme::StyleRecord pair_key_style();
theme::StyleRecord pair_detail_style();

}  // namespace vek::app::import_review
