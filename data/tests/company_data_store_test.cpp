/*
 * Checks the functions that store and read company overviews, sector profiles and fundamentals,
 * running them against the SQL database that StoreFixture supplies. A test writes through those
 * functions or puts rows in by raw SQL with exec, then reads back through the public readers or
 * through lines, which gives each row as text with "|" between columns and "<null>" for NULL.
 * Comparing that text pins the stored format as well as the values. CompanyData adds a region
 * lookup and a store helper, and Fundamentals builds on it with inserters for period and filing
 * rows.
 */
#include <gtest/gtest.h>

#include "data/repo/fundamentals.h"
#include "data/repo/overviews.h"
#include "data/repo/sector_profiles.h"
#include "instant_text.h"
#include "log/log.h"
#include "store_fixture.h"

namespace vek::data::repo {
namespace {

using core::dec;
using testing::instant;

// Meant for well-formed literals: the parse result is dereferenced without a check.
core::Date day(const char* text) { return *core::parse_date(text); }

// Report date, shares and value are parameters because the tests vary them or leave them out. The
// two percentages are fixed, so a stored row can be expected to hold 0.0712.
core::HolderRow holder(const char* name, std::optional<core::Date> report, std::optional<uint64_t> shares,
                       std::optional<core::Decimal> value) {
  core::HolderRow h;
  h.holder = name;
  h.report_date = report;
  h.shares = shares;
  h.pct_held = dec("0.0712");
  h.value = value;
  h.pct_change = dec("-0.015");
  return h;
}

// Two calls with the same symbol give equal records, since nothing else varies, not even
// fetched_at. A test changes the fields it cares about afterwards.
core::CompanyOverview overview(const char* symbol) {
  core::CompanyOverview o;
  o.symbol = symbol;
  o.name = "Acme Corp";
  o.exchange = "NMS";
  o.currency = core::Currency::USD;
  o.market_cap = dec("2850000000000.50");
  o.employees = 150000;
  // The second holder has no report date. It stays in the overview's JSON but gets no row in
  // holder_snapshots, whose rows go by that date.
  o.institutions = {holder("Vanguard", day("2025-06-30"), 1'300'000'000, dec("250000000000.00")),
                    holder("No Date Fund", std::nullopt, 5, dec("1"))};
  // Shares and value are left out here so that the snapshot write has to produce NULL columns.
  o.funds = {holder("Index Fund", day("2025-05-31"), std::nullopt, std::nullopt)};
  core::ShortInterest si;
  si.as_of = day("2025-07-15");
  si.shares_short = 90'000'000;
  si.pct_float = dec("0.0061");
  si.short_ratio = dec("1.4");
  o.short_interest = si;
  // The milliseconds are there to show that the stored time keeps its fraction: it is written as
  // 12:00:00.123+00:00.
  o.fetched_at = instant("2025-08-01T12:00:00.123Z");
  return o;
}

struct CompanyData : store_testing::StoreFixture {
  // Records each exchange the lookup is asked about, in call order, so that a test can tell a
  // lookup that found nothing from one that was not made.
  std::vector<std::string> seen_exchanges;
  // Stands in for the real exchange table: two exchanges have a region and the rest give none. It
  // captures this in order to record its calls.
  RegionForExchange regions = [this](std::string_view exchange) -> std::optional<std::string> {
    seen_exchanges.emplace_back(exchange);
    if (exchange == "NMS") return "United States";
    if (exchange == "LSE") return "International";
    return std::nullopt;
  };
  // Returns void because ASSERT_TRUE needs it. A failure ends this helper but not the calling
  // test, which goes on to its own checks.
  void store(const core::CompanyOverview& o) {
    auto r = store_overview(*repo, o, regions);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
  }
};

// ------------------------------------------------------------------ overviews

TEST_F(CompanyData, OverviewsRoundTripThroughTheirJsonUnderTheUpperCaseKey) {
  const core::CompanyOverview o = overview("acme");
  store(o);
  // "acme" is stored under "ACME": the key is folded, while the record in the payload keeps its
  // own spelling.
  EXPECT_EQ(lines("SELECT symbol, fetched_at FROM security_overview"),
            std::vector<std::string>{"ACME|2025-08-01T12:00:00.123+00:00"});
  EXPECT_EQ(lines("SELECT payload_json FROM security_overview"),
            std::vector<std::string>{core::overview::to_json(o)});
  for (const char* asked : {"ACME", "acme", "AcMe"}) {
    auto got = get_overview(*repo, asked);
    // Two levels are checked: ok() says that the read worked, and the optional inside says that a
    // row was found.
    ASSERT_TRUE(got.ok() && *got) << asked;
    EXPECT_EQ(**got, o);  // the symbol inside the record stays as fetched
  }
  // An unknown symbol is a successful read of nothing, not an error.
  EXPECT_EQ(*get_overview(*repo, "OTHER"), std::nullopt);

  // Only a-z are upper-cased in the key.
  store(overview("siè.pa"));
  // "siè.pa" becomes "SIè.PA". The è stays lower case, so reads and writes must share this ASCII
  // folding or the row would not be found again.
  EXPECT_EQ(lines("SELECT symbol FROM security_overview WHERE symbol LIKE 'SI%'"),
            std::vector<std::string>{"SIè.PA"});
  // Asked as "siè.PA", the key folds to the same "SIè.PA".
  EXPECT_TRUE(get_overview(*repo, "siè.PA")->has_value());
}

// Holder rows are told apart by report date and short interest by settlement date. A new date adds
// a row, and a date already stored has its row replaced.
TEST_F(CompanyData, SnapshotsAccumulateByReportDate) {
  core::CompanyOverview o = overview("ACME");
  store(o);
  // Sorting by kind puts "fund" before "institution". Three holders went in and two rows come out,
  // because the undated one is skipped. Decimals keep their written scale, as in 250000000000.00.
  EXPECT_EQ(
      lines("SELECT kind, holder, report_date, shares, pct_held, value FROM holder_snapshots ORDER BY kind"),
      (std::vector<std::string>{"fund|Index Fund|2025-05-31|<null>|0.0712|<null>",
                                "institution|Vanguard|2025-06-30|1300000000|0.0712|250000000000.00"}));
  EXPECT_EQ(lines("SELECT symbol, as_of, shares_short, pct_float FROM short_interest_snapshots"),
            std::vector<std::string>{"ACME|2025-07-15|90000000|0.0061"});

  store(o);  // the same overview again changes nothing
  EXPECT_EQ(lines("SELECT COUNT(*) FROM holder_snapshots"), std::vector<std::string>{"2"});

  // Same report date: replaced whole (an absent value becomes NULL); a later one is added.
  o.institutions = {holder("Vanguard", day("2025-06-30"), 1'400'000'000, std::nullopt),
                    holder("Vanguard", day("2025-09-30"), 1'500'000'000, dec("3"))};
  // An empty list deletes nothing: the fund row from the first store is still counted below.
  o.funds.clear();
  // The new settlement date makes a second short-interest row, with NULL shares, and leaves the
  // 90000000 of 2025-07-15 as it was.
  o.short_interest->as_of = day("2025-07-31");
  o.short_interest->shares_short.reset();
  store(o);
  // The June row went from 1300000000 shares with a value to 1400000000 with NULL, so the old
  // value is not carried over. September is a new row.
  EXPECT_EQ(lines("SELECT report_date, shares, value FROM holder_snapshots WHERE kind = 'institution' "
                  "ORDER BY report_date"),
            (std::vector<std::string>{"2025-06-30|1400000000|<null>", "2025-09-30|1500000000|3"}));
  EXPECT_EQ(lines("SELECT COUNT(*) FROM holder_snapshots WHERE kind = 'fund'"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(lines("SELECT as_of, shares_short FROM short_interest_snapshots ORDER BY as_of"),
            (std::vector<std::string>{"2025-07-15|90000000", "2025-07-31|<null>"}));

  // No settlement date, no short-interest row; empty lists commit an empty transaction.
  core::CompanyOverview bare = overview("BARE");
  bare.institutions.clear();
  bare.funds.clear();
  bare.short_interest->as_of.reset();
  store(bare);
  EXPECT_EQ(lines("SELECT COUNT(*) FROM short_interest_snapshots WHERE symbol = 'BARE'"),
            std::vector<std::string>{"0"});
}

// The region comes from the overview's exchange and goes to each security whose ticker equals the
// symbol apart from ASCII case. "ACME.L" is a different ticker and keeps its region.
TEST_F(CompanyData, StoringRecordsTheRegionOfMatchingTickers) {
  add_security("id-upper", "ACME");
  add_security("id-lower", "acme");
  add_security("id-other", "ACME.L");
  // A starting region makes an untouched row distinguishable from one that was cleared.
  exec("UPDATE securities SET region = 'Earlier'");

  core::CompanyOverview unplaced = overview("acme");
  // The lookup has no region for "CMX", so the stored regions must stay rather than be set to
  // NULL.
  unplaced.exchange = "CMX";
  store(unplaced);
  unplaced.exchange.reset();
  store(unplaced);
  EXPECT_EQ(lines("SELECT DISTINCT region FROM securities"), std::vector<std::string>{"Earlier"});
  // Two stores but one entry: without an exchange the lookup is not called at all.
  EXPECT_EQ(seen_exchanges, std::vector<std::string>{"CMX"});

  store(overview("acme"));
  EXPECT_EQ(
      lines("SELECT id, region FROM securities ORDER BY id"),
      (std::vector<std::string>{"id-lower|United States", "id-other|Earlier", "id-upper|United States"}));
  store(overview("NOROW"));  // no securities row: nothing to update
}

// A damaged cached payload must not turn into an error for the caller. It reads as if no overview
// were stored, and a warning is logged.
TEST_F(CompanyData, AnUndecodablePayloadReadsAsNoneWithAWarning) {
  store(overview("ACME"));
  // The payloads range from text that is not JSON to valid JSON of the wrong shape, such as an
  // array or an object with a symbol and nothing more.
  for (const char* payload : {"", "   ", "[1]", "{\"symbol\":\"ACME\"}", "not json"}) {
    exec("UPDATE security_overview SET payload_json = ?", {payload});
    // Made anew on each pass, so the expected count of one warning applies to that payload alone.
    log::Capture logs;
    auto got = get_overview(*repo, "ACME");
    ASSERT_TRUE(got.ok()) << payload;
    EXPECT_EQ(*got, std::nullopt) << payload;
    EXPECT_EQ(logs.count("security overview parse: "), 1u) << payload;
  }
  EXPECT_EQ(lines("SELECT COUNT(*) FROM security_overview"), std::vector<std::string>{"1"});  // left in place
  // Storing again replaces the bad payload, after which the same symbol reads normally.
  store(overview("ACME"));
  EXPECT_TRUE(get_overview(*repo, "ACME")->has_value());
}

// The overview and the snapshots are separate writes. When the snapshots fail, store_overview
// still reports success, which store asserts, and the failure shows up in the log.
TEST_F(CompanyData, AFailedSnapshotWriteKeepsTheOverview) {
  // The trigger refuses fund rows and lets institution rows through, so finding no holder rows at
  // all below shows that one refused row undoes the whole batch.
  exec(
      "CREATE TRIGGER refuse_funds BEFORE INSERT ON holder_snapshots WHEN NEW.kind = 'fund' "
      "BEGIN SELECT RAISE(ABORT, 'snapshot refused'); END");
  log::Capture logs;
  store(overview("ACME"));
  EXPECT_EQ(logs.count("ownership snapshot write failed, overview kept: snapshot refused"), 1u);
  EXPECT_TRUE(get_overview(*repo, "ACME")->has_value());
  EXPECT_EQ(lines("SELECT COUNT(*) FROM holder_snapshots"),
            std::vector<std::string>{"0"});  // rolled back whole
  // Short interest is absent too, so it stands or falls with the holder rows.
  EXPECT_EQ(lines("SELECT COUNT(*) FROM short_interest_snapshots"), std::vector<std::string>{"0"});
}

// ------------------------------------------------------------------ sector profiles

TEST_F(CompanyData, SectorProfilesStoreTheirJsonAndCoverageWord) {
  // The security has to exist before its profile, because the profile row refers to it by foreign
  // key.
  add_security("FUND", "FUND");
  const core::SectorProfile unknown{{}, core::Coverage::Unknown};
  ASSERT_TRUE(upsert_sector_profile(*repo, "FUND", unknown).ok());
  // Coverage is stored twice with different spelling: "unknown" in the column and "Unknown" inside
  // the JSON.
  EXPECT_EQ(lines("SELECT coverage, payload_json FROM sector_profiles"),
            std::vector<std::string>{R"(unknown|{"entries":[],"coverage":"Unknown"})"});
  // The caller passes no time, so the write stamps its own. This one is kept for comparison with
  // the second write.
  const std::string first = lines("SELECT fetched_at FROM sector_profiles").front();
  EXPECT_TRUE(first.ends_with("+00:00")) << first;

  // 0.5 and 0.50 are equal as numbers but are written differently, and the JSON has to keep each
  // as given.
  const core::SectorProfile fund{{{core::Sector::Technology, std::nullopt, dec("0.5")},
                                  {core::Sector::Energy, std::string("Oil & Gas"), dec("0.50")}},
                                 core::Coverage::Partial};
  ASSERT_TRUE(upsert_sector_profile(*repo, "FUND", fund).ok());
  auto rows = lines("SELECT coverage, payload_json, fetched_at FROM sector_profiles");
  // The second upsert replaced the first row. The check also guards the indexing of rows[0] below.
  ASSERT_EQ(rows.size(), 1u);
  // Compared as a prefix, because the time in the last column is not known in advance.
  EXPECT_TRUE(rows[0].starts_with(
      R"(partial|{"entries":[{"sector":"Technology","industry":null,"weight":"0.5"},)"
      R"({"sector":"Energy","industry":"Oil & Gas","weight":"0.50"}],"coverage":"Partial"}|)"))
      << rows[0];
  // The time is whatever follows the last "|". Equality is allowed, since both writes may get the
  // same time.
  EXPECT_GE(rows[0].substr(rows[0].rfind('|') + 1), first);
  auto stored = core::sector_profile::from_json(
      query("SELECT payload_json FROM sector_profiles")[0].get<std::string>("payload_json").value());
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(*stored, fund);

  EXPECT_FALSE(upsert_sector_profile(*repo, "NO-SUCH-SECURITY", unknown).ok());  // foreign key
  EXPECT_EQ(lines("SELECT COUNT(*) FROM sector_profiles"), std::vector<std::string>{"1"});
}

// With no profile that places it, a security takes the sector its stored overview names,
// whole: the window and the agent both read profiles here, so neither reads "Unclassified"
// for a company whose page names its sector. A fetched profile's entries win; a sector no
// one knows, or one written as no text, places nothing and fails nothing.
TEST_F(CompanyData, ASecurityWithoutAPlacingProfileTakesItsOverviewsSector) {
  using core::Sector;
  // One security each: what is stored for it, and the profile that loading should give. No loaded
  // value means that its id is missing from the result.
  struct Case {
    const char* id;
    const char* ticker;
    const char* payload;  // the stored overview's; none without one
    std::optional<core::SectorProfile> stored;
    std::optional<core::SectorProfile> loaded;
  };
  const core::SectorProfile fund{{{Sector::Energy, std::nullopt, dec("1")}}, core::Coverage::Full};
  // A profile that was fetched but has no entries does not place the security, so the overview's
  // sector takes over.
  const core::SectorProfile nothing_found{{}, core::Coverage::Unknown};
  // The shape a sector from an overview takes: a single entry of weight 1 with full coverage.
  const auto whole = [](Sector s, std::optional<std::string> industry) {
    return core::SectorProfile{{{s, std::move(industry), dec("1")}}, core::Coverage::Full};
  };
  // "fetched" keeps Energy although its overview says Technology. "found-nothing" also shows that
  // an empty industry becomes none. "lower" has a lower-case ticker whose overview sits under
  // "LOWER", so the match must ignore case.
  const Case cases[] = {
      {"plain", "PLAIN", R"({"sector":"Technology","industry":"Software"})", std::nullopt,
       whole(Sector::Technology, "Software")},
      {"fetched", "FETCHED", R"({"sector":"Technology"})", fund, fund},
      {"found-nothing", "EMPTY", R"({"sector":"Financial Services","industry":""})", nothing_found,
       whole(Sector::FinancialServices, std::nullopt)},
      {"lower", "lower", R"({"sector":"Healthcare"})", std::nullopt, whole(Sector::Healthcare, std::nullopt)},
      {"unknown-name", "ODD", R"({"sector":"Widgets"})", std::nullopt, std::nullopt},
      {"number", "NUM", R"({"sector":5,"industry":7})", std::nullopt, std::nullopt},
      {"not-json", "BAD", "not json", std::nullopt, std::nullopt},
      {"no-overview", "NONE", nullptr, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    add_security(c.id, c.ticker);
    // Raw SQL allows payloads that an encoded overview would not produce. UPPER gives the key the
    // form that store_overview uses for these ASCII tickers.
    if (c.payload)
      exec(
          "INSERT INTO security_overview (symbol, fetched_at, payload_json) VALUES (UPPER(?), "
          "'2026-06-30T22:00:00+00:00', ?)",
          {c.ticker, c.payload});
    if (c.stored) {
      ASSERT_TRUE(upsert_sector_profile(*repo, c.id, *c.stored).ok()) << c.id;
    }
  }
  // One load covers all the cases together, so a payload that is not JSON must not keep the other
  // securities from getting their sectors.
  auto got = load_sector_profiles(*repo);
  ASSERT_TRUE(got.ok()) << got.error().fmt();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const auto it = got->find(c.id);
    EXPECT_EQ(it == got->end() ? std::nullopt : std::optional(it->second), c.loaded);
  }
}

TEST_F(CompanyData, ClassificationUpdatesMatchTickersIgnoringAsciiCase) {
  add_security("a", "ACME");
  add_security("b", "acme");
  add_security("c", "ACME.L");
  // A NULL ticker matches no symbol, and such a row must pass through the updates unchanged.
  exec(
      "INSERT INTO securities (id, ticker, name, security_type, currency) VALUES ('d', NULL, 'x', 'stock', "
      "'USD')");
  ASSERT_TRUE(set_security_region(*repo, "acme", "International").ok());
  ASSERT_TRUE(set_security_currency(*repo, "Acme", core::Currency::GBX).ok());
  // Updating a ticker that no security has is a success that changes nothing.
  ASSERT_TRUE(set_security_region(*repo, "nobody", "United States").ok());
  EXPECT_EQ(lines("SELECT id, region, currency FROM securities ORDER BY id"),
            (std::vector<std::string>{"a|International|GBX", "b|International|GBX", "c|<null>|USD",
                                      "d|<null>|USD"}));
}

// ------------------------------------------------------------------ fundamentals

TEST_F(CompanyData, FundamentalsMetaSkipsUnreadableTimes) {
  // Both spellings reach the same row, so the second write replaces the time and the coverage of
  // the first. Its fraction .5 is stored as .500.
  ASSERT_TRUE(upsert_fundamentals_meta(*repo, "acme", "full", instant("2025-01-01T00:00:00Z")).ok());
  ASSERT_TRUE(upsert_fundamentals_meta(*repo, "ACME", "none", instant("2025-02-01T00:00:00.5Z")).ok());
  EXPECT_EQ(lines("SELECT symbol, fetched_at, coverage FROM fundamentals_meta"),
            std::vector<std::string>{"ACME|2025-02-01T00:00:00.500+00:00|none"});
  // "Tuesday" is no time at all. The other row has a space in place of the T and an offset: 10:00
  // at -02:00 is 12:00 UTC.
  exec(
      "INSERT INTO fundamentals_meta (symbol, fetched_at, coverage) VALUES ('BAD', 'Tuesday', 'full'), "
      "('OFF', '2025-03-01 10:00:00-02:00', 'partial')");
  log::Capture logs;
  auto meta = list_fundamentals_meta(*repo);
  ASSERT_TRUE(meta.ok());
  std::map<std::string, FundamentalsMeta> by;
  for (const auto& m : *meta) by[m.symbol] = m;
  // Three rows are stored and two are listed. A row with an unreadable time is dropped with a
  // warning instead of failing the list.
  EXPECT_EQ(by.size(), 2u);
  EXPECT_EQ(by["OFF"].fetched_at, instant("2025-03-01T12:00:00Z"));
  EXPECT_EQ(logs.count("fundamentals meta fetched_at parse: malformed datetime value \"Tuesday\": "), 1u);
}

struct Fundamentals : CompanyData {
  // The label comes from the first four characters of the end date, so "2024-09-28" gives
  // "FY2024". A null revenue is written as SQL NULL.
  void period(const char* freq, const char* end, const char* revenue, const char* source = "edgar") {
    exec(
        "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, revenue, net_income, "
        "source, "
        "accession, fetched_at) VALUES ('ACME', ?, ?, ?, ?, '-12.50', ?, '0000320193-25-000079', 'x')",
        {freq, end, std::string("FY") + std::string(end).substr(0, 4),
         revenue ? sql::Value(revenue) : sql::Value(), source});
  }
  // A null report date becomes SQL NULL, which the reader must give back as an absent value.
  void filing(const char* accession, const char* date, const char* report, int64_t cik = 320193) {
    exec(
        "INSERT INTO filings (symbol, accession, cik, form, filing_date, report_date, primary_document) "
        "VALUES ('ACME', ?, ?, '10-K', ?, ?, 'doc.htm')",
        {accession, cik, date, report ? sql::Value(report) : sql::Value()});
  }
};

TEST_F(Fundamentals, PeriodsComeOldestFirstForTheUpperCaseSymbol) {
  // Inserted newest first, so the oldest-first result has to come from the query and not from the
  // order of insertion.
  period("annual", "2024-09-28", "391035000000");
  period("annual", "2023-09-30", nullptr, "yahoo");
  period("quarterly", "2024-12-28", "124300000000");
  auto annual = list_fundamental_periods(*repo, "acme", core::PeriodFreq::Annual);
  ASSERT_TRUE(annual.ok()) << annual.error().fmt();
  // Three periods are stored, and the quarterly one is filtered out by frequency.
  ASSERT_EQ(annual->size(), 2u);
  EXPECT_EQ((*annual)[0].period_end, day("2023-09-30"));
  EXPECT_EQ((*annual)[0].source, core::PeriodSource::Yahoo);
  EXPECT_EQ((*annual)[0].revenue, std::nullopt);
  EXPECT_EQ((*annual)[1].revenue, dec("391035000000"));
  // Compared as text so that the scale counts too: -12.50 must not come back as -12.5.
  EXPECT_EQ((*annual)[1].net_income->to_string(), "-12.50");
  EXPECT_EQ((*annual)[1].gross_profit, std::nullopt);
  EXPECT_EQ((*annual)[1].accession, "0000320193-25-000079");
  EXPECT_EQ((*annual)[1].fiscal_label, "FY2024");
  EXPECT_TRUE(list_fundamental_periods(*repo, "OTHER", core::PeriodFreq::Quarterly)->empty());

  // One unreadable decimal fails the whole list, unlike the metadata list, which skips a bad row
  // and goes on.
  exec("UPDATE fundamental_periods SET ebitda = '12x' WHERE period_end = '2023-09-30'");
  auto bad = list_fundamental_periods(*repo, "ACME", core::PeriodFreq::Annual);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().fmt().starts_with("malformed decimal value \"12x\": ")) << bad.error().fmt();
}

// Feeds the decoder rows made from literals in a SELECT, so that freq and source can be set freely
// without a table behind them.
TEST_F(Fundamentals, RowDecodersReportTheFirstBadColumn) {
  auto conn = repo->connection();
  ASSERT_TRUE(conn.ok());
  auto decode = [&](const std::string& select) {
    auto row = (*conn)->query_row(select);
    EXPECT_TRUE(row.ok() && *row) << select;
    auto p = fundamental_period_from_row(**row);
    return p.ok() ? std::string("<ok>") : p.error().fmt();
  };
  // The columns that stay the same in each call. Just freq and source are put in front of them.
  const std::string rest =
      ", 'ACME' AS symbol, '2024-09-28' AS period_end, 'FY' AS fiscal_label, NULL AS revenue, "
      "NULL AS gross_profit, NULL AS operating_income, NULL AS net_income, NULL AS ebitda, "
      "NULL AS eps_diluted, NULL AS shares_diluted, NULL AS total_debt, "
      "NULL AS cash_and_equivalents, NULL AS total_equity, NULL AS dep_amort, NULL AS fcf, "
      "NULL AS accession";
  EXPECT_EQ(decode("SELECT 'annual' AS freq, 'edgar' AS source" + rest), "<ok>");
  // Both words are wrong here and the error names freq, so freq is checked before source. Matching
  // is case-sensitive: "Annual" is not "annual".
  EXPECT_EQ(decode("SELECT 'Annual' AS freq, 'sec' AS source" + rest), "unknown freq \"Annual\"");
  EXPECT_EQ(decode("SELECT 'quarterly' AS freq, 'Yahoo' AS source" + rest), "unknown source \"Yahoo\"");
}

// Two filings share 2024-11-01, and the higher accession comes first: 000009 before 000002. The
// August filing is last although its accession is the lowest.
TEST_F(Fundamentals, FilingsComeNewestFirstThenByAccession) {
  filing("0001-24-000002", "2024-11-01", "2024-09-28");
  filing("0001-24-000009", "2024-11-01", nullptr);
  filing("0001-24-000001", "2024-08-02", "2024-06-29");
  auto list = list_filings(*repo, "acme");
  ASSERT_TRUE(list.ok()) << list.error().fmt();
  std::vector<std::string> order;
  for (const auto& f : *list) order.push_back(f.accession);
  EXPECT_EQ(order, (std::vector<std::string>{"0001-24-000009", "0001-24-000002", "0001-24-000001"}));
  EXPECT_EQ((*list)[0], (Filing{"ACME", "0001-24-000009", 320193, "10-K", day("2024-11-01"), std::nullopt,
                                "doc.htm", std::nullopt}));
  EXPECT_EQ((*list)[1].report_date, day("2024-09-28"));

  // A negative number is reported as an error instead of being converted to a large positive one.
  exec("UPDATE filings SET cik = -5 WHERE accession = '0001-24-000001'");
  EXPECT_EQ(list_filings(*repo, "ACME").error().fmt(), "negative cik -5");
  // The cik is made valid again so that the date is what fails. February 30 has the right form but
  // is no day of the calendar.
  exec("UPDATE filings SET cik = 5, report_date = '2024-02-30' WHERE accession = '0001-24-000001'");
  EXPECT_TRUE(list_filings(*repo, "ACME").error().fmt().starts_with("malformed date value \"2024-02-30\": "));
}

}  // namespace
}  // namespace vek::data::repo
