// The security page's documents without a display: the company brief's text and its note,
// the filings list with its footer and family filter, and the source badges' texts on a
// manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/notes/company_brief.h"
#include "app/logic/pages/security/header_block.h"
#include "app/logic/pages/security/research/badges.h"
#include "app/logic/pages/security/research/filings.h"
#include "app/logic/pages/security/research/research_notes.h"
#include "app/logic/window/state/app_state.h"
#include "core/money_fmt.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::security::research_documents_test {
namespace {

using core::dec;
using namespace std::chrono;

core::Date ymd(int y, unsigned m, unsigned d) { return year(y) / month(m) / day(d); }

// Figures are given as strings so that dec parses them exactly, and nullopt leaves the field
// unset. Despite the name, freq can be overridden: a quarterly row then still carries an FY label
// and a December 31 end date, which lets a test plant a row that differs from an annual one only
// by its frequency and figures.
core::FundamentalPeriod annual(int fy, std::optional<const char*> revenue, std::optional<const char*> income,
                               core::PeriodFreq freq = core::PeriodFreq::Annual) {
  core::FundamentalPeriod p;
  p.freq = freq;
  p.period_end = ymd(fy, 12, 31);
  p.fiscal_label = "FY" + std::to_string(fy);
  if (revenue) p.revenue = dec(*revenue);
  if (income) p.net_income = dec(*income);
  return p;
}

// The CIK, accession number and document name are the same for each filing built here, so the
// expected links are the same too. In the URL the accession number loses its dashes:
// 0000320193-24-000123 becomes 000032019324000123.
data::repo::Filing filing(std::string form, core::Date filed,
                          std::optional<std::string> description = "Annual report") {
  data::repo::Filing f;
  f.symbol = "ACME";
  f.form = std::move(form);
  f.filing_date = filed;
  f.cik = 320193;
  f.accession = "0000320193-24-000123";
  f.primary_document = "acme-2024.htm";
  f.description = std::move(description);
  return f;
}

// With no overview the symbol stands in for the company name, hence the doubled heading. Comparing
// the whole text also proves that sections without data leave no heading behind, only the opening
// line and the closing disclaimer.
TEST(CompanyBrief, WithoutAnOverview) {
  research_notes::BriefInput in;
  in.symbol = "ABC";
  in.generated_on = ymd(2025, 3, 5);
  EXPECT_EQ(
      research_notes::brief_markdown(in),
      "# ABC (ABC)\n\n"
      "Vek company brief generated on Mar 5, 2025 from locally cached Yahoo Finance and SEC EDGAR data.\n"
      "\n---\n\nCached data; figures reflect the last sync, not live quotes. Not investment advice.\n");
}

// Pins the complete text, so a change to section order, blank lines, rounding or wording shows up
// here. The edge cases of single pieces are covered in a later test.
TEST(CompanyBrief, EverythingPresent) {
  core::CompanyOverview o;
  o.symbol = "ACME";
  o.name = "Acme Corp";
  o.sector = "Technology";
  o.industry = "Semiconductors";
  o.market_cap = dec("2500000000");
  o.employees = 164000;
  o.website = "https://acme.example";
  o.description = "Makes everything.";
  // The brief prints multiples with one decimal: 28.545 becomes 28.5×, and 30.00 keeps its zero as
  // 30.0×.
  o.pe_ratio = dec("28.545");
  o.forward_pe = dec("30.00");
  // Yields and changes are stored as fractions, not percentages: 0.0052 prints as 0.52% and 0.125
  // as +12.5%. The change carries a sign, the yield does not.
  o.dividend_yield = dec("0.0052");
  o.week52_low = dec("120");
  o.week52_high = dec("180.5");
  o.week52_change = dec("0.125");
  // Given oldest first, the rows must come out newest first. The quarterly row shares the FY2024
  // label, so failing to filter by frequency would add a second FY2024 row with revenue of 1. The
  // FY2024 margin is 9.0M / 95.9M = 9.38%, and growth is (95.9 - 100) / 100 = -4.1%. No EPS is
  // set, so that column shows a dash.
  const std::vector<core::FundamentalPeriod> periods = {annual(2023, "100000000", "10000000"),
                                                        annual(2024, "95900000", "9000000"),
                                                        annual(2024, "1", "1", core::PeriodFreq::Quarterly)};
  // The second filing has no description, and its place is taken by a dash instead of being
  // dropped from the line.
  const std::vector<data::repo::Filing> filings = {filing("10-K", ymd(2025, 2, 1)),
                                                   filing("8-K", ymd(2025, 1, 15), std::nullopt)};
  research_notes::BriefInput in;
  in.symbol = "ACME";
  in.generated_on = ymd(2025, 3, 5);
  in.overview = &o;
  in.periods = periods;
  // Position and activity cells are already formatted text, which the brief places in its tables
  // unchanged.
  in.positions = {{"Brokerage", "10", "$1,500.00", "$1,200.00"}};
  in.activity = {{"Mar 01, 2025", "Buy", "10", "-$1,200.00"}};
  in.filings = filings;
  EXPECT_EQ(
      research_notes::brief_markdown(in),
      "# Acme Corp (ACME)\n\n"
      "Vek company brief generated on Mar 5, 2025 from locally cached Yahoo Finance and SEC EDGAR data.\n"
      "\n## Profile\n\n"
      "- Sector: Technology \u00b7 Semiconductors\n"
      "- Market cap: $2.50B\n"
      "- Employees: 164.00K\n"
      "- Website: https://acme.example\n"
      "\nMakes everything.\n"
      "\n## Valuation snapshot\n\n"
      "- P/E: 28.5\u00d7\n"
      "- Fwd P/E: 30.0\u00d7\n"
      "- Dividend yield: 0.52%\n"
      "- 52-week range: $120.00 \u2013 $180.50\n"
      "- 52-week change: +12.5%\n"
      "\n## Fundamentals (annual)\n\n"
      "| Period | Revenue | Net income | Net margin | EPS (dil.) |\n"
      "|---|---|---|---|---|\n"
      "| FY2024 | $95.90M | $9.00M | +9.38% | \u2014 |\n"
      "| FY2023 | $100.00M | $10.00M | +10.00% | \u2014 |\n"
      "\nRevenue grew -4.1% in FY2024 versus FY2023.\n"
      "\n## Position\n\n| Account | Shares | Market value | Cost basis |\n|---|---|---|---|\n"
      "| Brokerage | 10 | $1,500.00 | $1,200.00 |\n"
      "\n## Recent activity\n\n| Date | Type | Quantity | Amount |\n|---|---|---|---|\n"
      "| Mar 01, 2025 | Buy | 10 | -$1,200.00 |\n"
      "\n## Recent filings\n\n"
      "- 10-K \u00b7 Feb 1, 2025 \u00b7 Annual report ([document]("
      "https://www.sec.gov/Archives/edgar/data/320193/000032019324000123/acme-2024.htm))\n"
      "- 8-K \u00b7 Jan 15, 2025 \u00b7 \u2014 ([document]("
      "https://www.sec.gov/Archives/edgar/data/320193/000032019324000123/acme-2024.htm))\n"
      "\n---\n\nCached data; figures reflect the last sync, not live quotes. Not investment advice.\n");
}

// Looks for a literal piece, so callers include the surrounding delimiters, such as the table bars
// or a newline, where a looser match could hit the wrong spot.
bool holds(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

TEST(CompanyBrief, EdgeCases) {
  // Counts under 1,000 are printed plain. 999,999 is the awkward one: 999.999 thousand would round
  // to 1000.00K, so it has to move up to 1.00M.
  for (const auto& [n, text] : std::vector<std::pair<uint64_t, std::string>>{{850, "850"},
                                                                             {999, "999"},
                                                                             {1'000, "1.00K"},
                                                                             {999'999, "1.00M"},
                                                                             {1'000'000, "1.00M"},
                                                                             {1'234'567, "1.23M"}})
    EXPECT_EQ(research_notes::employee_text(n), text) << n;
  // Ties at the third decimal go to the even digit: 28.545 gives 28.54 while 28.555 gives 28.56.
  // Trailing zeros are dropped, so 30.00 becomes 30, unlike the one-decimal multiples in the
  // brief's valuation section.
  for (const auto& [v, text] : std::vector<std::pair<const char*, const char*>>{
           {"28.545", "28.54"}, {"28.555", "28.56"}, {"30.00", "30"}, {"28.50", "28.5"}, {"0", "0"}})
    EXPECT_EQ(research_notes::ratio_text(dec(v)), text) << v;

  // This one overview is reused and altered step by step below, so each check depends on the
  // fields set or reset before it.
  core::CompanyOverview o;
  o.symbol = "ACME";
  research_notes::BriefInput in;
  in.symbol = "ACME";
  in.generated_on = ymd(2025, 3, 5);
  in.overview = &o;
  EXPECT_TRUE(holds(research_notes::brief_markdown(in), "# ACME (ACME)\n")) << "an empty name";

  // Multi-byte characters count as one.
  std::string six_hundred;
  // In UTF-8 this character takes two bytes, so the string is 600 characters but 1,200 bytes. A
  // limit counted in bytes would cut it in half.
  for (int i = 0; i < 600; ++i) six_hundred += "\u00e9";
  o.description = six_hundred;
  std::string text = research_notes::brief_markdown(in);
  EXPECT_FALSE(holds(text, "## Profile")) << "a description without a profile";
  // With no sector, market cap or other profile line, the description follows the opening sentence
  // directly, without a heading.
  EXPECT_TRUE(holds(text, "data.\n\n" + six_hundred + "\n"));
  // One character over the limit: the first 600 are kept and an ellipsis replaces the rest.
  // Exactly 600, as above, passes uncut.
  o.description = six_hundred + "x";
  EXPECT_TRUE(holds(research_notes::brief_markdown(in), six_hundred + "\u2026\n"));
  o.description.reset();
  // A range needs both ends. With the low unset the line is left out, not printed half empty.
  o.week52_high = dec("10");
  EXPECT_FALSE(holds(research_notes::brief_markdown(in), "52-week range")) << "only the high";

  // Seven years, 2018 to 2024, oldest first. The table keeps the five newest, so 2020 is the last
  // one in and 2019 the first one out.
  std::vector<core::FundamentalPeriod> seven;
  for (int fy = 2018; fy <= 2024; ++fy) seven.push_back(annual(fy, "100", "1"));
  in.periods = seven;
  text = research_notes::brief_markdown(in);
  EXPECT_TRUE(holds(text, "| FY2024 |"));
  EXPECT_TRUE(holds(text, "| FY2020 |"));
  EXPECT_FALSE(holds(text, "| FY2019 |")) << "the five newest";
  // Each find returns the first occurrence, which lies in the table, so this compares row order:
  // newest on top.
  EXPECT_LT(text.find("FY2024"), text.find("FY2023"));

  // Zero revenue is a divisor twice: for growth from 2023 to 2024, and for the 2023 margin. The
  // growth sentence is omitted and the margin cell shows a dash.
  const std::vector<core::FundamentalPeriod> no_growth = {annual(2023, "0", "1"), annual(2024, "100", "1")};
  in.periods = no_growth;
  text = research_notes::brief_markdown(in);
  EXPECT_FALSE(holds(text, "Revenue grew")) << "a prior revenue of zero";
  EXPECT_TRUE(holds(text, "| FY2023 | $0.00 | $1.00 | \u2014 |"));
  // Clears the table so the activity checks below work on a brief without fundamentals.
  in.periods = {};

  // Eight rows is the most the activity table shows. Exactly eight leaves no remainder line, while
  // eleven gives 11 - 8 = 3 more.
  for (const auto& [n, remainder] :
       std::vector<std::pair<size_t, const char*>>{{8, nullptr}, {11, "3 more"}}) {
    // The date "d" is a marker: the cell "| d |" appears once per data row and not in the header,
    // so counting it counts the rows.
    in.activity.assign(n, {"d", "Buy", "1", "$1"});
    text = research_notes::brief_markdown(in);
    size_t rows = 0;
    // Searching again from at + 1 moves past the match just found; without it the loop would never
    // end.
    for (size_t at = text.find("| d |"); at != std::string::npos; at = text.find("| d |", at + 1)) ++rows;
    EXPECT_EQ(rows, 8u) << n;
    EXPECT_EQ(holds(text, "more in the Transactions view."), remainder != nullptr) << n;
    if (remainder) {
      EXPECT_TRUE(holds(text, "\n3 more in the Transactions view.\n"));
    }
  }
  in.activity.clear();

  std::vector<data::repo::Filing> filings;
  // Dated January to July, so the newest filing is the last. Q7 being dropped shows that the brief
  // takes filings in the order given and does not sort them; the caller must pass them newest
  // first.
  for (unsigned i = 1; i <= 7; ++i)
    filings.push_back(filing("10-Q", ymd(2024, i, 1), "Q" + std::to_string(i)));
  in.filings = filings;
  text = research_notes::brief_markdown(in);
  EXPECT_TRUE(holds(text, "\u00b7 Q6 ("));
  EXPECT_FALSE(holds(text, "\u00b7 Q7 (")) << "the first six in the given order";
  EXPECT_TRUE(text.ends_with("Not investment advice.\n"));
}

// Regenerating a brief must update the existing note rather than add a second one. The match is
// made on the exact title among the notes passed in.
TEST(CompanyBrief, TheNoteKeepsItsIdAndCreationTime) {
  const core::Instant first = sys_days{ymd(2025, 1, 2)} + hours{9};
  const core::Instant later = first + hours{30};
  research_notes::BriefNoteInput in;
  in.symbol = "ACME";
  in.body = "one";
  in.today = ymd(2025, 1, 2);
  in.now = first;
  // Counts calls to new_id, so the test can tell a reused id from a freshly made one.
  int minted = 0;
  in.new_id = [&] { return core::UserEventId("new-" + std::to_string(++minted)); };
  auto made = research_notes::brief_note(in);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->title, "ACME \u2014 Company brief");
  EXPECT_EQ(made->links,
            (std::vector<core::NoteLinkTarget>{core::NoteLinkTarget::security(core::SecurityId("ACME"))}));

  // Placed ahead of the real note in the list, so a search that ignored case would pick this one
  // and return the id "lower".
  core::UserEvent other_case = *made;
  other_case.id = core::UserEventId("lower");
  other_case.title = "acme \u2014 Company brief";
  const std::vector<core::UserEvent> notes = {other_case, *made};
  in.notes = notes;
  in.body = "two";
  in.now = later;
  auto again = research_notes::brief_note(in);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, made->id) << "the title differing in case is passed over";
  EXPECT_EQ(again->created_at, first);
  EXPECT_EQ(again->updated_at, later);
  EXPECT_EQ(again->body, "two");
  // The id maker was not called for the update; it runs only when no note matches.
  EXPECT_EQ(minted, 1);

  // One character over the limit gives no note at all, not a shortened one. The matching note is
  // still in the list, so this holds for updates too.
  in.body = std::string(core::UserEvent::kMaxBodyChars + 1, 'x');
  EXPECT_FALSE(research_notes::brief_note(in)) << "a body past the limit";
}

// The generated brief is read, not edited as source: it is known by its title and its
// generated opening line; a note the person titled the same way is not.
TEST(CompanyBrief, AGeneratedBriefIsKnownAsOne) {
  // The body comes from brief_markdown itself, so the recogniser is checked against the real
  // opening line. If one changes without the other, this test fails.
  research_notes::BriefInput brief;
  brief.symbol = "ACME";
  brief.generated_on = ymd(2025, 1, 2);
  research_notes::BriefNoteInput in;
  in.symbol = "ACME";
  in.body = research_notes::brief_markdown(brief);
  in.today = ymd(2025, 1, 2);
  in.new_id = [] { return core::UserEventId("new"); };
  auto made = research_notes::brief_note(in);
  ASSERT_TRUE(made);
  EXPECT_TRUE(app::notes::is_company_brief(*made));
  core::UserEvent typed = *made;
  // Right title, wrong body: the title alone is not enough.
  typed.body = "# My notes\n\nwritten by hand\n";
  EXPECT_FALSE(app::notes::is_company_brief(typed));
  core::UserEvent renamed = *made;
  // Right body, wrong title: renaming a generated brief stops it from being treated as one.
  renamed.title = "ACME thoughts";
  EXPECT_FALSE(app::notes::is_company_brief(renamed));
}

TEST(CompanyBrief, NothingSelectedDoesNothing) {
  // The state is created inside this child scope and the scope is disposed at the end, so it does
  // not live on in the root scope.
  reactive::Scope scope = reactive::Scope::root().child();
  state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  int saved = 0;
  // Replaces the save job with a counter. It captures saved by reference, so the counter has to
  // outlive the calls made below.
  s.shared->callbacks.jobs.notes.save_edited_note = std::make_shared<
      const std::function<void(const core::UserEvent&, const std::vector<core::UserEvent>&)>>(
      [&](const core::UserEvent&, const std::vector<core::UserEvent>&) { ++saved; });
  const data::ManualClock clock(system_clock::time_point(sys_days{ymd(2025, 3, 5)}));
  research_notes::generate_brief(s, clock);
  research_notes::new_note_for_security(s);
  EXPECT_EQ(saved, 0);
  EXPECT_FALSE(s.notes.new_note.get_untracked());

  // The symbol is lower case on purpose: the note link checked below keeps it as "acme" and does
  // not upper-case it.
  s.subject.open_security.set(state::RecentSecurity{"acme", "Acme", std::nullopt});
  research_notes::generate_brief(s, clock);
  EXPECT_EQ(saved, 1) << "a brief with nothing but the title";
  // One call has three visible effects, checked in turn: the new-note flag is raised, the link to
  // the security is filled in and the view switches to Notes.
  research_notes::new_note_for_security(s);
  EXPECT_TRUE(s.notes.new_note.get_untracked());
  EXPECT_EQ(s.notes.new_note_links.get_untracked(),
            (std::vector<core::NoteLinkTarget>{core::NoteLinkTarget::security(core::SecurityId("acme"))}));
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Notes);
  scope.dispose();
}

// The brief writes the multiples the page's key statistics show: an overview that states no
// P/E gets the statements' at the newest bar there, and so in the brief, not "P/E" on the
// page and none in the note.
TEST(CompanyBrief, ItsMultiplesAreTheKeyStatistics) {
  reactive::Scope scope = reactive::Scope::root().child();
  state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  // Collects the saved bodies. A note without a body is recorded as an empty string, so it fails
  // the text check below instead of going unnoticed.
  std::vector<std::string> bodies;
  s.shared->callbacks.jobs.notes.save_edited_note = std::make_shared<
      const std::function<void(const core::UserEvent&, const std::vector<core::UserEvent>&)>>(
      [&](const core::UserEvent& note, const std::vector<core::UserEvent>&) {
        bodies.push_back(note.body.value_or(""));
      });
  // Leaves pe_ratio unset, so any P/E seen later must have been derived from the statements and
  // prices.
  core::CompanyOverview stored;
  stored.symbol = "ACME";
  stored.name = "Acme";
  // Net income 10 over ten diluted shares: at a close of 69 the P/E is 69.
  core::FundamentalPeriod fy = annual(2018, "100", "10");
  fy.symbol = "ACME";
  fy.shares_diluted = dec("10");
  auto research = std::make_shared<state::SecurityResearch>();
  research->symbol = "ACME";
  research->overview = stored;
  // One bar a month, on the 2nd, from January 2019 to December 2023, all after the fiscal year end
  // of December 31, 2018. The closes run from 10 to 69, so using any bar but the newest gives a
  // different P/E.
  for (int i = 0; i < 60; ++i) {
    core::PriceBar b;
    b.security_id = core::SecurityId("ACME");
    b.ts = core::Instant(sys_days((std::chrono::year(2019) / January + months(i)) / 2) + hours(21));
    b.close = core::Decimal(10 + i);
    research->prices.push_back(b);
  }
  s.loaded.security_research.set(research);
  s.loaded.fundamentals_periods.set(
      std::make_shared<const std::map<std::string, std::vector<core::FundamentalPeriod>>>(
          std::map<std::string, std::vector<core::FundamentalPeriod>>{{"ACME", {fy}}}));
  // The same overview is stored here and on the research entry, so neither source can supply a
  // stated P/E.
  s.loaded.overviews.set(std::make_shared<const std::map<std::string, core::CompanyOverview>>(
      std::map<std::string, core::CompanyOverview>{{"ACME", stored}}));
  s.subject.open_security.set(state::RecentSecurity{"ACME", "Acme", std::nullopt});

  const KeyStatsSnapshot page = key_stats_snapshot(s);
  // Stops the test when the P/E is missing, since it is dereferenced below.
  ASSERT_TRUE(page.overview && page.overview->pe_ratio);
  const data::ManualClock clock(system_clock::time_point(sys_days{ymd(2025, 3, 5)}));
  research_notes::generate_brief(s, clock);
  ASSERT_EQ(bodies.size(), 1u);
  // The expected line is built from the page's own value, which ties the brief to the page. The
  // next check fixes that value at 69.0×, so both being wrong in the same way would still fail.
  const std::string line = "- P/E: " + core::money_fmt::multiple_text(*page.overview->pe_ratio);
  EXPECT_EQ(line, "- P/E: 69.0\u00d7");
  EXPECT_NE(bodies[0].find(line), std::string::npos) << bodies[0];
  scope.dispose();
}

TEST(FilingsList, PagesFooterAndFamilies) {
  // Each case holds the total, the number shown, the button text and the footer text. The button
  // offers at most 25 more: with 25 of 60 shown, 35 are hidden but the button says 25; with 50
  // shown, it offers the last 10.
  for (const auto& [count, shown, more, not_shown] :
       std::vector<std::tuple<uint32_t, uint32_t, std::string, std::string>>{
           {25, 25, "", ""},
           {26, 25, "Show 1 more", "1 of 26 not shown"},
           {60, 25, "Show 25 more", "35 of 60 not shown"},
           {60, 50, "Show 10 more", "10 of 60 not shown"}}) {
    auto list = std::make_shared<filings::FilingList>();
    for (uint32_t i = 0; i < count; ++i)
      list->push_back(filing("10-K", year_month_day{sys_days{ymd(2020, 1, 1)} + days{i}}));
    const filings::FilingsView v = filings::filings_view({list, std::nullopt, shown}, nullptr);
    ASSERT_FALSE(v.placeholder);
    EXPECT_EQ(v.table.rows.size(), std::min(count, shown));
    // The texts are asked for only when something is hidden; at 25 of 25 the expected text is
    // empty.
    EXPECT_EQ(v.hidden > 0 ? filings::show_more_text(v.hidden) : "", more) << count << " " << shown;
    EXPECT_EQ(v.hidden > 0 ? filings::not_shown_text(v.hidden, v.total) : "", not_shown);
  }

  auto list = std::make_shared<filings::FilingList>();
  // Descriptions are cut at 60 characters: this one fits exactly, and the next, with 61, loses its
  // last character to an ellipsis.
  list->push_back(filing("10-K/A", ymd(2024, 3, 1), std::string(60, 'a')));
  list->push_back(filing("4", ymd(2024, 2, 1), std::string(61, 'b')));
  // Without a report date the first cell shows a dash. The cells checked below are, in order,
  // report date, filing date and description.
  list->back().report_date.reset();
  list->push_back(filing("10-Q", ymd(2024, 1, 1)));
  list->back().report_date = ymd(2023, 12, 31);
  filings::FilingsView v = filings::filings_view({list, core::FilingFamily::Annual, 25}, nullptr);
  ASSERT_EQ(v.table.rows.size(), 1u) << "an amendment under its base family";
  EXPECT_EQ(v.table.rows[0].label, "10-K/A");
  EXPECT_EQ(v.table.rows[0].cells[2].text, std::string(60, 'a'));
  v = filings::filings_view({list, std::nullopt, 25}, nullptr);
  ASSERT_EQ(v.table.rows.size(), 3u) << "other forms only under All";
  EXPECT_EQ(v.table.rows[1].cells[0].text, "\u2014");
  EXPECT_EQ(v.table.rows[1].cells[2].text, std::string(60, 'b') + "\u2026");
  EXPECT_EQ(v.table.rows[2].cells[0].text, "Dec 31, 2023");
  EXPECT_EQ(v.table.rows[2].cells[1].text, "Jan 1, 2024");
  EXPECT_EQ(v.links[0], "https://www.sec.gov/Archives/edgar/data/320193/000032019324000123/acme-2024.htm");
  // The two placeholders differ: filings exist here but none fits the family, while a null or
  // empty list reports no filings, even with a family chosen.
  EXPECT_EQ(filings::filings_view({list, core::FilingFamily::Proxy, 25}, nullptr).placeholder,
            filings::kNoMatches);
  EXPECT_EQ(filings::filings_view({nullptr, core::FilingFamily::Proxy, 25}, nullptr).placeholder,
            filings::kNoFilings);
  EXPECT_EQ(
      filings::filings_view({std::make_shared<filings::FilingList>(), std::nullopt, 25}, nullptr).placeholder,
      filings::kNoFilings);

  auto cache = std::make_shared<std::map<std::string, filings::FilingList>>();
  (*cache)["ACME"] = *list;
  (*cache)["ONE"] = {filing("8-K", ymd(2024, 1, 1))};
  (*cache)["NONE"] = {};
  EXPECT_EQ(filings::edgar_badge_text(filings::edgar_count(cache, "acme")), "SEC EDGAR \u00b7 3 filings")
      << "a typed lower-case selection finds the upper-cased entry";
  EXPECT_EQ(filings::edgar_badge_text(filings::edgar_count(cache, "ONE")), "SEC EDGAR \u00b7 1 filing");
  // A count of zero gives no badge rather than "0 filings", just as when nothing is selected.
  EXPECT_FALSE(filings::edgar_badge_text(filings::edgar_count(cache, "NONE")));
  EXPECT_FALSE(filings::edgar_badge_text(filings::edgar_count(cache, std::nullopt)));
}

TEST(SourceBadges, AgesPrefixAndMatching) {
  const system_clock::time_point now = sys_days{ymd(2025, 3, 5)} + hours{12};
  const data::ManualClock clock(now);
  // Turns an age into a timestamp measured back from the clock's fixed time, so the expected texts
  // do not depend on when the test runs.
  const auto at = [&](seconds ago) { return time_point_cast<core::Instant::duration>(now - ago); };
  // Ages are rounded down to whole units: 59m59s is 59m and 25 hours is 1d. One minute is the
  // smallest shown, which covers both 30 seconds and a timestamp two hours in the future.
  for (const auto& [ago, text] :
       std::vector<std::pair<seconds, const char*>>{{seconds{30}, "as of 1m ago"},
                                                    {minutes{59} + seconds{59}, "as of 59m ago"},
                                                    {hours{1}, "as of 1h ago"},
                                                    {hours{25}, "as of 1d ago"},
                                                    {-hours{2}, "as of 1m ago"}})
    EXPECT_EQ(badges::as_of_badge_text(at(ago), clock), text) << ago.count();

  core::CompanyOverview o;
  o.symbol = "MSFT";
  o.fetched_at = at(hours{3});
  auto overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  (*overviews)["MSFT"] = o;
  // The map is changed through this pointer between checks, so the order matters: first a Yahoo
  // period only, then an EDGAR one beside it.
  auto periods = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
  core::FundamentalPeriod yahoo;
  yahoo.source = core::PeriodSource::Yahoo;
  (*periods)["MSFT"] = {yahoo};
  EXPECT_EQ(badges::edgar_badge_text("msft", overviews, periods, clock), "as of 3h ago");
  core::FundamentalPeriod edgar;
  // A single EDGAR period among the symbol's rows is enough to add the source prefix; with Yahoo
  // rows only, the badge gives just the age.
  edgar.source = core::PeriodSource::Edgar;
  (*periods)["MSFT"].push_back(edgar);
  EXPECT_EQ(badges::edgar_badge_text("msft", overviews, periods, clock),
            "SEC EDGAR + Yahoo \u00b7 as of 3h ago");
  EXPECT_FALSE(badges::edgar_badge_text(std::nullopt, overviews, periods, clock));
  // The lower-case symbol finds the entry stored under "MSFT".
  EXPECT_EQ(badges::overview_map_fetched_at("msft", overviews), o.fetched_at);

  state::SecurityResearch page;
  page.overview = o;
  EXPECT_EQ(badges::yahoo_badge_text(badges::page_overview_fetched_at("msft", &page), clock),
            "Yahoo \u00b7 as of 3h ago");
  // The page still holds MSFT while AAPL is selected. The symbols must agree, or the badge would
  // show one company's age on another's page.
  EXPECT_FALSE(badges::page_overview_fetched_at("AAPL", &page)) << "a stale page entry";
  EXPECT_FALSE(badges::yahoo_badge_text(std::nullopt, clock));
}

}  // namespace
}  // namespace vek::app::security::research_documents_test
