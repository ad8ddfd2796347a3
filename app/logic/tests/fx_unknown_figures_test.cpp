// Figures no exchange rate converts, through every page's derivation from one valued book:
// the Overview's totals, the Performance report (whole and per account), the Allocation
// slices and the Tags' sums. With no rate they are unknown and say the Overview's words;
// with some rates they are what converts; with every rate they are all there. Nothing
// unknown reads as a zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/logic/pages/tags/detail/aggregates.h"
#include "app/logic/pages/tags/tag_card.h"
#include "app/logic/services/workers/snapshot/allocation.h"
#include "app/logic/services/workers/snapshot/valuation.h"
#include "app/logic/window/allocation/slices.h"
#include "app/logic/window/display/rates_wait.h"
#include "app/logic/window/performance/series.h"
#include "app/logic/window/state/series_cache.h"
#include "app/logic/window/tags/member_rows.h"
#include "core/fx_rates.h"

namespace vek::app {
namespace {

using core::Currency;
using core::Decimal;
using namespace std::chrono;

Decimal dec(const char* s) { return Decimal::parse(s).value(); }

constexpr int64_t kDaySeconds = 86400;
int64_t day(int64_t n) {
  return (sys_days(year{2026} / January / 1).time_since_epoch().count() + n) * kDaySeconds;
}

core::Holding holding(const char* account, const char* security, const char* quantity, const char* cost,
                      Currency currency) {
  core::Holding h;
  h.account_id = core::AccountId(account);
  h.security_id = core::SecurityId(security);
  h.quantity = dec(quantity);
  h.cost_basis = core::Money{dec(cost), currency};
  return h;
}

core::Security security(const char* id, Currency currency) {
  core::Security s;
  s.id = core::SecurityId(id);
  s.ticker = id;
  s.currency = currency;
  s.security_type = core::SecurityType::Stock;
  return s;
}

core::Quote quote(const char* id, const char* last) {
  core::Quote q;
  q.security_id = core::SecurityId(id);
  q.last = dec(last);
  q.day_change = dec("1");
  return q;
}

core::Account account(const char* id, const char* cash) {
  core::Account a;
  a.id = core::AccountId(id);
  a.cash_balance = dec(cash);
  a.cash_currency = Currency::USD;
  return a;
}

// Account "us" holds 3 AAPL at $200 and $100 of cash; "uk" holds 10 VOD at £2.
struct Book {
  std::vector<core::Account> accounts = {account("us", "100"), account("uk", "0")};
  std::vector<core::Security> securities = {security("AAPL", Currency::USD), security("VOD", Currency::GBP)};
  std::vector<core::Quote> quotes = {quote("AAPL", "200"), quote("VOD", "2")};
  std::vector<core::Holding> holdings = {holding("us", "AAPL", "3", "450", Currency::USD),
                                         holding("uk", "VOD", "10", "15", Currency::GBP)};
  services::snapshot::AccountsById by_account() const {
    services::snapshot::AccountsById out;
    for (const auto& a : accounts) out[a.id.str()] = &a;
    return out;
  }
  services::snapshot::SecuritiesById by_security() const {
    services::snapshot::SecuritiesById out;
    for (const auto& s : securities) out[s.id.str()] = &s;
    return out;
  }
  services::snapshot::QuotesById by_quote() const {
    services::snapshot::QuotesById out;
    for (const auto& q : quotes) out[q.security_id.str()] = &q;
    return out;
  }
};

core::FxRates rates_of(const std::map<Currency, const char*>& usd_per_unit) {
  core::FxRates fx;
  for (const auto& [c, rate] : usd_per_unit) fx.insert(c, core::parse_date("2026-01-01").value(), dec(rate));
  return fx;
}

// The snapshot the window holds after the worker valued the book, with the value line
// the history builds from what converts (zeros where nothing does).
state::PortfolioSnapshot snapshot_of(const services::snapshot::Valuation& v, Currency base, double value) {
  state::PortfolioSnapshot s;
  s.base_currency = base;
  s.totals = v.totals;
  s.texts = v.texts;
  s.accounts = v.accounts;
  s.positions = v.positions;
  s.series["total"] = {{day(0), value}, {day(1), value}, {day(2), value}};
  s.series["us"] = s.series["total"];
  s.series["uk"] = {{day(0), 0}, {day(1), 0}, {day(2), 0}};
  s.series_accounts = {{"us", "US"}, {"uk", "UK"}};
  return s;
}

performance::PerformanceReport report_of(const state::PortfolioSnapshot& s, performance::AccountScope scope) {
  performance::ReportOptions options;
  options.scope = std::move(scope);
  // The history's lines as the window's cache holds them.
  std::map<state::SeriesKey, state::CachedSeries> lines;
  lines[{state::SeriesKind::Total, {}}].points = s.series.at("total");
  for (const char* id : {"us", "uk"}) lines[{state::SeriesKind::Named, id}].points = s.series.at(id);
  return performance::compute_report(s, {state::series_cache_of(std::move(lines))}, options, {},
                                     core::theme::Theme{}, core::Instant(seconds(day(3))));
}

state::TagMemberMap members_of(const std::vector<std::string>& ids) {
  std::unordered_map<core::TagId, std::shared_ptr<const std::vector<core::SecurityId>>> map;
  std::vector<core::SecurityId> list;
  for (const auto& id : ids) list.emplace_back(id);
  map.emplace(core::TagId("t"), std::make_shared<const std::vector<core::SecurityId>>(std::move(list)));
  return std::make_shared<const decltype(map)>(std::move(map));
}

tags::MemberSummary tag_summary(const state::PortfolioSnapshot& s, const std::vector<std::string>& ids) {
  return tags::rows_summary(
      tags::merge_rows_by_key(core::TagId("t"), members_of(ids), s.positions, {}, s.base_currency),
      s.base_currency);
}

// A text that reads as a zero amount in the base currency or a zero share, standing alone.
bool reads_zero(const std::string& text) {
  static const std::regex zero("(\u00a5|\u20ac|\\$)0($|[^0-9,]|\\.00)|(^|[^0-9.,])0\\.0+ ?%");
  return std::regex_search(text, zero);
}

struct Case {
  const char* name;
  Currency base;
  std::map<Currency, const char*> rates;
  std::optional<std::string> whole;   // the portfolio's reason, none while it is known
  std::optional<std::string> us, uk;  // each account's
  std::optional<std::string> uk_tag;  // a tag of VOD alone
  const char* total_text;             // the Overview's total
};

TEST(UnknownFigures, EveryPageSaysWhatNoRateConvertsAndReadsNoZero) {
  const std::string no_rate_yen =
      "No USD\u2192JPY or GBP\u2192JPY rate stored yet; figures show once rates arrive";
  const std::string no_gbp_eur = "No GBP\u2192EUR rate stored yet; figures show once rates arrive";
  const std::vector<Case> cases = {
      {"NoRateIntoYen",
       Currency::JPY,
       {},
       no_rate_yen,
       "No USD\u2192JPY rate stored yet; figures show once rates arrive",
       "No GBP\u2192JPY rate stored yet; figures show once rates arrive",
       "No GBP\u2192JPY rate stored yet; figures show once rates arrive",
       "—"},
      // Dollars convert into euros, pounds do not: the figures are the dollars'.
      {"PoundsMissingInEuros",
       Currency::EUR,
       {{Currency::EUR, "1.25"}},
       std::nullopt,
       std::nullopt,
       no_gbp_eur,
       no_gbp_eur,
       "€560.00"},
      {"EveryRateInEuros",
       Currency::EUR,
       {{Currency::EUR, "1.25"}, {Currency::GBP, "1.5"}},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       "€584.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Book book;
    const core::FxRates fx = rates_of(c.rates);
    const auto v = services::snapshot::value_portfolio(book.by_account(), book.holdings, book.by_security(),
                                                       book.by_quote(), fx, c.base);
    const state::PortfolioSnapshot snap = snapshot_of(v, c.base, v.totals.value.to_double());

    // Overview: the total and its reason.
    EXPECT_EQ(v.texts.total_value, c.total_text);
    EXPECT_EQ(v.texts.totals_wait, c.whole);
    EXPECT_EQ(window::rates_wait(snap), c.whole);
    const std::vector<std::string> us{"us"}, uk{"uk"}, both{"us", "uk"};
    EXPECT_EQ(window::accounts_rates_wait(snap, us), c.us);
    EXPECT_EQ(window::accounts_rates_wait(snap, uk), c.uk);
    EXPECT_EQ(window::accounts_rates_wait(snap, both), c.whole);

    // Performance: no line and no figure for a scope of unknown value, the reason instead.
    using Kind = performance::AccountScope::Kind;
    const std::vector<std::pair<performance::AccountScope, std::optional<std::string>>> scopes = {
        {{}, c.whole}, {{Kind::One, us}, c.us}, {{Kind::One, uk}, c.uk}, {{Kind::Aggregate, both}, c.whole}};
    for (const auto& [scope, reason] : scopes) {
      const performance::PerformanceReport r = report_of(snap, scope);
      EXPECT_EQ(r.rates_wait, reason);
      if (reason) {
        EXPECT_EQ(r.headline.text, "—");
        EXPECT_TRUE(r.series.empty());
        EXPECT_FALSE(r.metrics.total_return);
        EXPECT_FALSE(r.metrics.net_contributions);
      }
      // A known scope is told apart by `rates_wait` alone: where its range holds no change its
      // headline reads "—" too, the one mark of no figure.
    }

    // Allocation: no slice of an unknown amount, and the slices add up to the known total.
    const auto inputs =
        services::snapshot::allocation_inputs(book.holdings, book.by_account(), book.by_security(),
                                              book.by_quote(), fx, c.base, {}, data::regions::dataset());
    for (const auto scheme : {allocation::kSchemeAccountType, allocation::kSchemeCurrency}) {
      const auto slices = allocation::grouped_slices(inputs, {}, false, scheme, c.base);
      const auto classes = allocation::asset_class_slices(inputs, {}, false, {}, c.base);
      for (const auto* list : {&slices, &classes}) {
        Decimal sum;
        for (const auto& s : *list) {
          EXPECT_FALSE(s.value.is_zero()) << s.label << " " << s.value_text;
          EXPECT_FALSE(reads_zero(s.value_text) || reads_zero(s.weight_text)) << s.label;
          sum = sum + s.value;
        }
        EXPECT_EQ(list->empty(), c.whole.has_value());
        if (!c.whole) {
          EXPECT_EQ(sum, v.totals.value);
        }
      }
    }

    // Tags: a tag of pounds alone, and one of both.
    const tags::MemberSummary uk_tag = tag_summary(snap, {"VOD"});
    EXPECT_EQ(uk_tag.rates_wait, c.uk_tag);
    const tags::MemberSummary mixed = tag_summary(snap, {"AAPL", "VOD"});
    EXPECT_EQ(mixed.rates_wait, c.whole);
    for (const tags::MemberSummary* s : {&uk_tag, &mixed}) {
      if (s->rates_wait) {
        EXPECT_EQ(s->market_value, "—");
        EXPECT_EQ(tags::card_change_parts(*s),
                  (std::vector<tags::ChipText>{{*s->rates_wait, core::theme::ThemeToken::TextSecondary}}));
        EXPECT_EQ(tags::member_count_text(*s).find("of portfolio"), std::string::npos);
        for (const auto& f : tags::summary_figures(*s)) EXPECT_FALSE(reads_zero(f.value)) << f.label;
      } else {
        EXPECT_NE(s->market_value, "—");
        EXPECT_FALSE(reads_zero(s->market_value)) << s->market_value;
      }
    }
    // With pounds left out the mixed tag is worth the dollars alone: $600 at 1.25.
    if (!c.whole && c.uk_tag) {
      EXPECT_EQ(mixed.market_value, "€480.00");
    }
  }
}

// A member's move in percent is its quote's and needs no rate: the tag's row reads it as
// Holdings does beside a value no rate converts (it read "—"), toned by its sign, and the
// member can be the day's best or worst, as the tag's tiles show its move. A move of
// exactly half a last place rounds as Holdings rounds it (the tag read +0.13%).
TEST(UnknownFigures, AMoveInPercentReadsWithOrWithoutARate) {
  Book book;
  book.quotes[0].last = dec("8.01");  // AAPL 8 → 8.01, +0.125%
  book.quotes[0].previous_close = dec("8");
  book.quotes[0].day_change = dec("0.01");
  book.quotes[1].previous_close = dec("2.05");  // VOD 2.05 → 2
  book.quotes[1].day_change = dec("-0.05");
  const struct {
    const char* name;
    Currency base;
    std::map<Currency, const char*> rates;
  } cases[] = {{"no rate into yen", Currency::JPY, {}},
               {"pounds missing in euros", Currency::EUR, {{Currency::EUR, "1.25"}}},
               {"every rate", Currency::EUR, {{Currency::EUR, "1.25"}, {Currency::GBP, "1.5"}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto v = services::snapshot::value_portfolio(book.by_account(), book.holdings, book.by_security(),
                                                       book.by_quote(), rates_of(c.rates), c.base);
    const auto rows =
        tags::merge_rows_by_key(core::TagId("t"), members_of({"AAPL", "VOD"}), v.positions, {}, c.base);
    ASSERT_EQ(rows.size(), 2u);
    for (const tags::MemberRow& row : rows) {
      SCOPED_TRACE(row.ticker);
      const auto held = std::find_if(v.positions.begin(), v.positions.end(),
                                     [&](const auto& p) { return p.security_id == row.key; });
      ASSERT_NE(held, v.positions.end());
      EXPECT_EQ(row.day_change_pct, held->day_change_pct_text);
    }
    EXPECT_EQ(rows[0].day_change_pct, "+0.12%");
    EXPECT_EQ(tags::tile_look(dec("0.00125")).change_text, "+0.12%");
    EXPECT_EQ(rows[1].day_change_pct, "-2.44%");
    EXPECT_TRUE(rows[0].day_up);
    EXPECT_FALSE(rows[1].day_up);
    const tags::MemberSummary s = tags::rows_summary(rows, c.base);
    ASSERT_TRUE(s.best && s.worst);
    EXPECT_EQ(s.best->ticker, "AAPL");
    EXPECT_EQ(s.worst->ticker, "VOD");
    EXPECT_EQ(s.worst->day_change_pct, "-2.44%");
  }
}

// The reason's own rule, shared by the window and the agent.
TEST(UnknownFigures, TheReasonNamesWhatIsLeftOutOnlyWhileNothingConverts) {
  const std::vector<Currency> usd{Currency::USD}, three{Currency::USD, Currency::EUR, Currency::GBP};
  EXPECT_EQ(core::fx::unknown_reason(usd, false, Currency::JPY),
            "No USD\u2192JPY rate stored yet; figures show once rates arrive");
  EXPECT_EQ(core::fx::unknown_reason(three, false, Currency::JPY),
            "No USD\u2192JPY, EUR\u2192JPY or GBP\u2192JPY rate stored yet; figures show once rates arrive");
  EXPECT_EQ(core::fx::unknown_reason(usd, true, Currency::JPY), std::nullopt);
  EXPECT_EQ(core::fx::unknown_reason({}, false, Currency::JPY), std::nullopt);
}

}  // namespace
}  // namespace vek::app
