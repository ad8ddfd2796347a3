// The agent's read-only access against a migrated database: what each table read returns,
// which rows it skips (and says so), and which single row fails the whole list.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tests/stored_rows.h"
#include "core/decimal.h"
#include "data/repo/tags.h"
#include "log/log.h"

namespace vek::agent::testing {
namespace {

namespace ro = vek::agent::readonly;
using vek::core::dec;

// One row of a table test. The statements in `rows` run in order through the fixture's lenient
// writer, so they can store values that the schema's checks would refuse. `check` then gets the
// read-only pool and the log records, and does the reads itself. `name` appears in the failure
// trace.
struct ReadCase {
  const char* name;
  std::vector<std::string> rows;  // SQL run before the reads
  std::function<void(const ro::ReadOnlyPool&, const vek::log::Capture&)> check;
};

// The error every undecodable row and failed fetch gives the agent.
void expect_invalid(const AgentError& e, const std::string& message_start) {
  EXPECT_EQ(e.code, ErrorCode::InvalidParams);
  EXPECT_FALSE(e.retryable);
  // `rfind` from position 0 can match at index 0 alone, which makes this a prefix test. Callers
  // leave out the tail of the message, such as a parser's own reason after the colon.
  EXPECT_EQ(e.message.rfind(message_start, 0), 0u) << e.message;
}

// Unwraps a read that should succeed. A failure is recorded but does not stop the case: the caller
// gets an empty `T`. That is why cases assert the size before they index into a list.
template <class T>
T ok(ro::ReadResult<T> r) {
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
  return r.ok() ? std::move(r).value() : T{};
}

// Counts by substring and at level Warn exactly. An empty `message` matches every record, so
// `warnings(logs, "")` is the number of warnings of whatever kind.
size_t warnings(const vek::log::Capture& logs, std::string_view message) {
  size_t n = 0;
  for (const auto& rec : logs.records())
    if (rec.level == vek::log::Level::Warn && rec.message.find(message) != std::string::npos) ++n;
  return n;
}

// The statement stops after VALUES, and the cases append their own tuples. Values go by position,
// so a column added or moved here has to be followed in each tuple that uses it. The same goes for
// the other insert prefixes.
const char* const kTag =
    "INSERT INTO tags (id, name, color, description, pinned, sort_order, created_at) VALUES ";
const char* const kSecurity =
    "INSERT INTO securities (id, ticker, cusip, name, security_type, currency, source, kind, region) VALUES ";
const char* const kAccount =
    "INSERT INTO accounts (id, institution, account_type, nickname, linked_via, created_at, cash_balance, "
    "cash_currency, source, display_name, color, tracking, account_number) VALUES ";
// The SQL quotes are part of the text, so it is spliced into a statement without adding more.
const char* const kT0 = "'2024-01-02T10:00:00Z'";

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<ReadCase>& reference_cases() {
  static const std::vector<ReadCase> cases = {
      {"EmptyTablesGiveEmptyLists",
       {},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         // An empty table is a successful read of nothing, not an error.
         EXPECT_TRUE(ok(ro::list_tags(p)).empty());
         EXPECT_TRUE(ok(ro::list_securities(p)).empty());
         EXPECT_TRUE(ok(ro::list_accounts(p)).empty());
         EXPECT_TRUE(ok(ro::list_holdings(p)).empty());
         EXPECT_TRUE(ok(ro::list_tag_memberships(p)).empty());
         EXPECT_TRUE(ok(ro::list_sector_profiles(p)).empty());
         EXPECT_TRUE(ok(ro::list_notes(p)).empty());
       }},
      {"TagsSortByNameIgnoringCaseWithTheirColourAndOrderRules",
       {std::string(kTag) + "('t1', 'cherry', 'auto', NULL, 0, -1, " + kT0 + ")",
        std::string(kTag) + "('t2', 'apple', NULL, 'fruit', 1, 4294967296, " + kT0 + ")",
        std::string(kTag) + "('t3', 'Banana', 'teal', NULL, 0, 0, " + kT0 + ")",
        std::string(kTag) + "('t4', 'date', 'Teal', NULL, 0, 4294967295, " + kT0 + ")"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         // The rows go in as cherry, apple, Banana, date, and a bytewise sort would put Banana
         // first, so just a sort that ignores case gives this order. A colour or sort order that
         // can't be used becomes empty and the tag stays in the list, whereas a bad timestamp
         // fails the whole list in a later case.
         const auto tags = ok(ro::list_tags(p));
         ASSERT_EQ(tags.size(), 4u);
         EXPECT_EQ(tags[0].name, "apple");
         EXPECT_EQ(tags[1].name, "Banana");
         EXPECT_EQ(tags[2].name, "cherry");
         EXPECT_EQ(tags[3].name, "date");
         EXPECT_EQ(tags[0].color, std::nullopt);
         EXPECT_EQ(tags[0].sort_order, std::nullopt);  // 4294967296
         EXPECT_TRUE(tags[0].pinned);
         EXPECT_EQ(tags[1].color, vek::core::TagColor(vek::core::TagColor::Teal));
         EXPECT_EQ(tags[1].sort_order, std::optional<uint32_t>(0));
         EXPECT_EQ(tags[2].color, std::nullopt);       // "auto"
         EXPECT_EQ(tags[2].sort_order, std::nullopt);  // -1
         EXPECT_EQ(tags[3].color, std::nullopt);       // keys are lower-case only
         EXPECT_EQ(tags[3].sort_order, std::optional<uint32_t>(4294967295u));
       }},
      {"SecurityAndAccountTextsOutsideTheirListsTakeTheDefaults",
       {std::string(kSecurity) + "('XYZ1', 'xyz', NULL, 'X', 'crypto', 'XYZ', 'manual', 'Chart_Only', NULL)",
        std::string(kSecurity) + "('C1', 'C1', NULL, 'C', 'etf', 'EUR', 'manual', 'chart_only', 'Europe')",
        std::string(kAccount) + "('a1', 'Bank', 'brokerage', NULL, '', " + kT0 +
            ", '12.50', 'ZZZ', 'manual', NULL, NULL, 'Snapshot', '123456789')",
        std::string(kAccount) + "('a2', 'Bank', 'brokerage', 'n', 'snaptrade', " + kT0 +
            ", '0', 'EUR', 'snaptrade', NULL, NULL, 'snapshot', NULL)"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         auto securities = ok(ro::list_securities(p));
         ASSERT_EQ(securities.size(), 2u);
         // Sorted here by id so that the case does not depend on the order the read gives: `C1`
         // comes before `XYZ1`.
         std::sort(securities.begin(), securities.end(), [](auto& a, auto& b) { return a.id < b.id; });
         // Unknown texts fall back without failing the row: currency `XYZ` reads as USD and type
         // `crypto` as Stock. `Chart_Only` reads as Held because the match is case-sensitive,
         // while `chart_only` in the other row is recognised.
         EXPECT_EQ(securities[1].currency, vek::core::Currency::USD);
         EXPECT_EQ(securities[1].security_type, vek::core::SecurityType::Stock);
         EXPECT_EQ(securities[1].kind, vek::core::SecurityKind::Held);
         EXPECT_EQ(securities[0].currency, vek::core::Currency::EUR);
         EXPECT_EQ(securities[0].security_type, vek::core::SecurityType::Etf);
         EXPECT_EQ(securities[0].kind, vek::core::SecurityKind::ChartOnly);
         auto accounts = ok(ro::list_accounts(p));
         ASSERT_EQ(accounts.size(), 2u);
         std::sort(accounts.begin(), accounts.end(), [](auto& a, auto& b) { return a.id < b.id; });
         // The same rule for accounts: an empty `linked_via` reads as Manual, and `Snapshot` with
         // a capital reads as Ledger.
         EXPECT_EQ(accounts[0].linked_via, vek::core::LinkSource::Manual);
         EXPECT_EQ(accounts[0].tracking, vek::core::Tracking::Ledger);
         EXPECT_EQ(accounts[0].cash_currency, vek::core::Currency::USD);
         // The trailing zero survives, so the decimal keeps the scale it was stored with.
         EXPECT_EQ(accounts[0].cash_balance.to_string(), "12.50");
         EXPECT_EQ(accounts[0].account_number,
                   std::optional<std::string>("123456789"));  // masking is the tools'
         EXPECT_EQ(accounts[1].linked_via, vek::core::LinkSource::SnapTrade);
         EXPECT_EQ(accounts[1].tracking, vek::core::Tracking::Snapshot);
       }},
      {"ACommaDecimalFailsTheWholeAccountList",
       {std::string(kAccount) + "('a1', 'Bank', 'brokerage', NULL, 'manual', " + kT0 +
            ", '1', 'USD', 'manual', NULL, NULL, 'ledger', NULL)",
        std::string(kAccount) + "('a2', 'Bank', 'brokerage', NULL, 'manual', " + kT0 +
            ", '12,5', 'USD', 'manual', NULL, NULL, 'ledger', NULL)"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         // Account `a1` is well formed, yet the caller gets no part of the list: one amount that
         // can't be read turns the whole result into an error, which quotes the stored text.
         auto accounts = ro::list_accounts(p);
         ASSERT_FALSE(accounts.ok());
         expect_invalid(accounts.error(), "malformed decimal value \"12,5\": ");
       }},
      {"BadTimestampsAndMoneyFailTheirLists",
       {std::string(kTag) + "('t1', 'a', NULL, NULL, 0, NULL, 'yesterday')",
        "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source, "
        "basis_reported) "
        "VALUES ('h1', 'a1', 'S1', '3', '{\"amount\":\"10\"}', '2024-01-02T10:00:00Z', 'manual', NULL)"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         // The two bad rows sit in different tables, so each list fails for its own reason. The
         // holding's money has an amount but no currency. Its account and security don't exist
         // either, which the fixture allows by turning foreign keys off.
         auto tags = ro::list_tags(p);
         ASSERT_FALSE(tags.ok());
         expect_invalid(tags.error(), "malformed datetime value \"yesterday\": ");
         auto holdings = ro::list_holdings(p);
         ASSERT_FALSE(holdings.ok());
         expect_invalid(holdings.error(), "malformed money value ");
       }},
      {"OnlySecurityMembershipsAreRead",
       {"INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) VALUES "
        "('t1', 'security', 'AAPL', '2024-01-02 10:00:00+02:00'), ('t1', 'account', 'a1', " +
        std::string(kT0) + "), ('t2', 'Security', 'MSFT', " + kT0 + ")"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture& logs) {
         // The `account` row and the row typed `Security` with a capital are both left out, as the
         // entity type is matched exactly.
         const auto m = ok(ro::list_tag_memberships(p));
         ASSERT_EQ(m.size(), 1u);
         EXPECT_EQ(m[0].tag_id, "t1");
         EXPECT_EQ(m[0].security_id, "AAPL");
         // The stored time uses a space instead of `T` and has an offset; 10:00 at +02:00 is 08:00
         // UTC.
         EXPECT_EQ(m[0].added_at, vek::core::parse_rfc3339("2024-01-02T08:00:00Z").value());
         EXPECT_EQ(warnings(logs, ""), 0u);  // skipped silently
       }},
      {"NotesCarryTheirLinksAndAttachmentsAndSkipUnknownOnes",
       {std::string(kNoteInsert) +
            "('n1', 'note', 'portfolio', NULL, NULL, '2024-02-01', NULL, 'first', NULL, NULL, " + kT0 + ", " +
            kT0 + ")",
        std::string(kNoteInsert) +
            "('n2', 'note', 'portfolio', NULL, NULL, '2024-01-01', NULL, 'second', NULL, NULL, " + kT0 +
            ", " + kT0 + ")",
        "INSERT INTO note_links (note_id, entity_type, entity_id, added_at) VALUES "
        "('n1', 'portfolio', 'whatever', " +
            std::string(kT0) + "), ('n1', 'security', 'AAPL', " + kT0 + "), ('n1', 'watchlist', 'w', " + kT0 +
            "), ('gone', 'tag', 't1', " + kT0 + ")",
        "INSERT INTO note_attachments (id, note_id, kind, target, title, added_at) VALUES "
        "('at1', 'n1', 'File', 'attachments/n1/a.pdf', NULL, " +
            std::string(kT0) +
            "), ('at2', 'n1', 'url', "
            "'https://example.org', NULL, " +
            kT0 + ")"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture& logs) {
         const auto notes = ok(ro::list_notes(p));
         ASSERT_EQ(notes.size(), 2u);
         // `n2` was inserted second but has the earlier event date, 2024-01-01 against 2024-02-01.
         EXPECT_EQ(notes[0].id.str(), "n2");  // by event date
         EXPECT_TRUE(notes[0].links.empty());
         EXPECT_TRUE(notes[0].attachments.empty());
         const auto& n1 = notes[1];
         // Of the three links stored for `n1`, the `watchlist` one is dropped. The link of the
         // absent note `gone` shows up on neither note and does not raise the count of link
         // warnings below.
         ASSERT_EQ(n1.links.size(), 2u);
         EXPECT_TRUE(n1.links[0].is<vek::core::NoteLinkTarget::Portfolio>());
         EXPECT_EQ(n1.links[1], vek::core::NoteLinkTarget::security(vek::core::SecurityId("AAPL")));
         // `File` with a capital is not a known kind, so that attachment is dropped and `at2`
         // remains. The note itself is kept in both situations, with one warning for each dropped
         // row.
         ASSERT_EQ(n1.attachments.size(), 1u);
         EXPECT_EQ(n1.attachments[0].id.str(), "at2");
         EXPECT_EQ(n1.attachments[0].title, std::nullopt);
         EXPECT_EQ(warnings(logs, "skipping note link with an unrecognized entity type"), 1u);
         EXPECT_EQ(warnings(logs, "skipping note attachment with an unrecognized kind"), 1u);
       }},
      {"ABadSectorPayloadIsSkippedWithAWarning",
       {"INSERT INTO sector_profiles (security_id, fetched_at, coverage, payload_json) VALUES "
        "('A', " +
        std::string(kT0) +
        ", 'full', '{}'), "
        "('B', " +
        kT0 +
        ", 'full', '{\"coverage\":\"Full\",\"entries\":['), "
        "('C', " +
        kT0 +
        ", 'full', '{\"coverage\":\"Full\",\"entries\":[],\"extra\":1}'), "
        "('D', " +
        kT0 + ", 'full', '[[],\"Partial\"]')"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture& logs) {
         // Here a bad row costs just itself. `A` lacks the required fields and `B` is cut off in
         // the middle of its JSON, giving the two warnings. `C` is accepted despite its extra key,
         // and `D` because the fields may also come as an array by position: entries first, then
         // coverage.
         const auto profiles = ok(ro::list_sector_profiles(p));
         ASSERT_EQ(profiles.size(), 2u);
         EXPECT_TRUE(profiles.contains("C"));
         EXPECT_TRUE(profiles.contains("D"));
         EXPECT_EQ(warnings(logs, "sector profile parse: "), 2u);
       }},
  };
  return cases;
}

// Each case has a fresh database, so ids can repeat between cases. The log capture is made after
// the rows are written and before the reads, which keeps the setup out of the warning counts. A
// fatal assertion inside `check` leaves that function alone, and the loop goes on with the next
// case.
TEST(ReadOnlyReference, Table) {
  for (const auto& c : reference_cases()) {
    SCOPED_TRACE(c.name);
    ReadOnlyDb db;
    db.exec_all(c.rows);
    vek::log::Capture logs;
    c.check(db.pool(), logs);
  }
}

// Works on a list in memory; no database is involved.
TEST(ReadOnlyReference, FindsASecurityByItsTickerInAnyCaseButNeverByItsId) {
  auto security = [](const char* id, std::optional<std::string> ticker) {
    vek::core::Security s;
    s.id = vek::core::SecurityId(id);
    s.ticker = std::move(ticker);
    return s;
  };
  // The list holds the awkward cases: a security without a ticker, two tickers that differ by case
  // alone, and one that full case folding would match with `ß`.
  const std::vector<vek::core::Security> list = {security("NOTICKER", std::nullopt), security("X1", "BRK.B"),
                                                 security("X2", "brk.b"), security("X3", "STRASSE")};
  EXPECT_EQ(ro::find_security_by_ticker(list, "brk.b")->id.str(), "X1");  // the first of two
  EXPECT_EQ(ro::find_security_by_ticker(list, "notticker"), std::nullopt);
  // The query equals the id of the first entry, which has no ticker, so a lookup that fell back to
  // ids would find it.
  EXPECT_EQ(ro::find_security_by_ticker(list, "NOTICKER"), std::nullopt);
  EXPECT_EQ(ro::find_security_by_ticker(list, "straße"), std::nullopt);  // full lower-casing keeps ß
  EXPECT_EQ(ro::find_security_by_ticker(list, "Strasse")->id.str(), "X3");
}

// The pool's connections refuse the write, not a check in the tag repository: "readonly" is the
// wording of SQLite's own error. The list read at the end confirms that no row was stored.
TEST(ReadOnlyPoolAccess, TheRepositoryWritersAreRefusedThroughIt) {
  ReadOnlyDb db;
  auto repo = ro::repository_over(db.pool());
  vek::core::Tag tag;
  tag.id = vek::core::TagId("t1");
  tag.name = "held";
  auto created = vek::data::repo::create_tag(repo, tag, vek::data::stored::AuditActor::Agent);
  ASSERT_FALSE(created.ok());
  EXPECT_NE(created.error().fmt().find("readonly"), std::string::npos) << created.error().fmt();
  EXPECT_TRUE(ok(ro::list_tags(db.pool())).empty());
}

}  // namespace
}  // namespace vek::agent::testing

namespace vek::agent::testing {
namespace {

// Prefixes for the market tables, completed with tuples by the cases in the same way as the ones
// for tags and accounts.
const char* const kFiling =
    "INSERT INTO filings (symbol, accession, cik, form, filing_date, report_date, primary_document, "
    "description) "
    "VALUES ";
const char* const kPeriod =
    "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, revenue, source, accession, "
    "fetched_at) "
    "VALUES ";
const char* const kBar =
    "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) VALUES ";
const char* const kQuote =
    "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, previous_close) VALUES ";
const char* const kTxn =
    "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
    "settle_date, "
    "source, fees, subtype, iso_currency_code) VALUES ";
// Money is stored as JSON text with the amount as a string. The SQL quotes are included, as in
// `kT0`.
const char* const kUsd10 = "'{\"amount\":\"10\",\"currency\":\"USD\"}'";

// Builds one daily bar. The day is padded to two digits, so day 8 with hour 21 gives
// `2024-03-08T21:00:00Z`. `close` is spliced in as quoted text, which lets a case store something
// that is not a number.
std::string march_bar(const std::string& id, int day, const std::string& close,
                      const std::string& hour = "20") {
  const std::string ts =
      "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T" + hour + ":00:00Z";
  return std::string(kBar) + "('" + id + "', '" + ts + "', '1', '2', '0.5', '" + close +
         "', NULL, 100, 'yahoo')";
}

// The rows differ in id and trade date alone, so these two decide their order. The date is spliced
// in unchecked, so a malformed one can be stored too.
std::string aapl_buy(const std::string& id, const std::string& date) {
  return std::string(kTxn) + "('" + id + "', 'a1', 'AAPL', 'buy', '1', " + kUsd10 + ", " + kUsd10 + ", '" +
         date + "', NULL, 'manual', NULL, NULL, 'USD')";
}

// The bad bar is stamped 21:00 on the 8th, an hour after that day's good one, so the two have
// different timestamps. Newest first, the rows are the 10th, the 9th, the bad one, then the 8th,
// 7th and 6th. A limit of 5 therefore has to read six rows to return five bars.
std::vector<std::string> ten_good_bars_and_one_bad() {
  std::vector<std::string> rows;
  for (int day = 1; day <= 10; ++day) rows.push_back(march_bar("AAPL", day, "1.50"));
  rows.push_back(march_bar("AAPL", 8, "n/a", "21"));
  return rows;
}

const std::vector<ReadCase>& market_cases() {
  static const std::vector<ReadCase> cases = {
      {"NothingStoredGivesEmptyLists",
       {},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         EXPECT_TRUE(ok(ro::list_filings(p, "AAPL")).empty());
         EXPECT_TRUE(ok(ro::all_fundamental_periods(p, "AAPL")).empty());
         EXPECT_TRUE(ok(ro::price_bars(p, "AAPL", 5000)).empty());
         EXPECT_TRUE(ok(ro::list_live_quotes(p)).empty());
         EXPECT_TRUE(ok(ro::list_transactions(p, 50000)).empty());
         // No stored overview is a successful read without a value, so the caller can tell it from
         // a failed one.
         EXPECT_EQ(ok(ro::get_overview(p, "AAPL")), std::nullopt);
       }},
      {"FilingsUpperCaseTheSymbolAndBreakTiesByAccessionDescending",
       {std::string(kFiling) +
        "('BRK.B', '0001-24-000001', 1067983, '10-K', '2024-02-01', NULL, 'a.htm', NULL), "
        "('BRK.B', '0001-24-000002', 1067983, '8-K', '2024-02-01', '2024-01-31', 'b.htm', 'x'), "
        "('BRK.B', '0001-23-000009', 1067983, '10-Q', '2023-11-01', NULL, 'c.htm', NULL), "
        "('brk.b', '0001-24-000003', 1067983, '10-Q', '2024-05-01', NULL, 'd.htm', NULL)"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         // The query is upper-cased to `BRK.B` but the stored symbol is not. The lower-case row
         // has the newest date, so it would come first if it matched.
         const auto filings = ok(ro::list_filings(p, "brk.b"));
         ASSERT_EQ(filings.size(), 3u);  // the row stored in lower case is not the symbol's
         // Both of the first two filings are dated 2024-02-01, so the higher accession, ending in
         // 2, goes first.
         EXPECT_EQ(filings[0].accession, "0001-24-000002");
         EXPECT_EQ(filings[1].accession, "0001-24-000001");
         EXPECT_EQ(filings[2].accession, "0001-23-000009");
         EXPECT_EQ(filings[0].report_date, vek::core::parse_date("2024-01-31").value());
       }},
      {"ANegativeCikFailsTheFilings",
       {std::string(kFiling) + "('AAPL', '1', -1, '10-K', '2024-02-01', NULL, 'a.htm', NULL)"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         // SQLite integers are signed, so the column can hold -1. The read reports it as an error
         // instead of converting it to a large unsigned number.
         auto filings = ro::list_filings(p, "AAPL");
         ASSERT_FALSE(filings.ok());
         expect_invalid(filings.error(), "negative cik -1");
       }},
      {"PeriodsMatchTheFrequencyTextExactlyAndComeAnnualFirst",
       {std::string(kPeriod) + "('BRK.B', 'quarterly', '2024-03-31', 'Q1 2024', '5', 'yahoo', NULL, " + kT0 +
        "), "
        "('BRK.B', 'annual', '2023-12-31', 'FY2023', '20', 'edgar', 'acc', " +
        kT0 +
        "), "
        "('BRK.B', 'annual', '2022-12-31', 'FY2022', '18', 'yahoo', NULL, " +
        kT0 +
        "), "
        "('BRK.B', 'Annual', '2021-12-31', 'FY2021', '17', 'yahoo', NULL, " +
        kT0 + ")"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         // The row stored as `Annual` is not found, so FY2021 is missing here and from the full
         // list below. The periods run oldest first, although FY2023 was inserted before FY2022.
         const auto annual = ok(ro::fundamental_periods(p, "brk.b", vek::core::PeriodFreq::Annual));
         ASSERT_EQ(annual.size(), 2u);
         EXPECT_EQ(annual[0].fiscal_label, "FY2022");
         const auto all = ok(ro::all_fundamental_periods(p, "Brk.B"));
         // The annual periods come first, then the quarterly ones, each group in date order; the
         // quarterly row was the first one inserted.
         ASSERT_EQ(all.size(), 3u);
         EXPECT_EQ(all[0].fiscal_label, "FY2022");
         EXPECT_EQ(all[1].fiscal_label, "FY2023");
         EXPECT_EQ(all[2].fiscal_label, "Q1 2024");
       }},
      {"AnUnknownPeriodSourceFailsTheQuarterlyHalfAndSoTheWhole",
       {std::string(kPeriod) + "('AAPL', 'annual', '2023-12-31', 'FY2023', '20', 'edgar', NULL, " + kT0 +
        "), "
        "('AAPL', 'quarterly', '2024-03-31', 'Q1', '5', 'Yahoo', NULL, " +
        kT0 + ")"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         // The annual row reads well on its own, which shows that the failure below comes from the
         // quarterly row. The combined read does not return the good half. `Yahoo` fails because
         // source names are matched by case, and unlike an unknown currency there is no default
         // for them.
         EXPECT_EQ(ok(ro::fundamental_periods(p, "AAPL", vek::core::PeriodFreq::Annual)).size(), 1u);
         auto all = ro::all_fundamental_periods(p, "AAPL");
         ASSERT_FALSE(all.ok());
         expect_invalid(all.error(), "unknown source \"Yahoo\"");
       }},
      {"PriceBarsKeepTheIdAsGivenAndSkipBadRowsWithOneWarning", ten_good_bars_and_one_bad(),
       [](const ro::ReadOnlyPool& p, const vek::log::Capture& logs) {
         // The security id is taken as given, unlike the symbol of filings and periods, so `aapl`
         // finds nothing.
         EXPECT_TRUE(ok(ro::price_bars(p, "aapl", 5000)).empty());
         const auto bars = ok(ro::price_bars(p, "AAPL", 5000));
         ASSERT_EQ(bars.size(), 10u);
         EXPECT_GT(bars.front().ts, bars.back().ts);  // newest first
         // One warning sums up the whole read instead of one per bad row. The count is taken
         // before the limited read further down, which passes over the same damaged bar.
         ASSERT_EQ(warnings(logs, "skipped corrupt price rows"), 1u);
         for (const auto& rec : logs.records())
           if (rec.message == "skipped corrupt price rows") {
             using F = std::pair<std::string, std::string>;
             // Fields are compared in order and as text: one row skipped, ten returned.
             EXPECT_EQ(rec.fields,
                       (std::vector<F>{{"security_id", "AAPL"}, {"skipped", "1"}, {"returned", "10"}}));
           }
         // Newest first: the damaged bar of the 8th is the third row; the limit counts the bars
         // returned, so it is passed over and a fifth good bar comes instead.
         EXPECT_EQ(ok(ro::price_bars(p, "AAPL", 5)).size(), 5u);
         // A limit of 0 means no bars, not an unlimited read.
         EXPECT_TRUE(ok(ro::price_bars(p, "AAPL", 0)).empty());
       }},
      {"QuotesLeaveOutPlaceholdersAndFailOnABadTime",
       {std::string(kQuote) + "('AAPL', '2024-03-01T20:00:00Z', '1.50', NULL, NULL, '0.10', 'yahoo', NULL), "
                              "('MSFT', '', '0', NULL, NULL, '0', 'yahoo', NULL)"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         // The MSFT row has an empty time and a price of 0. It counts as a quote that has not
         // arrived yet and is left out without failing the list.
         const auto quotes = ok(ro::list_live_quotes(p));
         ASSERT_EQ(quotes.size(), 1u);
         EXPECT_EQ(quotes[0].last.to_string(), "1.50");
         // The insert has no currency column and no securities row is stored, so there is nothing
         // to take a currency from.
         EXPECT_EQ(quotes[0].currency, std::nullopt);
       }},
      {"AQuoteStampedYesterdayFailsTheList",
       {std::string(kQuote) + "('AAPL', 'yesterday', '1.50', NULL, NULL, '0.10', 'yahoo', NULL)"},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         // A time that is present but can't be parsed is an error, in contrast to the empty one in
         // the case above.
         auto quotes = ro::list_live_quotes(p);
         ASSERT_FALSE(quotes.ok());
         expect_invalid(quotes.error(), "malformed datetime value \"yesterday\": ");
       }},
      {"TransactionsComeNewestFirstWithinTheBoundLimit",
       {aapl_buy("t-a", "2024-01-02"), aapl_buy("t-c", "2024-01-02"), aapl_buy("t-b", "2024-01-02"),
        aapl_buy("t-z", "2023-12-01")},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         // This limit is larger than SQLite's signed 64-bit integers can hold, so it can't be
         // bound unchanged. The read must still return the four rows instead of failing.
         const auto all = ok(ro::list_transactions(p, std::numeric_limits<uint64_t>::max()));
         ASSERT_EQ(all.size(), 4u);
         // The date decides first, then the id, both descending. `t-z` has the highest id but the
         // oldest date, so it comes last; the other three share a date and were inserted as a, c,
         // b.
         EXPECT_EQ(all[0].id.str(), "t-c");
         EXPECT_EQ(all[1].id.str(), "t-b");
         EXPECT_EQ(all[2].id.str(), "t-a");
         EXPECT_EQ(all[3].id.str(), "t-z");
         EXPECT_EQ(ok(ro::list_transactions(p, 2)).size(), 2u);
         EXPECT_TRUE(ok(ro::list_transactions(p, 0)).empty());
       }},
      {"AMalformedTradeDateFailsTheTransactions",
       {aapl_buy("t-a", "2024-01-02"), aapl_buy("t-b", "02/01/2024")},
       [](const ro::ReadOnlyPool& p, const vek::log::Capture&) {
         // `t-a` is well formed, but the list fails as a whole. Dates have to be stored as
         // year-month-day; the slashed form is not reinterpreted.
         auto all = ro::list_transactions(p, 50000);
         ASSERT_FALSE(all.ok());
         expect_invalid(all.error(), "malformed date value \"02/01/2024\": ");
       }},
  };
  return cases;
}

// Runs the market table in the same way as the reference one, with a new database and log capture
// for each case.
TEST(ReadOnlyMarket, Table) {
  for (const auto& c : market_cases()) {
    SCOPED_TRACE(c.name);
    ReadOnlyDb db;
    db.exec_all(c.rows);
    vek::log::Capture logs;
    c.check(db.pool(), logs);
  }
}

// A read after the pool is closed has to come back as an ordinary error result. It carries the
// same code as an undecodable row and is not retryable, so a caller won't be told to try again on
// a pool that stays closed. The wording is left open; it just must not be empty.
TEST(ReadOnlyMarket, AClosedPoolIsAnInvalidParamsError) {
  ReadOnlyDb db;
  db.pool()->close();
  auto tags = ro::list_tags(db.pool());
  ASSERT_FALSE(tags.ok());
  EXPECT_EQ(tags.error().code, ErrorCode::InvalidParams);
  EXPECT_FALSE(tags.error().retryable);
  EXPECT_FALSE(tags.error().message.empty());
}

}  // namespace
}  // namespace vek::agent::testing
