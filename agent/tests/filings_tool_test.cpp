// list_filings against a small stored filing index: ticker normalisation, family and
// date filters, the CIK taken before filtering, paging, and the archive links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/tests/readonly_fixture.h"
#include "agent/tools/filings.h"

namespace vek::agent::testing {
namespace {

using tools::ListFilingsParams;

// The ticker is preset to AAPL before set runs, so a callback that touches nothing asks for AAPL
// and one that assigns p.ticker replaces it. The callback has to take the params by reference, or
// its changes are lost with the copy.
template <class Set>
ListFilingsParams filings_params(Set set) {
  ListFilingsParams p;
  p.ticker = "AAPL";
  set(p);
  return p;
}

// The arguments are pasted between SQL quotes, so none may hold an apostrophe. The CIK is 320193
// whatever the symbol, and report_date and description stay NULL; a test that needs other values
// writes its own INSERT.
std::string filing_row(const std::string& accession, const std::string& form, const std::string& date,
                       const std::string& symbol = "AAPL") {
  return "INSERT INTO filings (symbol, accession, cik, form, filing_date, report_date, primary_document, "
         "description) VALUES ('" +
         symbol + "', '" + accession + "', 320193, '" + form + "', '" + date + "', NULL, 'doc.htm', NULL)";
}

// Newest first: a8 … a1.
std::vector<std::string> small_index() {
  // The last digit of the accession rises with the filing date, so tails_of can name a row by one
  // character. The lower-case "10-k" is not read as an annual report: it falls into the other
  // family together with S-1.
  return {filing_row("0000320193-24-000001", "10-K", "2024-01-05"),
          filing_row("0000320193-24-000002", "10-K/A", "2024-02-05"),
          filing_row("0000320193-24-000003", "10-Q", "2024-03-05"),
          filing_row("0000320193-24-000004", "8-K", "2024-04-05"),
          filing_row("0000320193-24-000005", "DEF 14A", "2024-05-05"),
          filing_row("0000320193-24-000006", "DEF 14A/A", "2024-06-05"),
          filing_row("0000320193-24-000007", "S-1", "2024-07-05"),
          filing_row("0000320193-24-000008", "10-k", "2024-08-05")};
}

// The order of the result is kept, so comparing tails checks the sorting as well as the selection.
// An empty accession would make size() - 1 wrap around and substr throw.
std::vector<std::string> tails_of(const dto::FilingsDto& out) {
  std::vector<std::string> tails;
  for (const auto& f : out.filings) tails.push_back(f.accession.substr(f.accession.size() - 1));
  return tails;
}

TEST(ListFilings, FamiliesDatesAndTickerNarrowTheIndex) {
  ReadOnlyDb db;
  db.exec_all(small_index());
  // An empty message means the call should succeed and tails is compared; otherwise the error is
  // compared and tails is ignored. Start after end has neither, so it expects success with no
  // rows, not a refusal.
  struct Case {
    const char* name;
    ListFilingsParams params;
    std::vector<std::string> tails = {};
    std::string message = {};
  };
  const std::vector<Case> cases = {
      {"every family by default", filings_params([](auto&) {}), {"8", "7", "6", "5", "4", "3", "2", "1"}},
      {"lower case and blanks around the ticker",
       filings_params([](auto& p) { p.ticker = " aapl "; }),
       {"8", "7", "6", "5", "4", "3", "2", "1"}},
      {"annual keeps amendments; a lower-case form is other",
       filings_params([](auto& p) { p.families = std::vector<std::string>{"annual"}; }),
       {"2", "1"}},
      {"proxy with its amendment",
       filings_params([](auto& p) {
         // Naming a family twice does not list its filings twice: rows 6 and 5 still come once.
         p.families = std::vector<std::string>{"proxy", "proxy"};
       }),
       {"6", "5"}},
      {"other", filings_params([](auto& p) { p.families = std::vector<std::string>{"other"}; }), {"8", "7"}},
      {"an empty list is every family",
       filings_params([](auto& p) { p.families = std::vector<std::string>{}; }),
       {"8", "7", "6", "5", "4", "3", "2", "1"}},
      {"a family in another case",
       filings_params([](auto& p) {
         // One unknown name refuses the whole call, although quarterly is valid. Family names are
         // matched by case, unlike the ticker.
         p.families = std::vector<std::string>{"quarterly", "Annual"};
       }),
       {},
       "unknown families value 'Annual'; accepted: annual, quarterly, current, proxy, other"},
      {"one day", filings_params([](auto& p) { p.start = p.end = "2024-03-05"; }), {"3"}},
      {"start after end",
       filings_params([](auto& p) {
         p.start = "2024-06-01";
         p.end = "2024-01-01";
       }),
       {}},
      {"bad date",
       filings_params([](auto& p) { p.end = "2024/03/05"; }),
       {},
       "invalid date '2024/03/05', expected YYYY-MM-DD"},
      {"limit 0 gives one", filings_params([](auto& p) { p.limit = 0u; }), {"8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = tools::list_filings_body(db.pool(), c.params);
    if (!c.message.empty()) {
      ASSERT_FALSE(out.ok());
      EXPECT_EQ(out.error().code, ErrorCode::InvalidParams);
      EXPECT_EQ(out.error().message, c.message);
      continue;
    }
    ASSERT_TRUE(out.ok()) << out.error().message;
    EXPECT_EQ(out->ticker, "AAPL");
    // Start after end keeps no row and still expects 320193 here, which a CIK read from the
    // filtered rows could not give.
    EXPECT_EQ(out->cik, 320193u);  // from the newest filing, whatever the filters keep
    EXPECT_EQ(tails_of(*out), c.tails);
  }
}

TEST(ListFilings, AnUnknownOrBlankTickerGivesAnEmptyListWithoutCik) {
  ReadOnlyDb db;
  db.exec_all(small_index());
  // A blank ticker is answered like an unknown one, with success and no rows, whereas
  // get_financials refuses it with an error.
  for (const char* ticker : {"MSFT", "  "}) {
    auto out = tools::list_filings_body(db.pool(), filings_params([&](auto& p) { p.ticker = ticker; }));
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(out->filings.empty());
    EXPECT_EQ(out->cik, std::nullopt);
    EXPECT_EQ(out->page, cursor::PageMeta{});
  }
}

TEST(ListFilings, PagesOfTwentyFiveAtMostFiftyFollowTheCursor) {
  ReadOnlyDb db;
  std::vector<std::string> rows;
  for (int i = 0; i < 60; ++i) {
    // Twenty-eight days a month keeps the dates valid in February and all distinct: i = 0 is
    // 2024-01-01 and i = 59 is 2024-03-04. Without ties, newest first has a single possible order.
    const int day = 1 + i % 28, month = 1 + i / 28;
    rows.push_back(
        filing_row("0000320193-24-" + std::to_string(100000 + i), "8-K",
                   "2024-0" + std::to_string(month) + (day < 10 ? "-0" : "-") + std::to_string(day)));
  }
  db.exec_all(rows);
  auto first = tools::list_filings_body(db.pool(), filings_params([](auto&) {}));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->filings.size(), 25u);
  ASSERT_TRUE(first->page.truncated);
  auto next = tools::list_filings_body(db.pool(),
                                       filings_params([&](auto& p) { p.cursor = first->page.next_cursor; }));
  ASSERT_TRUE(next.ok());
  // The newest row is i = 59, so the first page holds 59 down to 35 and the second opens with 34.
  EXPECT_EQ(next->filings.front().accession, "0000320193-24-100034");  // right after the 25th newest
  // A limit above the maximum is lowered to 50, not refused; with 60 rows stored the cap is what
  // ends the page.
  auto widest = tools::list_filings_body(db.pool(), filings_params([](auto& p) { p.limit = 100u; }));
  ASSERT_TRUE(widest.ok());
  EXPECT_EQ(widest->filings.size(), 50u);
  // The cursor was issued without a family filter. Used with one, it is refused instead of
  // yielding an empty page, although no 8-K would match annual anyway.
  auto stale = tools::list_filings_body(db.pool(), filings_params([&](auto& p) {
                                          p.families = std::vector<std::string>{"annual"};
                                          p.cursor = first->page.next_cursor;
                                        }));
  ASSERT_FALSE(stale.ok());
  EXPECT_EQ(stale.error().message, "cursor does not match the current result set; retry without a cursor");
}

TEST(ListFilings, LinksPointIntoTheArchiveFolderOfTheAccession) {
  ReadOnlyDb db;
  // Written out in full because filing_row fixes the CIK and leaves the report date and
  // description NULL, and this test reads all three back.
  db.exec(
      "INSERT INTO filings (symbol, accession, cik, form, filing_date, report_date, primary_document, "
      "description) VALUES ('XYZ', '0001234567-24-000012', 1234567, '10-Q', '2024-05-01', '2024-03-31', "
      "'doc.htm', 'Quarterly report')");
  auto out = tools::list_filings_body(db.pool(), filings_params([](auto& p) { p.ticker = "xyz"; }));
  ASSERT_TRUE(out.ok());
  ASSERT_EQ(out->filings.size(), 1u);
  const auto& f = out->filings[0];
  // The folder is the accession without its dashes, below the CIK without leading zeros; the index
  // file name keeps the dashes.
  EXPECT_EQ(f.document_url, "https://www.sec.gov/Archives/edgar/data/1234567/000123456724000012/doc.htm");
  EXPECT_EQ(
      f.index_url,
      "https://www.sec.gov/Archives/edgar/data/1234567/000123456724000012/0001234567-24-000012-index.htm");
  EXPECT_EQ(f.family.text, "quarterly");
  EXPECT_EQ(f.report_date, "2024-03-31");
  EXPECT_EQ(f.description, "Quarterly report");
}

}  // namespace
}  // namespace vek::agent::testing
