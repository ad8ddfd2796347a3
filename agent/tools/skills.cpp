/*
 * Turns a skill name and optional JSON arguments into finished prompt text for an agent. Argument
 * lists and Markdown templates are constants, and kSkills ties one list to one template under a
 * name. render_skill finds the entry through find_skill, copies its template and walks its
 * argument list, swapping each placeholder for the given value or the default. The shared data is
 * read-only and no state is kept between calls, so they can come in any order.
 */
#include "agent/tools/skills.h"

#include <map>

#include "agent/json_value.h"
#include "agent/log_text.h"
#include "core/unicode.h"

namespace vek::agent::tools {

namespace {

// Initialisers follow SkillArg's field order: name, description, default, example, required. A
// default lands in mid-sentence and has to read well there: without `period` the prompt says
// "Anchor on the most recent annual and quarterly filings." The example is never inserted into the
// text.
constexpr SkillArg kForensicArgs[] = {
    {"ticker", "Company to review", "", "DKS", true},
    {"period", "Filing period to anchor on, e.g. FY2025 or Q2 2026",
     "the most recent annual and quarterly filings", "FY2025", false},
};
// Both are required and are checked in this order, so a request with neither gets the error about
// `ticker`.
constexpr SkillArg kBullBearArgs[] = {
    {"ticker", "Company to stress-test", "", "NVDA", true},
    {"thesis", "The thesis to test, in one sentence", "",
     "Datacenter demand stays supply-constrained through 2027", true},
};
constexpr SkillArg kMoatArgs[] = {
    {"ticker", "Company to analyze", "", "COST", true},
};
constexpr SkillArg kDossierArgs[] = {
    {"ticker", "Company to write up", "", "AAPL", true},
};
// With just `industry` given as "payments", the template opens with "Map the payments industry
// across global, looking out 3 years." The horizon carries its own unit because the template adds
// none after the placeholder.
constexpr SkillArg kSectorArgs[] = {
    {"industry", "Industry or theme to map", "", "semiconductor capital equipment", true},
    {"region", "Geographic focus", "global", "North America", false},
    {"horizon", "Forward horizon for the outlook section", "3 years", "5 years", false},
};
constexpr SkillArg kDisruptionArgs[] = {
    {"industry", "Industry to scan", "", "payments", true},
};
// This default is a bare number, unlike `horizon` above: the template writes the word "days"
// itself and also passes the value as a tool parameter. The JSON number 14 and the string "14"
// render alike.
constexpr SkillArg kEarningsArgs[] = {
    {"horizon_days", "How far ahead to look for reports", "30", "14", false},
};

// A raw string ends at the first closing parenthesis followed directly by a double quote, so the
// text must not contain that pair. Tool names and parameters are plain prose to the compiler, so
// renaming a tool means changing the templates by hand. Single braces stay as literal text, while
// `id: "{{ticker}}"` becomes `id: "DKS"` for that ticker.
constexpr std::string_view kForensicTemplate =
    R"(You are running a forensic accounting review of {{ticker}} for the owner of this Vek installation. Anchor on {{period}}.

Vek holds the numbers. It does not hold the filing text, so the narrative half of this review is yours to fetch.

## 1. Establish the filing set

Call `list_filings` with `ticker: "{{ticker}}"` and `families: ["annual", "quarterly"]`. From the returned URLs, fetch at least the latest 10-K and the two most recent 10-Qs with your own web tools: Vek serves the filing index only and never downloads filing documents.

## 2. Pull the reported numbers

Call `get_financials` with `ticker: "{{ticker}}"`, `view: ["statements", "growth", "margins"]`, `freq: "quarterly"` and `periods: 12`, enough for three years. Then call it again with `freq: "annual"`. Periods sourced from EDGAR carry their `accession`, so every figure you cite can be traced to the filing it came from.

## 3. Cross-check, quantitatively

- Revenue against free cash flow: growing revenue with flat or falling cash generation needs an explanation.
- Margin trend: a step change in gross or operating margin without a matching change in the business.
- Leverage and liquidity: debt, interest cover and the current ratio, quarter by quarter.
- Share count: dilution that the per-share figures hide, or buybacks funded with debt.

## 4. Cross-check, from the filing text

- Receivables and inventory growing faster than revenue.
- Deferred revenue shrinking while reported revenue holds up.
- Changes in accounting policy, estimates or segment definitions.
- The auditor's report: emphasis paragraphs, critical audit matters, a change of auditor.
- Related parties and off-balance-sheet items.
- Language drift: risk factors and management's discussion that changed their wording between periods.

## 5. Verdict

Write a red-flag memo: each flag with the evidence from the numbers, the evidence from the text, how serious it is and what would clear it. If nothing rises to a flag, say that plainly rather than manufacturing concern.

## 6. Save it

Call `save_note` with `title: "{{ticker}} forensic review"`, the memo as `body`, and `links: [{kind: "security", id: "{{ticker}}"}]`. Then call `show_in_app` with `{security: "{{ticker}}", module: "notes"}` so the user sees it.
)";

// The text starts directly after the opening parenthesis, because a line break there would become
// the first character of the prompt. The ticker recurs in tool calls, note title and link, so
// rendering has to replace more than the first occurrence.
constexpr std::string_view kBullBearTemplate = R"(Stress-test this thesis on {{ticker}}: **{{thesis}}**

Argue both sides at full strength from the data in Vek, then reduce the disagreement to signposts the user can re-check.

## 1. Gather

- `get_company` with `ticker: "{{ticker}}"` and `sections: ["profile", "estimates", "ownership", "related"]`.
- `get_financials` for the same company with `view: ["statements", "growth", "margins", "multiples"]`, `freq: "annual"` and `periods: 10`.
- `compare_companies` with `peers: {related: "{{ticker}}"}`, `templates: ["trading_multiples", "growth", "profitability"]` and `subject: "{{ticker}}"`.
- `get_price_history` with `ticker: "{{ticker}}"` over the last two years.

## 2. Bull case

The strongest case for the thesis, built only from what the tools returned. Name the numbers that carry it.

## 3. Bear case

The strongest case against it, with the same discipline. Look for what the bull case has to assume away.

## 4. Signposts

Three to five signposts that would tell the two cases apart. For each: the metric, the tool that returns it, the threshold that would settle it, and when it will next be known. A signpost you cannot re-query is not a signpost.

## 5. Verdict and save

State which case the numbers favour today and how confident you are. Call `save_note` with `title: "{{ticker}} bull/bear"` and `links: [{kind: "security", id: "{{ticker}}"}]`, then call `show_in_app` with the same security and `module: "notes"`.
)";

// Asks for 20 annual periods where the bull and bear prompt asks for 10, because the argument here
// rests on margins holding through downturns.
constexpr std::string_view kMoatTemplate =
    R"(Analyze the competitive moat around {{ticker}}. A moat claim is a claim about durability, so it has to be argued over time and against peers, not from one year's margin.

## 1. The business

Call `get_company` with `ticker: "{{ticker}}"` and `sections: ["profile", "related"]`. Describe what the company sells, to whom, and how it earns its money.

## 2. Durability over time

Call `get_financials` with `ticker: "{{ticker}}"`, `view: ["margins", "growth", "statements"]`, `freq: "annual"` and `periods: 20`. A moat shows as returns and margins that hold through downturns, not as one good year.

## 3. Advantage versus peers

Call `compare_companies` with `peers: {related: "{{ticker}}"}`, `subject: "{{ticker}}"` and `templates: ["profitability", "growth", "leverage"]`. An advantage that the peers share is not an advantage.

## 4. Classify

Test each source of advantage in turn, with the evidence for it and the evidence against it: intangible assets, switching costs, network effects, cost advantage, efficient scale. Most companies have none or one; say so when that is the case.

## 5. Threats

What could erode the advantage: technology, regulation, new entrants, customers gaining power. Say how you would see it coming in the numbers.

## 6. Save

Call `save_note` with `title: "{{ticker}} moat analysis"` and `links: [{kind: "security", id: "{{ticker}}"}]`, then call `show_in_app` with the same security and `module: "notes"`.
)";

// The counts in the prose are typed by hand: "all five sections" has to match the names in the
// `sections` list, and "Nine parts" the numbered list. Change a list and its count together.
constexpr std::string_view kDossierTemplate =
    R"(Write a full institutional dossier on {{ticker}}, structured to mirror what the user already sees in Vek's Security view, so every section can be checked against the app.

## 1. Assemble everything

- `get_company` with `ticker: "{{ticker}}"` and all five sections, `sections: ["profile", "estimates", "ownership", "related", "in_portfolio"]`. When `in_portfolio` comes back disabled, say so in the dossier rather than guessing at the position.
- `get_financials` with `ticker: "{{ticker}}"`, `freq: "annual"` and `periods: 10`, then with `freq: "quarterly"` and `periods: 12`.
- `compare_companies` with `peers: {related: "{{ticker}}"}`, `subject: "{{ticker}}"` and `templates: ["trading_multiples", "growth", "profitability", "leverage"]`.
- `list_filings` for the same ticker with `families: ["annual", "quarterly", "current"]`.
- `get_price_history` over five years, and `get_quote` for the latest price.

## 2. Write it

Nine parts, in this order:

1. Snapshot
2. Business
3. Financial history
4. Peers
5. Valuation
6. Ownership and sentiment
7. Risks
8. The position
9. Verdict

## 3. Save

Call `save_note` with `title: "{{ticker}} dossier"`, the whole document as `body`, and `links: [{kind: "security", id: "{{ticker}}"}]`, then call `show_in_app` with the same security and `module: "notes"`.
)";

// An industry has no ticker to link to, so the note hangs on the portfolio or a tag, and
// `show_in_app` takes a note id instead of a security. Rendering leaves the angle-bracket text
// alone, since that id exists only once the agent has called `save_note`.
constexpr std::string_view kSectorTemplate =
    R"(Map the {{industry}} industry across {{region}}, looking out {{horizon}}.

Vek gives you the quantitative spine: valuations, growth and margins of the listed names. The market context, from industry size and structure to regulation and technology, comes from your own research. Keep the two apart in the report and say which is which.

## 1. Build the universe

Call `search_symbols` for names in {{industry}}, with `remote: true` when the local index comes up thin. Aim for about ten names that together cover the industry.

## 2. The quantitative spine

Call `compare_companies` with `peers: {tickers: [...]}` holding the universe and `templates: ["trading_multiples", "growth", "profitability", "leverage"]`. Then call `get_financials` with `view: ["growth", "margins"]` and `freq: "annual"` on three or four bellwethers.

## 3. Your own research

Market size and growth, concentration, pricing power, regulation and the technology cycle across {{region}}. Cite your sources.

## 4. Write it

Six parts:

1. Definition and scope
2. Structure
3. Economics
4. Valuation
5. Drivers and risks over {{horizon}}
6. Where to look next

## 5. Save

Call `save_note` with `title: "{{industry}} sector report"` and `links: [{kind: "portfolio"}]`, unless a tag for {{industry}} exists, in which case link the tag instead. Then call `show_in_app` with `{note_id: "<the id save_note returned>"}`.
)";

// Step 2 depends on step 1: the comparison runs once per cohort, so the names must be sorted into
// two sides first.
constexpr std::string_view kDisruptionTemplate =
    R"(Scan {{industry}} for disruption: who the incumbents are, who is taking share, and what would have to break first.

## 1. Both sides of the universe

Call `search_symbols` for the incumbents and for the challengers. Classify every name as incumbent or challenger before you look at any numbers, so the numbers cannot choose the sides for you.

## 2. Compare them

Call `compare_companies` twice, once per cohort, with `templates: ["growth", "profitability", "trading_multiples"]`. Then call `get_financials` with `view: ["growth", "margins"]`, `freq: "annual"` and `periods: 10` on one bellwether from each side.

## 3. The mechanism

How exactly the challengers win: price, product, distribution, cost structure or regulation. Name the incumbent economics that the mechanism attacks.

## 4. Write it

Five parts:

1. The two cohorts
2. The numbers
3. The mechanism
4. What breaks first
5. Counter-case

## 5. Save

Call `save_note` with `title: "{{industry}} disruption scan"`, linked to the relevant tag or, when there is none, to the portfolio. Then call `show_in_app` with the note id that `save_note` returned.
)";

// Has no placeholders and belongs to a skill without arguments, so rendering returns it unchanged
// whatever the request carries.
constexpr std::string_view kCheckupTemplate =
    R"(Run a full checkup on this portfolio. Everything you need is local: no network call is required for the portfolio half of this, and none of it costs research budget.

## 1. Gather

- `get_portfolio` with `include: ["summary", "accounts", "tags"]` and `allocation: ["asset_class", "sector", "region"]`.
- `list_holdings` with `include_lots: true`.
- `get_performance` with `include: ["returns", "metrics", "valuation_series", "benchmark"]`.
- `get_earnings` with `portfolio: true`.
- `list_transactions` over the last twelve months (each `amount` is its cash effect: positive money in, negative money out).

## 2. Analyze

- Concentration: the largest positions, sectors and regions, and how much rides on each.
- Drift: where the allocation has moved away from what the transactions suggest was intended.
- Performance attribution: what drove the return, and what the benchmark did meanwhile.
- Cost basis and tax shape: gains and losses by lot, and positions with no known basis.
- Cash: how much is idle, and where.
- Tag hygiene: untagged holdings, empty tags, tags that overlap.

## 3. Write it

A memo with three to five actions, ranked by impact. Recommend, do not act: never call a write tool to change tags or notes as part of a "fix" unless the user asks in this session.

## 4. Save

Call `save_note` with `title: "Portfolio checkup"` and `links: [{kind: "portfolio"}]`, then call `show_in_app` with the note id that `save_note` returned.
)";

// The placeholder includes its braces, so in `horizon_days: {{horizon_days}}` the parameter name
// on the left survives and the default gives `horizon_days: 30`. The last line names the
// company-dossier skill, so renaming that table entry means changing this text too.
constexpr std::string_view kEarningsTemplate =
    R"(Prepare the user for the earnings reports landing in the next {{horizon_days}} days.

## 1. Who reports

Call `get_earnings` with `portfolio: true` and `horizon_days: {{horizon_days}}`.

## 2. Per name

In calendar order, for each name that reports: call `get_financials` with `view: ["statements", "growth", "margins"]`, `freq: "quarterly"` and `periods: 8`, and `get_company` with `sections: ["estimates", "in_portfolio"]`. Write a short section per name in three parts: The setup, What to watch, The stakes.

## 3. Save

Write one note for the whole set: call `save_note` with `title: "Earnings prep — next {{horizon_days}} days"` and links naming every covered security plus the portfolio, then call `show_in_app` with the note id that `save_note` returned.

Keep each name short. For a name that deserves the full treatment, offer the company-dossier skill.
)";

}  // namespace

// The size is repeated in the header and must match the number of entries: one too many fails to
// compile, while one too few leaves a blank entry whose empty name find_skill could match. Entries
// hold views and spans over the constants above, which live as long as the program, so copying a
// SkillDef copies no text.
const std::array<SkillDef, 8> kSkills = {{
    {"forensic-review", "Forensic filing review",
     "Cross-check a company's filings against its reported numbers and surface accounting red flags",
     kForensicArgs, kForensicTemplate},
    {"bull-bear", "Bull and bear stress test",
     "Argue both sides of a thesis from Vek's own numbers, ending in monitorable signposts", kBullBearArgs,
     kBullBearTemplate},
    {"moat-analysis", "Moat analysis",
     "Classify a company's competitive advantage and test its durability against its own history and its "
     "peers",
     kMoatArgs, kMoatTemplate},
    {"company-dossier", "Company dossier",
     "The full institutional note: business, financials, valuation, ownership, risks, saved as a note",
     kDossierArgs, kDossierTemplate},
    {"sector-report", "Sector report",
     "Map an industry: the quantitative spine from Vek, the market context from your own research",
     kSectorArgs, kSectorTemplate},
    {"disruption-scan", "Disruption scan",
     "Score incumbents against challengers in an industry and name what would have to break first",
     kDisruptionArgs, kDisruptionTemplate},
    {"portfolio-checkup",
     "Portfolio checkup",
     "Concentration, drift, performance, and tag hygiene across the whole portfolio",
     {},
     kCheckupTemplate},
    {"earnings-prep", "Earnings prep", "What to watch for each holding reporting soon, one section per name",
     kEarningsArgs, kEarningsTemplate},
}};

// The pointer leads into kSkills itself, so the caller does not own it and it stays valid for the
// whole run.
const SkillDef* find_skill(std::string_view name) {
  // The loop variable has to be a reference: with a copy, the returned address would point at a
  // local that is gone.
  for (const auto& skill : kSkills)
    if (skill.name == name) return &skill;
  return nullptr;
}

namespace {

// Every occurrence, left to right; the inserted value is not searched again.
void skills_replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  // The placeholder must not be empty, or it would be found at every position and the loop would
  // not end. render_skill passes at least the four braces.
  size_t at = 0;
  while ((at = text.find(placeholder, at)) != std::string::npos) {
    // In "on {{ticker}}." the marker is found at 3; its 10 characters become "DKS" and `at` moves
    // to 6, the full stop.
    text.replace(at, placeholder.size(), value);
    // Stepping over the inserted value ends the loop even when the value contains the placeholder:
    // a ticker of "{{ticker}}" would otherwise be found at the same place again and again. With an
    // empty value `at` stays put, which is still progress because the placeholder is gone.
    at += value.size();
  }
}

}  // namespace

vek::Result<std::string, AgentError> render_skill(std::string_view name,
                                                  const vek::core::json::Value* arguments) {
  // An unknown name fails before the arguments are looked at, so a request wrong in both ways gets
  // not_found.
  const SkillDef* skill = find_skill(name);
  if (!skill) return Err(AgentError::not_found("no skill named '" + log_text(std::string(name)) + "'"));

  // A repeated key counts as given once, with its last value.
  std::map<std::string, std::string, std::less<>> given;
  // A null pointer and a JSON value that is not an object both leave the map empty, which is
  // enough for skills without required arguments.
  if (arguments && arguments->kind == JsonValue::Kind::Object) {
    // Strings are taken from `text` because their JSON form would carry its quotes into the
    // prompt.
    for (const auto& [key, value] : arguments->members)
      given[key] = value.kind == JsonValue::Kind::String ? value.text : to_json_text(value);
  }

  std::string text(skill->template_text);
  // Driven by the skill's own list, not by the request, so a name the skill does not declare is
  // ignored without an error.
  for (const SkillArg& arg : skill->arguments) {
    std::string_view value;
    // The map's std::less<> allows a search by string_view without building a std::string.
    if (auto it = given.find(arg.name); it != given.end()) value = vek::core::unicode::trim(it->second);
    // Absent and blank meet here: with no entry `value` was never set, and a region of two spaces
    // trims to nothing, so both end as "global".
    if (value.empty()) {
      if (arg.required)
        return Err(AgentError::invalid_params("missing required argument '" +
                                              log_text(std::string(arg.name)) + "'"));
      // Goes in exactly as the table has it; an empty default would erase the placeholder from the
      // text.
      value = arg.default_value;
    }
    // Builds the marker, such as "{{period}}" from `period`, so table and template must spell the
    // name alike. A marker without a matching argument would stay visible in the prompt; an
    // argument without a marker changes nothing.
    skills_replace_all(text, "{{" + std::string(arg.name) + "}}", value);
  }
  return text;
}

}  // namespace vek::agent::tools
