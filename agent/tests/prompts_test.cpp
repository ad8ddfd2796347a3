// The built-in prompts: how they are listed and how a skill is rendered with its
// arguments.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "agent/tests/handler_harness.h"
#include "agent/tools/skills.h"

namespace vek::agent::testing {
namespace {

// The whole text of an entry is compared, so an added or missing key fails as surely as a wrong
// value. `portfolio-checkup` takes no arguments, and its entry then has no `arguments` key at all,
// not an empty array. For `forensic-review` the `period` argument has a default in the skill
// table; a key for it in the listing would break the equality below.
TEST(Prompts, ListingShowsEverySkillAndItsArgumentsButNoDefaults) {
  HandlerHarness h;
  auto a = h.ask("prompts/list");
  ASSERT_TRUE(a.result);
  auto list = vek::core::json::parse(*a.result);
  ASSERT_TRUE(list);
  EXPECT_EQ(to_json_text(member(*list, "ttlMs")), "300000");
  const auto& prompts = member(*list, "prompts").items;
  std::vector<std::string> names;
  for (const auto& p : prompts) names.push_back(member(p, "name").text);
  // Vector equality makes the order part of the check: a new skill has to be added here at its
  // place in the listing, not just somewhere in it.
  EXPECT_EQ(names, (std::vector<std::string>{"forensic-review", "bull-bear", "moat-analysis",
                                             "company-dossier", "sector-report", "disruption-scan",
                                             "portfolio-checkup", "earnings-prep"}));
  for (const auto& p : prompts) {
    if (member(p, "name").text == "portfolio-checkup") {
      EXPECT_EQ(
          to_json_text(p),
          R"({"description":"Concentration, drift, performance, and tag hygiene across the whole portfolio",)"
          R"("name":"portfolio-checkup","title":"Portfolio checkup"})");
    }
    if (member(p, "name").text == "forensic-review") {
      EXPECT_EQ(to_json_text(member(p, "arguments")),
                R"([{"description":"Company to review","name":"ticker","required":true},)"
                R"({"description":"Filing period to anchor on, e.g. FY2025 or Q2 2026","name":"period",)"
                R"("required":false}])");
      EXPECT_EQ(member(p, "title").text, "Forensic filing review");
    }
  }
}

// Reads the raw template texts from `tools::kSkills`, without a handler, so a change to a template
// shows up here before any argument is filled in.
TEST(Prompts, TemplatesKeepTheirShape) {
  // Placeholder counts per skill, and the numbered sections ending with the save step.
  const std::map<std::string, std::map<std::string, int>> counts = {
      {"forensic-review", {{"ticker", 6}, {"period", 1}}},
      {"bull-bear", {{"ticker", 7}, {"thesis", 1}}},
      {"moat-analysis", {{"ticker", 7}}},
      {"company-dossier", {{"ticker", 7}}},
      {"sector-report", {{"industry", 4}, {"region", 2}, {"horizon", 2}}},
      {"disruption-scan", {{"industry", 2}}},
      {"portfolio-checkup", {}},
      {"earnings-prep", {{"horizon_days", 3}}},
  };
  for (const auto& skill : tools::kSkills) {
    SCOPED_TRACE(std::string(skill.name));
    const std::string text(skill.template_text);
    std::map<std::string, int> found;
    // The loop condition both searches and moves `at` to the hit. With `{{ticker}}` at offset 10,
    // `close` is 18 and the name is the 6 characters from offset 12. The step of 2 goes past the
    // opening braces.
    for (size_t at = 0; (at = text.find("{{", at)) != std::string::npos; at += 2) {
      const size_t close = text.find("}}", at);
      ASSERT_NE(close, std::string::npos);
      ++found[text.substr(at + 2, close - at - 2)];
    }
    // Comparing the whole map catches a misspelt placeholder as an extra key, not just a wrong
    // count. `at()` throws for a skill that has no row in `counts`, so adding a skill means adding
    // its row, an empty one if it has no placeholders.
    EXPECT_EQ(found, counts.at(std::string(skill.name)));
    // Level-2 headings "## N. Title", numbered from 1.
    int expected_number = 1;
    std::string last_section;
    // The leading newline ties the match to the start of a line, and the space after `##` keeps
    // deeper headings out. For the first heading the 3 characters after the 4 matched ones must be
    // `1. `; the length grows with the digits, so section 10 is compared over 4.
    for (size_t at = 0; (at = text.find("\n## ", at)) != std::string::npos; ++at) {
      EXPECT_TRUE(text.compare(at + 4, std::to_string(expected_number).size() + 2,
                               std::to_string(expected_number) + ". ") == 0)
          << text.substr(at, 40);
      ++expected_number;
      last_section = text.substr(at);
    }
    // The counter starts at 1 and rises once per heading, so 4 means at least three sections.
    EXPECT_GE(expected_number, 4);
    // `last_section` runs from the last heading to the end of the template. Without a heading it
    // stays empty and both searches fail.
    EXPECT_NE(last_section.find("`save_note`"), std::string::npos);
    EXPECT_NE(last_section.find("`show_in_app`"), std::string::npos);
    // An optional argument always has a default, a required one never.
    for (const auto& arg : skill.arguments) EXPECT_EQ(arg.required, arg.default_value.empty()) << arg.name;
  }
}

// One row of the table behind `PromptRendering`. A non-empty `error` marks a case that must fail,
// and `holds` and `lacks` are then not looked at. `name` also becomes part of the test's name.
struct RenderCase {
  std::string name;
  std::string params;              // the prompts/get params
  std::vector<std::string> holds;  // texts the rendered prompt contains
  std::vector<std::string> lacks;  // texts it must not contain
  std::string error;               // the error's wire text, when it fails
};

// Two rows pin down the order of filling, which is one pass per argument in declared order. With
// `ticker` set to `{{period}}` and `period` to `FY2024`, the ticker pass writes `{{period}}` and
// the period pass then replaces it, giving "review of FY2024 for". With `region` set to
// `{{industry}}` the industry pass is already over, so the braces stay in the text.
std::vector<RenderCase> render_cases() {
  return {
      {"checkup without arguments is its template",
       R"({"name":"portfolio-checkup","arguments":{"ticker":"X"}})",
       {"Run a full checkup on this portfolio.", R"(as part of a "fix" unless)"},
       {"{{"},
       ""},
      {"earnings default everywhere",
       R"({"name":"earnings-prep"})",
       {"in the next 30 days.", "horizon_days: 30`", "Earnings prep — next 30 days"},
       {"{{"},
       ""},
      {"a number is its JSON text",
       R"({"name":"earnings-prep","arguments":{"horizon_days":7}})",
       {"next 7 days", "horizon_days: 7`"},
       {"30"},
       ""},
      {"true is its JSON text",
       R"({"name":"earnings-prep","arguments":{"horizon_days":true}})",
       {"next true days"},
       {},
       ""},
      {"arrays, objects and null are their JSON text",
       R"({"name":"sector-report","arguments":{"industry":[1, "a"],"region":{"b" : 2},"horizon":null}})",
       {"Map the [1,\"a\"] industry across {\"b\":2}, looking out null."},
       {"{{"},
       ""},
      {"forensic default period",
       R"({"name":"forensic-review","arguments":{"ticker":"DKS"}})",
       {"review of DKS for", "Anchor on the most recent annual and quarterly filings."},
       {"{{"},
       ""},
      {"values are trimmed, their case kept",
       R"({"name":"moat-analysis","arguments":{"ticker":" \u3000\tcost \n"}})",
       {"moat around cost. A moat", R"(title: "cost moat analysis")"},
       {"COST"},
       ""},
      {"an earlier value is filled in by a later argument",
       R"({"name":"forensic-review","arguments":{"ticker":"{{period}}","period":"FY2024"}})",
       {"review of FY2024 for"},
       {"{{"},
       ""},
      {"a later value is not filled in by an earlier argument",
       R"({"name":"sector-report","arguments":{"industry":"payments","region":"{{industry}}"}})",
       {"Map the payments industry across {{industry}}, looking out 3 years."},
       {},
       ""},
      {"unknown arguments are ignored",
       R"({"name":"disruption-scan","arguments":{"industry":"payments","x":"y"}})",
       {"Scan payments for disruption"},
       {"{{"},
       ""},
      {"blank first required argument is named before a missing second",
       R"({"name":"bull-bear","arguments":{"ticker":"   "}})",
       {},
       {},
       R"({"code":"invalid_params","message":"missing required argument 'ticker'","retryable":false})"},
      {"blank second required argument",
       R"({"name":"bull-bear","arguments":{"ticker":"NVDA","thesis":" \t "}})",
       {},
       {},
       R"({"code":"invalid_params","message":"missing required argument 'thesis'","retryable":false})"},
      {"a name in another case",
       R"({"name":"Bull-Bear"})",
       {},
       {},
       R"({"code":"not_found","message":"no skill named 'Bull-Bear'","retryable":false})"},
  };
}

class PromptRendering : public ::testing::TestWithParam<RenderCase> {};

// Each case gets its own handler, so the activity log starts empty and its final size speaks for
// this one request.
TEST_P(PromptRendering, FillsTheTemplate) {
  const RenderCase& c = GetParam();
  HandlerHarness h;
  auto a = h.ask("prompts/get", c.params);
  // -32602 is JSON-RPC's code for invalid params, and an unknown skill name gets it too. What
  // tells the cases apart is the `code` inside the message, which is itself JSON text. A failed
  // request must leave no trace in the activity log.
  if (!c.error.empty()) {
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->code, -32602);
    EXPECT_EQ(a.error->message, c.error);
    EXPECT_FALSE(a.error->data);
    EXPECT_TRUE(h.activity->snapshot().empty());
    return;
  }
  // The streamed part is evaluated just when the assertion fails, so `a.error` is not dereferenced
  // for a reply that has a result.
  ASSERT_TRUE(a.result) << a.error->message;
  auto v = vek::core::json::parse(*a.result);
  ASSERT_TRUE(v);
  const auto& messages = member(*v, "messages").items;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(member(messages[0], "role").text, "user");
  EXPECT_EQ(member(member(messages[0], "content"), "type").text, "text");
  const std::string text = member(member(messages[0], "content"), "text").text;
  for (const auto& s : c.holds) EXPECT_NE(text.find(s), std::string::npos) << s << "\n---\n" << text;
  for (const auto& s : c.lacks) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n---\n" << text;

  // The skill name is read back from the request, which saves a field in the table. Looking it up
  // and dereferencing the result relies on the name being known; the case with an unknown name has
  // returned above.
  const std::string skill = member(*parse_json(c.params), "name").text;
  EXPECT_EQ(member(*v, "description").text, tools::find_skill(skill)->description);
  auto events = h.activity->snapshot();
  // A successful render logs exactly one event, under the skill's name with the prefix `skill:`.
  // Time is compared for equality with the harness clock, so this holds as long as nothing moves
  // that clock during the request.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].tool, "skill:" + skill);
  EXPECT_EQ(events[0].outcome, "ok");
  EXPECT_EQ(events[0].duration_ms, 0u);
  EXPECT_EQ(events[0].at, h.clock->wall());
}

// GoogleTest accepts letters, digits and underscores in these names, so "true is its JSON text"
// becomes `true_is_its_JSON_text`. Two case names must still differ after this replacement. The
// cast is needed because `std::isalnum` is undefined for negative `char` values.
INSTANTIATE_TEST_SUITE_P(Table, PromptRendering, ::testing::ValuesIn(render_cases()), [](const auto& info) {
  std::string n;
  for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
});

// Renders each skill twice from the same arguments, once through the handler and once by calling
// `render_skill` directly.
TEST(Prompts, EverySkillRenderedWithItsExamplesIsComplete) {
  HandlerHarness h;
  for (const auto& skill : tools::kSkills) {
    SCOPED_TRACE(std::string(skill.name));
    vek::core::json::Writer w;
    w.begin_object().key("name").string(skill.name).key("arguments").begin_object();
    // Optional arguments are given as well, so each value in the text comes from an example and
    // not from a default.
    for (const auto& arg : skill.arguments) w.key(arg.name).string(arg.example);
    w.end_object().end_object();
    auto a = h.ask("prompts/get", w.text());
    ASSERT_TRUE(a.result);
    auto text = tools::render_skill(skill.name, parse_json(w.text())->find("arguments"));
    ASSERT_TRUE(text);
    // Holds as long as no example contains `{{` itself.
    EXPECT_EQ(text.value().find("{{"), std::string::npos);
    for (const auto& arg : skill.arguments)
      EXPECT_NE(text.value().find(arg.example), std::string::npos) << arg.name;
  }
  // The handler logs one event per request, while the direct `render_skill` calls add none;
  // otherwise the size would be twice the number of skills.
  EXPECT_EQ(h.activity->size(), tools::kSkills.size());
}

}  // namespace
}  // namespace vek::agent::testing
