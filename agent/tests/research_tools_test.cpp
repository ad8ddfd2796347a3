// get_quote, get_price_history and search_symbols over a small stored market and the
// canned research source: what storage answers, what costs a budget token, paging, the
// merge of local and remote hits, and the envelope around them in two sessions.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "agent/server/handler.h"
#include "agent/tests/fake_research.h"
#include "agent/tests/fake_router.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tests/stored_rows.h"
#include "agent/tools/catalogue.h"
#include "agent/tools/research.h"
#include "data/clock.h"

namespace vek::agent::testing {
namespace {

using namespace std::chrono_literals;
using tools::GetPriceHistoryParams;
using tools::GetQuoteParams;
using tools::ResearchScope;
using tools::SearchSymbolsParams;

// Runs a tool body and waits for its reply, on whatever thread that comes. R and P are deduced
// from the body's address. The lambda refers to the local promise, so the body must reply exactly
// once; the wait has no time limit.
template <class R, class P>
AgentResult<R> answer_of(void (*body)(const ResearchScope&, const P&, CancelToken, AgentReply<R>),
                         const ResearchScope& scope, const P& params) {
  std::promise<AgentResult<R>> p;
  auto f = p.get_future();
  body(scope, params, CancelToken{}, [&](AgentResult<R> r) { p.set_value(std::move(r)); });
  return f.get();
}

// The id doubles as the ticker, so a test can look a security up by the name it inserted.
std::string market_security(const std::string& id, const std::string& currency) {
  return "INSERT INTO securities (id, ticker, name, security_type, currency, source) VALUES (" + q(id) +
         ", " + q(id) + ", " + q(id + " plc") + ", 'stock', " + q(currency) + ", 'manual')";
}
// The timestamp and price go in as text exactly as given, so the tests can check that fractions of
// a second and trailing zeros survive.
std::string stored_quote(const std::string& id, const std::string& ts, const std::string& last) {
  return "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, previous_close) "
         "VALUES (" +
         q(id) + ", " + q(ts) + ", " + q(last) + ", NULL, NULL, '1.25', 'yahoo', NULL)";
}

// The text must be a valid timestamp, as the result is dereferenced unchecked.
core::Instant at(const std::string& rfc3339) { return *core::parse_rfc3339(rfc3339); }
// Counts calendar days from 1 January 2024, weekends included: day_close(0) is that day at 21:00
// UTC and day_close(366) is 1 January 2025, since 2024 is a leap year.
core::Instant day_close(int n) { return at("2024-01-01T21:00:00Z") + std::chrono::days(n); }

// The prices passed here differ from the stored ones, so a test can tell where a quote came from:
// AAPL is 190.50 in storage and 191 live.
core::Quote live_quote(const std::string& ticker, const std::string& last) {
  core::Quote quote;
  quote.security_id = core::SecurityId(ticker);
  quote.ts = at("2026-03-02T15:30:00Z");
  quote.last = core::dec(last);
  quote.day_change = core::dec("-0.50");
  quote.source = "yahoo";
  quote.currency = core::Currency::USD;
  return quote;
}

core::PriceBar price_bar(const std::string& id, core::Instant ts) {
  core::PriceBar b;
  b.security_id = core::SecurityId(id);
  b.ts = ts;
  b.open = b.high = b.low = b.close = core::dec("10.00");
  b.volume = 0;
  b.source = "yahoo";
  return b;
}

// Oldest first, one bar for each day from 1 January 2024.
std::vector<core::PriceBar> daily_bars(const std::string& id, int count) {
  std::vector<core::PriceBar> bars;
  for (int i = 0; i < count; ++i) bars.push_back(price_bar(id, day_close(i)));
  return bars;
}

// AAPL and VOD.L (in pence) with stored quotes, MSFT without one; AAPL has daily bars
// for the whole of 2024.
struct ResearchBed {
  ReadOnlyDb db;
  // The clock moves only when a test advances it. Until then no token comes back, which keeps the
  // token counts and the retry time exact.
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::shared_ptr<RateBucket> budget =
      std::make_shared<RateBucket>(clock, kResearchBurst, kResearchPerMinute);
  // The same flag is handed to the fake source, so storing true here takes effect on a bed already
  // built.
  std::shared_ptr<std::atomic<bool>> offline = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<FakeResearch> source;

  explicit ResearchBed(FakeResearch::Canned canned = {}) {
    db.exec_all({market_security("AAPL", "USD"), market_security("VOD.L", "GBX"),
                 market_security("MSFT", "USD"), stored_quote("AAPL", "2026-01-02T21:00:00Z", "190.50"),
                 stored_quote("VOD.L", "2026-01-02T16:35:00.250Z", "71.10")});
    std::string bars =
        "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
        "VALUES ";
    // 366 bars, each a day earlier than day_close(i): the first at 21:00 on 31 December 2023, the
    // last at 21:00 on 30 December 2024. The coverage tests depend on these two ends.
    for (int i = 0; i < 366; ++i)
      bars += std::string(i ? ", " : "") + "('AAPL', " + q(record::instant_text(day_close(i) - 24h)) +
              ", '1', '2', '0.5', '1.5', NULL, 7, 'yahoo')";
    db.exec(bars);
    // MSFT comes before AAPL, and the refresh test relies on that order. The default replaces an
    // empty list, so a bed cannot be given a source with no quotes this way.
    if (canned.quotes.empty()) canned.quotes = {live_quote("MSFT", "410.1"), live_quote("AAPL", "191")};
    source = std::make_shared<FakeResearch>(std::move(canned), offline);
  }
  // Each scope is new, but it shares the bed's budget, source and database, so tokens spent in one
  // call are gone for the next.
  ResearchScope scope(bool read_portfolio = true) const {
    ResearchScope s;
    s.pool = db.pool();
    s.source = source;
    s.budget = budget;
    // Fixed, and apart from the manual clock: advancing that clock refills the budget but does not
    // move this time.
    s.now = [] { return at("2026-06-01T12:00:00Z"); };
    s.read_portfolio = read_portfolio;
    return s;
  }
  void exhaust_budget() {
    // Ends because the manual clock stands still, so nothing refills while the tokens are being
    // taken.
    while (!budget->try_take()) {}
  }
};

// An absent refresh is passed on as absent, not as false.
GetQuoteParams quote_params(std::vector<std::string> tickers, std::optional<bool> refresh = std::nullopt) {
  GetQuoteParams p;
  p.tickers = std::move(tickers);
  p.refresh = refresh;
  return p;
}

std::vector<std::string> quote_tickers(const dto::QuoteListDto& out) {
  std::vector<std::string> t;
  for (const auto& x : out.quotes) t.push_back(x.ticker);
  return t;
}

// With the budget spent and the flag set, any attempt to go live would be refused, so a success
// shows that storage alone answered.
TEST(GetQuote, StoredQuotesCostNoTokenAndServeWhileOffline) {
  ResearchBed bed;
  bed.exhaust_budget();
  bed.offline->store(true);
  auto out = answer_of(&tools::get_quote_body, bed.scope(), quote_params({"aapl", "VOD.L", "AAPL"}));
  ASSERT_TRUE(out) << out.error().message;
  // The lower-case ticker matches the stored one, and the repeated ticker is answered twice, in
  // the order asked.
  EXPECT_EQ(quote_tickers(*out), (std::vector<std::string>{"AAPL", "VOD.L", "AAPL"}));
  const auto& aapl = out->quotes[0];
  EXPECT_EQ(aapl.last, "190.50");
  EXPECT_EQ(aapl.currency, "USD");
  EXPECT_EQ(aapl.previous_close, std::nullopt);
  EXPECT_EQ(aapl.as_of, "2026-01-02T21:00:00+00:00");
  // The quote stays in pence; it is not converted to pounds.
  EXPECT_EQ(out->quotes[1].currency, "GBX");
  // The fraction of a second is kept as stored, and the Z is written as +00:00.
  EXPECT_EQ(out->quotes[1].as_of, "2026-01-02T16:35:00.250+00:00");
  EXPECT_EQ(bed.source->counts().quotes, 0u);

  // Nothing at all is asked for: nothing is read or fetched.
  auto none = answer_of(&tools::get_quote_body, bed.scope(), quote_params({}));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->quotes.empty());
}

TEST(GetQuote, TwentyTickersAtMostAndOfflineRefusesAnUnstoredOne) {
  ResearchBed bed;
  // The limit counts the entries, not the distinct tickers: 21 copies of one stored ticker are too
  // many, and 20 pass.
  auto many =
      answer_of(&tools::get_quote_body, bed.scope(), quote_params(std::vector<std::string>(21, "AAPL")));
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error(), AgentError::invalid_params("at most 20 tickers per call, got 21"));
  EXPECT_TRUE(
      answer_of(&tools::get_quote_body, bed.scope(), quote_params(std::vector<std::string>(20, "AAPL"))));

  bed.offline->store(true);
  // AAPL is stored and could be answered, but MSFT needs a fetch, so the whole call fails instead
  // of returning half.
  auto offline = answer_of(&tools::get_quote_body, bed.scope(), quote_params({"AAPL", "MSFT"}));
  ASSERT_FALSE(offline);
  EXPECT_EQ(offline.error().code, ErrorCode::NetworkOffline);
  EXPECT_EQ(offline.error().message, "Vek reports the machine is offline");
}

TEST(GetQuote, StoredFirstThenLiveUpperCasedAndRefreshFetchesAll) {
  ResearchBed bed;
  // Asked for as msft, AAPL, NOPE. AAPL comes from storage and so goes first; MSFT follows from
  // the fetch.
  auto mixed = answer_of(&tools::get_quote_body, bed.scope(), quote_params({"msft", "AAPL", "NOPE"}));
  ASSERT_TRUE(mixed) << mixed.error().message;
  // NOPE is not answered live and is simply missing.
  EXPECT_EQ(quote_tickers(*mixed), (std::vector<std::string>{"AAPL", "MSFT"}));
  EXPECT_EQ(mixed->quotes[1].last, "410.1");
  // Only the tickers storage could not answer are sent out, upper-cased and in the order asked.
  EXPECT_EQ(bed.source->counts().last_tickers, (std::vector<std::string>{"MSFT", "NOPE"}));
  EXPECT_FALSE(bed.source->counts().last_refresh);

  // A refresh passes storage by, so both tickers are fetched, and AAPL shows the live 191 instead
  // of the stored 190.50.
  auto refreshed = answer_of(&tools::get_quote_body, bed.scope(), quote_params({"AAPL", "msft"}, true));
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(quote_tickers(*refreshed), (std::vector<std::string>{"MSFT", "AAPL"}));  // the fetch's order
  EXPECT_EQ(refreshed->quotes[1].last, "191");
  EXPECT_TRUE(bed.source->counts().last_refresh);

  // Not trimmed: the blank keeps it from storage and goes out with it.
  ASSERT_TRUE(answer_of(&tools::get_quote_body, bed.scope(), quote_params({" aapl"})));
  // The ticker was upper-cased but its leading blank stayed. " AAPL" matches no stored ticker, so
  // it had to be fetched.
  EXPECT_EQ(bed.source->counts().last_tickers, (std::vector<std::string>{" AAPL"}));
  // One fetch for each of the three calls above.
  EXPECT_EQ(bed.source->counts().quotes, 3u);
}

TEST(GetQuote, TheSixthLiveCallInARowIsRateLimited) {
  ResearchBed bed;
  // Each of these calls needs MSFT live. The five use up the burst, as the clock does not move
  // between them.
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(answer_of(&tools::get_quote_body, bed.scope(), quote_params({"AAPL", "MSFT"}))) << i;
  auto sixth = answer_of(&tools::get_quote_body, bed.scope(), quote_params({"AAPL", "MSFT"}));
  ASSERT_FALSE(sixth);
  // The whole error is compared, wait included. Because no time passes in the test, that wait is
  // the same on each run.
  EXPECT_EQ(sixth.error(),
            (AgentError{"research rate limit exceeded, retry after 2s", false, ErrorCode::RateLimited}));
  // The refused call never reached the source.
  EXPECT_EQ(bed.source->counts().quotes, 5u);
  // Stored tickers alone still answer.
  EXPECT_TRUE(answer_of(&tools::get_quote_body, bed.scope(), quote_params({"AAPL"})));
}

TEST(GetQuote, AFailedFetchFailsTheWholeCall) {
  ResearchBed bed;
  // The source's error comes back in place of the stored AAPL quote, with its code and retry flag
  // unchanged.
  bed.source->fail_with(AgentError{"quote fetch failed for all tickers: MSFT: yahoo returned no quote data",
                                   true, ErrorCode::UpstreamError});
  auto out = answer_of(&tools::get_quote_body, bed.scope(), quote_params({"AAPL", "MSFT"}));
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().code, ErrorCode::UpstreamError);
  EXPECT_TRUE(out.error().retryable);
}

// Leaving the interval out asks for daily bars, the kind that storage can answer.
GetPriceHistoryParams history(std::string ticker, std::string start, std::string end,
                              std::optional<std::string> interval = std::nullopt) {
  GetPriceHistoryParams p;
  p.ticker = std::move(ticker);
  p.start = std::move(start);
  p.end = std::move(end);
  p.interval = std::move(interval);
  return p;
}

TEST(GetPriceHistory, ChecksIntervalThenDatesThenTheirOrder) {
  ResearchBed bed;
  struct Case {
    GetPriceHistoryParams params;
    std::string message;
  };
  // Several rows have more than one fault, and the message shows which is found first: "x" and "y"
  // are no dates, yet the interval is reported; "nope" is bad too, yet the start is. The interval
  // is case-sensitive, and 2024-02-30 is refused because the day does not exist, although its form
  // is right.
  const std::vector<Case> cases = {
      {history("AAPL", "2024-01-01", "2024-01-31", "1h"),
       "invalid interval '1h', expected one of 1d,1wk,1mo"},
      {history("AAPL", "x", "y", "1D"), "invalid interval '1D', expected one of 1d,1wk,1mo"},
      {history("AAPL", "2024-02-30", "nope"), "invalid date '2024-02-30', expected YYYY-MM-DD"},
      {history("AAPL", "2024-02-01", "2024/02/03"), "invalid date '2024/02/03', expected YYYY-MM-DD"},
      // A year past the clock's range is refused, never an overflowed instant.
      {history("AAPL", "2024-02-01", "9999-12-31"), "invalid date '9999-12-31', expected YYYY-MM-DD"},
      {history("AAPL", "2024-02-02", "2024-02-01"), "start must be on or before end"},
  };
  for (const auto& c : cases) {
    auto out = answer_of(&tools::get_price_history_body, bed.scope(), c.params);
    ASSERT_FALSE(out) << c.message;
    EXPECT_EQ(out.error(), AgentError::invalid_params(c.message));
  }
  // All the refusals come before a token is taken.
  EXPECT_EQ(bed.budget->tokens(), kResearchBurst);
}

TEST(GetPriceHistory, ACoveredWindowIsServedFromStorageWithoutAToken) {
  ResearchBed bed;
  // One calendar day: the bar at 21:00 of 2024-03-01 only.
  auto one_day =
      answer_of(&tools::get_price_history_body, bed.scope(), history("aapl", "2024-03-01", "2024-03-01"));
  ASSERT_TRUE(one_day) << one_day.error().message;
  // Start and end are whole days, both included, so the same date twice is a window of one day,
  // not an empty one.
  ASSERT_EQ(one_day->bars.size(), 1u);
  EXPECT_EQ(one_day->bars[0].ts, "2024-03-01T21:00:00+00:00");
  EXPECT_EQ(one_day->bars[0].close, "1.5");
  EXPECT_EQ(one_day->bars[0].adjclose, std::nullopt);
  EXPECT_EQ(one_day->bars[0].volume, 7u);
  EXPECT_EQ(one_day->currency, "USD");
  EXPECT_FALSE(one_day->page.truncated);

  auto march =
      answer_of(&tools::get_price_history_body, bed.scope(), history("AAPL", "2024-03-01", "2024-03-31"));
  ASSERT_TRUE(march);
  // 1 to 31 March, with the bar at 21:00 on the last day still inside the window.
  EXPECT_EQ(march->bars.size(), 31u);
  // The first and the last stored days, whose bars stand at their closes: stored, and
  // served offline too, as the chart shows them.
  bed.offline->store(true);
  // Each window touches one end of the stored bars. From 31 December to 30 January is 1 + 30 = 31
  // bars, and from 30 November to 30 December is again 1 + 30.
  for (const auto& [from, to, count] :
       {std::tuple{"2023-12-31", "2024-01-30", 31u}, std::tuple{"2024-11-30", "2024-12-30", 31u}}) {
    auto edge = answer_of(&tools::get_price_history_body, bed.scope(), history("AAPL", from, to));
    ASSERT_TRUE(edge) << from << ": " << edge.error().message;
    EXPECT_EQ(edge->bars.size(), count) << from;
  }
  // Holds for all four calls above, so neither the fetch count nor the budget moved.
  EXPECT_EQ(bed.source->counts().bars, 0u);
  EXPECT_EQ(bed.budget->tokens(), kResearchBurst);
}

// AAPL's stored bars are as traded, twice today's price before a 2:1 split the ledger holds
// on 1 March: they are served in today's shares, as the window charts them, and say so.
TEST(GetPriceHistory, StoredBarsAreReadAcrossTheLedgersSplits) {
  ResearchBed bed;
  // The timestamps compare as text. "2024-02-29T21..." sorts before "2024-03-01" and is doubled;
  // the bar of 1 March is longer than that bound, sorts after it and keeps its values. The volume
  // is left at 7.
  bed.db.exec(
      "UPDATE prices SET open = '2', high = '4', low = '1', close = '3' WHERE security_id = 'AAPL' AND ts < "
      "'2024-03-01'");
  auto before =
      answer_of(&tools::get_price_history_body, bed.scope(), history("AAPL", "2024-02-29", "2024-03-01"));
  ASSERT_TRUE(before);
  // Without a split in the ledger the doubled prices are served as they stand; nothing is guessed
  // from the jump in price.
  EXPECT_FALSE(before->split_adjusted);
  EXPECT_EQ(before->bars[0].close, "3");

  // The split row carries its ratio as the quantity, 2, with price and amount zero. It refers to
  // an account, so that row goes in first.
  bed.db.exec_all({account_row("acc"),
                   "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, "
                   "trade_date, source) VALUES ('s', 'acc', 'AAPL', 'split', '2', " +
                       money_json("0") + ", " + money_json("0") + ", '2024-03-01', 'manual')"});
  auto out =
      answer_of(&tools::get_price_history_body, bed.scope(), history("AAPL", "2024-02-29", "2024-03-01"));
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_TRUE(out->split_adjusted);
  ASSERT_EQ(out->bars.size(), 2u);
  // The bar of 29 February: 2, 4, 1 and 3 are halved to 1, 2, 0.5 and 1.5, and the volume is
  // doubled from 7 to 14.
  const dto::PriceBarDto& traded = out->bars[0];
  EXPECT_EQ((std::vector<std::string>{traded.open, traded.high, traded.low, traded.close}),
            (std::vector<std::string>{"1", "2", "0.5", "1.5"}));
  EXPECT_EQ(traded.volume, 14u);
  // The bar on the day of the split already trades in the new shares, so its price and volume stay
  // as stored.
  EXPECT_EQ(out->bars[1].close, "1.5");
  EXPECT_EQ(out->bars[1].volume, 7u);

  // The flag speaks of the bars answered, as the chart's note of the range it draws: a range
  // after the split has none divided, whatever the stored bars before it.
  struct Range {
    const char* from;
    const char* to;
    bool adjusted;
  };
  // The ranges lie before, after and across the split. One divided bar is enough to set the flag,
  // as the last range shows.
  for (const Range& r : {Range{"2024-02-01", "2024-02-29", true}, Range{"2024-03-01", "2024-03-31", false},
                         Range{"2024-02-15", "2024-03-15", true}}) {
    auto got = answer_of(&tools::get_price_history_body, bed.scope(), history("AAPL", r.from, r.to));
    ASSERT_TRUE(got) << r.from;
    EXPECT_EQ(got->split_adjusted, r.adjusted) << r.from << " to " << r.to;
  }
  // Page by page across the split: the page before it is divided, the one after it not.
  GetPriceHistoryParams paged = history("AAPL", "2024-02-29", "2024-03-01");
  // One bar to a page puts 29 February on the first page and 1 March on the second.
  paged.limit = 1;
  auto first = answer_of(&tools::get_price_history_body, bed.scope(), paged);
  ASSERT_TRUE(first && first->page.next_cursor);
  EXPECT_TRUE(first->split_adjusted);
  paged.cursor = first->page.next_cursor;
  auto second = answer_of(&tools::get_price_history_body, bed.scope(), paged);
  ASSERT_TRUE(second);
  ASSERT_EQ(second->bars.size(), 1u);
  EXPECT_EQ(second->bars[0].close, "1.5");
  // The flag belongs to the page, not the window: the window crosses the split, but this page
  // holds no divided bar.
  EXPECT_FALSE(second->split_adjusted);
  EXPECT_EQ(bed.source->counts().bars, 0u);
}

TEST(GetPriceHistory, UncoveredWindowsWeeklyBarsAndUnknownTickersAreFetched) {
  FakeResearch::Canned canned;
  // Fewer bars than the windows ask for; the cases below check only that a fetch took place and
  // which currency came with it.
  canned.bars["AAPL"] = daily_bars("AAPL", 3);
  canned.bars["ZZZ"] = daily_bars("ZZZ", 3);
  ResearchBed bed(canned);
  struct Case {
    const char* name;
    GetPriceHistoryParams params;
    // Taken from the stored security, even when the bars themselves are fetched. ZZZ has no stored
    // row, so it has none.
    std::optional<std::string> currency;
  };
  // In the first two rows storage covers a part of the window only, and the whole window is then
  // fetched. In the third it covers every day, but the stored bars are daily.
  const std::vector<Case> cases = {
      {"stored bars end before the window does", history("AAPL", "2024-06-01", "2026-12-31"), "USD"},
      {"the window starts before the stored bars", history("AAPL", "2023-06-01", "2024-03-01"), "USD"},
      {"weekly bars are always fetched", history("AAPL", "2024-03-01", "2024-03-31", "1wk"), "USD"},
      {"a ticker not stored", history("ZZZ", "2024-01-01", "2024-01-31"), std::nullopt},
  };
  size_t fetched = 0;
  for (const auto& c : cases) {
    auto out = answer_of(&tools::get_price_history_body, bed.scope(), c.params);
    ASSERT_TRUE(out) << c.name << ": " << out.error().message;
    // Exactly one more fetch for each case, so no case was answered from storage.
    EXPECT_EQ(bed.source->counts().bars, ++fetched) << c.name;
    EXPECT_EQ(out->currency, c.currency) << c.name;
  }
  // One token for each fetch. That takes four of the burst, which is why the clock is advanced
  // before the next two calls.
  EXPECT_EQ(bed.budget->tokens(), kResearchBurst - cases.size());

  // Live bars outside the window are dropped; nothing fetched is an empty page.
  bed.clock->advance(std::chrono::minutes(1));
  // The source holds bars for 1, 2 and 3 January; the first falls outside the window and is left
  // out.
  auto two =
      answer_of(&tools::get_price_history_body, bed.scope(), history("ZZZ", "2024-01-02", "2024-01-03"));
  ASSERT_TRUE(two);
  ASSERT_EQ(two->bars.size(), 2u);
  EXPECT_EQ(two->bars[0].ts, "2024-01-02T21:00:00+00:00");
  // QQQ is unknown to both storage and the source. That is a success without bars and not an
  // error.
  auto nothing =
      answer_of(&tools::get_price_history_body, bed.scope(), history("QQQ", "2024-01-02", "2024-01-03"));
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->bars.empty());
  EXPECT_EQ(nothing->page, cursor::PageMeta{});
}

TEST(GetPriceHistory, ABudgetRefusalFailsEvenWhenStoredBarsCoverPartOfTheWindow) {
  ResearchBed bed;
  bed.exhaust_budget();
  // Stored bars reach 30 December 2024, so the window needs a fetch. The refusal is passed on, and
  // the stored part is not served in its place.
  auto out =
      answer_of(&tools::get_price_history_body, bed.scope(), history("AAPL", "2024-06-01", "2026-12-31"));
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().code, ErrorCode::RateLimited);
  EXPECT_EQ(bed.source->counts().bars, 0u);
}

TEST(GetPriceHistory, TwelveHundredBarsComeInPagesOf500And500And200) {
  FakeResearch::Canned canned;
  // 1200 days from 1 January 2024 run to 14 April 2027, so the window below takes in all of them.
  canned.bars["ZZZ"] = daily_bars("ZZZ", 1200);
  ResearchBed bed(canned);
  // This test makes five calls in all, three pages here and two with a limit below. That equals
  // the burst, and the clock stands still, so a further live call could be refused.
  auto params = history("ZZZ", "2024-01-01", "2027-12-31");
  std::vector<size_t> sizes;
  std::vector<std::string> firsts;
  for (;;) {
    auto page = answer_of(&tools::get_price_history_body, bed.scope(), params);
    ASSERT_TRUE(page) << page.error().message;
    sizes.push_back(page->bars.size());
    firsts.push_back(page->bars.front().ts);
    // The two must agree on each page: a truncated page has a cursor to go on with, and the last
    // page has neither.
    EXPECT_EQ(page->page.truncated, page->page.next_cursor.has_value());
    if (!page->page.next_cursor) break;
    params.cursor = page->page.next_cursor;
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{500, 500, 200}));
  // The second page starts at bar 500, straight after bars 0 to 499: nothing is repeated or
  // skipped at the join. The third starts at 1000 in the same way.
  EXPECT_EQ(firsts[1], record::instant_text(day_close(500)));
  EXPECT_EQ(firsts[2], record::instant_text(day_close(1000)));

  struct Case {
    const char* name;
    std::optional<uint32_t> limit;
    size_t bars;
  };
  // Limits out of range are moved to the nearest allowed value instead of being refused: 0 gives
  // one bar, and 5000 gives 1000 although 1200 are in the window.
  for (const Case& c : {Case{"limit 0 is one bar", 0, 1}, Case{"limit 5000 is cut to 1000", 5000, 1000}}) {
    auto p = history("ZZZ", "2024-01-01", "2027-12-31");
    p.limit = c.limit;
    auto page = answer_of(&tools::get_price_history_body, bed.scope(), p);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->bars.size(), c.bars) << c.name;
  }
}

TEST(GetPriceHistory, ACursorFromAnotherWindowOrWithPaddingIsRefused) {
  FakeResearch::Canned canned;
  canned.bars["ZZZ"] = daily_bars("ZZZ", 40);
  ResearchBed bed(canned);
  auto first = history("ZZZ", "2024-01-01", "2024-02-28");
  // The first page holds 1 to 10 January, so its cursor points at the tenth.
  first.limit = 10;
  auto page = answer_of(&tools::get_price_history_body, bed.scope(), first);
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->page.next_cursor);

  auto other = history("ZZZ", "2024-01-20", "2024-02-28");
  other.cursor = page->page.next_cursor;  // names 2024-01-10, outside this window
  auto refused = answer_of(&tools::get_price_history_body, bed.scope(), other);
  ASSERT_FALSE(refused);
  // The cursor itself decodes well. It is refused because its bar is not in this window, and the
  // caller is told to start again.
  EXPECT_EQ(refused.error(), AgentError::invalid_params(
                                 "cursor does not match the current result set; retry without a cursor"));

  auto padded = first;
  // The cursor is right for this window, so the added "=" is the only thing wrong: cursors are
  // accepted only in the unpadded form in which they were issued.
  padded.cursor = *page->page.next_cursor + "=";
  auto bad = answer_of(&tools::get_price_history_body, bed.scope(), padded);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "invalid cursor encoding");
}

core::SearchHit local_hit(core::HitKind kind, std::string ticker, std::string name) {
  core::SearchHit h;
  // The ticker is copied into the target before it is moved on the next line; the other way round
  // the target would be left with a moved-from string. Account and portfolio hits get a security
  // target here too.
  h.target = core::SecurityId(ticker);
  h.ticker = std::move(ticker);
  h.name = std::move(name);
  h.kind = kind;
  return h;
}

// Options left out stay absent, so the tool's own defaults apply.
SearchSymbolsParams search(std::string query, std::optional<bool> remote = std::nullopt,
                           std::optional<uint32_t> limit = std::nullopt) {
  SearchSymbolsParams p;
  p.query = std::move(query);
  p.remote = remote;
  p.limit = limit;
  return p;
}

// Puts kind, symbol and subtext on one line, so a single comparison checks order, masking and the
// exchange suffix together.
std::vector<std::string> hit_texts(const dto::SymbolSearchResultDto& out) {
  std::vector<std::string> texts;
  for (const auto& h : out.results) texts.push_back(h.kind + " " + h.symbol + " | " + h.subtext);
  return texts;
}

TEST(SearchSymbols, TheLimitAppliesToEachHalf) {
  FakeResearch::Canned canned;
  // 60 in each half is more than the cap of 50, and the symbols L0, R0 and so on never coincide,
  // so the merge drops nothing and the counts show the limit alone.
  for (int i = 0; i < 60; ++i) {
    canned.local.push_back(local_hit(core::HitKind::ChartOnly, "L" + std::to_string(i), "Local"));
    canned.remote.push_back({"R" + std::to_string(i), "Remote", ""});
  }
  ResearchBed bed(canned);
  struct Case {
    std::optional<uint32_t> limit;
    size_t each;
  };
  // Without a limit each half gives 10 hits, 0 is raised to 1 and 80 is cut to 50. The totals are
  // therefore 20, 2 and 100.
  for (const Case& c : {Case{std::nullopt, 10}, Case{0, 1}, Case{80, 50}}) {
    auto out = answer_of(&tools::search_symbols_body, bed.scope(), search("x", true, c.limit));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->results.size(), 2 * c.each);
    // Local hits come first, so the last one is remote.
    EXPECT_EQ(out->results.back().kind, "remote");
  }
}

TEST(SearchSymbols, RemoteHitsRepeatingASymbolAreDroppedExactlyAndAccountsAreMasked) {
  FakeResearch::Canned canned;
  // The two AAPL hits are both kept: local hits are not compared with each other. The account's
  // long digit runs are masked to their last four, while the 2024 in its name has only four digits
  // and stays.
  canned.local = {local_hit(core::HitKind::Held, "AAPL", "Apple Inc."),
                  local_hit(core::HitKind::Account, "Brokerage 123456789", "Joint 2024 no. 9876543210"),
                  local_hit(core::HitKind::Held, "AAPL", "Apple again")};
  // The first hit repeats a local symbol and is dropped. The second differs in case and is kept.
  // The second MSFT repeats a remote hit already taken, so only the first is shown.
  canned.remote = {{"AAPL", "Apple Inc.", "NMS"},
                   {"aapl", "Apple lower", ""},
                   {"MSFT", "Microsoft Corporation", "NMS"},
                   {"MSFT", "Microsoft twice", "NMS"}};
  ResearchBed bed(canned);
  auto out = answer_of(&tools::search_symbols_body, bed.scope(), search("a", true));
  ASSERT_TRUE(out) << out.error().message;
  // The exchange follows the name after a middle dot; the hit for aapl has none, so its name
  // stands alone.
  EXPECT_EQ(hit_texts(*out), (std::vector<std::string>{
                                 "held AAPL | Apple Inc.",
                                 "account Brokerage ****6789 | Joint 2024 no. ****3210",
                                 "held AAPL | Apple again",
                                 "remote aapl | Apple lower",
                                 "remote MSFT | Microsoft Corporation \u00b7 NMS",
                             }));
  // The display text is masked as well, so the full account number does not get out through the
  // second field.
  EXPECT_EQ(out->results[1].display, out->results[1].symbol);
  // Local and remote hits together cost a single token.
  EXPECT_EQ(bed.budget->tokens(), kResearchBurst - 1);
  EXPECT_EQ(bed.source->counts().searches, 1u);

  // Local only: no token, no remote search.
  auto local = answer_of(&tools::search_symbols_body, bed.scope(), search("a", false));
  ASSERT_TRUE(local);
  EXPECT_EQ(local->results.size(), 3u);
  EXPECT_EQ(bed.budget->tokens(), kResearchBurst - 1);
  EXPECT_EQ(bed.source->counts().searches, 1u);

  bed.exhaust_budget();
  // Local hits need no token, but when remote ones are asked for and the budget is empty the whole
  // search fails.
  auto limited = answer_of(&tools::search_symbols_body, bed.scope(), search("a", true));
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().code, ErrorCode::RateLimited);
}

TEST(SearchSymbols, WithoutReadPortfolioOnlyChartOnlyAndRemoteHitsAreShown) {
  FakeResearch::Canned canned;
  // One hit of each kind. Without read_portfolio only SPY, the chart-only one, is shown; the other
  // four are left out, the account among them.
  canned.local = {local_hit(core::HitKind::Held, "AAPL", "Apple Inc."),
                  local_hit(core::HitKind::Tagged, "VTI", "Vanguard Total"),
                  local_hit(core::HitKind::ChartOnly, "SPY", "SPDR S&P 500"),
                  local_hit(core::HitKind::Portfolio, "Portfolio", "All accounts"),
                  local_hit(core::HitKind::Account, "Brokerage 123456789", "Joint")};
  canned.remote = {{"AAPL", "Apple Inc.", "NMS"}, {"SPY", "SPDR", "PCX"}};
  ResearchBed bed(canned);
  auto out = answer_of(&tools::search_symbols_body, bed.scope(false), search("a", true));
  ASSERT_TRUE(out);
  // A held symbol left out does not keep its remote twin out either.
  EXPECT_EQ(hit_texts(*out), (std::vector<std::string>{"chart_only SPY | SPDR S&P 500",
                                                       "remote AAPL | Apple Inc. \u00b7 NMS"}));
  auto all = answer_of(&tools::search_symbols_body, bed.scope(true), search("a"));
  ASSERT_TRUE(all);
  // With portfolio access all five local hits are back. Both remote symbols repeat a local one, so
  // the remote half could add nothing to the count.
  EXPECT_EQ(all->results.size(), 5u);

  ResearchBed empty;
  // No hits at all is a success with an empty list.
  auto none = answer_of(&tools::search_symbols_body, empty.scope(), search("a"));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->results.empty());
}

// Two sessions of one server start, each with its own router over the shared context.
struct SessionsBed {
  ResearchBed market;
  // Keeps the sending side of the capabilities alive for as long as the bed, while the settings
  // hold the receiving side.
  std::unique_ptr<AgentCapabilities::Sender> publisher;
  std::shared_ptr<AgentContext> context = std::make_shared<AgentContext>();
  AgentServer first;
  AgentServer second;

  explicit SessionsBed(server::EnvelopeOptions options = {}) {
    // Research is the one capability switched on here; the rest stay at the set's defaults.
    CapabilitySet caps;
    caps.set(Capability::Research, true);
    auto [tx, rx] = AgentCapabilities::make(caps);
    publisher = std::make_unique<AgentCapabilities::Sender>(std::move(tx));
    context->settings = std::make_shared<AgentSettings>(rx);
    context->activity = std::make_shared<ActivityLog>();
    context->read_only = market.db.pool();
    context->research = market.source;
    // The budget hangs on the context and not on a server or router. That is what makes the two
    // sessions draw on the same tokens.
    context->research_budget = market.budget;
    // The options reach both routers, so a size limit set by a test applies in either session.
    for (AgentServer* s : {&first, &second}) {
      s->context = context;
      s->router = tools::build_tool_router(context, options);
    }
  }
  // The error data of a tool result, or its structured text.
  std::string call(AgentServer& s, std::string_view params) {
    std::promise<RpcAnswer> p;
    auto f = p.get_future();
    server::handle_request(s, server::Request{"tools/call", *parse_json(params)}, RequestContext{},
                           [&](RpcAnswer a) { p.set_value(std::move(a)); });
    RpcAnswer a = f.get();
    // The prefix sets a protocol error, where no tool result exists, apart from a tool's own
    // error, which comes back as JSON text in the content.
    if (!a) return "rpc error: " + a.error().message;
    JsonValue result = *parse_json(a.value().text);
    return result.find("content")->items.at(0).find("text")->text;
  }
};

TEST(ResearchSessions, ASecondSessionSeesTheSameExhaustedBudget) {
  SessionsBed bed;
  const std::string_view live = R"({"name":"get_quote","arguments":{"tickers":["MSFT"]}})";
  // The live price has to be in the text, so each of the five calls really was answered and took
  // its token.
  for (int i = 0; i < 5; ++i) EXPECT_NE(bed.call(bed.first, live).find("410.1"), std::string::npos) << i;
  // The second session has made no call yet, and its first one is refused.
  EXPECT_EQ(
      bed.call(bed.second, live),
      R"({"code":"rate_limited","message":"research rate limit exceeded, retry after 2s","retryable":false})");
  // Undecodable arguments never reach the body.
  EXPECT_EQ(bed.call(bed.second, R"({"name":"search_symbols","arguments":{"limit":-1}})")
                .rfind("rpc error: failed to deserialize parameters: ", 0),
            0u);
}

TEST(ResearchSessions, AnOversizedResultIsPayloadTooLarge) {
  server::EnvelopeOptions small;
  // Small enough that two stored quotes exceed it; no fetch or token is involved.
  small.max_result_bytes = 200;
  SessionsBed bed(small);
  // The message gives the exact size of the response, so adding, removing or renaming a field of
  // the quote result changes the 352. The oversized answer is replaced by the error as a whole and
  // not cut short.
  EXPECT_EQ(bed.call(bed.first, R"({"name":"get_quote","arguments":{"tickers":["AAPL","VOD.L"]}})"),
            R"({"code":"payload_too_large","message":"get_quote response is 352 bytes, exceeds the 200 byte )"
            R"(limit; narrow the range or paginate","retryable":false})");
}

}  // namespace
}  // namespace vek::agent::testing
