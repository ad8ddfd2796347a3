// The small records several agent tools answer with: section outcomes, tags, a
// security's tags, member symbols, the company parts and live quotes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "agent/dto/company_parts.h"
#include "agent/dto/quote.h"
#include "agent/dto/tag.h"
#include "agent/selectors/section_status.h"
#include "agent/tools/member_symbols.h"
#include "core/decimal.h"

namespace vek::agent::testing {
namespace {

using vek::core::dec;

// Writes a record through the streaming writer and hands back the text. The unqualified write_json
// call is resolved by the record's own type, so one helper serves section outcomes, tags and
// company parts alike. The keys stay in the order the record writes them, while to_json_text over
// a value gives them sorted, which is why several tests hold two expected texts for one record.
template <class T>
std::string written_json(const T& record) {
  vek::core::json::Writer w;
  write_json(w, record);
  return w.take();
}

TEST(SectionStatus, OnlyACapabilityErrorIsCapabilityDisabled) {
  using selectors::SectionStatusDto;
  struct Row {
    SectionStatusDto status;
    const char* json;
    const char* value_json;
  };
  // A good section carries neither code nor message. CapabilityDisabled becomes a status of its
  // own, while UpstreamError and RateLimited both read "error" and are told apart by the code
  // alone. The retryable-looking flag, false in one row and true in the others, shows up in no
  // expected text.
  const Row rows[] = {
      {SectionStatusDto::ok("quote"), R"({"section":"quote","status":"ok"})",
       R"({"section":"quote","status":"ok"})"},
      {SectionStatusDto::failed("filings", AgentError{"off", false, ErrorCode::CapabilityDisabled}),
       R"({"section":"filings","status":"capability_disabled","code":"capability_disabled","message":"off"})",
       R"({"code":"capability_disabled","message":"off","section":"filings","status":"capability_disabled"})"},
      {SectionStatusDto::failed("news", AgentError{"down", true, ErrorCode::UpstreamError}),
       R"({"section":"news","status":"error","code":"upstream_error","message":"down"})",
       R"({"code":"upstream_error","message":"down","section":"news","status":"error"})"},
      {SectionStatusDto::failed("x", AgentError{"slow down", true, ErrorCode::RateLimited}),
       R"({"section":"x","status":"error","code":"rate_limited","message":"slow down"})",
       R"({"code":"rate_limited","message":"slow down","section":"x","status":"error"})"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(written_json(r.status), r.json);
    EXPECT_EQ(to_json_text(selectors::to_value(r.status)), r.value_json);
  }
}

vek::core::Tag stored_tag(const char* id, const char* name, std::optional<vek::core::TagColor> color,
                          std::optional<std::string> description, bool pinned) {
  vek::core::Tag t;
  t.id = vek::core::TagId(id);
  t.name = name;
  t.color = color;
  t.description = std::move(description);
  t.pinned = pinned;
  // No expected text below holds a sort order, so a record that began to write it would fail these
  // tests.
  t.sort_order = 3;
  return t;
}

// An automatic colour is written as none chosen, and as the colour its dot shows.
TEST(TagRecord, WritesEveryKeyWithNullForAbsentValues) {
  // from_tag leaves members unset, which is written as null: the membership was not looked up.
  auto plain = dto::TagDto::from_tag(stored_tag("t1", "Growth", std::nullopt, std::nullopt, false));
  EXPECT_EQ(
      written_json(plain),
      R"({"id":"t1","name":"Growth","color":null,"shown_color":"purple","description":null,"pinned":false,)"
      R"("members":null})");
  EXPECT_EQ(to_json_text(dto::to_value(plain)),
            R"({"color":null,"description":null,"id":"t1","members":null,"name":"Growth","pinned":false,)"
            R"("shown_color":"purple"})");

  auto full = dto::TagDto::from_tag(stored_tag("t2", "Yield", vek::core::TagColor::Teal, "income", true));
  // An empty list is written as [], distinct from the null above, so a reader can tell a tag
  // without members from one whose members were not given.
  full.members = std::vector<std::string>{};
  EXPECT_EQ(
      written_json(full),
      R"({"id":"t2","name":"Yield","color":"teal","shown_color":"teal","description":"income","pinned":true,)"
      R"("members":[]})");
  full.members->push_back("AAPL");
  EXPECT_EQ(
      to_json_text(dto::to_value(full)),
      R"({"color":"teal","description":"income","id":"t2","members":["AAPL"],"name":"Yield","pinned":true,)"
      R"("shown_color":"teal"})");
}

TEST(TagRecord, ASecuritysTagsFollowItsMembershipsAndSkipDeletedTags) {
  // The map is keyed by tag id and would list "one" before "two", the reverse of the order
  // expected below, so the answer's order has to come from the memberships.
  const std::map<std::string, vek::core::Tag> tags = {
      {"t1", stored_tag("t1", "one", std::nullopt, std::nullopt, false)},
      {"t2", stored_tag("t2", "two", std::nullopt, std::nullopt, false)}};
  // Traced for AAPL: t2 gives "two", "gone" has no entry in the map and is skipped, the MSFT row
  // belongs to another security, and t1 gives "one". The lower-case aapl row must not add a second
  // "one".
  const std::vector<readonly::TagMembership> memberships = {
      {"t2", "AAPL", {}}, {"gone", "AAPL", {}}, {"t1", "MSFT", {}}, {"t1", "AAPL", {}}, {"t1", "aapl", {}}};
  auto of = [&](const char* id, const std::map<std::string, vek::core::Tag>& map) {
    std::vector<std::string> names;
    for (const auto& t : dto::TagDto::for_security(memberships, id, map)) names.push_back(t.name);
    return names;
  };
  EXPECT_EQ(of("AAPL", tags), (std::vector<std::string>{"two", "one"}));
  EXPECT_TRUE(of("NVDA", tags).empty());
  // With no tags at all, each AAPL membership points at a missing tag, so the result is empty and
  // not an error.
  EXPECT_TRUE(of("AAPL", {}).empty());
}

TEST(MemberSymbols, AreTrimmedUpperCasedAndChecked) {
  // Trimming covers the no-break space and the tab as well as plain blanks. Dot, caret, equals
  // sign and hyphen are allowed inside a symbol, and the last entry, at 15 letters, is the longest
  // length accepted here.
  auto good =
      tools::normalize_member({" aapl ", "brk.b", "^gspc", "eurusd=x", "\u00a0rds-a\t", "ABCDEFGHIJKLMNO"});
  ASSERT_TRUE(good.ok()) << good.error().message;
  EXPECT_EQ(*good,
            (std::vector<std::string>{"AAPL", "BRK.B", "^GSPC", "EURUSD=X", "RDS-A", "ABCDEFGHIJKLMNO"}));

  // Empty and blank symbols, 16 letters (one above the longest good one), an inner space, a slash
  // and a letter outside ASCII.
  const std::vector<std::string> bad = {"", "   ", "ABCDEFGHIJKLMNOP", "BRK B", "BRK/B", "ÄPPLE", " a b "};
  for (const auto& symbol : bad) {
    // The bad symbol sits between two good ones: a single bad entry fails the whole list, and no
    // partial result comes back.
    auto r = tools::normalize_member({"AAPL", symbol, "MSFT"});
    ASSERT_FALSE(r.ok()) << symbol;
    // The message quotes the symbol as it was given, before trimming or upper-casing, so " a b "
    // appears with its outer blanks.
    EXPECT_EQ(r.error(), AgentError::invalid_params("invalid ticker '" + symbol + "'"));
  }
}

TEST(CompanyParts, KeepTheDecimalsScaleAndLeaveAbsentValuesOut) {
  vek::core::RelatedSecurity related{"MSFT", "Microsoft", std::nullopt, vek::core::Currency::EUR,
                                     dec("1.50")};
  auto dto = dto::RelatedSecurityDto::from_related(related);
  // A decimal is written as a JSON string, which keeps the trailing zero of 1.50; a missing price
  // is an explicit null.
  EXPECT_EQ(written_json(dto),
            R"({"symbol":"MSFT","name":"Microsoft","last":null,"currency":"EUR","change_pct":"1.50"})");

  vek::core::AnalystEstimates estimates;
  estimates.target_mean = dec("210.00");
  estimates.analyst_count = 31;
  estimates.recommendation_key = "buy";
  // Rows are filled by position: the third value is the average EPS and the last is the growth, so
  // a change in the order of EstimateRow's fields would shift these values.
  vek::core::EstimateRow dated{"0q", vek::core::parse_date("2024-06-30").value(), dec("1.20"), {}, {}, {},
                               {}};
  vek::core::EstimateRow undated{"+1y", std::nullopt, {}, {}, {}, dec("1000"), dec("0.05")};
  estimates.trend = {dated, undated};
  // The current price is not part of the estimates; it is passed beside them as text and carried
  // over unchanged.
  auto e = dto::CompanyEstimatesDto::from_estimates(estimates, "199.5");
  EXPECT_EQ(e.target_mean, std::optional<std::string>("210.00"));
  EXPECT_EQ(e.target_low, std::nullopt);
  EXPECT_EQ(e.current_price, std::optional<std::string>("199.5"));
  EXPECT_EQ(e.analyst_count, std::optional<uint32_t>(31));
  // Stops the test before the rows are indexed if one was dropped. The undated row must be kept,
  // with no end date.
  ASSERT_EQ(e.trend.size(), 2u);
  EXPECT_EQ(e.trend[0].end_date, std::optional<std::string>("2024-06-30"));
  EXPECT_EQ(e.trend[0].eps_avg, std::optional<std::string>("1.20"));
  EXPECT_EQ(e.trend[1].end_date, std::nullopt);
  EXPECT_EQ(e.trend[1].growth, std::optional<std::string>("0.05"));
}

TEST(QuoteRecord, TakesTheCurrencyFromTheQuoteThenItsSecurity) {
  vek::core::Quote q;
  q.security_id = vek::core::SecurityId("SAP");
  q.ts = vek::core::parse_rfc3339("2024-05-01T13:30:00.250Z").value();
  q.last = dec("1.50");
  q.day_change = dec("-0.10");
  q.source = "yahoo";
  // SAPX begins with SAP, so a match on part of the id would wrongly pick up CHF.
  vek::core::Security other, sap;
  other.id = vek::core::SecurityId("SAPX");
  other.currency = vek::core::Currency::CHF;
  sap.id = vek::core::SecurityId("SAP");
  sap.currency = vek::core::Currency::EUR;

  auto alone = dto::QuoteDto::from_quote(q, {other});
  EXPECT_EQ(alone.currency, std::nullopt);
  EXPECT_EQ(alone.bid, std::nullopt);
  EXPECT_EQ(alone.ask, std::nullopt);
  EXPECT_EQ(alone.previous_close, std::nullopt);
  EXPECT_EQ(alone.last, "1.50");
  // The instant keeps its milliseconds, and the zone is written as +00:00 where the input had Z.
  EXPECT_EQ(alone.as_of, "2024-05-01T13:30:00.250+00:00");

  // The matching security comes second in the list, so it has to be found by id and not by
  // position.
  EXPECT_EQ(dto::QuoteDto::from_quote(q, {other, sap}).currency, std::optional<std::string>("EUR"));
  // From here the quote names its own currency, which wins over the EUR of its security.
  q.currency = vek::core::Currency::GBX;
  q.bid = dec("1.49");
  auto own = dto::QuoteDto::from_quote(q, {sap});
  EXPECT_EQ(own.currency, std::optional<std::string>("GBX"));
  EXPECT_EQ(own.bid, std::optional<std::string>("1.49"));
}

// A zero move without a previous close (a statement's price) is no day's move, as Holdings
// and the portfolio's day change read it: null, not a flat "0".
TEST(QuoteRecord, AQuoteThatStatesNoMoveHasNoDayChange) {
  struct Case {
    const char* change;
    std::optional<const char*> previous_close;
    std::optional<std::string> day_change;
  };
  // Zero is judged by value, so "0.00" counts like "0". With a previous close of 1.50 and a last
  // price of 1.50, zero is a real flat day and stays "0". A move other than zero is kept even
  // without a close.
  const Case cases[] = {
      {"0", std::nullopt, std::nullopt},
      {"0.00", std::nullopt, std::nullopt},
      {"0", "1.50", "0"},
      {"-0.10", std::nullopt, "-0.10"},
      {"0.25", "1.25", "0.25"},
  };
  for (const Case& c : cases) {
    vek::core::Quote q;
    q.security_id = vek::core::SecurityId("SAP");
    q.last = dec("1.50");
    q.day_change = dec(c.change);
    if (c.previous_close) q.previous_close = dec(*c.previous_close);
    EXPECT_EQ(dto::QuoteDto::from_quote(q, {}).day_change, c.day_change)
        << c.change << " against " << c.previous_close.value_or("no close");
  }
}

// A price of zero or below is no price, as the security page and Holdings read it: no
// `last` and no move to it, not a quote at 0.
TEST(QuoteRecord, APriceOfZeroOrBelowIsNoPrice) {
  struct Case {
    const char* last;
    std::optional<std::string> written;
    std::optional<std::string> day_change;
  };
  // The first row is the ordinary case: 1.50 less the close of 1.60 is the stated -0.10. In the
  // others the same move is dropped together with the price.
  const Case cases[] = {
      {"1.50", "1.50", "-0.10"},
      {"0", std::nullopt, std::nullopt},
      {"0.00", std::nullopt, std::nullopt},
      {"-2", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    vek::core::Quote q;
    q.security_id = vek::core::SecurityId("SAP");
    q.last = dec(c.last);
    q.day_change = dec("-0.10");
    q.previous_close = dec("1.60");
    const auto written = dto::QuoteDto::from_quote(q, {});
    EXPECT_EQ(written.last, c.written) << c.last;
    EXPECT_EQ(written.day_change, c.day_change) << c.last;
    // The previous close is a price in its own right and stays even when the last price is
    // dropped.
    EXPECT_EQ(written.previous_close, "1.60") << c.last;
  }
}

}  // namespace
}  // namespace vek::agent::testing
