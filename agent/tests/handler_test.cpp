// The request handler's tool listing, tool calls for former names, and the server info.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/server/handler.h"
#include "agent/server/info.h"
#include "agent/tests/handler_harness.h"

namespace vek::agent::testing {
namespace {

// Sends requests to the handler in-process and compares its answers, mostly as exact JSON text, so
// member order and wording count as well as values. HandlerHarness::ask turns a method and a
// params text into a request and hands back a result or an error. The listing test feeds the
// router schemas that the handler must extend or leave alone, and the former-name tests check
// refusals against a table of old names. The server-info tests call the info functions directly
// and tie them to what initialize and server/discover answer. Because the texts are pinned,
// rewording the instructions or a replacement means changing the expectations here too.
std::vector<ToolRecord> listing_tools() {
  // The order is deliberately unsorted, so a listing that kept the router's order would fail. The
  // sections parameter mixes an object with items, an object without them and the bare string
  // "array" in one anyOf, and view is true instead of an object.
  return {
      tool_record(
          "get_portfolio",
          R"({"properties":{"include":{"description":"old","items":{"type":"string"},"type":"array"}},)"
          R"("type":"object"})",
          R"({"properties":{},"type":"object"})"),
      tool_record("éclair", R"({"type":"object"})"),
      tool_record(
          "get_company",
          R"({"properties":{"sections":{"anyOf":[{"items":{"type":"string"},"type":"array"},)"
          R"({"type":"null"},"array"]},"ticker":{"type":"string"}},"required":["ticker"],"type":"object"})"),
      tool_record("list_filings", R"({"type":"object"})"),
      tool_record("compare_companies",
                  R"({"properties":{"templates":{"items":{"enum":["x"],"type":"string"},"type":"array"}},)"
                  R"("type":"object"})"),
      tool_record("get_financials", R"({"properties":{"view":true},"type":"object"})"),
      tool_record("get_performance", R"({"properties":{"scope":{"type":"string"}},"type":"object"})"),
      tool_record("Zed", R"({"type":"object"})"),
      tool_record("echo", R"({"properties":{},"type":"object"})"),
  };
}

TEST(ToolsList, SortsByteWiseAndSpellsOutTheAcceptedValues) {
  HandlerHarness h(listing_tools());
  // The schemas are saved as text because input_schema is a pointer: an edit in place during the
  // listing would show up in the router's own records.
  std::vector<std::string> before;
  for (const auto& t : h.server.router->tools()) before.push_back(to_json_text(*t.input_schema));

  auto answered = h.ask("tools/list");
  ASSERT_TRUE(answered.result);
  auto list = vek::core::json::parse(*answered.result);
  ASSERT_TRUE(list);
  EXPECT_EQ(to_json_text(member(*list, "ttlMs")), "300000");
  // member() gives a null value for an absent key too, so this holds whether nextCursor is left
  // out or written as null.
  EXPECT_EQ(member(*list, "nextCursor").kind, JsonValue::Kind::Null);
  // This refers into the parsed list, which must stay alive for as long as tools and schema_of are
  // used.
  const auto& tools = member(*list, "tools").items;
  std::vector<std::string> names;
  for (const auto& t : tools) names.push_back(member(t, "name").text);
  // Bytes are compared, not letters: "Z" (0x5A) comes before the lowercase names, and "éclair"
  // comes last because its first UTF-8 byte, 0xC3, is above all of ASCII.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Zed", "compare_companies", "echo", "get_company", "get_financials",
                                      "get_performance", "get_portfolio", "list_filings", "éclair"}));

  auto schema_of = [&](std::string_view name) {
    for (const auto& t : tools)
      if (member(t, "name").text == name) return to_json_text(member(t, "inputSchema"));
    // An unknown name gives an empty text, which makes the comparisons below fail instead of
    // reading a missing tool.
    return std::string();
  };
  // The old description is replaced, not extended, and the enum goes into items, while the
  // description sits on the parameter itself.
  EXPECT_EQ(
      schema_of("get_portfolio"),
      R"({"properties":{"include":{"description":"Which parts of the portfolio snapshot to assemble. )"
      R"(Accepted values: summary — totals: market value, day change, cash, cost basis, unrealized gain; )"
      R"(accounts — one row per brokerage account, with opaque ids and cash balances; tags — every tag, )"
      R"(optionally with its member securities. Defaults to summary.","items":{"enum":["summary","accounts",)"
      R"("tags"],"type":"string"},"type":"array"}},"type":"object"})");
  // Inside anyOf only the alternatives that are objects with an items object get the enum.
  const std::string company = schema_of("get_company");
  // The description follows the closed anyOf, so it belongs to sections as a whole and not to one
  // alternative.
  EXPECT_NE(company.find(R"({"anyOf":[{"items":{"enum":["profile","estimates","ownership","related",)"
                         R"("in_portfolio"],"type":"string"},"type":"array"},{"type":"null"},"array"],)"
                         R"("description":"Which parts of the company view to assemble.)"),
            std::string::npos)
      << company;
  // Matching up to "ticker" shows that the description is the last member of sections: no items or
  // type was added beside anyOf.
  EXPECT_NE(
      company.find(R"(requires the read_portfolio capability as well. Defaults to profile."},"ticker")"),
      std::string::npos)
      << company;
  // An existing enum is replaced.
  EXPECT_NE(schema_of("compare_companies")
                .find(R"("items":{"enum":["trading_multiples","growth","profitability","leverage"],)"),
            std::string::npos);
  // The templates parameter came without a description, so one is added and not just replaced.
  EXPECT_NE(schema_of("compare_companies").find("Defaults to trading_multiples."), std::string::npos);
  // No properties, a parameter that is not an object, or no such parameter: unchanged.
  EXPECT_EQ(schema_of("list_filings"), R"({"type":"object"})");
  EXPECT_EQ(schema_of("get_financials"), R"({"properties":{"view":true},"type":"object"})");
  EXPECT_EQ(schema_of("get_performance"), R"({"properties":{"scope":{"type":"string"}},"type":"object"})");

  // A whole listed tool, its members in byte order.
  for (const auto& t : tools) {
    if (member(t, "name").text != "Zed") continue;
    EXPECT_EQ(to_json_text(t), R"({"description":"Does Zed","inputSchema":{"type":"object"},"name":"Zed",)"
                               R"("title":"Title of Zed"})");
  }

  // The router's records are left as they were, so the next listing is the same.
  std::vector<std::string> after;
  for (const auto& t : h.server.router->tools()) after.push_back(to_json_text(*t.input_schema));
  EXPECT_EQ(after, before);
  // Whole texts are compared, so the order, the schemas and ttlMs must all repeat on a second call
  // to the same server.
  EXPECT_EQ(h.ask("tools/list").result, answered.result);
}

// Both fields are pasted into JSON without escaping. A name must therefore hold no quote or
// backslash, and a quote in a replacement must already carry its backslash, as in
// include=[\"metrics\"].
struct FormerRow {
  std::string name;
  std::string replacement;  // as it appears inside the JSON wire text
};

// The former names and their replacements as agents must see them.
const std::vector<FormerRow> kFormerRows = {
    {"add_note", "save_note (upsert: omit id to create)"},
    {"add_tag_members", "save_tag (members are set in the same call)"},
    {"compare_to_benchmark", R"(get_performance with include=[\"benchmark\"])"},
    {"create_tag", "save_tag (upsert: omit id to create)"},
    {"get_allocation", "get_portfolio with allocation=[dimension]"},
    {"get_cost_basis", "list_holdings with include_lots=true"},
    {"get_earnings_calendar", "get_earnings with portfolio=true"},
    {"get_fundamentals", "get_company (the profile section), or get_financials for statement history"},
    {"get_performance_metrics", R"(get_performance with include=[\"metrics\"])"},
    {"get_portfolio_returns", R"(get_performance with include=[\"returns\"])"},
    {"get_portfolio_summary", "get_portfolio"},
    {"get_sector_profile", "get_company (sector weights ride in the profile section)"},
    {"get_security", R"(get_company with sections=[\"in_portfolio\"])"},
    {"get_ui_preferences", "get_app_state"},
    {"get_valuation_series", R"(get_performance with include=[\"valuation_series\"])"},
    {"list_accounts", R"(get_portfolio with include=[\"accounts\"])"},
    {"list_tags", R"(get_portfolio with include=[\"tags\"])"},
    {"list_ui_surfaces", "get_app_state"},
    {"remove_tag_members", "save_tag (members are set in the same call)"},
    {"update_note", "save_note (upsert: pass the note's id)"},
    {"update_tag", "save_tag (upsert: pass the tag's id)"},
};

TEST(FormerNames, EveryFormerNameIsAnsweredWithItsReplacement) {
  // The default tools must not include a former name, since a current tool of that name would be
  // called instead of refused.
  HandlerHarness h;
  for (const auto& row : kFormerRows) {
    auto a = h.ask("tools/call", R"({"name":")" + row.name + R"(","arguments":{}})");
    ASSERT_TRUE(a.error) << row.name;
    // -32602 is the JSON-RPC code for invalid params. An unknown tool gets the same code, so only
    // the message tells the two apart.
    EXPECT_EQ(a.error->code, -32602);
    EXPECT_FALSE(a.error->data) << row.name;
    // The message is itself JSON text. For add_note its inner message reads: 'add_note' was
    // removed in the v2 agent surface; call save_note (upsert: omit id to create) instead.
    EXPECT_EQ(a.error->message, R"({"code":"invalid_params","message":"')" + row.name +
                                    "' was removed in the v2 agent surface; call " + row.replacement +
                                    R"( instead","retryable":false})");
  }
  // Checked after the whole loop: none of the refused calls may leave an entry in the activity
  // log.
  EXPECT_TRUE(h.activity->snapshot().empty());
}

TEST(FormerNames, OnlyTheExactNameCountsAndCurrentToolsComeFirst) {
  std::vector<ToolRecord> tools = basic_tools();
  // list_tags is also a former name, so putting it in the router shows which look-up wins.
  tools.push_back(tool_record("list_tags", R"({"type":"object"})"));
  HandlerHarness h(std::move(tools));
  // Neither case nor surrounding spaces are folded away: " get_allocation" gets the plain
  // unknown-tool answer, not the hint for get_allocation.
  for (std::string name : {"Get_Portfolio", "GET_ALLOCATION", " get_allocation", "get_allocation ", "nope"}) {
    auto a = h.ask("tools/call", R"({"name":")" + name + R"("})");
    ASSERT_TRUE(a.error) << name;
    EXPECT_EQ(a.error->code, -32602);
    EXPECT_EQ(a.error->message, "tool not found") << name;
    EXPECT_FALSE(a.error->data);
  }
  auto current = h.ask("tools/call", R"({"name":"list_tags","arguments":{"a":1}})");
  ASSERT_TRUE(current.result);
  // The fake router's answer repeats the tool name and its arguments, which shows that the call
  // reached it. The quotes are escaped because the result is JSON text.
  EXPECT_NE(current.result->find(R"(list_tags {\"a\":1})"), std::string::npos) << *current.result;
}

TEST(FormerNames, ToolCallsWithoutANameOrWithArgumentsThatAreNoObjectAreRefused) {
  HandlerHarness h;
  EXPECT_EQ(h.ask("tools/call", R"({"arguments":{}})").error->code, -32602);
  // echo is a tool this router answers, as the call below shows, so the refusal comes from the
  // array alone.
  EXPECT_EQ(h.ask("tools/call", R"({"name":"echo","arguments":[1]})").error->code, -32602);
  // Absent or null arguments are an empty object.
  EXPECT_NE(h.ask("tools/call", R"({"name":"echo","arguments":null})").result->find(R"(echo {})"),
            std::string::npos);
}

TEST(ServerInfo, InstructionsEndWithTheFormerNamesNote) {
  const std::string text = server::instructions();
  // The three sizes must agree: 1980 bytes of base text, 2 line breaks and 1043 bytes of note make
  // 3025. A change of wording has to update the sizes it touches.
  EXPECT_EQ(text.size(), 3025u);
  // This wording is shorter than the one in kFormerRows, for example plain save_note without the
  // upsert hint, so a changed replacement may need an edit in both places.
  const std::string note =
      "Renamed in v2 (calling an old name returns invalid_params naming its replacement): add_note -> "
      "save_note; "
      "add_tag_members -> save_tag; compare_to_benchmark -> get_performance with include=[\"benchmark\"]; "
      "create_tag -> save_tag; get_allocation -> get_portfolio with allocation=[dimension]; get_cost_basis "
      "-> "
      "list_holdings with include_lots=true; get_earnings_calendar -> get_earnings with portfolio=true; "
      "get_fundamentals -> get_company; get_performance_metrics -> get_performance with "
      "include=[\"metrics\"]; "
      "get_portfolio_returns -> get_performance with include=[\"returns\"]; get_portfolio_summary -> "
      "get_portfolio; get_sector_profile -> get_company; get_security -> get_company with "
      "sections=[\"in_portfolio\"]; get_ui_preferences -> get_app_state; get_valuation_series -> "
      "get_performance with include=[\"valuation_series\"]; list_accounts -> get_portfolio with "
      "include=[\"accounts\"]; list_tags -> get_portfolio with include=[\"tags\"]; list_ui_surfaces -> "
      "get_app_state; remove_tag_members -> save_tag; update_note -> save_note; update_tag -> save_tag.";
  EXPECT_EQ(note.size(), 1043u);
  // This has to stop the test on failure, because the subtraction below relies on the note and its
  // two line breaks being there.
  ASSERT_TRUE(text.ends_with("\n\n" + note));
  const std::string base = text.substr(0, text.size() - note.size() - 2);
  EXPECT_EQ(base.size(), 1980u);
  EXPECT_TRUE(
      base.starts_with("Vek portfolio access for the machine owner's AI agent.\n\nShape of this surface: "));
  EXPECT_NE(
      base.find("\n\nErrors carry {code,message,retryable}. capability_disabled means the user turned that "
                "tool group off in Vek Settings -> AI Agents; relay it, do not retry it.\n\nFreshness: "),
      std::string::npos);
  EXPECT_TRUE(base.ends_with("and get_financials for the numbers inside."));
  // Seven paragraphs, no line break inside any of them.
  size_t breaks = 0;
  // The step past each match is needed, or find would return the same break again without end.
  for (size_t at = 0; (at = base.find('\n', at)) != std::string::npos; ++at) ++breaks;
  // Seven paragraphs have six gaps of two breaks each, 6 x 2 = 12. The next check rules out a run
  // of three.
  EXPECT_EQ(breaks, 12u);
  EXPECT_EQ(base.find("\n\n\n"), std::string::npos);
}

TEST(ServerInfo, InitializeChangesOnlyTheRevision) {
  const std::string info = to_json_text(server::get_info());
  // Two calls must give the same text, since the tests below use one call as the expectation for
  // another.
  EXPECT_EQ(info, to_json_text(server::get_info()));
  EXPECT_TRUE(
      info.starts_with(R"({"capabilities":{"prompts":{},"tools":{}},"instructions":"Vek portfolio access)"));
  EXPECT_TRUE(info.ends_with(
      R"(","protocolVersion":"2025-11-25","serverInfo":{"name":"vek-agent","version":"0.3.0"}})"));

  auto params = parse_json(R"({"protocolVersion":"2026-07-28","capabilities":{},"clientInfo":{"name":"x"}})");
  auto answer = server::answer_initialize(*params);
  ASSERT_TRUE(answer);
  std::string expected = info;
  // Only the first match is replaced, so the instructions, which come earlier in the text, must
  // not contain this date. Both dates are 10 characters long.
  expected.replace(expected.find("2025-11-25"), 10, "2026-07-28");
  EXPECT_EQ(answer.value().text, expected);
}

TEST(ServerInfo, DiscoveryListsTheRevisionsBesideTheInfo) {
  HandlerHarness h;
  auto a = h.ask("server/discover");
  ASSERT_TRUE(a.result);
  std::string info = to_json_text(server::get_info());
  // Dropping the closing brace lets the extra member be appended. It belongs at the end because
  // supportedVersions sorts after serverInfo in byte order.
  info.pop_back();
  EXPECT_EQ(
      *a.result,
      info + R"(,"supportedVersions":["2024-11-05","2025-03-26","2025-06-18","2025-11-25","2026-07-28"]})");
}

}  // namespace
}  // namespace vek::agent::testing
