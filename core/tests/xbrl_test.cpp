/*
 * Checks how reported XBRL facts become annual and quarterly rows. Most tests build a map from
 * concept name to facts by hand, pass it to fundamental_periods and look rows up by frequency and
 * end date; one goes a step lower and checks how collect_concepts picks a single fact per span.
 * The last test reads a stored JSON document, turns it into the same kind of map and checks the
 * rows as a whole before comparing a few in detail. Expected figures are kept as text, with "-"
 * for an absent one. Each test builds its own facts, so none depends on another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "core/fundamentals/xbrl.h"
#include "core/json.h"
#include "fundamentals_values.h"
#include "test_data_dir.h"

namespace {

using vek::core::Date;
using vek::core::dec;
using vek::core::FundamentalPeriod;
using vek::core::PeriodFreq;
using vek::core::XbrlFact;
using vek::core::XbrlFactsMap;
using vek::core::fundamentals_testing::d;
using vek::core::fundamentals_testing::text;
namespace json = vek::core::json;
namespace xbrl = vek::core::xbrl;

// A duration fact; `start` empty for a point in time.
XbrlFact fact(std::string accn, std::optional<std::string> fp, std::optional<int32_t> fy, const char* val,
              std::string_view start, std::string_view end, std::string_view filed) {
  XbrlFact f;
  f.accn = std::move(accn);
  f.fp = std::move(fp);
  f.fy = fy;
  // Amounts arrive as text and become decimals here, so expected sums and differences can be
  // compared exactly, without binary rounding.
  f.val = dec(val);
  // Leaving start unset is what marks a balance sheet value; a duration fact carries both dates.
  if (!start.empty()) f.start = d(start);
  f.end = d(end);
  f.filed = d(filed);
  return f;
}

// Returns a pointer into rows, so the vector must outlive the result. The frequency is part of the
// search because an annual row and a fourth quarter can end on the same day.
const FundamentalPeriod* find_row(const std::vector<FundamentalPeriod>& rows, PeriodFreq freq,
                                  std::string_view end) {
  for (const auto& r : rows)
    if (r.freq == freq && r.period_end == d(end)) return &r;
  // Null tells a test that no such row was made, which some tests expect.
  return nullptr;
}

// The map the fundamentals sync makes of a company-facts document: us-gaap then dei, the
// first unit present among USD, shares, USD/shares and pure, unreadable facts dropped.
XbrlFactsMap facts_from_company_facts(const json::Value& doc) {
  XbrlFactsMap out;
  const json::Value* facts = doc.find("facts");
  // A document without facts gives an empty map, not an error.
  if (!facts) return out;
  // A concept found under both taxonomies ends up in one list, with the us-gaap facts in front.
  for (std::string_view taxonomy : {"us-gaap", "dei"}) {
    const json::Value* tax = facts->find(taxonomy);
    if (!tax) continue;
    for (const auto& [concept_name, body] : tax->members) {
      const json::Value* units = body.find("units");
      if (!units) continue;
      const json::Value* list = nullptr;
      // Once list is set, later units are skipped, so amounts in different units never mix within
      // one taxonomy's concept. A concept with both USD and shares keeps just the USD facts.
      for (std::string_view unit : {"USD", "shares", "USD/shares", "pure"})
        if (!list) list = units->find(unit);
      if (!list) continue;
      // Creates the entry before any fact is read, so a concept whose facts are all dropped stays
      // in the map with an empty list.
      auto& target = out[concept_name];
      for (const json::Value& f : list->items) {
        const json::Value* end = f.find("end");
        const json::Value* val = f.find("val");
        // A fact needs at least an end date and a value; the other fields have fallbacks or may
        // stay unset.
        if (!end || !val) continue;
        auto end_date = json::read_date(*end);
        if (!end_date) continue;
        XbrlFact x;
        x.end = *end_date;
        if (const json::Value* start = f.find("start")) {
          auto s = json::read_date(*start);
          // An unreadable start drops the whole fact. Keeping it without a start would turn a
          // duration into a point in time.
          if (!s) continue;
          x.start = *s;
        }
        auto number = json::read_f64(*val);
        // The value has to pass as a finite floating-point number first and as a decimal after
        // that; failing either one drops the fact.
        if (!number || !std::isfinite(*number)) continue;
        auto decimal = json::read_decimal(*val);
        if (!decimal) continue;
        x.val = *decimal;
        if (const json::Value* a = f.find("accn")) x.accn = a->text;
        // The kind check keeps a JSON null or number from being taken as a period name; fp then
        // stays unset.
        if (const json::Value* fp = f.find("fp"); fp && fp->kind == json::Value::Kind::String)
          x.fp = fp->text;
        if (const json::Value* fy = f.find("fy")) {
          if (auto y = json::read_i64(*fy)) x.fy = static_cast<int32_t>(*y);
        }
        // The end date stands in when filed is missing or unreadable, so every fact has a date for
        // the filing order that decides between competing reports.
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

TEST(XbrlCollect, FirstConceptWinsFirstReportUnlessRestated) {
  XbrlFactsMap facts;
  // The facts are listed out of filing order on purpose, so the result cannot depend on their
  // position. For 2019, F1, F2 and F3 agree, since 1000.0 equals 1000, and the earliest report is
  // kept. For 2020 the value moves from 1100 to 1150, so the later filing is kept.
  facts["Revenues"] = {
      fact("F3", "FY", 2021, "1000", "2019-01-01", "2019-12-31", "2022-02-01"),
      fact("F1", "FY", 2019, "1000.0", "2019-01-01", "2019-12-31", "2020-02-01"),
      fact("F2", "FY", 2020, "1000", "2019-01-01", "2019-12-31", "2021-02-01"),
      fact("F2", "FY", 2020, "1100", "2020-01-01", "2020-12-31", "2021-02-01"),
      fact("F3", "FY", 2021, "1150", "2020-01-01", "2020-12-31", "2022-02-01"),
      // Same filing day: the accession number breaks the tie.
      fact("X-2", "FY", 2021, "7", "2018-01-01", "2018-12-31", "2019-03-01"),
      fact("X-1", "FY", 2021, "8", "2018-01-01", "2018-12-31", "2019-03-01"),
  };
  // Overlaps the first concept in 2020 and adds 2021, which the first one lacks.
  facts["RevenueFromContractWithCustomerExcludingAssessedTax"] = {
      fact("F3", "FY", 2021, "1200", "2020-01-01", "2020-12-31", "2022-02-01"),
      fact("F3", "FY", 2021, "1300", "2021-01-01", "2021-12-31", "2022-02-01"),
  };
  // The order is the priority: a later concept is used for spans that the earlier ones leave open.
  constexpr std::string_view concepts[] = {"Revenues", "RevenueFromContractWithCustomerExcludingAssessedTax"};
  const xbrl::MetricSeries s = xbrl::collect_concepts(facts, concepts);
  // Nine facts cover four distinct spans, the calendar years 2018 to 2021, and each span keeps one
  // fact.
  ASSERT_EQ(s.size(), 4u);
  // Spans are keyed by start and end together, so a quarter and a year-to-date total with the same
  // end stay apart.
  auto at = [&](std::string_view start, std::string_view end) { return s.at({d(start), d(end)}); };
  EXPECT_EQ(at("2018-01-01", "2018-12-31").accn, "X-2");  // restated: the last in (filed, accn) order
  EXPECT_EQ(at("2019-01-01", "2019-12-31").accn, "F1");   // equal values: the first report
  EXPECT_EQ(at("2019-01-01", "2019-12-31").fy, 2019);
  EXPECT_EQ(at("2020-01-01", "2020-12-31").val, dec("1150"));  // restatement beats the other concept
  EXPECT_EQ(at("2021-01-01", "2021-12-31").val, dec("1300"));  // the fallback concept fills the gap
}

// A calendar-year company reporting three-month quarters, half-year and nine-month
// totals and the year; balance sheet values, one on a day without a period end.
XbrlFactsMap calendar_company() {
  XbrlFactsMap f;
  // No fact covers October to December alone, so fourth-quarter revenue has to come from 460 - 330
  // = 130. The second and third quarters are reported both alone and within a running total, and
  // the two agree: 210 - 100 = 110 and 330 - 210 = 120.
  f["Revenues"] = {
      fact("A-Q1", "Q1", 2023, "100", "2023-01-01", "2023-03-31", "2023-05-01"),
      fact("A-Q2", "Q2", 2023, "110", "2023-04-01", "2023-06-30", "2023-08-01"),
      fact("A-Q2", "Q2", 2023, "210", "2023-01-01", "2023-06-30", "2023-08-01"),
      fact("A-Q3", "Q3", 2023, "120", "2023-07-01", "2023-09-30", "2023-11-01"),
      fact("A-Q3", "Q3", 2023, "330", "2023-01-01", "2023-09-30", "2023-11-01"),
      fact("A-K", "FY", 2023, "460", "2023-01-01", "2023-12-31", "2024-02-15"),
  };
  // With the year alone there is nothing to subtract, so no quarter can get a net income.
  f["NetIncomeLoss"] = {fact("A-K", "FY", 2023, "46", "2023-01-01", "2023-12-31", "2024-02-15")};
  // Share counts are averages over their span. Subtracting one from another would be meaningless,
  // so the half-year and nine-month counts must not produce quarterly ones.
  f["WeightedAverageNumberOfDilutedSharesOutstanding"] = {
      fact("A-Q1", "Q1", 2023, "1000", "2023-01-01", "2023-03-31", "2023-05-01"),
      fact("A-Q2", "Q2", 2023, "1010", "2023-01-01", "2023-06-30", "2023-08-01"),
      fact("A-Q3", "Q3", 2023, "1020", "2023-01-01", "2023-09-30", "2023-11-01"),
      fact("A-K", "FY", 2023, "1030", "2023-01-01", "2023-12-31", "2024-02-15"),
  };
  // The fourth quarter could get 90 - 60 = 30 of operating cash flow, but capital expenditure is
  // known for the year alone, so free cash flow exists just in the annual row.
  f["NetCashProvidedByUsedInOperatingActivities"] = {
      fact("A-K", "FY", 2023, "90", "2023-01-01", "2023-12-31", "2024-02-15"),
      fact("A-Q3", "Q3", 2023, "60", "2023-01-01", "2023-09-30", "2023-11-01"),
  };
  f["PaymentsToAcquirePropertyPlantAndEquipment"] = {
      fact("A-K", "FY", 2023, "30", "2023-01-01", "2023-12-31", "2024-02-15")};
  // The empty start makes these points in time. The value of 999 on 15 May matches no period end
  // and must neither create a row nor leak into the June one.
  f["StockholdersEquity"] = {
      fact("A-K", "FY", 2023, "500", "", "2023-12-31", "2024-02-15"),
      fact("A-Q2", "Q2", 2023, "480", "", "2023-06-30", "2023-08-01"),
      fact("A-X", "Q2", 2023, "999", "", "2023-05-15", "2023-08-01"),
  };
  return f;
}

TEST(XbrlPeriods, CalendarYearQuartersFromYearToDateTotals) {
  const auto rows = xbrl::fundamental_periods("acme", calendar_company());
  // One annual row and four quarters; the stray equity date adds none.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].freq, PeriodFreq::Annual);  // annual rows first

  struct Expect {
    PeriodFreq freq;
    const char* end;
    const char* label;
    const char* revenue;
    const char* net_income;
    const char* shares;
    const char* fcf;
    const char* equity;
    const char* accession;
  };
  // Free cash flow for the year is 90 - 30 = 60. The annual and the fourth-quarter row share the
  // equity of 500 because both end on 31 December.
  const Expect expected[] = {
      {PeriodFreq::Annual, "2023-12-31", "FY2023", "460", "46", "1030", "60", "500", "A-K"},
      {PeriodFreq::Quarterly, "2023-03-31", "Q1 FY2023", "100", "-", "1000", "-", "-", "A-Q1"},
      {PeriodFreq::Quarterly, "2023-06-30", "Q2 FY2023", "110", "-", "-", "-", "480", "A-Q2"},
      {PeriodFreq::Quarterly, "2023-09-30", "Q3 FY2023", "120", "-", "-", "-", "-", "A-Q3"},
      // Q4 = year - nine months; net income has no quarters to subtract, so none; the
      // full-year share count stands for Q4.
      {PeriodFreq::Quarterly, "2023-12-31", "Q4 FY2023", "130", "-", "1030", "-", "500", "A-K"},
  };
  for (const Expect& e : expected) {
    const FundamentalPeriod* r = find_row(rows, e.freq, e.end);
    ASSERT_TRUE(r) << e.end;
    // The symbol went in as "acme", so upper-casing is part of the result.
    EXPECT_EQ(r->symbol, "ACME");
    EXPECT_EQ(r->fiscal_label, e.label) << e.end;
    EXPECT_EQ(text(r->revenue), e.revenue) << e.end;
    EXPECT_EQ(text(r->net_income), e.net_income) << e.end;
    EXPECT_EQ(text(r->shares_diluted), e.shares) << e.end;
    EXPECT_EQ(text(r->fcf), e.fcf) << e.end;
    EXPECT_EQ(text(r->total_equity), e.equity) << e.end;
    EXPECT_EQ(r->accession, e.accession) << e.end;
    EXPECT_EQ(r->source, vek::core::PeriodSource::Edgar);
    // None of the facts names an EBITDA figure, and the rows must leave it empty rather than work
    // one out.
    EXPECT_FALSE(r->ebitda);
  }
  EXPECT_FALSE(find_row(rows, PeriodFreq::Quarterly, "2023-05-15"));
}

TEST(XbrlPeriods, QuartersFromYearToDateOnly) {
  XbrlFactsMap f;
  // Every span starts on 1 January, so each quarter after the first is the difference of
  // neighbouring totals: 250 - 100 = 150, 390 - 250 = 140 and 540 - 390 = 150.
  f["SalesRevenueNet"] = {
      fact("B-Q1", "Q1", 2022, "100", "2022-01-01", "2022-03-31", "2022-05-01"),
      fact("B-Q2", "Q2", 2022, "250", "2022-01-01", "2022-06-30", "2022-08-01"),
      fact("B-Q3", "Q3", 2022, "390", "2022-01-01", "2022-09-30", "2022-11-01"),
      fact("B-K", "FY", 2022, "540", "2022-01-01", "2022-12-31", "2023-02-01"),
  };
  const auto rows = xbrl::fundamental_periods("B", f);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(text(find_row(rows, PeriodFreq::Quarterly, "2022-06-30")->revenue), "150");
  EXPECT_EQ(text(find_row(rows, PeriodFreq::Quarterly, "2022-09-30")->revenue), "140");
  EXPECT_EQ(text(find_row(rows, PeriodFreq::Quarterly, "2022-12-31")->revenue), "150");
  // A derived quarter takes the accession of the filing that closes it, B-Q2, not that of the
  // total subtracted from it.
  EXPECT_EQ(find_row(rows, PeriodFreq::Quarterly, "2022-06-30")->accession, "B-Q2");
}

TEST(XbrlPeriods, FiscalYearStartingInOctober) {
  XbrlFactsMap f;
  // There is no nine-month total, so the fourth quarter needs the half-year total of 30 plus the
  // separate third quarter of 25. D1 opens a fiscal year that has no annual fact yet.
  f["Revenues"] = {
      fact("C1", "Q1", 2023, "10", "2022-10-01", "2022-12-31", "2023-02-01"),
      fact("C2", "Q2", 2023, "20", "2023-01-01", "2023-03-31", "2023-05-01"),
      fact("C2", "Q2", 2023, "30", "2022-10-01", "2023-03-31", "2023-05-01"),
      fact("C3", "Q3", 2023, "25", "2023-04-01", "2023-06-30", "2023-08-01"),
      fact("CK", "FY", 2023, "100", "2022-10-01", "2023-09-30", "2023-11-20"),
      fact("D1", "Q1", 2024, "12", "2023-10-01", "2023-12-31", "2024-02-01"),
  };
  const auto rows = xbrl::fundamental_periods("C", f);
  struct Expect {
    const char* end;
    const char* label;
    const char* revenue;
  };
  // Quarter numbers count from the October start, so a December quarter is Q1 and carries the
  // number of the following calendar year.
  const Expect expected[] = {
      {"2022-12-31", "Q1 FY2023", "10"},
      {"2023-03-31", "Q2 FY2023", "20"},  // a March quarter is the second of an October year
      {"2023-06-30", "Q3 FY2023", "25"},
      {"2023-09-30", "Q4 FY2023", "45"},  // 100 - (30 + 25)
      {"2023-12-31", "Q1 FY2024", "12"},
  };
  for (const Expect& e : expected) {
    const FundamentalPeriod* r = find_row(rows, PeriodFreq::Quarterly, e.end);
    ASSERT_TRUE(r) << e.end;
    EXPECT_EQ(r->fiscal_label, e.label);
    EXPECT_EQ(text(r->revenue), e.revenue) << e.end;
  }
  // The row must exist before its label is read through the pointer.
  ASSERT_TRUE(find_row(rows, PeriodFreq::Annual, "2023-09-30"));
  EXPECT_EQ(find_row(rows, PeriodFreq::Annual, "2023-09-30")->fiscal_label, "FY2023");
}

TEST(XbrlPeriods, LabelsWithoutFiscalYearFallBackToTheCalendar) {
  XbrlFactsMap f;
  // Neither fact carries a fiscal period or year, so dates alone must give the labels. Both start
  // on 1 February 2023, which makes the April quarter the first of the year ending in January
  // 2024.
  f["Revenues"] = {
      fact("E1", std::nullopt, std::nullopt, "5", "2023-02-01", "2023-04-30", "2023-06-01"),
      fact("EK", std::nullopt, std::nullopt, "30", "2023-02-01", "2024-01-31", "2024-03-20"),
  };
  const auto rows = xbrl::fundamental_periods("E", f);
  EXPECT_EQ(find_row(rows, PeriodFreq::Annual, "2024-01-31")->fiscal_label, "FY2024");
  // Without a filing year, a fiscal year is named by the calendar year it ends in.
  EXPECT_EQ(find_row(rows, PeriodFreq::Quarterly, "2023-04-30")->fiscal_label, "Q1 FY2024");
}

// Each row is labelled by its own fiscal year, whatever the filing that reported it.
TEST(XbrlPeriods, LabelsFollowEachPeriodsOwnFiscalYear) {
  // Only the listed rows are checked; an empty list, as in the last case for annual rows, asserts
  // nothing about that frequency.
  struct Case {
    const char* name;
    std::vector<XbrlFact> revenue;
    std::vector<std::pair<const char*, const char*>> annual, quarterly;  // (period end, label)
  };
  // The fiscal year on a fact belongs to the filing, not to the period: K24 says 2024 even for
  // 2022. Labels therefore have to be worked out from the dates, with that number as an anchor. In
  // the 52 and 53 week case the start moves between 25 September and 1 October, so matching on a
  // fixed day would fail. In the third case the year ending 2025-02-01 is numbered 2024, which
  // makes the one ending 2024-02-03 FY2023.
  const Case cases[] = {
      {"comparative years reported in the latest filing",
       {fact("K24", "FY", 2024, "3", "2024-01-01", "2024-12-31", "2025-02-01"),
        fact("K24", "FY", 2024, "2", "2023-01-01", "2023-12-31", "2025-02-01"),
        fact("K24", "FY", 2024, "1", "2022-01-01", "2022-12-31", "2025-02-01"),
        fact("Q25", "Q1", 2025, "1", "2024-01-01", "2024-03-31", "2025-05-01")},
       {{"2022-12-31", "FY2022"}, {"2023-12-31", "FY2023"}, {"2024-12-31", "FY2024"}},
       {{"2024-03-31", "Q1 FY2024"}}},
      {"years of 52 and 53 weeks",
       {fact("K24", "FY", 2024, "4", "2023-10-01", "2024-09-28", "2024-11-01"),
        fact("K24", "FY", 2024, "3", "2022-09-25", "2023-09-30", "2024-11-01"),
        fact("K24", "FY", 2024, "2", "2021-09-26", "2022-09-24", "2024-11-01"),
        fact("Q24", "Q1", 2024, "1", "2023-10-01", "2023-12-30", "2024-02-01")},
       {{"2022-09-24", "FY2022"}, {"2023-09-30", "FY2023"}, {"2024-09-28", "FY2024"}},
       {{"2023-12-30", "Q1 FY2024"}}},
      {"years numbered one below the calendar year they end in",
       {fact("K24", "FY", 2024, "5", "2024-02-04", "2025-02-01", "2025-03-20"),
        fact("K24", "FY", 2024, "4", "2023-01-29", "2024-02-03", "2025-03-20"),
        fact("Q24", "Q1", 2024, "1", "2024-02-04", "2024-05-04", "2024-06-01"),
        fact("Q24", "Q1", 2024, "1", "2023-01-29", "2023-04-29", "2024-06-01")},
       {{"2024-02-03", "FY2023"}, {"2025-02-01", "FY2024"}},
       {{"2023-04-29", "Q1 FY2023"}, {"2024-05-04", "Q1 FY2024"}}},
      {"no full year yet: the first quarter's start opens the year",
       {fact("Q1", "Q1", 2025, "1", "2024-07-01", "2024-09-30", "2024-11-01"),
        fact("Q2", "Q2", 2025, "2", "2024-10-01", "2024-12-31", "2025-02-01")},
       {},
       {{"2024-09-30", "Q1 FY2025"}, {"2024-12-31", "Q2 FY2025"}}},
  };
  for (const Case& c : cases) {
    XbrlFactsMap f;
    f["Revenues"] = c.revenue;
    const auto rows = xbrl::fundamental_periods("X", f);
    // Pairs each frequency with a pointer to its expected list, so one loop checks both without
    // copying them.
    for (const auto& [freq, want] :
         {std::pair{PeriodFreq::Annual, &c.annual}, std::pair{PeriodFreq::Quarterly, &c.quarterly}}) {
      for (const auto& [end, label] : *want) {
        const FundamentalPeriod* r = find_row(rows, freq, end);
        ASSERT_TRUE(r) << c.name << " " << end;
        EXPECT_EQ(r->fiscal_label, label) << c.name << " " << end;
      }
    }
  }
}

TEST(XbrlPeriods, DerivedCashFlowDebtAndAccessionVote) {
  XbrlFactsMap f;
  // Revenue counts double in the vote for a row's accession, which gives R-23 a weight of 2 in
  // 2023.
  f["Revenues"] = {
      fact("R-22", "FY", 2022, "1000", "2022-01-01", "2022-12-31", "2023-02-01"),
      fact("R-23", "FY", 2023, "1100", "2023-01-01", "2023-12-31", "2024-02-01"),
  };
  // Two one-point metrics from a smaller accession tie revenue's weight of 2.
  f["GrossProfit"] = {fact("A-23", "FY", 2023, "600", "2023-01-01", "2023-12-31", "2024-02-01")};
  // Together with gross profit this brings A-23 to 2 as well.
  f["OperatingIncomeLoss"] = {fact("A-23", "FY", 2023, "300", "2023-01-01", "2023-12-31", "2024-02-01")};
  f["NetCashProvidedByUsedInOperatingActivities"] = {
      fact("R-22", "FY", 2022, "400", "2022-01-01", "2022-12-31", "2023-02-01"),
      fact("R-23", "FY", 2023, "500", "2023-01-01", "2023-12-31", "2024-02-01"),
  };
  // The capital expenditure sits under an alternative concept and for 2023 alone, so 2022 has
  // operating cash flow but nothing to subtract.
  f["PaymentsToAcquireProductiveAssets"] = {
      fact("R-23", "FY", 2023, "100", "2023-01-01", "2023-12-31", "2024-02-01")};
  f["LongTermDebtNoncurrent"] = {fact("R-23", "FY", 2023, "300", "", "2023-12-31", "2024-02-01")};
  f["LongTermDebtCurrent"] = {fact("R-23", "FY", 2023, "50", "", "2023-12-31", "2024-02-01")};
  f["ShortTermBorrowings"] = {fact("R-23", "FY", 2023, "20", "", "2023-12-31", "2024-02-01")};
  // The combined figure is used for 2022, which has no split. For 2023 the split into non-current
  // and current is present, so 999 must be ignored, not added.
  f["LongTermDebt"] = {
      fact("R-22", "FY", 2022, "200", "", "2022-12-31", "2023-02-01"),
      fact("R-23", "FY", 2023, "999", "", "2023-12-31", "2024-02-01"),
  };
  f["CommercialPaper"] = {fact("R-22", "FY", 2022, "10", "", "2022-12-31", "2023-02-01")};
  const auto rows = xbrl::fundamental_periods("R", f);
  // Both rows are annual and sorted by end date, so index 0 is 2022 and index 1 is 2023.
  ASSERT_EQ(rows.size(), 2u);
  const FundamentalPeriod& y22 = rows[0];
  const FundamentalPeriod& y23 = rows[1];
  EXPECT_EQ(text(y22.fcf), "-");           // no capital expenditure that year
  EXPECT_EQ(text(y23.fcf), "400");         // 500 - 100, from the second capex concept
  EXPECT_EQ(text(y22.total_debt), "210");  // combined 200 + commercial paper 10
  EXPECT_EQ(text(y23.total_debt), "370");  // non-current 300 + current 50 + short-term 20
  EXPECT_EQ(y22.accession, "R-22");
  // R-23: revenue 2 + fcf 1 + debt 1 = 4 against A-23: 2; the vote goes to R-23.
  EXPECT_EQ(y23.accession, "R-23");

  // Without the cash flow and debt values the tie (2 against 2) goes to the smaller text.
  f.erase("NetCashProvidedByUsedInOperatingActivities");
  // Current debt of 50 and short-term borrowings of 20 remain for 2023. The tie holds only if
  // these do not give R-23 a debt vote on their own.
  f.erase("LongTermDebtNoncurrent");
  f.erase("LongTermDebt");
  const auto tied = xbrl::fundamental_periods("R", f);
  EXPECT_EQ(find_row(tied, PeriodFreq::Annual, "2023-12-31")->accession, "A-23");
  // No facts give no rows, not a row with empty figures.
  EXPECT_TRUE(xbrl::fundamental_periods("R", {}).empty());
}

TEST(XbrlPeriods, FiguresBeyondTheDecimalRangeStayAbsent) {
  // The extreme values are taken from the decimal type itself, so the test follows its range if
  // that changes.
  const std::string max = vek::core::Decimal::max_value().to_string();
  const std::string min = vek::core::Decimal::min_value().to_string();
  XbrlFactsMap f;
  // Year minus nine months is max - min here, which no decimal can hold.
  f["Revenues"] = {
      fact("Q", "Q3", 2023, min.c_str(), "2023-01-01", "2023-09-30", "2023-11-01"),
      fact("K", "FY", 2023, max.c_str(), "2023-01-01", "2023-12-31", "2024-02-01"),
  };
  f["NetCashProvidedByUsedInOperatingActivities"] = {
      fact("K", "FY", 2023, max.c_str(), "2023-01-01", "2023-12-31", "2024-02-01")};
  // Makes free cash flow max - min, which overflows in the same way.
  f["PaymentsToAcquirePropertyPlantAndEquipment"] = {
      fact("K", "FY", 2023, min.c_str(), "2023-01-01", "2023-12-31", "2024-02-01")};
  f["LongTermDebt"] = {fact("K", "FY", 2023, max.c_str(), "", "2023-12-31", "2024-02-01")};
  // Adding this to the long-term debt gives max + max, so total debt overflows through a sum
  // instead of a difference.
  f["ShortTermBorrowings"] = {fact("K", "FY", 2023, max.c_str(), "", "2023-12-31", "2024-02-01")};
  const auto rows = xbrl::fundamental_periods("X", f);
  const FundamentalPeriod* year = find_row(rows, PeriodFreq::Annual, "2023-12-31");
  ASSERT_TRUE(year);
  // The reported figure survives: an overflow removes the derived value alone, not the row or its
  // other figures.
  EXPECT_EQ(text(year->revenue), max);
  EXPECT_FALSE(year->fcf);
  EXPECT_FALSE(year->total_debt);
  EXPECT_FALSE(find_row(rows, PeriodFreq::Quarterly, "2023-12-31"));  // Q4 = year - nine months overflows
}

// Hand-checked against the filings in the SEC answer: fiscal years end on 31 January.
TEST(XbrlPeriods, RealCompanyFacts) {
  std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/sec/companyfacts-CIK0001640147.json");
  // Separates a missing fixture from a parsing failure further down.
  ASSERT_TRUE(in) << "fixture missing";
  std::stringstream buf;
  buf << in.rdbuf();
  auto doc = json::parse(buf.str());
  ASSERT_TRUE(doc) << doc.error().message;
  const auto rows = xbrl::fundamental_periods("snow", facts_from_company_facts(*doc));

  // Annual rows come first, then quarters, each by rising end date. The comparison is strict, so
  // two rows with the same frequency and end also fail. Starting at 1 keeps rows[i - 1] valid and
  // skips an empty result.
  for (size_t i = 1; i < rows.size(); ++i) {
    const auto& a = rows[i - 1];
    const auto& b = rows[i];
    ASSERT_TRUE(a.freq < b.freq || (a.freq == b.freq && a.period_end < b.period_end)) << i;
  }

  // Every row is labelled by its own fiscal year: years end on 31 January and take the
  // number of the calendar year they end in; quarters end on the last day of April,
  // July, October and January. No label repeats within a frequency.
  std::set<std::pair<PeriodFreq, std::string>> labels;
  size_t annual = 0, quarterly = 0;
  for (const FundamentalPeriod& r : rows) {
    const auto end = r.period_end;
    const std::string when = vek::core::format_date(end);
    // Takes the last day of the row's own month from the calendar, so February and 30-day months
    // need no special handling.
    ASSERT_EQ(std::chrono::year_month_day_last(end.year(), std::chrono::month_day_last(end.month())).day(),
              end.day())
        << when;
    const unsigned m = static_cast<unsigned>(end.month());
    const int y = static_cast<int>(end.year());
    if (r.freq == PeriodFreq::Annual) {
      ++annual;
      EXPECT_EQ(m, 1u) << when;
      EXPECT_EQ(r.fiscal_label, "FY" + std::to_string(y)) << when;
    } else {
      ++quarterly;
      ASSERT_TRUE(m == 1 || m == 4 || m == 7 || m == 10) << when;
      // Integer division maps April, July and October to 1, 2 and 3. January would give 0, so it
      // is set to 4 by hand.
      const unsigned q = m == 1 ? 4 : m / 3;
      // January closes the fiscal year of its own calendar year, and the other quarter ends belong
      // to the next one: 2024-10-31 is Q3 FY2025, 2025-01-31 is Q4 FY2025.
      const int fy = m == 1 ? y : y + 1;
      EXPECT_EQ(r.fiscal_label, "Q" + std::to_string(q) + " FY" + std::to_string(fy)) << when;
    }
    // emplace reports false for a pair already in the set, which exposes two periods sharing one
    // label.
    EXPECT_TRUE(labels.emplace(r.freq, r.fiscal_label).second) << r.fiscal_label << " repeats at " << when;
  }
  // Lower bounds keep the loop above from passing on empty or nearly empty rows, while leaving
  // room for more periods.
  EXPECT_GE(annual, 6u);
  EXPECT_GE(quarterly, 20u);

  struct Expect {
    PeriodFreq freq;
    const char* end;
    const char* label;
    const char* revenue;
    const char* gross_profit;
    const char* operating_income;
    const char* net_income;
    const char* eps;
    const char* shares;
    const char* dep_amort;
    const char* fcf;
    const char* cash;
    const char* equity;
    const char* accession;
  };
  // Cash and equity are the same in the annual and the fourth-quarter row because both read the
  // balance on 31 January 2025. The third quarter has no share count, as the nine-month average
  // does not stand in for it.
  const Expect expected[] = {
      {PeriodFreq::Annual, "2025-01-31", "FY2025", "3626396000", "2411723000", "-1456010000", "-1285640000",
       "-3.86", "332707000", "182508000", "913485000", "2628798000", "2999929000", "0001640147-25-000052"},
      // Year minus nine months; the full-year share count stands for Q4; D&A of the
      // quarter comes from the fallback concept.
      {PeriodFreq::Quarterly, "2025-01-31", "Q4 FY2025", "986770000", "653586000", "-386678000", "-327474000",
       "-0.98", "332707000", "50130000", "421448000", "2628798000", "2999929000", "0001640147-25-000052"},
      {PeriodFreq::Quarterly, "2024-10-31", "Q3 FY2025", "942094000", "621200000", "-365457000", "-324279000",
       "-0.98", "-", "23000000", "-", "2148928000", "2929445000", "0001640147-24-000250"},
  };
  for (const Expect& e : expected) {
    const FundamentalPeriod* r = find_row(rows, e.freq, e.end);
    ASSERT_TRUE(r) << e.end;
    EXPECT_EQ(r->symbol, "SNOW");
    EXPECT_EQ(r->fiscal_label, e.label) << e.end;
    EXPECT_EQ(text(r->revenue), e.revenue) << e.end;
    EXPECT_EQ(text(r->gross_profit), e.gross_profit) << e.end;
    EXPECT_EQ(text(r->operating_income), e.operating_income) << e.end;
    EXPECT_EQ(text(r->net_income), e.net_income) << e.end;
    EXPECT_EQ(text(r->eps_diluted), e.eps) << e.end;
    EXPECT_EQ(text(r->shares_diluted), e.shares) << e.end;
    EXPECT_EQ(text(r->dep_amort), e.dep_amort) << e.end;
    // For free cash flow alone, "-" means the figure is not checked; in the other columns it
    // demands an absent value.
    if (std::string_view(e.fcf) != "-") {
      EXPECT_EQ(text(r->fcf), e.fcf) << e.end;
    }
    EXPECT_EQ(text(r->cash_and_equivalents), e.cash) << e.end;
    EXPECT_EQ(text(r->total_equity), e.equity) << e.end;
    EXPECT_EQ(text(r->total_debt), "-") << e.end;  // only convertible notes, which no concept list names
    EXPECT_EQ(r->accession, e.accession) << e.end;
  }
  // A rounded restatement of the share count: the later filing's value.
  const FundamentalPeriod* fy22 = find_row(rows, PeriodFreq::Annual, "2022-01-31");
  ASSERT_TRUE(fy22);
  EXPECT_EQ(fy22->fiscal_label, "FY2022");
  EXPECT_EQ(text(fy22->shares_diluted), "300273000");
  // Revenue of the same row is checked too, so the restated share count is not the only figure
  // confirmed for that year.
  EXPECT_EQ(text(fy22->revenue), "1219327000");
}

}  // namespace
