/*
 * Assembles what the server tells a client about itself: its capabilities, name and version, the
 * default protocol revision and the text that guides the agent. get_info returns a new value on
 * each call, which its callers then alter: answer_initialize may replace the revision, and
 * discover adds the supported ones. The guiding text is fixed prose, so the tool names, batch
 * limits and range words in it have to be kept in step with the tools by hand.
 */
#include "agent/server/info.h"

#include "agent/server/revision.h"
#include "agent/tools/former_names.h"

namespace vek::agent::server {

namespace {

// Seven paragraphs, one empty line between them; agents read this and act on it.
constexpr std::string_view kBaseInstructions =
    "Vek portfolio access for the machine owner's AI agent.\n"
    "\n"
    "Shape of this surface: tools are analyst intents, not tables. The broad read tools (get_portfolio, "
    "get_performance, get_company, get_financials) each take a sections/include/view array; every accepted "
    "value and its meaning is spelled out in that parameter's own schema description, and each response "
    "echoes "
    "what it served so a partially-failed call is explicit per section rather than lost.\n"
    "\n"
    "Conventions: portfolio data is strictly read-only; writes are limited to notes, tags, and UI "
    "preferences. "
    "Money and quantities are JSON strings, never floats. Timestamps are UTC RFC 3339, dates are YYYY-MM-DD, "
    "tickers are uppercase. range params accept 1d,5d,1mo,3mo,6mo,ytd,1y,3y,5y,all or {from,to}. Account ids "
    "are opaque Vek aliases, stable within this machine.\n"
    "\n"
    "Errors carry {code,message,retryable}. capability_disabled means the user turned that tool group off in "
    "Vek Settings -> AI Agents; relay it, do not retry it.\n"
    "\n"
    "Freshness: research payloads carry fetched_at and a stale flag; stale=true means a refresh was "
    "attempted "
    "and did not succeed, so the data may be outdated. get_quote and get_earnings batch up to 20 tickers per "
    "call; use get_earnings with portfolio=true for portfolio-wide earnings questions.\n"
    "\n"
    "Workflows: this server also serves prompts (prompts/list) - Vek's own research skills, each naming the "
    "tools to call in order and ending by saving the result as a research note and putting it on screen. "
    "Prefer "
    "a skill over improvising a multi-step workflow.\n"
    "\n"
    "Where the data comes from: get_financials, list_filings, and the portfolio tools read local storage, so "
    "they work offline and cost nothing against the research rate budget. get_company, get_quote, "
    "get_price_history, search_symbols, and compare_companies can reach the network. Vek serves the SEC "
    "filing "
    "index but never fetches filing documents - use list_filings for the URLs and your own web tools to read "
    "them, and get_financials for the numbers inside.";

}  // namespace

// The base text ends without a line break, so the two added here leave one empty line before the
// note on former names, as between the other paragraphs.
std::string instructions() { return std::string(kBaseInstructions) + "\n\n" + tools::former_names_note(); }

JsonValue get_info() {
  JsonValue caps = json_object();
  // In MCP the presence of a key announces the feature, and an empty object means no further
  // options. Resources are not announced, although the handler answers resources/list with an
  // empty list.
  set_member(caps, "prompts", json_object());
  set_member(caps, "tools", json_object());
  JsonValue who = json_object();
  set_member(who, "name", json_string(std::string(kServerName)));
  set_member(who, "version", json_string(std::string(kServerVersion)));
  JsonValue info = json_object();
  set_member(info, "capabilities", std::move(caps));
  set_member(info, "instructions", json_string(instructions()));
  // Holds for the initialize answer unless the client names a revision the server knows.
  set_member(info, "protocolVersion", json_string(std::string(kDefaultRevision)));
  set_member(info, "serverInfo", std::move(who));
  return info;
}

}  // namespace vek::agent::server
