/*
 * Turns the facts of a company's filings into annual and quarterly fundamental periods.
 * fundamental_periods first reduces the tagged facts to one chosen fact per metric and period,
 * then derives the fiscal calendar from the flow metrics. Flows are placed next and create the
 * rows, with missing quarters worked out from year-to-date figures; balance-sheet values can only
 * join those rows afterwards. Finally each row gets its fiscal label and the accession that
 * supplied most of its weighted values. The working maps hold pointers into the chosen series,
 * which must stay unchanged while rows are built.
 */
#include "core/fundamentals/xbrl.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>

#include "core/unicode.h"

namespace vek::core::xbrl_detail {
namespace {

using xbrl::ChosenFact;
using xbrl::MetricSeries;
using xbrl::PeriodKey;

// In this and the following lists the order is a priority: for a given period the first concept
// that reports it wins, and later ones only fill periods still missing.
constexpr std::string_view kOperatingCashFlow[] = {
    "NetCashProvidedByUsedInOperatingActivities",
    "NetCashProvidedByUsedInOperatingActivitiesContinuingOperations"};
constexpr std::string_view kCapex[] = {"PaymentsToAcquirePropertyPlantAndEquipment",
                                       "PaymentsToAcquireProductiveAssets"};
constexpr std::string_view kRevenue[] = {"Revenues",
                                         "RevenueFromContractWithCustomerExcludingAssessedTax",
                                         "RevenueFromContractWithCustomerIncludingAssessedTax",
                                         "SalesRevenueNet",
                                         "SalesRevenueGoodsNet",
                                         "RevenuesNetOfInterestExpense"};
constexpr std::string_view kGrossProfit[] = {"GrossProfit"};
constexpr std::string_view kOperatingIncome[] = {"OperatingIncomeLoss"};
constexpr std::string_view kNetIncome[] = {"NetIncomeLoss", "ProfitLoss",
                                           "NetIncomeLossAvailableToCommonStockholdersBasic"};
constexpr std::string_view kEpsDiluted[] = {"EarningsPerShareDiluted", "EarningsPerShareBasicAndDiluted"};
constexpr std::string_view kSharesDiluted[] = {"WeightedAverageNumberOfDilutedSharesOutstanding",
                                               "WeightedAverageNumberOfShareOutstandingBasicAndDiluted"};
constexpr std::string_view kDepAmort[] = {"DepreciationDepletionAndAmortization",
                                          "DepreciationAndAmortization",
                                          "DepreciationAmortizationAndAccretionNet", "Depreciation"};
constexpr std::string_view kDebtNoncurrent[] = {"LongTermDebtNoncurrent"};
constexpr std::string_view kDebtCurrent[] = {"LongTermDebtCurrent", "DebtCurrent"};
constexpr std::string_view kShortTermBorrowings[] = {"ShortTermBorrowings", "CommercialPaper"};
// Used only for periods that have no total built from a noncurrent figure.
constexpr std::string_view kDebtCombined[] = {"LongTermDebt", "DebtLongtermAndShorttermCombinedAmount",
                                              "LongTermDebtAndCapitalLeaseObligations"};
constexpr std::string_view kCash[] = {"CashAndCashEquivalentsAtCarryingValue",
                                      "CashCashEquivalentsRestrictedCashAndRestrictedCashEquivalents",
                                      "Cash"};
constexpr std::string_view kEquity[] = {
    "StockholdersEquity", "StockholdersEquityIncludingPortionAttributableToNoncontrollingInterest"};

// Processing order.
enum Metric : uint8_t {
  Revenue,
  GrossProfit,
  OperatingIncome,
  NetIncome,
  EpsDiluted,
  SharesDiluted,
  DepAmort,
  Fcf,
  TotalDebt,
  Cash,
  Equity,
  // Sizes the arrays indexed by Metric, so it has to stay last.
  kMetricCount,
};
// Flow metrics must stay together at the front of the enum, with Fcf last among them. The calendar
// and the flow placement take this many leading series, and the balance-sheet metrics follow.
constexpr size_t kDurationMetrics = Fcf + 1;

// The result is dereferenced without a test when rows are filled, so every metric before
// kMetricCount needs its case here.
std::optional<Decimal> FundamentalPeriod::*row_field(Metric m) {
  switch (m) {
    case Revenue: return &FundamentalPeriod::revenue;
    case GrossProfit: return &FundamentalPeriod::gross_profit;
    case OperatingIncome: return &FundamentalPeriod::operating_income;
    case NetIncome: return &FundamentalPeriod::net_income;
    case EpsDiluted: return &FundamentalPeriod::eps_diluted;
    case SharesDiluted: return &FundamentalPeriod::shares_diluted;
    case DepAmort: return &FundamentalPeriod::dep_amort;
    case Fcf: return &FundamentalPeriod::fcf;
    case TotalDebt: return &FundamentalPeriod::total_debt;
    case Cash: return &FundamentalPeriod::cash_and_equivalents;
    case Equity: return &FundamentalPeriod::total_equity;
    case kMetricCount: break;
  }
  return nullptr;
}

// Revenue and net income count double when a row's accession is chosen: a filing that supplies
// both scores 4 and beats one that supplies three other values.
int vote_weight(Metric m) { return m == Revenue || m == NetIncome ? 2 : 1; }

int64_t day_number(Date d) { return std::chrono::sys_days(d).time_since_epoch().count(); }
Date add_days(Date d, int64_t n) { return Date(std::chrono::sys_days(d) + std::chrono::days(n)); }

// 1 quarter, 2 half year, 3 nine months, 4 year; 0 for any other length.
int span_quarters(int64_t length_days) {
  // Lengths are end minus start, so 1 January to 31 March is 89 days in a common year. The ranges
  // leave room for 52 and 53 week years, and an instant has length 0 and falls in none.
  if (length_days >= 75 && length_days <= 105) return 1;
  if (length_days >= 165 && length_days <= 195) return 2;
  if (length_days >= 255 && length_days <= 285) return 3;
  if (length_days >= 345 && length_days <= 385) return 4;
  return 0;
}

int64_t key_length(const PeriodKey& k) { return day_number(k.second) - day_number(k.first); }

// The company's fiscal calendar: the month and day its fiscal years end on, and how its
// own year numbers relate to the calendar year in which a fiscal year ends. Every row is
// labelled from its own end date through it, so comparative and restated periods carry
// their own year, not the year of the filing that reported them.
struct FiscalCalendar {
  std::chrono::month_day year_end = std::chrono::December / 31;
  int year_offset = 0;
};

// Years of 52 or 53 weeks end a few days either side of the same date.
constexpr int64_t kYearEndSlackDays = 14;

Date year_end_in(const FiscalCalendar& c, int year) {
  const std::chrono::year y(year);
  const Date last{std::chrono::year_month_day_last(y, std::chrono::month_day_last(c.year_end.month()))};
  return c.year_end.day() > last.day() ? last : Date(y / c.year_end);  // 29 February in other years: the 28th
}

// The calendar year in which the fiscal year holding `end` ends.
int fiscal_year_end_year(const FiscalCalendar& c, Date end) {
  // Starts a year early because a period may end just after its fiscal year's nominal end. With a
  // 31 December year end, 3 January 2026 is within the slack and belongs to 2025, while 31 March
  // 2025 passes the 2024 limit and moves on to 2025.
  int y = static_cast<int>(end.year()) - 1;
  while (day_number(end) > day_number(year_end_in(c, y)) + kYearEndSlackDays) ++y;
  return y;
}

std::string fiscal_label(const FiscalCalendar& c, PeriodFreq freq, Date end) {
  const int y = fiscal_year_end_year(c, end);
  const std::string year = "FY" + std::to_string(y + c.year_offset);
  if (freq == PeriodFreq::Annual) return year;
  // Whole quarters (a quarter of 365 days, rounded) from the period's end to the year's end.
  const int64_t days_left = day_number(year_end_in(c, y)) - day_number(end);
  // With a year ending 30 September 2025, a quarter ending 31 December 2024 has 273 days left:
  // (1092 + 182) / 365 = 3, hence Q1. The upper bound matters for a quarter ending just beyond the
  // slack, where 350 days left would round to 4 and give Q0.
  const int64_t quarters_left = std::clamp<int64_t>((days_left * 4 + 182) / 365, 0, 3);
  return "Q" + std::to_string(4 - quarters_left) + " " + year;
}

// From the latest full-year period of any flow metric: its end gives the year end, its
// filing's fiscal year the numbering. Without a full year, the start of the latest first
// quarter, half year or nine months marks the day after a year end.
FiscalCalendar fiscal_calendar(std::span<const MetricSeries> flows) {
  const PeriodKey* latest_year = nullptr;
  const ChosenFact* year_fact = nullptr;
  std::optional<Date> latest_start;
  for (const MetricSeries& s : flows) {
    for (const auto& [key, fact] : s) {
      const int kind = span_quarters(key_length(key));
      // The strict comparison keeps the first metric in enum order when several have a full year
      // with the same end, so its filing sets the numbering.
      if (kind == 4 && (!latest_year || key.second > latest_year->second)) {
        latest_year = &key;
        year_fact = &fact;
      }
      // A single quarter can begin anywhere in the year, so it counts only when its filing is
      // marked Q1. Half years and nine months are taken to run from the start of the year.
      const bool opens_year = kind == 2 || kind == 3 || (kind == 1 && fact.fp && *fact.fp == "Q1");
      if (opens_year && (!latest_start || key.first > *latest_start)) latest_start = key.first;
    }
  }
  FiscalCalendar c;
  if (latest_year) {
    // A year that ended in January 2026 and was filed as fiscal 2025 gives an offset of -1, so
    // later labels subtract one from the calendar year.
    const Date end = latest_year->second;
    c.year_end = end.month() / end.day();
    // A filing year more than one away from the calendar year is no numbering rule.
    if (year_fact->fy && std::abs(*year_fact->fy - static_cast<int>(end.year())) <= 1)
      c.year_offset = *year_fact->fy - static_cast<int>(end.year());
  } else if (latest_start) {
    // A latest start of 1 July gives a year end of 30 June. The offset stays 0, since no full year
    // shows how the company numbers its years.
    const Date end = add_days(*latest_start, -1);
    c.year_end = end.month() / end.day();
  }
  return c;
}

// The pointer refers to a fact inside the metric's series and does not own it.
struct Slot {
  PeriodKey key;
  const ChosenFact* fact = nullptr;
};

// Indexed by quarter 1..4; index 0 unused.
struct FiscalYear {
  // Values reported for one quarter alone.
  std::array<std::optional<Slot>, 5> discrete;
  // Values accumulated from the start of the fiscal year; index 4 is the full year.
  std::array<std::optional<Slot>, 5> ytd;
};

// The accession travels with each value because one row can mix figures from several filings.
struct PlacedValue {
  Decimal val;
  std::string accn;
};

struct RowDraft {
  std::array<std::optional<PlacedValue>, kMetricCount> values;
};

// Ordered by frequency (annual first), then period end.
using RowMap = std::map<std::pair<PeriodFreq, Date>, RowDraft>;

// Creates the row when it does not exist yet; a second value for the same metric and end date
// replaces the first.
void place_value(RowMap& rows, PeriodFreq freq, Date end, Metric m, const ChosenFact& fact) {
  rows[{freq, end}].values[m] = PlacedValue{fact.val, fact.accn};
}

void place_value_if_row(RowMap& rows, PeriodFreq freq, Date end, Metric m, const ChosenFact& fact) {
  auto it = rows.find({freq, end});
  if (it != rows.end()) it->second.values[m] = PlacedValue{fact.val, fact.accn};
}

// Works out the fiscal years of one flow metric and places its annual and quarterly values.
void place_flow_metric(RowMap& rows, Metric m, const MetricSeries& series) {
  // Collects every date known to open a fiscal year, so that single quarters can be assigned to
  // their year below.
  std::vector<Date> starts;
  for (const auto& [key, fact] : series) {
    const int kind = span_quarters(key_length(key));
    if (kind == 1 && fact.fp && *fact.fp == "Q1") starts.push_back(key.first);
    if (kind >= 2) starts.push_back(key.first);
    // The day after a full year opens the next one, which places the new year's quarters even
    // before any cumulative figure for it exists.
    if (kind == 4) starts.push_back(add_days(key.second, 1));
  }
  // The binary search below needs the starts sorted.
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

  std::map<Date, FiscalYear> years;
  for (const auto& [key, fact] : series) {
    const int kind = span_quarters(key_length(key));
    if (kind == 0) continue;
    const Slot slot{key, &fact};
    if (kind == 1) {
      // Finds the latest known start on or before the quarter's own start. With none, the quarter
      // is treated as the first of a year that begins with it.
      auto after = std::upper_bound(starts.begin(), starts.end(), key.first);
      const Date fy_start = after == starts.begin() ? key.first : *std::prev(after);
      // The quarter number comes from the distance between the year's start and the quarter's end:
      // from 1 January to 30 June is 180 days, so the quarter is the second. A distance that fits
      // no span drops the fact.
      const int q = span_quarters(day_number(key.second) - day_number(fy_start));
      if (q == 0) continue;
      FiscalYear& fy = years[fy_start];
      fy.discrete[q] = slot;
      // The first quarter is also the year-to-date value at that point, which lets the second be
      // derived from a half year.
      if (q == 1) fy.ytd[1] = slot;
    } else {
      // Cumulative facts carry their year's start themselves and need no search.
      years[key.first].ytd[kind] = slot;
    }
  }

  for (const auto& [fy_start, fy] : years)
    if (fy.ytd[4]) place_value(rows, PeriodFreq::Annual, fy.ytd[4]->key.second, m, *fy.ytd[4]->fact);

  // Recovers the single quarters. Reported values of 10 for the first quarter, 25 for the half
  // year, 45 for nine months and 70 for the year give 10, 15, 20 and 25.
  for (const auto& [fy_start, fy] : years) {
    std::array<std::optional<Decimal>, 5> derived;
    std::optional<Decimal> running;  // year-to-date value through the previous quarter
    for (int q = 1; q <= 4; ++q) {
      const Slot* source = nullptr;
      std::optional<Decimal> value;
      // A quarter reported on its own is preferred to one obtained by subtraction.
      if (fy.discrete[q]) {
        source = &*fy.discrete[q];
        value = source->fact->val;
      } else if (fy.ytd[q]) {
        source = &*fy.ytd[q];
        const Decimal& ytd = source->fact->val;
        if (q == 1) {
          // The full-year average stands for the fourth quarter; a second or third quarter known
          // only cumulatively stays absent.
          value = ytd;
        } else if (m == SharesDiluted) {
          // An average share count cannot be differenced into quarters.
          if (q == 4) value = ytd;
        } else if (running) {
          // The running total covers exactly the quarters before this one, so the difference is
          // this quarter alone.
          value = ytd.checked_sub(*running);
        } else {
          // Without a running total every earlier quarter must have a value; a single gap leaves
          // this one absent rather than letting it absorb the missing quarter.
          std::optional<Decimal> sum = Decimal();
          for (int p = 1; p < q && sum; ++p) sum = derived[p] ? sum->checked_add(*derived[p]) : std::nullopt;
          if (sum) value = ytd.checked_sub(*sum);
        }
      }
      derived[q] = value;

      // A reported cumulative figure takes precedence over one added up here. If neither can be
      // had, the total is cleared so that no later quarter is subtracted from a stale amount.
      if (fy.ytd[q])
        running = fy.ytd[q]->fact->val;
      else if (running && fy.discrete[q] && m != SharesDiluted)
        running = running->checked_add(fy.discrete[q]->fact->val);
      else
        running.reset();

      if (!value) continue;
      // Works on a copy so the series keeps its cumulative value. A derived quarter takes the end
      // date and accession of the cumulative fact it came from.
      ChosenFact placed = *source->fact;
      placed.val = *value;
      place_value(rows, PeriodFreq::Quarterly, source->key.second, m, placed);
    }
  }
}

// Figures come from downloaded filings: a sum that leaves the decimal range leaves the
// value absent rather than stopping the program.
MetricSeries free_cash_flow(const MetricSeries& ocf, const MetricSeries& capex) {
  MetricSeries out;
  for (const auto& [key, cf] : ocf) {
    auto c = capex.find(key);
    if (c == capex.end()) continue;
    auto val = cf.val.checked_sub(c->second.val);
    if (!val) continue;
    ChosenFact f = cf;
    f.val = *val;
    out.emplace(key, std::move(f));
  }
  return out;
}

MetricSeries total_debt(const MetricSeries& noncurrent, const MetricSeries& current,
                        const MetricSeries& short_term, const MetricSeries& combined) {
  // Adds the matching amount when there is one and otherwise returns the fact unchanged. An empty
  // input stays empty, so an overflow in the first addition carries through the second.
  auto plus = [](std::optional<ChosenFact> f, const MetricSeries& s, const PeriodKey& key) {
    if (auto it = s.find(key); f && it != s.end()) {
      auto sum = f->val.checked_add(it->second.val);
      if (!sum) return std::optional<ChosenFact>();
      f->val = *sum;
    }
    return f;
  };
  // Noncurrent 100, current 20 and short-term 5 give 125. A combined figure for the same period is
  // then ignored, which prevents counting the debt twice.
  MetricSeries out;
  for (const auto& [key, nc] : noncurrent)
    if (auto total = plus(plus(nc, current, key), short_term, key)) out.emplace(key, std::move(*total));
  for (const auto& [key, comb] : combined) {
    if (out.contains(key)) continue;
    if (auto total = plus(comb, short_term, key)) out.emplace(key, std::move(*total));
  }
  return out;
}

}  // namespace
}  // namespace vek::core::xbrl_detail

namespace vek::core::xbrl {

MetricSeries collect_concepts(const XbrlFactsMap& facts, std::span<const std::string_view> concepts) {
  MetricSeries series;
  for (std::string_view concept_name : concepts) {
    auto it = facts.find(concept_name);
    if (it == facts.end()) continue;
    std::map<PeriodKey, std::vector<const XbrlFact*>> by_period;
    // An instant has no start, so its end serves as both dates. The resulting length of 0 marks it
    // as no flow period.
    for (const XbrlFact& f : it->second) by_period[{f.start.value_or(f.end), f.end}].push_back(&f);
    for (auto& [key, group] : by_period) {
      // Keeps what a concept of higher priority has already supplied for the period.
      if (series.contains(key)) continue;
      // Puts the latest filing last, with the accession deciding between filings of the same day,
      // so front and back below mean first and latest report.
      std::stable_sort(group.begin(), group.end(), [](const XbrlFact* a, const XbrlFact* b) {
        if (a->filed != b->filed) return a->filed < b->filed;
        return a->accn < b->accn;
      });
      const Decimal& first_value = group.front()->val;
      const bool all_equal = std::all_of(group.begin(), group.end(),
                                         [&first_value](const XbrlFact* f) { return f->val == first_value; });
      // Same value everywhere: the first report; otherwise the latest restatement.
      const XbrlFact* chosen = all_equal ? group.front() : group.back();
      series.emplace(key, ChosenFact{chosen->accn, chosen->fp, chosen->fy, chosen->val});
    }
  }
  return series;
}

// EBITDA is not among the metrics collected, so that field stays empty in the rows. No facts, or
// facts without a usable flow, give an empty list.
std::vector<FundamentalPeriod> fundamental_periods(std::string_view ticker, const XbrlFactsMap& facts) {
  namespace d = xbrl_detail;
  if (facts.empty()) return {};
  const std::string symbol = unicode::ascii_upper(ticker);

  std::array<MetricSeries, d::kMetricCount> series;
  series[d::Revenue] = collect_concepts(facts, d::kRevenue);
  series[d::GrossProfit] = collect_concepts(facts, d::kGrossProfit);
  series[d::OperatingIncome] = collect_concepts(facts, d::kOperatingIncome);
  series[d::NetIncome] = collect_concepts(facts, d::kNetIncome);
  series[d::EpsDiluted] = collect_concepts(facts, d::kEpsDiluted);
  series[d::SharesDiluted] = collect_concepts(facts, d::kSharesDiluted);
  series[d::DepAmort] = collect_concepts(facts, d::kDepAmort);
  series[d::Fcf] =
      d::free_cash_flow(collect_concepts(facts, d::kOperatingCashFlow), collect_concepts(facts, d::kCapex));
  series[d::TotalDebt] = d::total_debt(
      collect_concepts(facts, d::kDebtNoncurrent), collect_concepts(facts, d::kDebtCurrent),
      collect_concepts(facts, d::kShortTermBorrowings), collect_concepts(facts, d::kDebtCombined));
  series[d::Cash] = collect_concepts(facts, d::kCash);
  series[d::Equity] = collect_concepts(facts, d::kEquity);

  // Uses the flow series only, because balance-sheet facts are instants and show no fiscal year.
  const d::FiscalCalendar calendar = d::fiscal_calendar(std::span(series).first(d::kDurationMetrics));
  d::RowMap rows;
  // All flows must be placed before the balance-sheet loop, which looks for existing rows.
  for (size_t m = 0; m < d::kDurationMetrics; ++m)
    d::place_flow_metric(rows, static_cast<d::Metric>(m), series[m]);
  // Balance-sheet values join rows that flows created; they create none.
  for (d::Metric m : {d::TotalDebt, d::Cash, d::Equity}) {
    for (const auto& [key, fact] : series[m]) {
      // A fiscal year end is often also the end of the fourth quarter, so the same balance goes to
      // both rows when both exist. The end date must match exactly.
      d::place_value_if_row(rows, PeriodFreq::Annual, key.second, m, fact);
      d::place_value_if_row(rows, PeriodFreq::Quarterly, key.second, m, fact);
    }
  }

  std::vector<FundamentalPeriod> out;
  // The map yields all annual rows before the quarterly ones, each group oldest first, so the
  // output is not one sequence by period_end.
  for (const auto& [row_key, draft] : rows) {
    FundamentalPeriod p;
    p.symbol = symbol;
    p.freq = row_key.first;
    p.period_end = row_key.second;
    p.fiscal_label = d::fiscal_label(calendar, p.freq, p.period_end);
    p.source = PeriodSource::Edgar;
    // Adds up the weights per accession, since values in a row may stem from different filings.
    std::map<std::string, int> votes;
    bool any = false;
    for (size_t m = 0; m < d::kMetricCount; ++m) {
      const auto& v = draft.values[m];
      if (!v) continue;
      any = true;
      p.*d::row_field(static_cast<d::Metric>(m)) = v->val;
      votes[v->accn] += d::vote_weight(static_cast<d::Metric>(m));
    }
    if (!any) continue;
    // Highest total wins; the map's order makes the smaller accession win a tie.
    const std::string* best = nullptr;
    int best_total = 0;
    for (const auto& [accn, total] : votes) {
      if (!best || total > best_total) {
        best = &accn;
        best_total = total;
      }
    }
    if (best) p.accession = *best;
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace vek::core::xbrl
