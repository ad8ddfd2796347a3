/*
 * Turns a saved company-facts JSON file into rows a test repository can serve. The text is parsed,
 * its facts are gathered by concept name, and the XBRL reader makes periods of them; those are
 * inserted with one filing row per distinct accession, inside a single transaction. The
 * fundamentals marker, the security and the daily bars follow in that order, and the first failure
 * ends the run with its message. Periods made elsewhere can be stored alone through the same
 * insert helper, without filings, marker or prices.
 */
#include "agent/tests/seed/company_facts.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "core/filing.h"
#include "core/fundamentals/xbrl.h"
#include "core/json.h"
#include "core/records.h"
#include "data/repo/fundamentals.h"
#include "data/repo/prices.h"
#include "data/repo/repository.h"
#include "data/repo/securities.h"
#include "data/stored/error.h"

namespace vek::agent::harness {

namespace {
namespace company_facts_detail {

namespace json = vek::core::json;

// The map the fundamentals sync makes of a company-facts document: us-gaap then dei, the
// first unit present among USD, shares, USD/shares and pure, unreadable facts dropped.
vek::core::XbrlFactsMap facts_of(const json::Value& doc) {
  vek::core::XbrlFactsMap out;
  const json::Value* facts = doc.find("facts");
  if (!facts) return out;
  for (std::string_view taxonomy : {"us-gaap", "dei"}) {
    const json::Value* tax = facts->find(taxonomy);
    if (!tax) continue;
    for (const auto& [concept_name, body] : tax->members) {
      const json::Value* units = body.find("units");
      if (!units) continue;
      const json::Value* list = nullptr;
      for (std::string_view unit : {"USD", "shares", "USD/shares", "pure"})
        if (!list) list = units->find(unit);
      if (!list) continue;
      // A concept named in both taxonomies shares one entry, with the dei facts after the us-gaap
      // ones. The entry exists even when every fact below is dropped.
      auto& target = out[concept_name];
      for (const json::Value& f : list->items) {
        const json::Value* end = f.find("end");
        const json::Value* val = f.find("val");
        if (!end || !val) continue;
        auto end_date = json::read_date(*end);
        auto decimal = json::read_decimal(*val);
        if (!end_date || !decimal) continue;
        vek::core::XbrlFact x;
        x.end = *end_date;
        x.val = *decimal;
        // A missing start is accepted and leaves the field at its default, but an unreadable one
        // drops the whole fact, which would otherwise pass for a fact that never had a start.
        if (const json::Value* start = f.find("start")) {
          auto s = json::read_date(*start);
          if (!s) continue;
          x.start = *s;
        }
        if (const json::Value* a = f.find("accn")) x.accn = a->text;
        if (const json::Value* fp = f.find("fp"); fp && fp->kind == json::Value::Kind::String)
          x.fp = fp->text;
        if (const json::Value* fy = f.find("fy")) {
          if (auto y = json::read_i64(*fy)) x.fy = static_cast<int32_t>(*y);
        }
        // The period end stands in for the filing date until a readable one replaces it, so a fact
        // is not lost for lack of it.
        x.filed = x.end;
        if (const json::Value* filed = f.find("filed")) {
          if (auto fd = json::read_date(*filed)) x.filed = *fd;
        }
        target.push_back(std::move(x));
      }
    }
  }
  return out;
}

vek::data::repo::RepoResult<vek::Unit> run(vek::data::sql::Connection& conn, std::string_view sql,
                                           const vek::data::sql::Params& params) {
  if (auto r = conn.execute(sql, params); !r) return Err(vek::data::stored::Error(r.error()));
  return vek::Unit{};
}

// Decimals are bound as text, not as floating point; an absent figure binds an empty Value, so it
// can be told from a reported zero.
vek::data::sql::Value optional_text(const std::optional<vek::core::Decimal>& d) {
  return d ? vek::data::sql::Value(d->to_string()) : vek::data::sql::Value();
}

// Works on the caller's connection and opens no transaction itself, so the caller decides what
// else is written with the periods. The first failing insert ends the loop and its error is
// returned.
vek::data::repo::RepoResult<vek::Unit> insert_periods(
    vek::data::sql::Connection& conn, const std::vector<vek::core::FundamentalPeriod>& periods,
    const std::string& stamp) {
  // Binding is by position: the braced values must keep the order of the column list.
  for (const auto& p : periods)
    VEK_TRY(
        run(conn,
            "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, revenue, gross_profit, "
            "operating_income, net_income, ebitda, eps_diluted, shares_diluted, total_debt, "
            "cash_and_equivalents, "
            "total_equity, dep_amort, fcf, source, accession, fetched_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {p.symbol, std::string(vek::core::key(p.freq)), vek::core::format_date(p.period_end),
             p.fiscal_label, optional_text(p.revenue), optional_text(p.gross_profit),
             optional_text(p.operating_income), optional_text(p.net_income), optional_text(p.ebitda),
             optional_text(p.eps_diluted), optional_text(p.shares_diluted), optional_text(p.total_debt),
             optional_text(p.cash_and_equivalents), optional_text(p.total_equity), optional_text(p.dep_amort),
             optional_text(p.fcf), std::string(vek::core::key(p.source)),
             p.accession ? vek::data::sql::Value(*p.accession) : vek::data::sql::Value(), stamp}));
  return vek::Unit{};
}

}  // namespace company_facts_detail
}  // namespace

vek::Result<vek::Unit, SeedError> store_periods(vek::data::SqliteRepository& repo,
                                                const std::vector<vek::core::FundamentalPeriod>& periods,
                                                vek::core::Instant as_of) {
  const std::string stamp = vek::core::format_rfc3339_offset(as_of);
  auto written = repo.with_transaction([&](vek::data::sql::Connection& conn) {
    return company_facts_detail::insert_periods(conn, periods, stamp);
  });
  if (!written) return Err(SeedError{written.error().fmt()});
  return vek::Unit{};
}

vek::Result<vek::Unit, SeedError> seed_company_facts(vek::data::SqliteRepository& repo,
                                                     const std::filesystem::path& company_facts,
                                                     const std::string& ticker, uint64_t cik,
                                                     vek::core::Instant as_of) {
  using namespace company_facts_detail;
  using namespace std::chrono;
  std::ifstream in(company_facts);
  if (!in) return Err(SeedError{"cannot read " + company_facts.string()});
  std::stringstream text;
  text << in.rdbuf();
  auto doc = json::parse(text.str());
  if (!doc) return Err(SeedError{company_facts.string() + ": " + doc.error().message});
  const auto periods = vek::core::xbrl::fundamental_periods(ticker, facts_of(*doc));
  // Also guards periods.front() below, which is undefined on an empty vector.
  if (periods.empty()) return Err(SeedError{company_facts.string() + ": no periods"});

  const std::string stamp = vek::core::format_rfc3339_offset(as_of);
  auto written = repo.with_transaction([&](vek::data::sql::Connection& conn)
                                           -> vek::data::repo::RepoResult<vek::Unit> {
    // One filing per accession, filed some weeks after the period it reports.
    std::map<std::string, const vek::core::FundamentalPeriod*> filed;
    VEK_TRY(insert_periods(conn, periods, stamp));
    // emplace keeps the first period seen for an accession and ignores later ones, so an accession
    // cited by several periods gives one filing, dated from the first of them. The pointers stay
    // valid because periods is const and outlives the map.
    for (const auto& p : periods)
      if (p.accession) filed.emplace(*p.accession, &p);
    for (const auto& [accession, p] : filed) {
      const bool annual = p->freq == vek::core::PeriodFreq::Annual;
      // Adding in sys_days rolls over months and years: an annual period ending 2024-12-31 is
      // filed on 2025-03-01 (60 days), a quarter ending 2024-03-31 on 2024-05-05 (35 days).
      const auto filing_day = year_month_day(sys_days(p->period_end) + days(annual ? 60 : 35));
      VEK_TRY(run(
          conn,
          "INSERT INTO filings (symbol, accession, cik, form, filing_date, report_date, primary_document, "
          "description) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          {ticker, accession, static_cast<int64_t>(cik), std::string(annual ? "10-K" : "10-Q"),
           vek::core::format_date(filing_day), vek::core::format_date(p->period_end),
           "report-" + vek::core::filing::strip_accession_dashes(accession) + ".htm",
           std::string(annual ? "Annual report" : "Quarterly report")}));
    }
    return vek::Unit{};
  });
  if (!written) return Err(SeedError{written.error().fmt()});
  // Reached only when the transaction succeeded, so no marker is written for a ticker whose
  // periods or filings failed.
  if (auto marked = vek::data::repo::upsert_fundamentals_meta(repo, ticker, "full", as_of); !marked)
    return Err(SeedError{marked.error().fmt()});

  vek::core::Security s;
  s.id = vek::core::SecurityId(ticker);
  s.ticker = ticker;
  s.name = ticker + " Inc.";
  s.security_type = vek::core::SecurityType::Stock;
  s.currency = vek::core::Currency::USD;
  s.source = "manual";
  if (auto stored = vek::data::repo::upsert_security(repo, s); !stored)
    return Err(SeedError{stored.error().fmt()});
  // A weekday bar at every close from the first period to the marker's day, gently waving.
  std::vector<vek::core::PriceBar> bars;
  // Cut to the start of the UTC day, so a weekday as_of gets its bar whatever the hour.
  const sys_days last = floor<days>(as_of);
  int i = 0;
  for (sys_days day = sys_days(periods.front().period_end); day <= last; day += days(1)) {
    const weekday wd(day);
    if (wd == Saturday || wd == Sunday) continue;
    vek::core::PriceBar b;
    b.security_id = s.id;
    b.ts = day + hours(21);
    // The counter moves with stored bars, not calendar days, so weekends leave no gap in the wave.
    // Closes run 150, 157, 164 up to 206 at i = 8, then 153 at i = 9 (63 % 60 = 3), and stay
    // within 150 to 209.
    const auto close = vek::core::Decimal(150 + (i * 7) % 60);
    b.open = b.high = b.low = b.close = close;
    b.volume = 1000;
    b.source = "yahoo";
    bars.push_back(std::move(b));
    ++i;
  }
  if (auto stored = vek::data::repo::store_bars(repo, bars); !stored)
    return Err(SeedError{stored.error().fmt()});
  return vek::Unit{};
}

}  // namespace vek::agent::harness
