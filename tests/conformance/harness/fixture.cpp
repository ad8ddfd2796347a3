/*
 * Fills a database with invented portfolio data whose figures are known in advance, and hands back
 * the open repository. open_seeded creates the directory and database, and runs the seeding steps
 * when it finds no accounts. Those steps share one repository and run in a fixed order: the
 * portfolio itself, weekly price bars, company facts, stored overviews, then a peer group. Small
 * builder functions turn literals into records stamped with one fixed day, while the overviews and
 * peer figures take their age from the system clock. The first step that fails ends the run, and
 * its error reaches the caller as a SeedError.
 */
#include "tests/conformance/harness/fixture.h"

#include <chrono>
#include <vector>

#include "agent/tests/seed/company_facts.h"
#include "core/decimal.h"
#include "core/note.h"
#include "core/records.h"
#include "data/db/db.h"
#include "data/repo/accounts.h"
#include "data/repo/audit.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/holdings.h"
#include "data/repo/notes.h"
#include "data/repo/overviews.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/repository.h"
#include "data/repo/securities.h"
#include "data/repo/tags.h"
#include "data/repo/transactions.h"

namespace vek::agent::harness {

namespace {
namespace fixture_detail {

using namespace std::chrono;
using core::dec;

// The fixed "today" of the data. Some literals further down repeat this date as text
// ("2026-03-13"), so moving the day means editing those as well.
constexpr auto kDay = year{2026} / March / 13;

// sys_days counts in UTC, so the default gives 21:00 UTC on that day: kDay becomes
// 2026-03-13T21:00:00Z.
core::Instant at(year_month_day day, hours h = hours(21)) { return sys_days(day) + h; }

// Amounts come in as text so that a value such as 1520.25 never passes through binary floating
// point.
core::Money money(const char* amount, core::Currency currency) { return core::Money{dec(amount), currency}; }

// Cash is fixed to USD here, and number may be an empty string, as the pension account shows.
// Tracking and display name keep their defaults unless the caller sets them afterwards.
core::Account account(const char* id, core::AccountType type, const char* nickname, const char* number,
                      const char* cash) {
  core::Account a;
  a.id = core::AccountId(id);
  a.institution = "Harness Brokerage";
  a.account_type = type;
  a.nickname = nickname;
  a.account_number = number;
  a.created_at = at(year{2024} / January / 2);
  a.cash_balance = dec(cash);
  a.cash_currency = core::Currency::USD;
  a.source = "manual";
  return a;
}

// The id doubles as the ticker, so "VOD.L" is both the key that other rows refer to and the symbol
// of the security.
core::Security security(const char* id, const char* name, core::SecurityType type, core::Currency currency) {
  core::Security s;
  s.id = core::SecurityId(id);
  s.ticker = id;
  s.name = name;
  s.security_type = type;
  s.currency = currency;
  s.source = "manual";
  return s;
}

core::Holding holding(const core::Account& a, const core::Security& s, const char* quantity,
                      core::Money basis) {
  core::Holding h;
  // The id is derived from the account and security ids, so a second holding built for the same
  // pair gets the same id as the first.
  h.id = core::holding_id(a.id, s.id);
  h.account_id = a.id;
  h.security_id = s.id;
  h.quantity = dec(quantity);
  h.cost_basis = basis;
  h.as_of = at(kDay);
  h.source = "manual";
  return h;
}

// Nothing is computed or checked here. The caller has to keep last minus previous equal to change,
// as in 190.12 - 188.75 = 1.37 for AAPL.
core::Quote quote(const core::Security& s, const char* last, const char* change, const char* previous) {
  core::Quote q;
  q.security_id = s.id;
  q.ts = at(kDay);
  q.last = dec(last);
  q.day_change = dec(change);
  q.previous_close = dec(previous);
  q.source = "yahoo";
  return q;
}

// Stores the figures exactly as given, without deriving amount from quantity and price. In the
// data below buys carry a positive amount, while the sale and the dividend carry a negative one.
// For a split, quantity holds the ratio and both money values are zero.
core::Transaction trade(const char* id, const core::Account& a, const core::Security& s,
                        core::TransactionKind kind, const char* quantity, core::Money price,
                        core::Money amount, year_month_day day) {
  core::Transaction t;
  t.id = core::TransactionId(id);
  t.account_id = a.id;
  t.security_id = s.id;
  t.kind = kind;
  t.quantity = dec(quantity);
  t.price = price;
  t.amount = amount;
  t.trade_date = day;
  t.source = "manual";
  return t;
}

core::Tag tag(const char* id, const char* name, core::TagColor color) {
  core::Tag t;
  t.id = core::TagId(id);
  t.name = name;
  t.color = color;
  t.created_at = at(year{2025} / June / 1);
  return t;
}

// Unlike the other builders this one can fail, because UserEvent::create returns a result. Its
// error is flattened to text so that callers can pass it on with VEK_TRY.
vek::Result<core::UserEvent, SeedError> note(const char* id, core::NoteScope scope, const char* title,
                                             const char* body) {
  auto n = core::UserEvent::create(core::UserEventId(id), std::move(scope), year{2026} / March / 2,
                                   std::nullopt, title, std::string(body), std::nullopt,
                                   at(year{2026} / March / 2), at(year{2026} / March / 2));
  if (!n) return Err(SeedError{n.error().fmt()});
  return std::move(n).value();
}

// Turns a result with some other error type into one with SeedError, keeping just the formatted
// message. The seeding functions return SeedError, so they wrap repository calls in this before
// VEK_TRY. The value is moved out, which lets it work for types that are costly to copy.
template <class T, class E>
vek::Result<T, SeedError> text_error(vek::Result<T, E> r) {
  if (!r) return Err(SeedError{r.error().fmt()});
  return std::move(r).value();
}

vek::Result<vek::Unit, SeedError> seed(const data::SqliteRepository& repo) {
  namespace repo_ops = data::repo;
  using core::Currency;
  using core::SecurityType;
  using core::TransactionKind;
  const auto taxable = account("acct-taxable", core::AccountType::Brokerage, "Taxable", "X-4410", "1520.25");
  // The nickname contains the same digits as the account number, so those digits turn up in two
  // separate fields of this account.
  const auto ira = account("acct-ira", core::AccountType::RothIra, "IRA 123456789", "123456789", "310.00");
  const auto aapl = security("AAPL", "Apple Inc.", SecurityType::Stock, Currency::USD);
  const auto vod = security("VOD.L", "Vodafone Group Plc", SecurityType::Stock, Currency::GBX);
  const auto spaxx = security("SPAXX", "Fidelity Government Money Market", SecurityType::Cash, Currency::USD);
  // Tracked by dated snapshots; holds a currency without any stored rate and a fund
  // without a quote.
  const auto pension = [] {
    // The reverse of the IRA account: the account number is empty, and a long run of digits sits
    // in the display name instead.
    auto a = account("acct-pension", core::AccountType::custom("pension"), "Pension", "", "0");
    a.tracking = core::Tracking::Snapshot;
    a.display_name = "Pension 987654321";
    return a;
  }();
  const auto nesn = security("NESN", "Nestle SA", SecurityType::Stock, Currency::CHF);
  const auto vxus =
      security("VXUS", "Vanguard Total International Stock ETF", SecurityType::Etf, Currency::USD);

  // Accounts and securities go in before the holdings, quotes, snapshots and transactions that
  // refer to their ids. Inside the lambda errors keep the repository's own type, and text_error
  // converts whatever comes out once, at the outside.
  VEK_TRY(text_error(repo.with_transaction([&](data::sql::Connection& conn)
                                               -> data::repo::RepoResult<vek::Unit> {
    for (const auto* a : {&taxable, &ira, &pension}) VEK_TRY(repo_ops::insert_account(repo, conn, *a));
    for (const auto* s : {&aapl, &vod, &spaxx, &nesn, &vxus})
      VEK_TRY(repo_ops::upsert_security_on(repo, conn, *s));
    VEK_TRY(repo_ops::upsert_holding_on(conn, holding(taxable, aapl, "10", money("1500.00", Currency::USD))));
    // Price and basis are in pence: 1000 shares at 80 GBX make 80000 GBX, or 800 pounds. The basis
    // has to agree with txn-2 below.
    VEK_TRY(repo_ops::upsert_holding_on(conn, holding(ira, vod, "1000", money("80000", Currency::GBX))));
    VEK_TRY(repo_ops::upsert_holding_on(conn, holding(ira, spaxx, "2500", money("2500.00", Currency::USD))));
    VEK_TRY(repo_ops::upsert_quote_on(conn, quote(aapl, "190.12", "1.37", "188.75")));
    VEK_TRY(repo_ops::upsert_quote_on(conn, quote(vod, "72.50", "-0.40", "72.90")));
    VEK_TRY(repo_ops::upsert_quote_on(conn, quote(spaxx, "1.00", "0", "1.00")));
    VEK_TRY(repo_ops::upsert_holding_on(conn, holding(pension, nesn, "20", money("1900.00", Currency::CHF))));
    VEK_TRY(repo_ops::upsert_holding_on(conn, holding(pension, vxus, "30", money("1800.00", Currency::USD))));
    VEK_TRY(repo_ops::upsert_quote_on(conn, quote(nesn, "98.50", "0.75", "97.75")));
    std::vector<data::repo::HoldingSnapshot> snapshots;
    // Two dates times two securities give four rows. Quantities and costs are equal on both dates
    // and match the pension holdings stored above, so the position shows no change between the
    // statements.
    for (auto day : {year{2026} / February / 27, kDay}) {
      snapshots.push_back(
          {pension.id, nesn.id, day, dec("20"), dec("1900.00"), Currency::CHF, std::nullopt, "statement"});
      snapshots.push_back(
          {pension.id, vxus.id, day, dec("30"), dec("1800.00"), Currency::USD, std::nullopt, "statement"});
    }
    VEK_TRY(repo_ops::upsert_holding_snapshots(repo, conn, snapshots));
    // The history before: bought in 2024, split two for one, all sold before the 2025 buy.
    const std::vector<core::Transaction> earlier = {
        trade("txn-0a", taxable, aapl, TransactionKind::Buy, "20", money("170.00", Currency::USD),
              money("3400.00", Currency::USD), year{2024} / March / 4),
        trade("txn-0b", taxable, aapl, TransactionKind::Split, "2", money("0", Currency::USD),
              money("0", Currency::USD), year{2024} / June / 10),
        trade("txn-0c", taxable, aapl, TransactionKind::Sell, "40", money("110.00", Currency::USD),
              money("-4400.00", Currency::USD), year{2024} / November / 4),
    };
    VEK_TRY(repo_ops::upsert_transactions_on(conn, earlier));
    const std::vector<core::Transaction> trades = {
        trade("txn-1", taxable, aapl, TransactionKind::Buy, "10", money("150.00", Currency::USD),
              money("1500.00", Currency::USD), year{2025} / January / 15),
        trade("txn-2", ira, vod, TransactionKind::Buy, "1000", money("80", Currency::GBX),
              money("80000", Currency::GBX), year{2025} / February / 3),
        trade("txn-3", taxable, aapl, TransactionKind::Dividend, "0", money("0", Currency::USD),
              money("-2.40", Currency::USD), year{2025} / August / 14),
    };
    VEK_TRY(repo_ops::upsert_transactions_on(conn, trades));
    // Just GBP and EUR get a rate. The CHF position therefore has nothing to convert with, and
    // there is no row under GBX itself, the currency of the VOD.L position.
    for (const auto& [currency, rate] : {std::pair{"GBP", "1.2710"}, std::pair{"EUR", "1.0835"}}) {
      auto r =
          conn.execute("INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES (?, ?, ?, ?)",
                       {currency, "2026-03-13", rate, "2026-03-13T21:00:00+00:00"});
      if (!r) return Err(data::stored::Error(r.error()));
    }
    return vek::Unit{};
  })));

  // Tags, members and notes are written through the repository rather than the connection of the
  // transaction above, so they come after it. The members and the first note refer to securities
  // stored there, and a tag has to exist before members are added to it.
  VEK_TRY(text_error(repo_ops::create_tag(repo, tag("tag-core", "core", core::TagColor::Blue),
                                          data::stored::AuditActor::User)));
  VEK_TRY(text_error(repo_ops::create_tag(repo, tag("tag-income", "income", core::TagColor::Green),
                                          data::stored::AuditActor::User)));
  VEK_TRY(text_error(
      repo_ops::add_tag_member(repo, core::TagId("tag-core"), aapl.id, data::stored::AuditActor::User)));
  VEK_TRY(text_error(
      repo_ops::add_tag_member(repo, core::TagId("tag-income"), vod.id, data::stored::AuditActor::User)));

  VEK_TRY(auto thesis, note("ue-harness-1", core::NoteScope::security(aapl.id), "AAPL thesis",
                            "Services margin carries the story."));
  VEK_TRY(auto review, note("ue-harness-2", core::NoteScope::portfolio(), "Quarterly review",
                            "Cash is above target; trim SPAXX."));
  for (const auto* n : {&thesis, &review})
    VEK_TRY(text_error(repo_ops::save_note(repo, *n, data::stored::AuditActor::User, false)));

  // A few changes of the other actors; one detail names a stored account id right before
  // a long digit run, as a statement line can.
  using data::stored::AuditAction;
  using data::stored::AuditActor;
  // Listed in time order: the import is put at 22:00 so that it falls after the sync at 21:00 on
  // the same day.
  const std::vector<data::stored::AuditEntry> changes = {
      {0, AuditAction(AuditAction::Kind::Sync), "synced 2 accounts", at(year{2026} / March / 12),
       AuditActor::Sync},
      {0, AuditAction(AuditAction::Kind::Import), "imported acct-ira123456789 statement for 2026-02",
       at(year{2026} / March / 12, hours(22)), AuditActor::Import},
      {0, AuditAction::custom("tag.create"), "created tag income", at(year{2026} / March / 13),
       AuditActor::User},
  };
  for (const auto& change : changes) VEK_TRY(text_error(repo_ops::append_audit_entry(repo, change)));
  return vek::Unit{};
}

// Weekly bars of the held securities and of the benchmark, from March 2024 to the
// harness's day.
vek::Result<vek::Unit, SeedError> seed_bars(data::SqliteRepository& repo) {
  // The benchmark's bars are kept under a chart-only security of their own.
  core::Security benchmark;
  benchmark.id = data::repo::benchmark_series_id("SPY");
  benchmark.name = "SPY benchmark";
  benchmark.kind = core::SecurityKind::ChartOnly;
  benchmark.security_type = core::SecurityType::Etf;
  benchmark.source = "yahoo";
  VEK_TRY(text_error(data::repo::upsert_security(repo, benchmark)));
  std::vector<core::PriceBar> bars;
  int week = 0;
  // Both ends are Fridays, 742 days apart, so week runs from 0 to 106 and the last bar falls
  // exactly on kDay. A different start or kDay could leave the newest bar up to six days short.
  for (sys_days day = sys_days(year{2024} / March / 1); day <= sys_days(kDay); day += days(7), ++week) {
    // Same date as the split transaction txn-0b. Prices are not adjusted backwards: the bar of 7
    // June 2024 (week 14) is 170 + 14 % 5 = 174, and that of 14 June (week 15) is 90 + 15 % 7 =
    // 91.
    const bool split = day >= sys_days(year{2024} / June / 10);
    auto add = [&](const char* id, int64_t price) {
      core::PriceBar b;
      b.security_id = core::SecurityId(id);
      b.ts = at(year_month_day(day));
      // A flat bar, so a calculation gives the same answer whichever of the four prices it reads.
      b.open = b.high = b.low = b.close = core::Decimal(price);
      b.volume = 1000;
      b.source = "yahoo";
      bars.push_back(std::move(b));
    };
    add("AAPL", split ? 90 + week % 7 : 170 + week % 5);
    add("VOD.L", 70 + week % 4);
    add("NESN", 95 + week % 3);
    // The temporary string behind c_str() lives until the end of this statement, which covers the
    // call to add. The benchmark climbs by exactly one a week, from 500 to 606.
    add(data::repo::benchmark_series_id("SPY").str().c_str(), 500 + week);
  }
  VEK_TRY(text_error(data::repo::store_bars(repo, bars)));
  return vek::Unit{};
}

// Ages counted from now, so that the fresh copy stays fresh whenever the harness runs.
vek::Result<vek::Unit, SeedError> seed_overviews(const data::SqliteRepository& repo) {
  const core::Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(system_clock::now());
  // One hour old, with the next report ten days after the fetch date. The name ends in "(stored)",
  // unlike the security's own name, so output shows which of the two it came from.
  auto aapl = harness_overview("AAPL", "Apple Inc. (stored)", 10, now - hours(1));
  aapl.prev_close = dec("188.75");
  core::AnalystEstimates estimates;
  estimates.target_mean = dec("215.00");
  estimates.analyst_count = 41;
  estimates.recommendation_key = "buy";
  aapl.estimates = estimates;
  aapl.ownership = core::OwnershipSummary{dec("0.0171"), dec("0.6120"), dec("0.6130"), 6300};
  // The net figure has to equal the first count minus the second: 120000 - 3400000 = -3280000.
  aapl.net_insider = core::NetInsiderActivity{"6m", 120000, 3400000, -3280000, dec("-0.0002")};
  aapl.related = {{"MSFT", "Microsoft Corporation", dec("415.10"), core::Currency::USD, dec("0.84")}};
  // The -40 counts from the fetch date, itself 72 hours back, so the "next" report lies about 43
  // days before the run. This gives a copy that is old and whose report date has already passed.
  const auto vod = harness_overview("VOD.L", "Vodafone Group Plc (stored)", -40, now - hours(72));
  const auto none = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  for (const auto& o : {aapl, vod}) VEK_TRY(text_error(data::repo::store_overview(repo, o, none)));
  return text_error(
      repo.with_transaction([](data::sql::Connection& conn) -> data::repo::RepoResult<vek::Unit> {
        // Written with plain SQL because the payload is deliberately cut off after the first key
        // and does not parse as JSON. A reader of the NESN overview finds a row, but no usable
        // content in it.
        auto r =
            conn.execute("INSERT INTO security_overview (symbol, fetched_at, payload_json) VALUES (?, ?, ?)",
                         {"NESN", "2026-03-13T21:00:00+00:00", "{\"symbol\":"});
        if (!r) return Err(data::stored::Error(r.error()));
        return vek::Unit{};
      }));
}

// A peer set for the comparison tool, stored fresh: ORCL, CRM and ADBE with four fiscal
// years each (ADBE without a market cap, which its latest quarter's share count gives),
// SHLL, a shell company without operating figures or periods, and the tag "Software"
// holding CRM, ADBE and SHLL. ORCL's related list names the other three.
vek::Result<vek::Unit, SeedError> seed_peers(data::SqliteRepository& repo) {
  const core::Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(system_clock::now());
  struct Peer {
    const char* symbol;
    const char* name;
    const char* revenue[4];  // fiscal 2022 to 2025
    const char* eps[4];
  };
  // The order matters, since the overviews below take their names by index: 0 is ORCL, 1 is CRM
  // and 2 is ADBE.
  const Peer peers[] = {
      {"ORCL",
       "Oracle Corporation (stored)",
       {"42440", "49954", "52961", "57399"},
       {"2.41", "3.07", "3.71", "4.34"}},
      {"CRM",
       "Salesforce, Inc. (stored)",
       {"26492", "31352", "34857", "37895"},
       {"1.48", "0.21", "4.20", "6.36"}},
      {"ADBE",
       "Adobe Inc. (stored)",
       {"15785", "17606", "19409", "21505"},
       {"10.10", "11.82", "11.82", "16.70"}},
  };
  std::vector<core::FundamentalPeriod> periods;
  for (const Peer& peer : peers)
    for (int i = 0; i < 4; ++i) {
      core::FundamentalPeriod p;
      p.symbol = peer.symbol;
      p.period_end = year{2022 + i} / May / 31;
      p.fiscal_label = "FY" + std::to_string(2022 + i);
      // The table gives revenue in millions, so "57399" is stored as 57,399,000,000. Earnings per
      // share are taken as they stand.
      p.revenue = dec(peer.revenue[i]) * core::Decimal(1'000'000);
      p.eps_diluted = dec(peer.eps[i]);
      p.source = core::PeriodSource::Yahoo;
      periods.push_back(std::move(p));
    }
  // With 425,000,000 shares and the previous close of 100.00 set below, ADBE's market cap works
  // out at 42.5 billion. Setting market_cap on its overview would take away the need for this
  // quarter.
  core::FundamentalPeriod quarter;
  quarter.symbol = "ADBE";
  quarter.freq = core::PeriodFreq::Quarterly;
  quarter.period_end = year{2025} / August / 29;
  quarter.fiscal_label = "Q3 FY2025";
  quarter.shares_diluted = dec("425000000");
  quarter.source = core::PeriodSource::Yahoo;
  periods.push_back(std::move(quarter));
  VEK_TRY(store_periods(repo, periods, now - hours(2)));

  const auto none = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  // Passes no report date, so these overviews carry no earnings data. The shared close of 100.00
  // keeps figures derived from the price easy to check by hand.
  auto overview = [&](const char* symbol, const char* name) {
    auto o = harness_overview(symbol, name, std::nullopt, now - hours(2));
    o.prev_close = dec("100.00");
    return o;
  };
  auto orcl = overview("ORCL", peers[0].name);
  orcl.market_cap = dec("480000000000");
  orcl.pe_ratio = dec("38.5");
  orcl.forward_pe = dec("31.2");
  orcl.ev_to_ebitda = dec("27.4");
  orcl.price_to_sales = dec("8.4");
  orcl.beta = dec("1.02");
  // The first symbol is in lower case while its overview is stored as "CRM", so matching the two
  // has to ignore case. SHLL comes without a price or a change.
  orcl.related = {{"crm", "Salesforce, Inc.", dec("250.10"), core::Currency::USD, dec("0.4")},
                  {"ADBE", "Adobe Inc.", dec("360.00"), core::Currency::USD, dec("-0.2")},
                  {"SHLL", "Shell Acquisition Corp.", std::nullopt, core::Currency::USD, std::nullopt}};
  auto crm = overview("CRM", peers[1].name);
  crm.market_cap = dec("240000000000");
  // Equal to ORCL's ratio, so a ranking by this figure has a tie. CRM also lacks the forward ratio
  // and beta that ORCL has.
  crm.pe_ratio = dec("38.5");
  crm.ev_to_ebitda = dec("19.8");
  crm.price_to_sales = dec("6.3");
  auto adbe = overview("ADBE", peers[2].name);
  adbe.pe_ratio = dec("22.0");
  adbe.ev_to_ebitda = dec("16.1");
  adbe.price_to_sales = dec("7.0");
  // Built without the helper above, so it has no previous close either, and a price cannot be read
  // from this overview.
  auto shll = harness_overview("SHLL", "Shell Acquisition Corp. (stored)", std::nullopt, now - hours(2));
  for (const auto& o : {orcl, crm, adbe, shll})
    VEK_TRY(text_error(data::repo::store_overview(repo, o, none)));

  // The peers are not held in an account, so they are stored as chart-only, like the benchmark.
  // They need their security rows before the tag can take CRM, ADBE and SHLL as members.
  for (const char* symbol : {"ORCL", "CRM", "ADBE", "SHLL"}) {
    auto s = security(symbol, symbol, core::SecurityType::Stock, core::Currency::USD);
    s.kind = core::SecurityKind::ChartOnly;
    VEK_TRY(text_error(data::repo::upsert_security(repo, s)));
  }
  VEK_TRY(text_error(data::repo::create_tag(repo, tag("tag-software", "Software", core::TagColor::Purple),
                                            data::stored::AuditActor::User)));
  for (const char* symbol : {"CRM", "ADBE", "SHLL"})
    VEK_TRY(text_error(data::repo::add_tag_member(repo, core::TagId("tag-software"), core::SecurityId(symbol),
                                                  data::stored::AuditActor::User)));
  return vek::Unit{};
}

}  // namespace fixture_detail
}  // namespace

// Builds the common part of an overview, and callers add valuation figures afterwards. Without
// report_in_days both the earnings summary and the earnings history stay unset. Negative values
// are allowed and put the report in the past.
core::CompanyOverview harness_overview(const std::string& symbol, const std::string& name,
                                       std::optional<int> report_in_days, core::Instant fetched_at) {
  core::CompanyOverview o;
  o.symbol = symbol;
  o.name = name;
  o.exchange = "NMS";
  o.fetched_at = fetched_at;
  if (report_in_days) {
    core::EarningsSummary s;
    s.period = "4Q2025";
    s.eps_actual = core::dec("2.40");
    s.eps_estimate = core::dec("2.35");
    // Counted from the fetch time and not from now, after cutting it to a whole UTC day: fetched
    // on 2026-03-13 at 21:00 with 10 gives 2026-03-23.
    s.next_earnings_date =
        core::Date(std::chrono::floor<std::chrono::days>(fetched_at) + std::chrono::days(*report_in_days));
    o.earnings = s;
    o.earnings_history = {{"3Q2025", core::dec("1.64"), core::dec("1.60"), std::nullopt, std::nullopt}};
  }
  return o;
}

// Can be called again on the same directory: an existing database with accounts is opened as it
// is. Edits to the seed data therefore show up only with a new or empty data directory.
vek::Result<std::shared_ptr<data::SqliteRepository>, SeedError> open_seeded(
    const std::filesystem::path& data_dir, const std::filesystem::path& test_data) {
  std::error_code ec;
  // The error_code form reports failure without throwing, and a directory that already exists does
  // not count as one.
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return Err(SeedError{"cannot create " + data_dir.string() + ": " + ec.message()});
  auto pool = data::db::open(data_dir / "vek.db", data::sql::OpenMode::ReadWriteCreate);
  if (!pool) return Err(SeedError{pool.error().fmt()});
  auto repo = std::make_shared<data::SqliteRepository>(std::move(pool).value());
  VEK_TRY(auto accounts, fixture_detail::text_error(data::repo::list_accounts(*repo)));
  // One account is enough to count as seeded. The portfolio step has to come first, because the
  // bars and overviews refer to the securities it stores.
  if (accounts.empty()) {
    VEK_TRY(fixture_detail::seed(*repo));
    VEK_TRY(fixture_detail::seed_bars(*repo));
    VEK_TRY(seed_company_facts(*repo, test_data / "sec/companyfacts-CIK0001640147.json", "SNOW", 1640147,
                               fixture_detail::at(fixture_detail::kDay)));
    VEK_TRY(fixture_detail::seed_overviews(*repo));
    VEK_TRY(fixture_detail::seed_peers(*repo));
  }
  return repo;
}

}  // namespace vek::agent::harness
