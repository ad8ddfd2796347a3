// get_company and get_earnings over a small stored book, stored overviews and the canned
// research source: the sections and their outcomes, the user's position, the two forms
// of the earnings listing with their horizon and order, and the records they answer.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/tests/company_research.h"
#include "agent/tests/fake_research.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tests/session_harness.h"
#include "agent/tests/stored_rows.h"
#include "agent/tools/company.h"
#include "core/decimal.h"
#include "data/clock.h"
#include "data/tests/temp_dir.h"

namespace vek::agent::testing {
namespace {

using namespace std::chrono_literals;
using vek::core::dec;

// The tools' present moment for the whole suite. Overview ages, horizons and expected dates are
// all counted from this noon, so changing it moves expected values such as "2026-06-04" further
// down.
const core::Instant kCompanyNow = *core::parse_rfc3339("2026-06-01T12:00:00Z");

// Uses one string as both id and ticker, which lets the tests name a security by its ticker in
// holdings, quotes, tags and notes. An empty name becomes the id plus " Inc.".
std::string held_security(const std::string& id, const std::string& type = "stock",
                          const std::string& name = "") {
  return "INSERT INTO securities (id, ticker, cusip, name, security_type, currency, source, kind, region) "
         "VALUES (" +
         q(id) + ", " + q(id) + ", NULL, " + q(name.empty() ? id + " Inc." : name) + ", " + q(type) +
         ", 'USD', 'manual', 'held', NULL)";
}

std::string brokerage_account(const std::string& id) {
  return "INSERT INTO accounts (id, institution, account_type, nickname, linked_via, created_at, "
         "cash_balance, cash_currency, source, display_name, color, tracking, account_number) VALUES (" +
         q(id) +
         ", 'Bank', 'brokerage', NULL, 'manual', '2024-01-02T10:00:00Z', '0', 'USD', 'manual', NULL, "
         "NULL, 'ledger', NULL)";
}

// The row id is account-security, for example "a1-MSFT", and later UPDATE statements find the row
// by it. The basis is the cost of the whole position, not of one share, and it goes into the JSON
// as written, so it must be plain decimal text.
std::string position(const std::string& account, const std::string& security, const std::string& quantity,
                     const std::string& basis) {
  return "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source, "
         "basis_reported) VALUES (" +
         q(account + "-" + security) + ", " + q(account) + ", " + q(security) + ", " + q(quantity) +
         ", '{\"amount\":\"" + basis + "\",\"currency\":\"USD\"}', '2026-05-29T21:00:00Z', 'manual', NULL)";
}

std::string quote_at_close(const std::string& security, const std::string& last) {
  return "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, previous_close) "
         "VALUES (" +
         q(security) + ", '2026-05-29T21:00:00Z', " + q(last) + ", NULL, NULL, '0', 'yahoo', NULL)";
}

// Estimates, ownership, related companies and earnings stay unset, so this also stands for a
// company about which the provider publishes next to nothing.
core::CompanyOverview plain_overview(const std::string& symbol, core::Instant fetched_at = kCompanyNow) {
  core::CompanyOverview o;
  o.symbol = symbol;
  o.name = symbol + " Corp";
  o.fetched_at = fetched_at;
  return o;
}

// The overview of AAPL with every section filled.
core::CompanyOverview full_overview(core::Instant fetched_at) {
  auto o = plain_overview("AAPL", fetched_at);
  o.exchange = "NMS";
  // Deliberately different from the latest close of 191.25 that the estimates test stores, so a
  // price taken from the wrong place shows up in the answer.
  o.prev_close = dec("189.50");
  // The trailing zeros matter: the profile test expects "1.2400" back, which a detour through a
  // floating-point number would lose.
  o.beta = dec("1.2400");
  o.employees = 161000;
  core::AnalystEstimates e;
  e.target_mean = dec("210.0");
  e.analyst_count = 38;
  e.trend = {{"0q", core::Date(std::chrono::year{2026} / 6 / 30), dec("1.52"), std::nullopt, std::nullopt,
              std::nullopt, dec("0.12")}};
  o.estimates = e;
  // Fractions, as the overview stores them. The tool answers percent, so 0.0170 is expected as
  // "1.70" and 0.6100 as "61.00".
  o.ownership = core::OwnershipSummary{dec("0.0170"), dec("0.6100"), std::nullopt, 6200};
  o.net_insider = core::NetInsiderActivity{"6m", 100, 5100, -5000, dec("-0.0001")};
  o.related = {{"MSFT", "Microsoft", dec("415.10"), core::Currency::USD, dec("0.8")}};
  return o;
}

// Everything one call needs: a database, a research source, a token budget and a config folder. A
// test first stores rows, fills the canned answers and sets the flags, then calls a tool through
// company() or earnings(), which build a new scope each time. State left by one call, such as a
// refreshed overview or a spent token, is there for the next call on the same bed.
struct CompanyBed {
  ReadOnlyDb db;
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  // Must be declared after clock, because members are initialised in declaration order and the
  // bucket is built from it. No test here advances that clock, so exact token counts can be
  // asserted.
  std::shared_ptr<RateBucket> budget =
      std::make_shared<RateBucket>(clock, kResearchBurst, kResearchPerMinute);
  FakeResearch::Canned canned;
  std::shared_ptr<FakeResearch> source;
  // Read on each call to scope(), so a test can withdraw the capability halfway and keep its
  // stored rows.
  bool read_portfolio = true;
  // When false, the scope's budget is left unset, for tests that fetch many tickers and are not
  // about rate limits.
  bool limited = true;
  // No settings: the base currency is the default, whatever the machine's configuration.
  data::testing::TempDir config;

  // Builds the source from the canned answers, so those are filled first. Tests call it themselves
  // when they need the source before the first tool call, for instance to make it fail.
  void go_live() { source = std::make_shared<FakeResearch>(canned); }
  tools::ResearchScope scope() {
    // The source is created once and then kept, so its fetch counts add up over the calls on a
    // bed. It also means that source is non-null after any call, even a refused one, and counts()
    // can be read.
    if (!source) go_live();
    tools::ResearchScope s;
    s.pool = db.pool();
    s.source = source;
    if (limited) s.budget = budget;
    // The tools' time comes from this constant and the budget's from the manual clock. Moving one
    // does not move the other.
    s.now = [] { return kCompanyNow; };
    s.read_portfolio = read_portfolio;
    s.config_folder = config.path();
    return s;
  }
};

// Turns the callback form of a tool body into a plain return value. R appears in no parameter, so
// callers must name it, while P and Body are deduced.
template <class R, class P, class Body>
AgentResult<R> call_body(CompanyBed& bed, const P& params, Body body) {
  std::promise<AgentResult<R>> p;
  auto f = p.get_future();
  // The callback holds the local promise by reference, so it has to run before this function
  // returns, and exactly once: a second set_value would throw.
  body(bed.scope(), params, CancelToken{}, [&](AgentResult<R> r) { p.set_value(std::move(r)); });
  // The callback may come from another thread, hence the wait. A missed deadline is recorded as a
  // test failure here, ahead of reading the result.
  EXPECT_EQ(f.wait_for(kDeadline), std::future_status::ready);
  return f.get();
}

// No list and an empty list are different inputs, and both are passed on as they are, so the tests
// can show that the tool treats them alike.
AgentResult<dto::CompanyDto> company(CompanyBed& bed, const std::string& ticker,
                                     std::optional<std::vector<std::string>> sections = std::nullopt,
                                     bool refresh = false) {
  tools::GetCompanyParams p;
  p.ticker = ticker;
  p.sections = std::move(sections);
  p.refresh = refresh;
  return call_body<dto::CompanyDto>(bed, p, &tools::get_company_body);
}

AgentResult<dto::EarningsDto> earnings(CompanyBed& bed, const tools::GetEarningsParams& p) {
  return call_body<dto::EarningsDto>(bed, p, &tools::get_earnings_body);
}

// "section:status" or "section:status:code:message".
std::vector<std::string> statuses(const dto::CompanyDto& c) {
  std::vector<std::string> out;
  for (const auto& s : c.sections) {
    std::string line = s.section + ":" + std::string(selectors::as_str(s.status));
    // A served section has no code and gives "profile:ok". A failed one gives, for example,
    // "ownership:error:not_found:no ownership data published for 'THIN'".
    if (s.code) line += ":" + *s.code + ":" + s.message.value_or("");
    out.push_back(line);
  }
  return out;
}

TEST(GetCompany, SectionsResolveInRegistryOrderAndOnlyServedOnesAreWritten) {
  struct Case {
    const char* name;
    std::string ticker;
    std::optional<std::vector<std::string>> sections;
    std::vector<std::string> want;  // statuses, or the call's error message
    size_t fetches = 0;
  };
  // The blank ticker contains an ideographic space, U+3000, so the trimming must cover more than
  // ASCII blanks. Its section name is invalid too, and the expected message shows which check
  // comes first.
  const std::vector<Case> cases = {
      {"padded lower-case ticker, default section", "  aapl ", std::nullopt, {"profile:ok"}},
      {"empty list is the default", "AAPL", std::vector<std::string>{}, {"profile:ok"}},
      {"repeats and caller order fold into registry order",
       "AAPL",
       std::vector<std::string>{"related", "profile", "related"},
       {"profile:ok", "related:ok"}},
      {"values are matched exactly",
       "AAPL",
       std::vector<std::string>{"Profile"},
       {"unknown sections value 'Profile'; accepted: profile, estimates, ownership, related, in_portfolio"}},
      {"a blank ticker is refused before the sections",
       " \u3000 ",
       std::vector<std::string>{"nope"},
       {"ticker must not be empty"}},
      {"every section",
       "AAPL",
       std::vector<std::string>{"in_portfolio", "ownership", "estimates", "related", "profile"},
       {"profile:ok", "estimates:ok", "ownership:ok", "related:ok", "in_portfolio:ok"}},
  };
  for (const auto& c : cases) {
    // A new bed for each case keeps the fetch count of one case out of the next.
    CompanyBed bed;
    bed.db.exec_all({held_security("AAPL"), overview_row(full_overview(kCompanyNow - 1h))});
    auto out = company(bed, c.ticker, c.sections);
    if (!out) {
      // The message is wrapped in a one-element list to compare with want. A case that should have
      // been served but failed therefore also fails here, since its statuses cannot equal an error
      // message.
      EXPECT_EQ(std::vector<std::string>{out.error().message}, c.want) << c.name;
      EXPECT_EQ(out.error().code, ErrorCode::InvalidParams) << c.name;
      continue;
    }
    EXPECT_EQ(out->ticker, "AAPL") << c.name;
    EXPECT_EQ(statuses(*out), c.want) << c.name;
    // The stored overview is an hour old and still fresh, so even a call for every section is
    // answered without asking the source.
    EXPECT_EQ(bed.source->counts().overviews, 0u) << c.name;
    // A section is written exactly when it was served.
    const std::string text = compact(*out);
    for (const char* key : {"profile", "estimates", "ownership", "related", "in_portfolio"}) {
      // Expected statuses start with the section name and a colon, so the key is looked up by that
      // prefix.
      const bool asked = std::find_if(c.want.begin(), c.want.end(), [&](const std::string& s) {
                           return s.rfind(std::string(key) + ":", 0) == 0;
                         }) != c.want.end();
      // The colon after the closing quote restricts the match to object keys. The same word also
      // occurs as a value, in "section":"profile", and must not count.
      EXPECT_EQ(text.find("\"" + std::string(key) + "\":") != std::string::npos, asked) << c.name << key;
    }
  }
}

TEST(GetCompany, TheProfileAndEstimatesCarryTheOverviewsOwnText) {
  CompanyBed bed;
  bed.db.exec_all(
      {held_security("AAPL"),
       "INSERT INTO sector_profiles (security_id, fetched_at, coverage, payload_json) VALUES ('AAPL', "
       "'2026-05-01T00:00:00Z', 'full', '{\"coverage\":\"Full\",\"entries\":[{\"sector\":"
       "\"CommunicationServices\",\"industry\":\"Devices\",\"weight\":\"1.00\"}]}')",
       overview_row(full_overview(kCompanyNow - 1h))});
  // Without a stored price the security page reads the targets against none, and so does the
  // agent: not the overview's previous close, a day behind the page's.
  auto unpriced = company(bed, "AAPL", std::vector<std::string>{"estimates"});
  ASSERT_TRUE(unpriced) << unpriced.error().message;
  // The overview does carry a previous close of 189.50 at this point, so a fallback to it would be
  // caught.
  EXPECT_EQ(unpriced->estimates->current_price, std::nullopt);
  bed.db.exec_all(
      {"INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) VALUES "
       "('AAPL', '2026-05-28T20:00:00Z', '189', '190', '188', '189.50', 10, 'yahoo'), "
       "('AAPL', '2026-05-29T20:00:00Z', '190', '192', '189', '191.25', 10, 'yahoo')"});
  auto out = company(bed, "AAPL", std::vector<std::string>{"profile", "estimates", "ownership"});
  ASSERT_TRUE(out) << out.error().message;
  // Of the two stored closes the later one, 191.25, is the current price. Estimates that were not
  // published are written as null instead of being left out, and decimals keep their digits, as in
  // "210.0".
  EXPECT_EQ(
      compact(*out->estimates),
      R"({"target_low":null,"target_mean":"210.0","target_high":null,"current_price":"191.25",)"
      R"("analyst_count":38,"recommendation_mean":null,"recommendation_key":null,"trend":[{"period":"0q",)"
      R"("end_date":"2026-06-30","eps_avg":"1.52","eps_low":null,"eps_high":null,"revenue_avg":null,)"
      R"("growth":"0.12"}]})");
  // A reference into out, the answer given before any statements are stored. The later call has
  // its own variable, so p goes on describing the earlier state.
  const auto& p = *out->profile;
  EXPECT_EQ(p.currency, "USD");
  EXPECT_EQ(p.beta->to_string(), "1.2400");
  EXPECT_EQ(p.week52_high, std::nullopt);
  // The provider states no market cap nor share count: none without statements, then the
  // latest quarter's diluted shares at the previous close, as the page's key statistics.
  EXPECT_EQ(p.market_cap, std::nullopt);
  EXPECT_EQ(p.shares_outstanding, std::nullopt);
  // The newer quarter is inserted first, so taking the last row inserted would pick the wrong
  // share count.
  bed.db.exec_all(
      {"INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, shares_diluted, "
       "source, fetched_at) VALUES ('AAPL', 'quarterly', '2026-03-31', 'Q1', '100', 'edgar', "
       "'2026-04-30T00:00:00Z'), ('AAPL', 'quarterly', '2025-12-31', 'Q4', '90', 'edgar', "
       "'2026-01-30T00:00:00Z')"});
  auto filled = company(bed, "AAPL", std::vector<std::string>{"profile"});
  ASSERT_TRUE(filled) << filled.error().message;
  // 100 shares at the overview's previous close of 189.50 make 18950.00. The older quarter's 90
  // shares would give 17055.00, and the stored close of 191.25 would give 19125.00.
  EXPECT_EQ(filled->profile->market_cap, dec("18950.00"));
  EXPECT_EQ(filled->profile->shares_outstanding, 100u);
  // The stored sector name "CommunicationServices" is answered in snake case, while the industry
  // text and the weight's digits pass through unchanged.
  EXPECT_EQ(compact(p.sector_weights),
            R"([{"sector":"communication_services","industry":"Devices","weight":"1.00"}])");
  // Every `_pct` in percent, the provider's fractions two places on: the ownership card's
  // "1.70%", never 0.0170 under a name that elsewhere means percent.
  EXPECT_NE(compact(*out).find(R"("net_insider":{"period":"6m","buy_shares":100,"sell_shares":5100,)"
                               R"("net_shares":-5000,"net_pct":"-0.01"},"short_interest":null)"),
            std::string::npos);
  EXPECT_NE(
      compact(*out).find(R"("insiders_pct":"1.70","institutions_pct":"61.00","institutions_float_pct":null)"),
      std::string::npos);
  EXPECT_EQ(*out->fetched_at, kCompanyNow - 1h);
  EXPECT_FALSE(out->stale);

  // An unknown security still has a profile, without sector weights.
  bed.db.exec("DELETE FROM securities");
  // The overview row is still stored under its symbol, so the profile does not depend on the
  // securities table. What goes missing is the sector weights, which are keyed by security.
  auto unknown = company(bed, "AAPL");
  ASSERT_TRUE(unknown);
  EXPECT_TRUE(unknown->profile->sector_weights.empty());
}

TEST(GetCompany, MissingEstimatesOrOwnershipFailOnlyTheirSection) {
  CompanyBed bed;
  auto o = plain_overview("THIN", kCompanyNow - 2h);
  // Fund holders and insider transactions alone are no ownership picture.
  o.funds = {{"Index Fund", 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
  o.insider_transactions = {
      {"A. Person", std::nullopt, "Sale at price 10.00", 5, std::nullopt, std::nullopt}};
  bed.db.exec_all({overview_row(o)});
  auto out = company(bed, "thin", std::vector<std::string>{"estimates", "ownership", "related", "profile"});
  ASSERT_TRUE(out);
  // No related companies is a valid answer, an empty list with status ok, whereas missing
  // estimates or ownership are a not_found error of their own section. The call itself succeeds
  // either way.
  EXPECT_EQ(statuses(*out), (std::vector<std::string>{
                                "profile:ok",
                                "estimates:error:not_found:no analyst estimates published for 'THIN'",
                                "ownership:error:not_found:no ownership data published for 'THIN'",
                                "related:ok",
                            }));
  EXPECT_FALSE(out->estimates || out->ownership);
  EXPECT_EQ(compact(*out->related), "[]");
}

TEST(GetCompany, AnOverviewThatCannotBeServedFailsEverySectionButThePosition) {
  CompanyBed bed;
  // NEW has a position but no stored overview, so the company sections need a fetch and the
  // position does not.
  bed.db.exec_all({brokerage_account("a1"), held_security("NEW"), position("a1", "NEW", "3", "30.00")});
  // Empties the bucket before the call. The manual clock stands still, so no token comes back in
  // the meantime and the stated wait of 2s is exact.
  while (!bed.budget->try_take()) {}
  auto out = company(bed, "NEW", std::vector<std::string>{"in_portfolio", "related", "profile"});
  ASSERT_TRUE(out);
  const std::string limited = ":error:rate_limited:research rate limit exceeded, retry after 2s";
  // Each section that draws on the overview repeats the same failure, and the position is still
  // read from the database.
  EXPECT_EQ(statuses(*out),
            (std::vector<std::string>{"profile" + limited, "related" + limited, "in_portfolio:ok"}));
  EXPECT_EQ(out->fetched_at, std::nullopt);
  EXPECT_FALSE(out->stale);
  EXPECT_EQ(out->in_portfolio->quantity.to_string(), "3");
}

TEST(GetCompany, RefreshCostsATokenAndAFailedRefreshServesTheStaleCopy) {
  CompanyBed bed;
  // The two ages fall on either side of the freshness limit: one hour is served as it is, thirty
  // hours makes the tool try to fetch again.
  bed.db.exec_all({overview_row(full_overview(kCompanyNow - 1h)),
                   overview_row(plain_overview("OLD", kCompanyNow - 30h))});
  bed.canned.overviews["AAPL"] = full_overview(kCompanyNow);
  bed.go_live();
  auto cached = company(bed, "AAPL");
  ASSERT_TRUE(cached);
  // A fresh stored copy costs nothing, so the bucket is still full.
  EXPECT_EQ(bed.budget->tokens(), double(kResearchBurst));
  auto refreshed = company(bed, "AAPL", std::nullopt, true);
  ASSERT_TRUE(refreshed);
  // The canned copy is stamped with the present moment and the stored one an hour earlier, so this
  // proves that the answer came from the source.
  EXPECT_EQ(*refreshed->fetched_at, kCompanyNow);
  EXPECT_EQ(bed.budget->tokens(), double(kResearchBurst - 1));

  bed.source->fail_with(AgentError{"network error: boom", true, ErrorCode::UpstreamError});
  // No refresh is asked for here. The copy's age alone leads to the fetch, and the source now
  // fails.
  auto old = company(bed, "OLD");
  ASSERT_TRUE(old);
  // The failed fetch does not show in the section status. The caller learns of it from the stale
  // flag and the old fetched_at.
  EXPECT_EQ(statuses(*old), std::vector<std::string>{"profile:ok"});
  EXPECT_TRUE(old->stale);
  EXPECT_EQ(*old->fetched_at, kCompanyNow - 30h);
}

TEST(GetCompany, ThePositionSumsEveryAccountAndNeedsReadPortfolio) {
  CompanyBed bed;
  // AAPL's two positions cancel out: 10 and -10 shares leave 0, while the costs of 1000.00 and
  // -900.00 leave 100.00. MSFT is the ordinary case, held in one account and quoted.
  bed.db.exec_all({
      brokerage_account("a1"),
      brokerage_account("a2"),
      held_security("AAPL"),
      held_security("MSFT"),
      position("a1", "AAPL", "10", "1000.00"),
      position("a2", "AAPL", "-10", "-900.00"),
      position("a1", "MSFT", "2.5", "700"),
      quote_at_close("MSFT", "410.20"),
      "INSERT INTO tags (id, name, color, description, pinned, sort_order, created_at) VALUES "
      "('t1', 'core', 'blue', NULL, 1, NULL, '2024-01-02T10:00:00Z'), "
      "('t2', 'tech', NULL, 'big', 0, NULL, '2024-01-02T10:00:00Z')",
      "INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) VALUES "
      "('t2', 'security', 'MSFT', '2024-01-02T10:00:00Z'), ('gone', 'security', 'MSFT', "
      "'2024-01-02T10:00:00Z'), ('t1', 'security', 'MSFT', '2024-01-02T10:00:00Z')",
      // Counted: linked to MSFT, or scoped to it without links; not counted: scoped to
      // MSFT but linked elsewhere.
      "INSERT INTO user_events (id, kind, scope, security_id, account_id, event_date, end_date, title, body, "
      "color, created_at, updated_at) VALUES "
      "('n1', 'note', 'portfolio', NULL, NULL, '2026-01-01', NULL, 'one', NULL, NULL, "
      "'2026-01-01T00:00:00Z', "
      "'2026-01-01T00:00:00Z'), "
      "('n2', 'note', 'security', 'MSFT', NULL, '2026-01-02', NULL, 'two', NULL, NULL, "
      "'2026-01-01T00:00:00Z', "
      "'2026-01-01T00:00:00Z'), "
      "('n3', 'note', 'security', 'MSFT', NULL, '2026-01-03', NULL, 'three', NULL, NULL, "
      "'2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')",
      "INSERT INTO note_links (note_id, entity_type, entity_id, added_at) VALUES "
      "('n1', 'security', 'MSFT', '2026-01-01T00:00:00Z'), ('n3', 'tag', 't1', '2026-01-01T00:00:00Z')",
  });
  const std::vector<std::string> only = {"in_portfolio"};

  auto flat = company(bed, "aapl", only);
  ASSERT_TRUE(flat) << flat.error().message;
  // A net quantity of zero is not held, yet the cost, both accounts and the section itself are
  // still answered. There is no quote, so values and gains are null. The accounts appear under
  // their aliases in alias order, hence min and max. No overview was needed, so fetched_at is
  // null.
  EXPECT_EQ(
      compact(*flat),
      R"({"ticker":"AAPL","in_portfolio":{"held":false,"currency":"USD","quantity":"0","market_value":null,)"
      R"("cost_basis":"100.00","cost_currency":"USD","unrealized_gain":null,"base_currency":"USD",)"
      R"("market_value_base":null,)"
      R"("cost_basis_base":"100.00","unrealized_gain_base":null,"account_ids":[")" +
          std::min(alias::account_alias("a1"), alias::account_alias("a2")) + R"(",")" +
          std::max(alias::account_alias("a1"), alias::account_alias("a2")) +
          R"("],"tags":[],"note_count":0},"sections":[{"section":"in_portfolio","status":"ok"}],)"
          R"("fetched_at":null,"stale":false})");

  auto msft = company(bed, "MSFT", only);
  ASSERT_TRUE(msft);
  const auto& p = *msft->in_portfolio;
  EXPECT_TRUE(p.held);
  // 2.5 shares at 410.20 are worth 1025.50, and taking off the cost of 700 leaves the gain of
  // 325.50.
  EXPECT_EQ(p.market_value->to_string(), "1025.50");
  EXPECT_EQ(p.unrealized_gain->to_string(), "325.50");
  // Three memberships are stored but two tags come back: the one for 'gone' has no row in tags.
  // The order is that of the memberships, t2 before t1, although t1 is pinned.
  ASSERT_EQ(p.tags.size(), 2u);
  EXPECT_EQ(p.tags[0].id, "t2");
  EXPECT_EQ(p.tags[1].id, "t1");
  EXPECT_EQ(p.tags[0].members, std::nullopt);
  // n1 counts through its link and n2 through its scope. n3 is scoped to MSFT but linked to a tag,
  // and is left out.
  EXPECT_EQ(p.note_count, 2u);

  // A quote priced at zero is no price: no value and no gain, not 0 and the whole cost lost.
  bed.db.exec("UPDATE quotes_live SET last = '0' WHERE security_id = 'MSFT'");
  auto unpriced = company(bed, "MSFT", only);
  ASSERT_TRUE(unpriced);
  EXPECT_TRUE(unpriced->in_portfolio->held);
  EXPECT_EQ(unpriced->in_portfolio->market_value, std::nullopt);
  EXPECT_EQ(unpriced->in_portfolio->unrealized_gain, std::nullopt);
  EXPECT_EQ(unpriced->in_portfolio->cost_basis->to_string(), "700");
  EXPECT_EQ(unpriced->in_portfolio->market_value_base, std::nullopt);
  EXPECT_EQ(unpriced->in_portfolio->unrealized_gain_base, std::nullopt);
  EXPECT_EQ(unpriced->in_portfolio->cost_basis_base, dec("700"));

  // Every share moved in without its cost: no cost and no gain in either currency, as the
  // page's "No cost basis", not a cost of nothing and the whole value gained.
  bed.db.exec("UPDATE quotes_live SET last = '410.20' WHERE security_id = 'MSFT'");
  // All 2.5 shares of the position lack a basis, although the row still holds a cost of 700. That
  // cost must not be reported.
  bed.db.exec("UPDATE holdings SET shares_without_basis = '2.5' WHERE id = 'a1-MSFT'");
  auto unbased = company(bed, "MSFT", only);
  ASSERT_TRUE(unbased);
  EXPECT_EQ(unbased->in_portfolio->market_value, dec("1025.50"));
  EXPECT_EQ(unbased->in_portfolio->cost_basis, std::nullopt);
  EXPECT_EQ(unbased->in_portfolio->cost_currency, std::nullopt);
  EXPECT_EQ(unbased->in_portfolio->unrealized_gain, std::nullopt);
  EXPECT_EQ(unbased->in_portfolio->cost_basis_base, std::nullopt);
  EXPECT_EQ(unbased->in_portfolio->unrealized_gain_base, std::nullopt);
  // Puts the row back, so the next step tests mixed currencies alone.
  bed.db.exec("UPDATE holdings SET shares_without_basis = NULL WHERE id = 'a1-MSFT'");

  // Costs paid in two currencies add up in the base alone: no sum of dollars and pounds
  // named dollars, and no gain over it.
  bed.db.exec(position("a2", "MSFT", "1", "300"));
  // position() writes dollars, so the currency is changed afterwards. MSFT then has a cost of 700
  // USD in a1 and 300 GBP in a2.
  bed.db.exec(
      "UPDATE holdings SET cost_basis = json_set(cost_basis, '$.currency', 'GBP') WHERE id = 'a2-MSFT'");
  auto mixed = company(bed, "MSFT", only);
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->in_portfolio->cost_basis, std::nullopt);
  EXPECT_EQ(mixed->in_portfolio->cost_currency, std::nullopt);
  EXPECT_EQ(mixed->in_portfolio->unrealized_gain, std::nullopt);
  // The market value needs no cost: 3.5 shares at one quote are still priced when the two costs
  // cannot be added.
  EXPECT_TRUE(mixed->in_portfolio->market_value);

  auto unknown = company(bed, "NOPE", only);
  ASSERT_TRUE(unknown);
  // An unknown ticker fails the section, not the call.
  EXPECT_EQ(statuses(*unknown), std::vector<std::string>{
                                    "in_portfolio:error:not_found:'NOPE' is not a security Vek knows about"});

  bed.read_portfolio = false;
  // Without a stored overview the profile would have to be fetched, and this bed has no canned one
  // for MSFT. The row keeps that section ok, so the missing capability is the single failure.
  bed.db.exec(overview_row(plain_overview("MSFT", kCompanyNow)));
  auto gated = company(bed, "MSFT", std::vector<std::string>{"profile", "in_portfolio"});
  ASSERT_TRUE(gated);
  ASSERT_EQ(gated->sections.size(), 2u);
  EXPECT_EQ(statuses(*gated)[0], "profile:ok");
  EXPECT_EQ(gated->sections[1].status, selectors::SectionOutcome::CapabilityDisabled);
  EXPECT_EQ(gated->sections[1].code, "capability_disabled");
  // Compared with the shared helper instead of a literal, so the section must carry the same
  // wording as a refusal of a whole call.
  EXPECT_EQ(gated->sections[1].message, capability_disabled(Capability::ReadPortfolio).message);
  EXPECT_FALSE(gated->in_portfolio);
}

// ---- get_earnings ----------------------------------------------------------------------

core::Date days_from_today(int offset) {
  // Counts in whole days from the UTC date of kCompanyNow and crosses month ends correctly: 3
  // gives 2026-06-04 and -5 gives 2026-05-27.
  return core::Date(std::chrono::sys_days(core::utc_date(kCompanyNow)) + std::chrono::days(offset));
}

// Without an offset the company still has earnings but no next date, which puts it in no_data in
// the portfolio form. The history is filled regardless, so an empty history in an answer comes
// from the request.
core::CompanyOverview reporting(const std::string& symbol, std::optional<int> offset) {
  auto o = plain_overview(symbol);
  core::EarningsSummary s;
  s.period = "2026Q1";
  s.eps_actual = dec("1.50");
  if (offset) s.next_earnings_date = days_from_today(*offset);
  o.earnings = s;
  o.earnings_history = {{"2025Q4", dec("1.40"), dec("1.35"), std::nullopt, std::nullopt}};
  return o;
}

std::vector<std::string> earnings_tickers(const std::vector<dto::EarningsEntryDto>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.ticker);
  return out;
}

tools::GetEarningsParams portfolio_form(std::optional<uint32_t> horizon = std::nullopt) {
  tools::GetEarningsParams p;
  p.portfolio = true;
  p.horizon_days = horizon;
  return p;
}

TEST(GetEarnings, TheFormsAreExclusiveAndTheListIsBounded) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> tickers;
    std::optional<bool> portfolio;
    bool read_portfolio = true;
    std::string error;
    ErrorCode code = ErrorCode::InvalidParams;
  };
  const std::string both = "supply exactly one of 'tickers' or 'portfolio: true'";
  // An empty ticker list counts as no list: with portfolio false it is refused as neither form,
  // and with portfolio true it gets as far as the capability check. The 21 tickers are all the
  // same, so the limit applies to the list as given, before repeats are folded.
  const std::vector<Case> cases = {
      {"both forms", std::vector<std::string>{"AAPL"}, true, true, both},
      {"neither", std::nullopt, std::nullopt, true, both},
      {"an empty list and no portfolio", std::vector<std::string>{}, false, true, both},
      {"21 tickers", std::vector<std::string>(21, "AAPL"), std::nullopt, true,
       "at most 20 tickers per call, got 21"},
      {"portfolio without read_portfolio", std::vector<std::string>{}, true, false,
       capability_disabled(Capability::ReadPortfolio).message, ErrorCode::CapabilityDisabled},
  };
  for (const auto& c : cases) {
    CompanyBed bed;
    bed.read_portfolio = c.read_portfolio;
    tools::GetEarningsParams p;
    p.tickers = c.tickers;
    p.portfolio = c.portfolio;
    auto out = earnings(bed, p);
    ASSERT_FALSE(out) << c.name;
    EXPECT_EQ(out.error().message, c.error) << c.name;
    EXPECT_EQ(out.error().code, c.code) << c.name;
    // Each refusal comes before any research, so a bad request costs no fetch.
    EXPECT_EQ(bed.source->counts().overviews, 0u) << c.name;
  }
}

TEST(GetEarnings, TickerFormAnswersInRequestOrderWithFailuresInside) {
  CompanyBed bed;
  bed.limited = false;
  // Nothing is stored, so all answers come from the source. NOPE has no canned overview and is the
  // ticker that fails.
  bed.canned.overviews = {{"AAPL", reporting("AAPL", 3)}, {"MSFT", plain_overview("MSFT")}};
  tools::GetEarningsParams p;
  p.tickers = std::vector<std::string>{"msft", " aapl\t", "NOPE"};
  auto out = earnings(bed, p);
  ASSERT_TRUE(out) << out.error().message;
  // The failed ticker leaves no gap or placeholder among the entries; it is listed under errors,
  // and the others keep the order of the request.
  EXPECT_EQ(earnings_tickers(out->entries), (std::vector<std::string>{"MSFT", "AAPL"}));
  EXPECT_TRUE(out->upcoming.empty() && out->recently_reported.empty() && out->no_data.empty());
  // A company without earnings is still an entry, with null earnings and an empty history, and not
  // an error.
  EXPECT_EQ(
      compact(out->entries[0]),
      R"({"ticker":"MSFT","name":"MSFT Corp","currency":"USD","earnings":null,"next_earnings_date":null,)"
      R"("earnings_history":[],"fetched_at":"2026-06-01T12:00:00+00:00","stale":false})");
  EXPECT_EQ(out->entries[1].next_earnings_date, "2026-06-04");
  // The canned overview has a history, but it is left out until include_history is set, as the
  // second call does.
  EXPECT_TRUE(out->entries[1].earnings_history.empty());
  ASSERT_EQ(out->errors.size(), 1u);
  EXPECT_EQ(compact(out->errors[0]),
            R"({"ticker":"NOPE","code":"invalid_params","message":"yahoo overview empty for NOPE"})");
  EXPECT_EQ(out->as_of, "2026-06-01T12:00:00+00:00");

  p.include_history = true;
  auto history = earnings(bed, p);
  ASSERT_TRUE(history);
  EXPECT_EQ(
      compact(history->entries[1].earnings_history),
      R"([{"period":"2025Q4","eps_actual":"1.40","eps_estimate":"1.35","revenue":null,"earnings":null}])");
}

// Held: one ticker per next report date offset from today; EQ1 and EQ2 share a date, as do
// PAST1 and PAST2. NODATE has no date, CASH is cash-like, XACC is held in a2 only.
struct EarningsBook : CompanyBed {
  EarningsBook() {
    limited = false;
    // The order of this list is part of the test. EQ2 stands before EQ1 and PAST2 before PAST1, so
    // a sort that broke ties by ticker would be noticed.
    const std::vector<std::pair<std::string, std::optional<int>>> held = {
        {"FAR", 366},  {"Y365", 365}, {"D91", 91},  {"D90", 90},   {"EQ2", 2},
        {"D1", 1},     {"EQ1", 2},    {"TODAY", 0}, {"PAST2", -5}, {"NODATE", std::nullopt},
        {"PAST1", -5}, {"LAST", -1}};
    db.exec_all({brokerage_account("a1"), brokerage_account("a2")});
    for (const auto& [ticker, offset] : held) {
      db.exec_all({held_security(ticker), position("a1", ticker, "1", "1")});
      canned.overviews[ticker] = reporting(ticker, offset);
    }
    // CASH gets no canned overview, so looking it up would add an error to the answer. D1 is held
    // a second time, in a2, to show that a ticker is fetched once however many accounts hold it.
    db.exec_all({held_security("CASH", "cash", "Settlement Fund"), position("a1", "CASH", "100", "100"),
                 held_security("XACC"), position("a2", "XACC", "1", "1"), position("a2", "D1", "4", "4")});
    canned.overviews["XACC"] = reporting("XACC", 1);
    // Comes last, once the canned overviews are complete.
    go_live();
  }
};

TEST(GetEarnings, PortfolioFormPlacesByHorizonAndKeepsEqualDatesInOrder) {
  struct Case {
    const char* name;
    std::optional<uint32_t> horizon;
    std::vector<std::string> upcoming;
  };
  // The offsets sit right at the limits. 90 days takes in D90 but not D91, a horizon of 0 still
  // reaches D1 but not the pair two days away, and 400 is cut to 365, which takes in Y365 and
  // leaves out FAR.
  const std::vector<Case> cases = {
      {"90 days by default", std::nullopt, {"TODAY", "D1", "XACC", "EQ2", "EQ1", "D90"}},
      {"0 counts as 1", 0, {"TODAY", "D1", "XACC"}},
      {"400 counts as 365", 400, {"TODAY", "D1", "XACC", "EQ2", "EQ1", "D90", "D91", "Y365"}},
  };
  for (const auto& c : cases) {
    EarningsBook bed;
    auto out = earnings(bed, portfolio_form(c.horizon));
    ASSERT_TRUE(out) << c.name << ": " << out.error().message;
    EXPECT_EQ(earnings_tickers(out->upcoming), c.upcoming) << c.name;
    // Past reports run from the most recent back: LAST was a day ago, the other two five days ago.
    // The horizon has no effect on them.
    EXPECT_EQ(earnings_tickers(out->recently_reported), (std::vector<std::string>{"LAST", "PAST2", "PAST1"}))
        << c.name;
    // A date beyond the horizon is not missing data. FAR is in none of the lists, and NODATE alone
    // is reported as having no date.
    EXPECT_EQ(out->no_data, std::vector<std::string>{"NODATE"}) << c.name;
    EXPECT_TRUE(out->entries.empty() && out->errors.empty()) << c.name;
    // Every non-cash ticker was fetched once, D1 although it is held twice.
    EXPECT_EQ(bed.source->counts().overviews, 13u) << c.name;
  }
}

TEST(GetEarnings, PortfolioFormNarrowsToOneAccountByAlias) {
  EarningsBook bed;
  auto p = portfolio_form();
  p.account_id = alias::account_alias("a2");
  auto out = earnings(bed, p);
  ASSERT_TRUE(out) << out.error().message;
  // Both report tomorrow, so the tie keeps the order in which a2's positions were inserted, XACC
  // before D1. Over the whole portfolio D1 comes first, through its earlier position in a1.
  EXPECT_EQ(earnings_tickers(out->upcoming), (std::vector<std::string>{"XACC", "D1"}));

  // The stored id is not accepted in place of the alias, even though an account with that id
  // exists.
  p.account_id = "a2";
  auto stored_id = earnings(bed, p);
  ASSERT_FALSE(stored_id);
  EXPECT_EQ(stored_id.error(), AgentError::not_found("no account with id 'a2'"));
}

TEST(GetEarnings, APortfolioOfMoreThanTwentyTickersIsFetchedInChunks) {
  CompanyBed bed;
  bed.limited = false;
  bed.db.exec(brokerage_account("a1"));
  // 45 tickers, T100 to T144, are more than two full chunks of twenty. Every third one has a date,
  // so 15 belong in upcoming and 30 in no_data.
  for (int i = 0; i < 45; ++i) {
    const std::string t = "T" + std::to_string(100 + i);
    bed.db.exec_all({held_security(t), position("a1", t, "1", "1")});
    bed.canned.overviews[t] = reporting(t, i % 3 == 0 ? std::optional<int>(10) : std::nullopt);
  }
  auto out = earnings(bed, portfolio_form());
  ASSERT_TRUE(out) << out.error().message;
  // The sum shows that no ticker is lost between chunks, and the fetch count that none is asked
  // for twice.
  EXPECT_EQ(out->upcoming.size() + out->no_data.size(), 45u);
  EXPECT_EQ(bed.source->counts().overviews, 45u);
  // However large the portfolio, no more than four fetches may be open at the same time.
  EXPECT_LE(bed.source->counts().most_open, 4u);

  CompanyBed empty;
  // A portfolio without any account is not an error: every list is written as empty and as_of is
  // still given.
  auto nothing = earnings(empty, portfolio_form());
  ASSERT_TRUE(nothing);
  EXPECT_EQ(compact(*nothing),
            R"({"entries":[],"upcoming":[],"recently_reported":[],"no_data":[],"errors":[],)"
            R"("as_of":"2026-06-01T12:00:00+00:00"})");
}

}  // namespace
}  // namespace vek::agent::testing
