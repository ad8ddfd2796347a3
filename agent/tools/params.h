/*
 * Declares the argument records of the tools as plain structs. A static fields template hands the
 * members to a visitor with their JSON keys and texts, so decoding and any other walk share one
 * list, and kRecord carries the record's names and description. RangeParam is the exception: it
 * has no fields list and supplies its own decode and json_schema. SeriesPageParams and
 * SetUiItemParam add a decode that also takes arrays. Members hold what was sent: the defaults,
 * maximums and rules between fields stand in the texts and are not applied by these structs.
 */
#pragma once
// The parameter records the catalogue itself declares. A tool's own issue may add fields;
// the selecting list of the five broad read tools is here already so the listing can
// publish its accepted values.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agent/json_value.h"
#include "agent/tools/record.h"
#include "agent/tools/schema.h"
#include "core/datetime.h"
#include "core/json.h"
#include "core/result.h"

namespace vek::agent::tools {

using record::Absent;
using record::RecordInfo;

// An empty optional means the key was not given, which is not the same as false. The default here
// is true, so code that reads include_surfaces with value_or(false) would turn an omitted key into
// a refusal of the catalog.
struct GetAppStateParams {
  std::optional<bool> include_surfaces;

  static constexpr RecordInfo kRecord{"GetAppStateParams", "vek_agent::tools::app::GetAppStateParams", ""};
  // Self is deduced as const or non-const from the object passed, so one list serves visitors that
  // read and visitors that write. A member left out of this list would never reach a visitor and
  // would keep its initial value after decoding.
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("include_surfaces", s.include_surfaces,
            "Include the full customizable-surface catalog. Default true; set\nfalse when you only want to "
            "know where "
            "the user is.");
  }
};

struct ListHoldingsParams {
  std::optional<std::string> account_id;
  std::optional<std::string> tag;
  std::optional<std::string> ticker;
  // This changes the scope of the figures and not just their detail: if a security is held as 10
  // shares in one account and 5 in another, the totals given beside either holding cover all 15.
  std::optional<bool> include_lots;
  // Unsigned, so a negative page size has no representation; 0 and values above 500 do, and the
  // type does not stop them.
  std::optional<uint32_t> limit;
  std::optional<std::string> cursor;

  static constexpr RecordInfo kRecord{"ListHoldingsParams", "vek_agent::tools::portfolio::ListHoldingsParams",
                                      ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("account_id", s.account_id, "Account id as returned by `get_portfolio`. Omit for all accounts.");
    v.field("tag", s.tag, "Restrict to securities carrying this tag name.");
    v.field("ticker", s.ticker, "Restrict to one security by ticker symbol, e.g. \"VTI\".");
    v.field("include_lots", s.include_lots,
            "Give each holding its security's cost basis across all accounts\n"
            "(`lots`): the stored, broker-reported and ledger-derived totals of\n"
            "every holding of that security, not of this holding alone.\n"
            "Default false.");
    v.field("limit", s.limit,
            "Holdings per page. Default 200, max 500; a page also ends before it\nwould outgrow the answer's "
            "size limit.");
    v.field("cursor", s.cursor,
            "Opaque cursor from the previous page's `page.next_cursor`. Omit for\nthe first page.");
  }
};

// Dates are held as text here, whereas RangeParam turns its two into Date values while decoding. A
// holder of this record therefore cannot assume that start or end is a real date.
struct ListTransactionsParams {
  std::optional<std::string> account_id;
  std::optional<std::string> ticker;
  // An omitted list and an empty one are two states: nullopt stands for all kinds, while [] is a
  // list that names none. The words are plain text, so matching them needs a comparison that
  // ignores case.
  std::optional<std::vector<std::string>> kinds;
  std::optional<std::string> start;
  std::optional<std::string> end;
  std::optional<uint32_t> limit;
  std::optional<std::string> cursor;

  static constexpr RecordInfo kRecord{"ListTransactionsParams",
                                      "vek_agent::tools::portfolio::ListTransactionsParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("account_id", s.account_id, "Account id as returned by `get_portfolio`. Omit for all accounts.");
    v.field("ticker", s.ticker, "Restrict to one security by ticker symbol, e.g. \"VTI\".");
    v.field(
        "kinds", s.kinds,
        "Restrict to these transaction kinds (any of buy, sell, dividend,\nsplit, interest, fee, transfer, "
        "other; case-insensitive). Omit for\nall kinds.");
    v.field("start", s.start, "Inclusive earliest trade date, format YYYY-MM-DD.");
    v.field("end", s.end, "Inclusive latest trade date, format YYYY-MM-DD.");
    v.field("limit", s.limit, "Transactions per page. Default 50, max 200.");
    v.field("cursor", s.cursor,
            "Opaque cursor from the previous page's `page.next_cursor`. Omit for\nthe first page.");
  }
};

struct GetAuditLogParams {
  // There is no cursor beside it, so older entries are reached by a larger limit or by narrowing
  // to one actor, up to the stated maximum of 200.
  std::optional<uint32_t> limit;
  std::optional<std::string> actor;

  static constexpr RecordInfo kRecord{"GetAuditLogParams", "vek_agent::tools::portfolio::GetAuditLogParams",
                                      ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("limit", s.limit, "Entries returned, newest first. Default 50, max 200.");
    v.field("actor", s.actor,
            "Restrict to one actor: \"user\", \"agent\", \"sync\", or \"import\". Use\n\"agent\" to show "
            "the user everything an agent has changed.");
  }
};

// Where compare_companies takes its peers from; the body enforces that exactly one is given.
struct PeersParam {
  // Three optionals can hold none, one or several selectors, so the type itself does not express
  // the rule. An empty PeersParam is a valid C++ value, and telling it from a filled one takes a
  // test of all three members.
  std::optional<std::vector<std::string>> tickers;
  std::optional<std::string> tag;
  std::optional<std::string> related;

  static constexpr RecordInfo kRecord{"PeersParam", "vek_agent::tools::financials::PeersParam",
                                      "Peer-set selector: exactly one variant must be supplied."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("tickers", s.tickers, "An explicit ticker list, max 12 after dedup.");
    v.field("tag", s.tag,
            "A Vek tag name; its member securities become the peer set. Requires\nthe read_portfolio "
            "capability, since tag membership is portfolio data.");
    v.field("related", s.related, "A ticker whose Yahoo related-securities list becomes the peer set.");
  }
};

struct CompareCompaniesParams {
  // Not optional, unlike the members inside it: the peers object is expected to be present, while
  // which of its keys is filled is a separate question.
  PeersParam peers;
  // The default depends on another member: with peers.related "ABC" and no subject, ABC becomes
  // the subject; with peers.tag and no subject there is none.
  std::optional<std::string> subject;
  std::optional<std::vector<std::string>> templates;
  std::optional<bool> include_scatter;
  std::optional<std::string> scatter_x;
  std::optional<std::string> scatter_y;

  static constexpr RecordInfo kRecord{"CompareCompaniesParams",
                                      "vek_agent::tools::financials::CompareCompaniesParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("peers", s.peers, "The peer set: supply exactly one of `tickers`, `tag`, or `related`.");
    v.field("subject", s.subject,
            "Ticker to center the comparison on, marked `is_subject` and sorted\nfirst. Defaults to "
            "`peers.related` when that form is used; otherwise\nthe table has no subject row.");
    v.field("templates", s.templates, "Which comp column sets to render; see the parameter description.");
    v.field("include_scatter", s.include_scatter,
            "Also return the valuation-versus-growth scatter for the same peers.");
    v.field("scatter_x", s.scatter_x,
            "Scatter x axis (a growth measure): \"rev_cagr_3y\" (default),\n\"rev_yoy\", or \"eps_growth\". "
            "Ignored unless `include_scatter`.");
    v.field("scatter_y", s.scatter_y,
            "Scatter y axis (a valuation multiple): \"tev_ebitda\" (default), \"pe\",\n\"ps\", or "
            "\"tev_rev\". Ignored unless `include_scatter`.");
  }
};

struct DeleteNoteParams {
  std::string note_id;

  static constexpr RecordInfo kRecord{"DeleteNoteParams", "vek_agent::tools::notes::DeleteNoteParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    // The only call in these records with two arguments: a visitor's field must accept a missing
    // description as well as a given one.
    v.field("note_id", s.note_id);
  }
};

struct GetPortfolioParams {
  std::optional<std::vector<std::string>> include;
  // nullopt asks for no weights at all, the opposite of kinds in ListTransactionsParams, where an
  // omitted list means everything.
  std::optional<std::vector<std::string>> allocation;
  std::optional<bool> include_tag_members;

  static constexpr RecordInfo kRecord{"GetPortfolioParams", "vek_agent::tools::portfolio::GetPortfolioParams",
                                      ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("include", s.include,
            "Which parts of the snapshot to assemble; see the parameter\ndescription for values.");
    v.field("allocation", s.allocation,
            "Also compute allocation weights for these dimensions: any of\n\"security\", \"account\", "
            "\"asset_class\", \"sector\", \"region\", \"currency\" (by the currency each\nposition is "
            "held in, as the Allocation page groups them). Omit for no\nallocation.");
    v.field("include_tag_members", s.include_tag_members,
            "When the `tags` part is included, list each tag's member securities.\nDefault false.");
  }
};

// A preset label, or a custom window of two dates: a JSON string is always the label
// (checked later, against the range labels), a JSON object with both dates the window.
struct RangeParam {
  // Decides which of the other members count. decode sets either the label alone, leaving both
  // dates at their {} values, or the dates alone, so from and to must not be read while a label is
  // present.
  std::optional<std::string> label;  // none: the custom window
  vek::core::Date from{};
  vek::core::Date to{};

  // There is no fields list beside this: the two forms differ in JSON kind, which a walk over
  // named keys cannot express. json_schema uses the description as the text of the whole choice.
  static constexpr RecordInfo kRecord{
      "RangeParam", "vek_agent::tools::analytics::RangeParam",
      "Range parameter accepted by every analytics tool with a `range` field:\neither a preset/short label "
      "(`\"1y\"`, `\"YTD\"`, ...) parsed via\n`TimeRange::from_label`, or an explicit `{from, to}` custom "
      "window.\nThe label form is tried first and matches a bare JSON string; the custom\nform is tried "
      "second and matches a JSON object whose `{from,to}` becomes the `Custom` range."};
  // Anything else, an object without both dates or a date that does not parse: "data did
  // not match any variant of untagged enum RangeParam".
  static vek::Result<RangeParam, vek::core::json::Error> decode(const JsonValue& v);
  // The generator goes unused: both alternatives are written inline, a string and an object that
  // requires from and to.
  static JsonValue json_schema(schema::Generator& g);
};

// The order granularity, limit, cursor is part of the input format because of the array form:
// ["weekly", 100, "c1"] sets them in that order. A new member needs its place in fields, in the
// positional reads of decode and in the length checks against 3.
struct SeriesPageParams {
  std::optional<std::string> granularity;
  std::optional<uint32_t> limit;
  std::optional<std::string> cursor;

  static constexpr RecordInfo kRecord{
      "SeriesPageParams", "vek_agent::tools::analytics::SeriesPageParams",
      "Pagination and granularity for the `valuation_series` view. Only that\nview paginates; the rest of a "
      "`get_performance` response is bounded."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("granularity", s.granularity, "\"daily\" (default) or \"weekly\".");
    v.field("limit", s.limit, "Points per page. Default 500, max 1000.");
    v.field("cursor", s.cursor,
            "Opaque cursor from the previous page's `valuation_series.page.next_cursor`.");
  }
  // An object by its keys, or an array of the three values in field order.
  static vek::Result<SeriesPageParams, vek::core::json::Error> decode(const JsonValue& v);
};

struct GetPerformanceParams {
  std::optional<std::string> scope;
  // Its meaning comes from scope: for "account" a text such as "a1,a2" names two accounts, and it
  // is held here as one unsplit string.
  std::optional<std::string> id;
  // Two kinds of absence meet here. No range at all makes parse_range choose one year; a range
  // that has no label makes it build a custom window from the two dates. Testing only for a label
  // would lose that difference.
  std::optional<RangeParam> range;
  std::optional<std::vector<std::string>> include;
  std::optional<std::string> benchmark;
  std::optional<SeriesPageParams> series;

  static constexpr RecordInfo kRecord{"GetPerformanceParams",
                                      "vek_agent::tools::analytics::GetPerformanceParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("scope", s.scope, "What to measure: \"portfolio\" (default), \"account\", or \"security\".");
    v.field("id", s.id,
            "Account id from `get_portfolio` when scope is \"account\" (several,\nseparated by commas, "
            "measure those accounts together), or a ticker\nsymbol when scope is \"security\". Ignored for "
            "portfolio scope.");
    v.field("range", s.range,
            "Time window: a preset label like \"1y\" or \"ytd\", or a custom\n`{from, to}` object with "
            "YYYY-MM-DD dates. Default \"1y\".");
    v.field("include", s.include, "Which views to compute; see the parameter description for values.");
    v.field("benchmark", s.benchmark,
            "Benchmark ticker for the `benchmark` view. Default is the configured\nbenchmark.");
    v.field("series", s.series, "Pagination for the `valuation_series` view.");
  }
};

struct GetCompanyParams {
  std::string ticker;
  std::optional<std::vector<std::string>> sections;
  std::optional<bool> refresh;

  static constexpr RecordInfo kRecord{"GetCompanyParams", "vek_agent::tools::company::GetCompanyParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker, "Ticker symbol, e.g. \"AAPL\".");
    v.field("sections", s.sections, "Which sections to assemble; see the parameter description for values.");
    v.field("refresh", s.refresh,
            "When true, bypass the 24h freshness window and refetch (counts\nagainst the research rate "
            "budget). Default false.");
  }
};

struct GetEarningsParams {
  std::optional<std::vector<std::string>> tickers;
  // tickers and portfolio exclude each other, but the struct can hold both or neither. A portfolio
  // set to false is also a present value, so has_value() alone does not tell whether portfolio
  // scope was asked for.
  std::optional<bool> portfolio;
  std::optional<std::string> account_id;
  std::optional<uint32_t> horizon_days;
  std::optional<bool> include_history;

  static constexpr RecordInfo kRecord{"GetEarningsParams", "vek_agent::tools::company::GetEarningsParams",
                                      ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("tickers", s.tickers, "Explicit ticker symbols, max 20. Supply this or `portfolio`, not both.");
    v.field(
        "portfolio", s.portfolio,
        "When true, cover every non-cash holding in the portfolio and sort the\nresult into upcoming and "
        "recently reported. Requires the\nread_portfolio capability. Supply this or `tickers`, not both.");
    v.field("account_id", s.account_id,
            "Account id from `get_portfolio`, to narrow portfolio scope to one\naccount. Ignored unless "
            "`portfolio` is true.");
    v.field("horizon_days", s.horizon_days,
            "How many days ahead count as \"upcoming\". Default 90, max 365.");
    v.field("include_history", s.include_history,
            "Include each ticker's quarterly actual-vs-estimate history. Default\nfalse; the history is "
            "several rows per ticker.");
  }
};

// Where show_in_app takes the user: exactly one of the target fields, with the
// refinements of its kind.
struct ShowTargetParam {
  // view, security, tag, note_id and performance each name a destination; module and
  // research_range refine security, and range refines performance. A count over all members would
  // reject the legitimate pair of security and module, so only the destinations can be counted.
  std::optional<std::string> view;
  std::optional<std::string> security;
  std::optional<std::string> module;
  std::optional<std::string> research_range;
  std::optional<std::string> tag;
  std::optional<std::string> note_id;
  std::optional<bool> performance;
  // A string and not a RangeParam, so this record cannot carry a {from, to} window as
  // GetPerformanceParams can.
  std::optional<std::string> range;

  static constexpr RecordInfo kRecord{"ShowTargetParam", "vek_agent::tools::app::ShowTargetParam",
                                      "Where to take the user. Supply exactly one field."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("view", s.view,
            "A primary view id from `get_app_state.available_views`, e.g.\n\"holdings\" or \"performance\".");
    v.field("security", s.security, "A ticker; opens that security's detail page.");
    v.field("module", s.module,
            "With `security`: scroll to and flash one research module. Ids come\nfrom `get_app_state`'s "
            "`security.modules` surface: \"chart\",\n\"financials\", \"growth_margins\", \"valuation\", "
            "\"peers\", \"estimates\",\n\"filings\", \"ownership\", \"research\", \"key_stats\", \"about\".");
    v.field("research_range", s.research_range,
            "With `security`: set the research range control, one of 1y, 3y, 5y,\n10y, max.");
    v.field("tag", s.tag, "A tag name; opens that tag's detail page.");
    v.field(
        "note_id", s.note_id,
        "A note id from `save_note` or `list_notes`; opens that note. This is\nthe last line of a research "
        "workflow \u2014 \"here is your document, on\nscreen\".");
    v.field("performance", s.performance,
            "Opens the performance view with `range` (a preset label like \"1y\")\nselected. The benchmark "
            "overlay is a stored preference the user owns,\nnot view state, so it is not settable from here. "
            "Pass `benchmark` to\n`get_performance` when you want a different one in the numbers.");
    v.field("range", s.range, "With `performance`: the time window to select. Default \"1y\".");
  }
};

struct ShowInAppParams {
  ShowTargetParam target;

  static constexpr RecordInfo kRecord{"ShowInAppParams", "vek_agent::tools::app::ShowInAppParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("target", s.target, "Where to take the user; supply exactly one of the target fields.");
  }
};

// One item of a surface change: an object, or the pair [id, visible].
struct SetUiItemParam {
  std::string id;
  bool visible = false;

  // The published name is SetUiItem, without Param; decode spells the same name in its error
  // messages, so the two have to change together.
  static constexpr RecordInfo kRecord{"SetUiItem", "vek_agent::tools::app::SetUiItem", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("id", s.id, "Item id from the surface catalog in `get_app_state`.");
    v.field("visible", s.visible, "Whether the item is shown.");
  }
  static vek::Result<SetUiItemParam, vek::core::json::Error> decode(const JsonValue& v);
};

struct SetUiPreferencesParams {
  std::string surface;
  // The list is a complete state and not a patch. By its text, with defaults a, b, c, a list of c
  // and a, both visible, gives the order c, a, b with b hidden. An empty list is still a supplied
  // list, distinct from nullopt.
  std::optional<std::vector<SetUiItemParam>> items;
  std::optional<bool> reset;

  static constexpr RecordInfo kRecord{"SetUiPreferencesParams",
                                      "vek_agent::tools::app::SetUiPreferencesParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("surface", s.surface, "Surface id from `get_app_state`, e.g. \"overview.metrics\".");
    v.field("items", s.items,
            "Full desired state; array order becomes display order. Ids not\nlisted are appended after the "
            "listed items, hidden, in defaults\norder. Mutually exclusive with `reset`.");
    v.field("reset", s.reset, "Reset the surface to its defaults. Mutually exclusive with `items`.");
  }
};

// Arguments reach the decoder keyed by name, so the fields are examined in byte order of
// their names: a wrong `freq` is reported before a missing `ticker`.
struct GetFinancialsParams {
  // Members and the calls in fields are both in name order: freq, metrics, periods, ticker, view.
  // A new key goes in at its sorted place, since the order of the calls decides which of two
  // problems is found first.
  std::optional<std::string> freq;
  std::optional<std::vector<std::string>> metrics;
  // Limits the rows returned and not the history read: a three-year growth rate in the oldest of 8
  // annual rows still needs the figure from three years earlier, which lies outside the 8.
  std::optional<uint32_t> periods;
  std::string ticker;
  std::optional<std::vector<std::string>> view;

  static constexpr RecordInfo kRecord{"GetFinancialsParams",
                                      "vek_agent::tools::financials::GetFinancialsParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field(
        "freq", s.freq,
        "Reporting cadence: \"annual\" (default), \"quarterly\", or \"ttm\". \"ttm\"\nrolls the quarterly "
        "history into trailing-twelve-month windows and\nrequires quarterly history to exist.");
    v.field("metrics", s.metrics,
            "Narrow every view to these metric ids, e.g. [\"revenue\", \"fcf\"]. Omit\nfor the full set. "
            "Statement rows always carry every reported line.");
    v.field(
        "periods", s.periods,
        "How many of the most recent periods to return. Defaults to 8 annual\nor 12 quarterly; max 40. "
        "Growth, margins, and multiples are always\ncomputed over the full stored history and then trimmed "
        "to this\nwindow, so a CAGR is never distorted by the trim.");
    v.field("ticker", s.ticker, "Ticker symbol, e.g. \"AAPL\".");
    v.field("view", s.view, "Which views to compute; see the parameter description for values.");
  }
};

struct ListFilingsParams {
  std::string ticker;
  std::optional<std::vector<std::string>> families;
  // These are filing dates, not the periods the filings cover: a report on a year that ends in
  // December can be filed in the next year and is then found by the later date.
  std::optional<std::string> start;
  std::optional<std::string> end;
  std::optional<uint32_t> limit;
  std::optional<std::string> cursor;

  static constexpr RecordInfo kRecord{"ListFilingsParams", "vek_agent::tools::financials::ListFilingsParams",
                                      ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker, "Ticker symbol, e.g. \"AAPL\".");
    v.field("families", s.families, "Which filing families to include; see the parameter description.");
    v.field("start", s.start, "Inclusive earliest filing date, format YYYY-MM-DD.");
    v.field("end", s.end, "Inclusive latest filing date, format YYYY-MM-DD.");
    v.field("limit", s.limit, "Filings per page. Default 25, max 50.");
    v.field("cursor", s.cursor, "Opaque cursor from the previous page's `page.next_cursor`.");
  }
};

struct GetQuoteParams {
  // A plain vector, so it has no "not given" state as tickers in GetEarningsParams has, yet it can
  // still be empty; the maximum of 20 is not part of the type either.
  std::vector<std::string> tickers;
  std::optional<bool> refresh;

  static constexpr RecordInfo kRecord{"GetQuoteParams", "vek_agent::tools::research::GetQuoteParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("tickers", s.tickers, "Ticker symbols, e.g. [\"VTI\", \"AAPL\"]. Max 20 per call.");
    v.field("refresh", s.refresh,
            "When true, bypass the cache and fetch live quotes (counts against the\nresearch rate budget). "
            "Default false.");
  }
};

struct GetPriceHistoryParams {
  std::string ticker;
  // Both dates are plain strings, so a window has to be stated; ListTransactionsParams and
  // ListFilingsParams leave theirs open through optionals.
  std::string start;
  std::string end;
  std::optional<std::string> interval;
  // Counts bars and not days, so its reach depends on interval: 10 bars cover about ten weeks at
  // "1wk" and ten months at "1mo".
  std::optional<uint32_t> limit;
  std::optional<std::string> cursor;

  static constexpr RecordInfo kRecord{"GetPriceHistoryParams",
                                      "vek_agent::tools::research::GetPriceHistoryParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker, "Ticker symbol, e.g. \"VTI\".");
    v.field("start", s.start, "Inclusive window start date, format YYYY-MM-DD.");
    v.field("end", s.end, "Inclusive window end date, format YYYY-MM-DD.");
    v.field("interval", s.interval, "Bar interval: \"1d\" (default), \"1wk\", or \"1mo\".");
    v.field("limit", s.limit, "Bars per page. Default 500, max 1000.");
    v.field("cursor", s.cursor,
            "Opaque cursor from the previous page's `page.next_cursor`. Omit for\nthe first page.");
  }
};

struct SearchSymbolsParams {
  std::string query;
  std::optional<bool> remote;
  // A cap with no cursor next to it: hits beyond it can be reached only through a larger limit or
  // a narrower query.
  std::optional<uint32_t> limit;

  static constexpr RecordInfo kRecord{"SearchSymbolsParams",
                                      "vek_agent::tools::research::SearchSymbolsParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("query", s.query, "Ticker or company name fragment, e.g. \"vang\" or \"apple\".");
    v.field("remote", s.remote,
            "When true, also search the remote symbol directory (counts against\nthe research rate budget). "
            "Default false: local index only.");
    v.field("limit", s.limit, "Max hits returned. Default 10, max 50.");
  }
};

}  // namespace vek::agent::tools
