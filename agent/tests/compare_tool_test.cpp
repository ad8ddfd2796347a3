// compare_companies over a small stored book and the canned research source: the three
// peer forms, normalisation and the cap, templates, ranks and summaries, the scatter, the
// peers left out, and the record the agent reads.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "agent/tests/company_research.h"
#include "agent/tests/fake_research.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tests/session_harness.h"
#include "agent/tests/stored_rows.h"
#include "agent/tools/compare.h"
#include "agent/tools/current_multiples.h"
#include "agent/tools/schema.h"
#include "core/decimal.h"
#include "data/clock.h"

namespace vek::agent::testing {
namespace {

using vek::core::dec;

// Both the scope's clock and every canned overview's fetched_at take this instant, so a stored
// overview has age zero when a test reads it, and as_of can be checked by equality.
const core::Instant kCompareNow = *core::parse_rfc3339("2026-06-01T12:00:00Z");

// The accession carries the year's last two digits unpadded, so 2021 gives 0000000001-21-000001,
// the number the growth provenance check looks for. A year below 2010 would put a single digit
// there.
std::string annual_revenue(const std::string& symbol, int year, const std::string& revenue) {
  return "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, revenue, source, "
         "accession, fetched_at) VALUES (" +
         q(symbol) + ", 'annual', '" + std::to_string(year) + "-12-31', 'FY" + std::to_string(year) + "', " +
         q(revenue) + ", 'edgar', '0000000001-" + std::to_string(year % 100) + "-000001', " +
         "'2026-01-01T00:00:00Z')";
}

// Id and ticker are separate so that BBB can be stored with the ticker "bbb" and the tag form has
// to normalise it. The name ends in "Inc." while the canned overviews say "Corp", so a test can
// tell which source a row's name came from. A missing ticker is written as a bare NULL, not as a
// quoted string.
std::string peer_security(const std::string& id, const std::optional<std::string>& ticker) {
  return "INSERT INTO securities (id, ticker, cusip, name, security_type, currency, source, kind, region) "
         "VALUES (" +
         q(id) + ", " + (ticker ? q(*ticker) : "NULL") + ", NULL, " + q(id + " Inc.") +
         ", 'stock', 'USD', 'manual', 'held', NULL)";
}

// Five companies: AAA, BBB, CCC and DDD with figures (AAA and BBB tie on P/E), EMPTY
// with none; AAA's related list names bbb and CCC. T01 … T15 carry a market cap only.
std::map<std::string, core::CompanyOverview> market() {
  std::map<std::string, core::CompanyOverview> out;
  // The common members are set before fill runs, so fill may override them. The map key is the
  // symbol as passed, and emplace keeps the first entry if a symbol is added twice.
  auto add = [&](const std::string& symbol, const std::function<void(core::CompanyOverview&)>& fill) {
    core::CompanyOverview o;
    o.symbol = symbol;
    o.name = symbol + " Corp";
    o.fetched_at = kCompareNow;
    fill(o);
    out.emplace(symbol, std::move(o));
  };
  add("AAA", [](auto& o) {
    o.market_cap = dec("3000");
    o.pe_ratio = dec("30");
    o.ev_to_ebitda = dec("20");
    o.price_to_sales = dec("10");
    o.beta = dec("1.234567");
    // "bbb" is in lower case on purpose: the related form must bring it to BBB before fetching, or
    // the canned map has no entry for it.
    o.related = {{"bbb", "B", std::nullopt, core::Currency::USD, std::nullopt},
                 {"CCC", "C", std::nullopt, core::Currency::USD, std::nullopt}};
  });
  add("BBB", [](auto& o) {
    o.market_cap = dec("2000");
    o.pe_ratio = dec("30");
    o.ev_to_ebitda = dec("15");
    o.price_to_sales = dec("4");
    o.beta = dec("1.1");
  });
  add("CCC", [](auto& o) {
    o.market_cap = dec("1000");
    o.pe_ratio = dec("10");
    o.price_to_sales = dec("6");
  });
  add("DDD", [](auto& o) {
    o.market_cap = dec("500");
    o.pe_ratio = dec("5");
    o.price_to_sales = dec("1");
  });
  // EMPTY has an overview without figures, which is not the same as having no overview: it gets a
  // row of null cells, while an unknown symbol such as ZZZ ends up in the skipped list.
  add("EMPTY", [](auto&) {});
  for (int i = 1; i <= 15; ++i) {
    const std::string t = (i < 10 ? "T0" : "T") + std::to_string(i);
    // Each cap equals the symbol's number, so T01 has 1 and T15 has 15. The value i is captured by
    // copy for the fill.
    add(t, [i](auto& o) { o.market_cap = core::Decimal(i); });
  }
  return out;
}

// Each bed owns its own database, canned source and budget, so what one call stores or spends is
// seen only by later calls on the same bed. The clock must stay declared above the budget, whose
// initialiser reads it.
struct CompareBed {
  ReadOnlyDb db;
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::shared_ptr<RateBucket> budget =
      std::make_shared<RateBucket>(clock, kResearchBurst, kResearchPerMinute);
  std::shared_ptr<FakeResearch> source;
  // Both flags are read by scope() at every call and not by the constructor, so a test may set
  // them after building the bed.
  bool read_portfolio = true;
  bool limited = false;

  // The edit runs on the overviews before they are moved into the source, so it is the place to
  // change what the provider states. The revenue rows give AAA 100 to 800 over three years, a
  // factor of 8, which is a doubling each year; BBB has only the two end years, 100 and 125, which
  // is enough for a three-year growth.
  explicit CompareBed(const std::function<void(std::map<std::string, core::CompanyOverview>&)>& edit = {}) {
    FakeResearch::Canned canned;
    canned.overviews = market();
    if (edit) edit(canned.overviews);
    source = std::make_shared<FakeResearch>(std::move(canned));
    // Revenue over four years for AAA and BBB, so both have a three-year growth.
    db.exec_all({annual_revenue("AAA", 2021, "100"), annual_revenue("AAA", 2022, "150"),
                 annual_revenue("AAA", 2023, "200"), annual_revenue("AAA", 2024, "800"),
                 annual_revenue("BBB", 2021, "100"), annual_revenue("BBB", 2024, "125")});
    // The tag "Peers" holds BBB, CCC, a removed security and one without a ticker.
    db.exec_all({peer_security("BBB", "bbb"), peer_security("CCC", "CCC"),
                 peer_security("NOTICKER", std::nullopt),
                 "INSERT INTO tags (id, name, color, description, pinned, sort_order, created_at) VALUES "
                 "('t1', 'Peers', NULL, NULL, 0, NULL, '2024-01-02T10:00:00Z'), "
                 "('t2', 'lonely', NULL, NULL, 0, NULL, '2024-01-02T10:00:00Z')",
                 "INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) VALUES "
                 "('t1', 'security', 'CCC', '2024-01-02T10:00:00Z'), "
                 "('t1', 'security', 'GONE', '2024-01-02T10:00:00Z'), "
                 "('t1', 'security', 'NOTICKER', '2024-01-02T10:00:00Z'), "
                 "('t1', 'security', 'BBB', '2024-01-02T10:00:00Z')"});
  }

  // Builds a fresh scope for each call over the bed's shared pool and source. The budget is handed
  // over only when limited is set; otherwise the scope's budget is left as it was constructed.
  tools::ResearchScope scope() {
    tools::ResearchScope s;
    s.pool = db.pool();
    s.source = source;
    if (limited) s.budget = budget;
    s.now = [] { return kCompareNow; };
    s.read_portfolio = read_portfolio;
    return s;
  }
};

// Turns the callback form into a plain return value. The callback holds a reference to the local
// promise, so this frame has to live until the answer is in, which get() ensures by waiting for
// it. The callback may run only once: a second set_value would throw.
AgentResult<dto::CompareDto> compare(CompareBed& bed, const tools::CompareCompaniesParams& params) {
  std::promise<AgentResult<dto::CompareDto>> p;
  auto f = p.get_future();
  tools::compare_companies_body(bed.scope(), params, CancelToken{},
                                [&](AgentResult<dto::CompareDto> r) { p.set_value(std::move(r)); });
  EXPECT_EQ(f.wait_for(kDeadline), std::future_status::ready);
  return f.get();
}

// The tickers form counts as given even when the list is empty, because the optional is always set
// here. tickers({}) is therefore a different request from a default CompareCompaniesParams, which
// names no form at all.
tools::CompareCompaniesParams tickers(std::vector<std::string> list,
                                      std::optional<std::string> subject = std::nullopt) {
  tools::CompareCompaniesParams p;
  p.peers.tickers = std::move(list);
  p.subject = std::move(subject);
  return p;
}

// Takes the parameters by value and hands back the changed copy, so a variation can be written
// inline in a case table without a named variable.
template <class Set>
tools::CompareCompaniesParams adjusted(tools::CompareCompaniesParams p, Set set) {
  set(p);
  return p;
}

// The comma is written only once something is in the text, so an empty list gives an empty string,
// and empty items at the front leave no trace.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : ",") + i;
  return out;
}

// "subject|source|peers|skipped|templates|row tickers with * on the subject".
std::string outline(const dto::CompareDto& c) {
  // Rows are read from the first table alone, so the answer needs at least one table. The subject
  // appears twice, as the first field and as a star on its row; when it could not be fetched, the
  // first field is still filled but no row has a star.
  std::vector<std::string> skipped, templates, rows;
  for (const auto& s : c.skipped) skipped.push_back(s.ticker + ":" + s.reason.text);
  for (const auto& t : c.tables) templates.push_back(t.template_id.text);
  for (const auto& r : c.tables.front().rows) rows.push_back(r.ticker + (r.is_subject ? "*" : ""));
  return c.subject + "|" + c.peer_source.text + "|" + joined(c.peers) + "|" + joined(skipped) + "|" +
         joined(templates) + "|" + joined(rows);
}

// The names must match those market() builds, so that a ticker left out here is left out by the
// cap and not by a failed fetch.
std::vector<std::string> fifteen() {
  std::vector<std::string> out;
  for (int i = 1; i <= 15; ++i) out.push_back((i < 10 ? "T0" : "T") + std::to_string(i));
  return out;
}

// Every request goes through the same two outcomes: an outline of what was compared, or the code
// and message of the refusal. Both are plain text, so one table holds them all.
TEST(CompareCompanies, ResolvesThePeerSetOrRefusesIt) {
  struct Case {
    const char* name;
    tools::CompareCompaniesParams params;
    std::string want;  // the outline, or the error's code and message
  };
  // Shared by the cases that give two forms, none, or three: the message is the same whichever
  // forms were combined.
  const std::string exactly_one =
      "invalid_params:peers must supply exactly one of 'tickers', 'tag', or 'related'";
  // The name goes in as typed. Matching a tag ignores outer blanks and case, but the not-found
  // message quotes the text as it was given, blanks included.
  auto tag = [](std::string name) {
    tools::CompareCompaniesParams p;
    p.peers.tag = std::move(name);
    return p;
  };
  // Without a subject, the named company becomes the subject and leads its own related list. With
  // another subject, only the related companies join it: related to AAA with subject ddd gives
  // DDD, BBB, CCC, and AAA itself is absent.
  auto related = [](std::string ticker, std::optional<std::string> subject = std::nullopt) {
    tools::CompareCompaniesParams p;
    p.peers.related = std::move(ticker);
    p.subject = std::move(subject);
    return p;
  };
  // The cap is 12 companies and the subject takes one of the places: of 15 tickers alone T01 to
  // T12 stay, and with AAA as subject only T01 to T11 do. The subject is moved to the front and
  // not repeated if it is also listed as a peer. Companies beyond the cap are reported with the
  // reason peer_cap, not dropped silently.
  const std::vector<Case> cases = {
      {"an empty list with a lower-case subject", tickers({}, " aaa "),
       "AAA|tickers|AAA||trading_multiples|AAA*"},
      {"repeats, blanks and empty entries", tickers({"bbb", " AAA ", "", "aaa", "  ", " BBB"}, "aaa"),
       "AAA|tickers|AAA,BBB||trading_multiples|AAA*,BBB"},
      {"15 tickers: 12 compared", tickers(fifteen()),
       "|tickers|T01,T02,T03,T04,T05,T06,T07,T08,T09,T10,T11,T12|T13:peer_cap,T14:peer_cap,T15:peer_cap|"
       "trading_multiples|T01,T02,T03,T04,T05,T06,T07,T08,T09,T10,T11,T12"},
      {"15 tickers and a subject outside them: 11 fit", tickers(fifteen(), "AAA"),
       "AAA|tickers|AAA,T01,T02,T03,T04,T05,T06,T07,T08,T09,T10,T11|T12:peer_cap,T13:peer_cap,T14:peer_cap,"
       "T15:peer_cap|trading_multiples|AAA*,T01,T02,T03,T04,T05,T06,T07,T08,T09,T10,T11"},
      {"tickers and a tag", adjusted(tickers({}), [](auto& p) { p.peers.tag = "Peers"; }), exactly_one},
      {"no form at all", tools::CompareCompaniesParams{}, exactly_one},
      {"all three forms",
       adjusted(tag(""),
                [](auto& p) {
                  // The tag and related are empty strings and the ticker list is empty, yet the
                  // request is refused for naming more than one form: what counts is whether a
                  // member is present, not whether it holds text.
                  p.peers.related = "";
                  p.peers.tickers.emplace();
                }),
       exactly_one},
      {"a tag with blanks and another case; members in membership order", tag("  pEERS "),
       "|tag|CCC,BBB||trading_multiples|CCC,BBB"},
      {"a tag with a subject", adjusted(tag("Peers"), [](auto& p) { p.subject = "BBB"; }),
       "BBB|tag|BBB,CCC||trading_multiples|BBB*,CCC"},
      {"an empty tag", tag("lonely"), "invalid_params:peer set resolved to no tickers"},
      {"no such tag", tag(" Nope "), "not_found:no tag named ' Nope '"},
      {"related in lower case without a subject", related(" aaa"),
       "AAA|related|AAA,BBB,CCC||trading_multiples|AAA*,BBB,CCC"},
      {"related with another subject", related("AAA", "ddd"),
       "DDD|related|DDD,BBB,CCC||trading_multiples|DDD*,BBB,CCC"},
      {"related to a company without data", related("ZZZ"), "invalid_params:yahoo overview empty for ZZZ"},
      {"the subject cannot be fetched", tickers({"AAA", "BBB"}, "zzz"),
       "ZZZ|tickers|AAA,BBB|ZZZ:invalid_params|trading_multiples|AAA,BBB"},
      {"template order and repeats",
       adjusted(tickers({"AAA"}),
                [](auto& p) {
                  // The answer lists trading_multiples before leverage although it was asked for
                  // second, and leverage once although it was asked for twice.
                  p.templates = std::vector<std::string>{"leverage", "trading_multiples", "leverage"};
                }),
       "|tickers|AAA||trading_multiples,leverage|AAA"},
      {"an empty template list", adjusted(tickers({"AAA"}), [](auto& p) { p.templates.emplace(); }),
       "|tickers|AAA||trading_multiples|AAA"},
      {"a template id in capitals",
       adjusted(tickers({"AAA"}), [](auto& p) { p.templates = std::vector<std::string>{"Growth"}; }),
       "invalid_params:unknown templates value 'Growth'; accepted: trading_multiples, growth, profitability, "
       "leverage"},
      {"every peer rejected", tickers({"X1", "x2"}),
       "upstream_error:no company data could be resolved for any requested peer"},
  };
  // A new bed per case keeps overviews fetched for one case from serving the next.
  for (const auto& c : cases) {
    CompareBed bed;
    auto out = compare(bed, c.params);
    if (!out) {
      EXPECT_EQ(std::string(as_str(out.error().code)) + ":" + out.error().message, c.want) << c.name;
      // Of the refusals in this table only an upstream error invites a retry; a bad parameter or a
      // missing tag would fail the same way again.
      EXPECT_EQ(out.error().retryable, out.error().code == ErrorCode::UpstreamError) << c.name;
      continue;
    }
    // A case that expects a refusal but gets an answer fails here too, since its outline cannot
    // equal the error text.
    EXPECT_EQ(outline(*out), c.want) << c.name;
    EXPECT_EQ(out->as_of, kCompareNow) << c.name;
  }
}

TEST(CompareCompanies, TheTagFormNeedsReadPortfolioBeforeAnythingIsRead) {
  CompareBed bed;
  bed.read_portfolio = false;
  tools::CompareCompaniesParams p;
  p.peers.tag = "Peers";
  auto out = compare(bed, p);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), capability_disabled(Capability::ReadPortfolio));
  // No overview was requested from the source, so the refusal came before the peers were fetched.
  EXPECT_EQ(bed.source->counts().overviews, 0u);
  // The other forms do not need it.
  EXPECT_TRUE(compare(bed, tickers({"AAA"})));
}

TEST(CompareCompanies, RanksTiesSummarisesAndLeavesEmptyColumnsNull) {
  CompareBed bed;
  // The subject is given in lower case and apart from the peers, and still takes row 0. That fixes
  // the row numbers used below: EMPTY is row 4.
  auto out = compare(bed, adjusted(tickers({"BBB", "CCC", "DDD", "EMPTY"}, "aaa"), [](auto& p) {
                       p.templates = std::vector<std::string>{"trading_multiples", "leverage"};
                     }));
  ASSERT_TRUE(out) << out.error().message;
  const auto& trading = out->tables[0];
  EXPECT_EQ(trading.columns, (std::vector<std::string>{"Mkt Cap", "P/E", "Fwd P/E", "EV/EBITDA", "P/S"}));
  // Writes a cell as value#rank/rank_of. Ties share the better rank and the next one is skipped:
  // 30, 30, 10, 5 rank 1, 1, 3, 4. The subject counts towards rank_of but a company without the
  // figure does not, hence 4 and not 5. Rank and rank_of are dereferenced whenever a value exists,
  // so this suits only columns where each value is ranked; a cap in a foreign currency has a value
  // and no rank.
  auto column = [](const dto::CompTableDto& t, size_t c) {
    std::vector<std::string> cells;
    for (const auto& r : t.rows) {
      const auto& cell = r.cells[c];
      cells.push_back(cell.value ? cell.value->to_string() + "#" + std::to_string(*cell.rank) + "/" +
                                       std::to_string(*cell.rank_of)
                                 : "-");
    }
    return cells;
  };
  // Gives one column's four summaries in the order min, median, average, max. For P/E the peers'
  // 30, 10 and 5 give 5, 10, 45/3 = 15 and 30; for P/S the sum is 4 + 6 + 1 = 11, and 11/3 becomes
  // 3.6667.
  auto summary = [](const dto::CompTableDto& t, size_t c) {
    std::vector<std::string> out;
    for (const auto* row : {&t.min, &t.median, &t.avg, &t.max})
      out.push_back((*row)[c] ? (*row)[c]->to_string() : "null");
    return out;
  };
  // Rows: AAA (subject), BBB, CCC, DDD, EMPTY.
  EXPECT_EQ(column(trading, 1), (std::vector<std::string>{"30#1/4", "30#1/4", "10#3/4", "5#4/4", "-"}));
  // The summaries are the peers': the subject's 30 is left out.
  EXPECT_EQ(summary(trading, 1), (std::vector<std::string>{"5", "10", "15", "30"}));
  // The peers' 4, 6, 1 (the subject's 10 left out); the average alone is rounded, to four places.
  EXPECT_EQ(summary(trading, 4), (std::vector<std::string>{"1", "4", "3.6667", "6"}));
  // Nobody has a forward P/E.
  EXPECT_EQ(column(trading, 2), (std::vector<std::string>(5, "-")));
  EXPECT_EQ(summary(trading, 2), (std::vector<std::string>(4, "null")));
  // An absent figure still writes all four keys with null, so a reader finds the same members in
  // every cell.
  EXPECT_EQ(compact(trading.rows[4].cells[2]),
            R"({"value":null,"rank":null,"rank_of":null,"derivation":null})");
  EXPECT_EQ(trading.rows[4].name, "EMPTY Corp");

  // Only one peer has a beta: its figure is every summary.
  const auto& leverage = out->tables[1];
  EXPECT_EQ(leverage.columns[2], "Beta");
  EXPECT_EQ(summary(leverage, 2), (std::vector<std::string>{"1.1", "1.1", "1.1", "1.1"}));

  // The subject alone ranks first of one and has no peers to sum up.
  auto alone = compare(
      bed, adjusted(tickers({}, "aaa"), [](auto& p) { p.templates = std::vector<std::string>{"leverage"}; }));
  ASSERT_TRUE(alone);
  // Leverage is the only template asked for here, so it is table 0 and not table 1 as above. Beta
  // keeps its six decimals: cell values are not rounded to four places.
  EXPECT_EQ(column(alone->tables[0], 2), std::vector<std::string>{"1.234567#1/1"});
  EXPECT_EQ(summary(alone->tables[0], 2), (std::vector<std::string>(4, "null")));
}

// A peer whose provider states no P/E reads the one its own page shows, from its stored
// statements at its newest bar, as the window's peer rows read it; a stated one stands.
TEST(CompareCompanies, APeerReadsTheMultiplesItsOwnPageShows) {
  // Only CCC loses its stated P/E; BBB keeps 30, which serves as the control at the end of the
  // test.
  CompareBed bed([](auto& overviews) { overviews.at("CCC").pe_ratio.reset(); });
  const std::string bar =
      "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) VALUES ";
  // One annual statement and one bar are stored: a net income of 100 over 10 diluted shares is 10
  // a share, against a close of 25. The test states no ratio of its own but takes the one the page
  // function returns.
  bed.db.exec_all(
      {"INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, revenue, "
       "net_income, shares_diluted, source, fetched_at) VALUES ('CCC', 'annual', '2025-12-31', "
       "'FY2025', '1000', '100', '10', 'edgar', '2026-01-01T00:00:00Z')",
       bar + "('CCC', '2026-05-29T21:00:00Z', '1', '1', '1', '25', NULL, 1, 'yahoo')"});
  // market() builds a new map on each call, so the edit made for the bed is not in this copy and
  // the P/E has to be cleared again.
  core::CompanyOverview ccc = market().at("CCC");
  ccc.pe_ratio.reset();
  auto page = tools::with_current_multiples(bed.db.pool(), "CCC", ccc);
  ASSERT_TRUE(page) << page.error().message;
  // Guards the comparison further down: two absent values would compare equal, and the test would
  // pass without a multiple having been worked out.
  ASSERT_TRUE(page->pe_ratio) << "the statements price it";

  auto out = compare(bed, tickers({"BBB", "CCC"}, "aaa"));
  ASSERT_TRUE(out) << out.error().message;
  const auto& rows = out->tables.at(0).rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].ticker, "CCC");
  // Row 0 is the subject and the peers follow in the order given, so CCC is row 2; cell 1 is the
  // P/E column.
  EXPECT_EQ(rows[2].cells.at(1).value, page->pe_ratio);
  EXPECT_EQ(rows[1].cells.at(1).value, dec("30")) << "a stated P/E stands";
}

TEST(CompareCompanies, TheScatterIsReadOnlyWhenAskedFor) {
  struct Case {
    const char* name;
    std::optional<bool> include;
    std::optional<std::string> x, y;
    std::string want;  // "x,y:points" (none: no scatter), or the error message
  };
  // A company is plotted only if it has both figures. The default axes need a three-year revenue
  // growth and an EV/EBITDA, which leaves AAA and BBB; pe and ps admit CCC and DDD as well, while
  // EMPTY has neither. If nobody qualifies the scatter is still present, with its axes and no
  // points. Keys are trimmed but must match in case, and a refusal quotes the key untrimmed.
  const std::vector<Case> cases = {
      {"off: the axes are not looked at", false, "bogus", "PS", "none"},
      {"absent is off", std::nullopt, std::nullopt, std::nullopt, "none"},
      {"the defaults", true, std::nullopt, std::nullopt, "rev_cagr_3y,tev_ebitda:AAA*,BBB"},
      {"any key on either axis, trimmed", true, "pe", " ps ", "pe,ps:AAA*,BBB,CCC,DDD"},
      {"no company has both", true, "eps_growth", std::nullopt, "eps_growth,tev_ebitda:"},
      {"a key in capitals", true, std::nullopt, "PS",
       "invalid scatter_y 'PS', expected one of rev_cagr_3y, rev_yoy, eps_growth, tev_ebitda, pe, ps, "
       "tev_rev"},
      {"the x axis is read first", true, " nope", "PS",
       "invalid scatter_x ' nope', expected one of rev_cagr_3y, rev_yoy, eps_growth, tev_ebitda, pe, ps, "
       "tev_rev"},
  };
  for (const auto& c : cases) {
    CompareBed bed;
    auto p = tickers({"BBB", "CCC", "DDD", "EMPTY"}, "AAA");
    p.include_scatter = c.include;
    p.scatter_x = c.x;
    p.scatter_y = c.y;
    auto out = compare(bed, p);
    if (!out) {
      EXPECT_EQ(out.error().message, c.want) << c.name;
      EXPECT_EQ(out.error().code, ErrorCode::InvalidParams) << c.name;
      continue;
    }
    if (!out->scatter) {
      EXPECT_EQ("none", c.want) << c.name;
      // Without a scatter the key itself is missing from the JSON, not written as null.
      EXPECT_EQ(compact(*out).find("scatter"), std::string::npos) << c.name;
      continue;
    }
    std::vector<std::string> points;
    for (const auto& pt : out->scatter->points) points.push_back(pt.ticker + (pt.is_subject ? "*" : ""));
    EXPECT_EQ(out->scatter->x_axis.text + "," + out->scatter->y_axis.text + ":" + joined(points), c.want)
        << c.name;
  }

  CompareBed bed;
  auto p = tickers({"BBB"}, "AAA");
  p.include_scatter = true;
  auto out = compare(bed, p);
  ASSERT_TRUE(out);
  // Point 1 is BBB, after the subject. Its x is a growth rate from a cube root, so the expected
  // text borrows the digits from the answer and pins only the form: figures are written as
  // strings.
  EXPECT_EQ(compact(out->scatter->points[1]),
            R"({"ticker":"BBB","name":"BBB Corp","is_subject":false,"x":")" +
                out->scatter->points[1].x.to_string() + R"(","y":"15"})");
  // The growth column and the x axis are the same figure, with the revenue window as its
  // provenance.
  p.templates = std::vector<std::string>{"growth"};
  auto growth = compare(bed, p);
  ASSERT_TRUE(growth);
  // Row 1 is BBB and cell 1 the three-year growth column; the same parameters still ask for the
  // scatter, but the comparison is with the point of the earlier answer.
  const auto& cell = growth->tables[0].rows[1].cells[1];
  ASSERT_TRUE(cell.value && cell.derivation);
  EXPECT_EQ(*cell.value, out->scatter->points[1].x);
  // The two inputs are the ends of the window, the 2021 and the 2024 revenue, with the filing's
  // accession as the source and the period end as the date.
  ASSERT_EQ(cell.derivation->inputs.size(), 2u);
  EXPECT_EQ(cell.derivation->inputs[0].source, "EDGAR 0000000001-21-000001");
  EXPECT_EQ(cell.derivation->inputs[1].as_of, "2024-12-31");
}

TEST(CompareCompanies, APeerTheFetchRefusesIsSkippedAndTheRestCompared) {
  CompareBed bed;
  bed.limited = true;
  // AAA and BBB are stored fresh and cost nothing; CCC would need a token, and none is left.
  for (const auto& symbol : {"AAA", "BBB"}) bed.db.exec(overview_row(market().at(symbol)));
  // Takes tokens until one is refused. The bucket runs on the bed's manual clock, which nothing
  // here advances, so it is not refilled before the calls below.
  while (!bed.budget->try_take()) {}
  auto p = tickers({"ccc", "bbb"}, "AAA");
  p.include_scatter = true;
  p.scatter_x = "pe";
  p.scatter_y = "ps";
  auto out = compare(bed, p);
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_EQ(outline(*out), "AAA|tickers|AAA,BBB|CCC:rate_limited|trading_multiples|AAA*,BBB");
  // rfind with position 0 tests only the start of the message, leaving the rest of its wording
  // free.
  EXPECT_EQ(out->skipped[0].message.rfind("research rate limit exceeded", 0), 0u) << out->skipped[0].message;
  ASSERT_EQ(out->scatter->points.size(), 2u);
  EXPECT_EQ(bed.source->counts().overviews, 0u);

  // A whole failed read fails the call.
  tools::CompareCompaniesParams related;
  // The related list comes from CCC's own overview, so when that read is refused there is no peer
  // set to go on with, and the call fails instead of skipping one company.
  related.peers.related = "CCC";
  auto refused = compare(bed, related);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ErrorCode::RateLimited);
}

// Raw caps in two currencies are no comparison: the cap column's summaries take the caps in
// the subject's currency only, and the answer says which currency and how many were left out.
TEST(CompareCompanies, TheCapSummariesTakeOneCurrencyAndSayHowManyWereLeftOut) {
  // The lambda's parameter hides the function market(). BBB already exists in the map, so the
  // subscript changes its entry and adds none.
  CompareBed bed([](auto& market) { market["BBB"].currency = core::Currency::GBP; });
  auto out = compare(bed, tickers({"BBB", "CCC", "DDD"}, "aaa"));
  ASSERT_TRUE(out) << out.error().message;
  const auto& t = out->tables[0];
  // The decimals are normalised first, so trailing zeros from an average do not matter to the
  // comparison.
  auto summary = [&](size_t c) {
    std::string line;
    for (const auto* row : {&t.min, &t.median, &t.avg, &t.max})
      line += ((*row)[c] ? (*row)[c]->normalize().to_string() : "null") + " ";
    return line;
  };
  // Caps AAA $3000 (the subject, not summed), BBB £2000, CCC $1000, DDD $500: the pound cap
  // is left out.
  EXPECT_EQ(summary(0), "500 750 750 1000 ");
  EXPECT_EQ(t.summary_currency[0], std::optional<std::string>("USD"));
  EXPECT_EQ(t.summary_left_out[0], 1u);
  // A cap in another currency is taken out of the ranking as well as the summaries.
  EXPECT_FALSE(t.rows[1].cells[0].rank);
  EXPECT_EQ(t.rows[1].cells[0].value, dec("2000"));  // its figure stays in its row
  // A ratio sums up every peer: P/E 30, 10, 5.
  EXPECT_EQ(summary(1), "5 10 15 30 ");
  EXPECT_EQ(t.summary_currency[1], std::nullopt);
  EXPECT_EQ(t.summary_left_out[1], 0u);
  const std::string text = compact(*out);
  // Both lists hold one entry per column, in column order: null and 0 where the column is a ratio
  // and needs no common currency.
  EXPECT_NE(text.find(R"("summary_currency":["USD",null,null,null,null],"summary_left_out":[1,0,0,0,0])"),
            std::string::npos)
      << text;
}

TEST(CompareCompanies, TheRecordWritesEveryKeyButAnAbsentScatter) {
  CompareBed bed;
  tools::CompareCompaniesParams p;
  p.peers.tag = "peers";
  auto out = compare(bed, p);
  ASSERT_TRUE(out);
  const std::string text = compact(*out);
  // Checks the opening of the record, so the order of the keys counts as well. No subject is
  // written as an empty string, not as null. The name "CCC Corp" comes from the overview, although
  // the tagged security is stored as "CCC Inc.", and its cap of 1000 ranks second of two behind
  // BBB's 2000.
  EXPECT_EQ(
      text.rfind(
          R"({"subject":"","peer_source":"tag","peers":["CCC","BBB"],"tables":[{"template":)"
          R"("trading_multiples","columns":["Mkt Cap","P/E","Fwd P/E","EV/EBITDA","P/S"],"rows":[)"
          R"({"ticker":"CCC","name":"CCC Corp","is_subject":false,"currency":"USD","cells":[{"value":"1000","rank":2,)"
          R"("rank_of":2,"derivation":{"label":"Mkt Cap","formula":"Yahoo quoteSummary reported )"
          R"(value","inputs":[{"name":"Mkt Cap","value":)",
          0),
      0u)
      << text;
  // Without a subject both companies count as peers: caps of 1000 and 2000 have the median 1500,
  // P/E 10 and 30 give 20, and P/S 6 and 4 give 5. Only BBB has an EV/EBITDA, so its 15 stands
  // alone.
  EXPECT_NE(text.find(R"("min":["1000","10",null,"15","4"],"median":["1500","20",null,"15","5"],)"),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with(R"(,"skipped":[],"as_of":"2026-06-01T12:00:00+00:00"})")) << text;

  // The published schema admits what the tool writes: any axis key on either axis, every
  // refusal code as a reason, and a scatter that may be left out.
  const std::string schema = to_json_text(*schema::output_schema<dto::CompareDto>());
  for (
      const char* piece :
      {R"("x_axis":{"description":"Growth axis plotted on x, e.g. `rev_cagr_3y`.","enum":["rev_cagr_3y",)"
       R"("rev_yoy","eps_growth","tev_ebitda","pe","ps","tev_rev"],"type":"string"})",
       R"("rate_limited")",
       R"("required":["subject","peer_source","peers","tables","skipped","as_of"],"type":"object"})",
       R"("avg":{"items":{"type":["string","null"]},"type":"array"})",
       R"("rank":{"description":"1-based rank within the column, largest value first, and the count of\nranked )"
       R"(rows. Ties share a rank.","format":"uint32","minimum":0,"type":["integer","null"]})"})
    EXPECT_NE(schema.find(piece), std::string::npos) << piece << "\n" << schema;
}

}  // namespace
}  // namespace vek::agent::testing
