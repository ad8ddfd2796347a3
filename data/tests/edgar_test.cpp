// The filings client: the built-in ticker table, the client against a scripted EDGAR on
// loopback, and the submissions reader with the filing rows made of it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/unicode.h"
#include "data/edgar/client.h"
#include "data/edgar/submissions.h"
#include "data/edgar/ticker_table.h"
#include "data/net/host_budget.h"
#include "edgar_test_data.h"
#include "fake_http_server.h"
#include "test_data.h"

namespace vek::data::edgar {
namespace {

using edgar_testing::day;
using edgar_testing::fixture;
using testing::answer_text;
using testing::FakeAnswer;
using testing::FakeHttpServer;

// Lines without a tab, with no digits, with a sign but no digits, with a number too large to hold
// or with a minus are dropped without failing the rest. A leading plus, a carriage return and
// blanks around either field are accepted, so " h \t 3 " becomes H with 3. A ticker given twice
// keeps its last number: A is 5, not 1. The last line needs no newline.
TEST(TickerTable, BuildRules) {
  const TickerCikMap map = parse_ticker_table(
      "A\t1\n"
      "BB\t+2\r\n"
      "no tab here\n"
      "C\tx1\n"
      "D\t\n"
      "E\t+\n"
      "F\t99999999999999999999999\n"
      "G\t-3\n"
      " h \t 3 \n"
      "A\t5");
  EXPECT_EQ(map, (TickerCikMap{{"A", 5}, {"BB", 2}, {"H", 3}}));
}

TEST(TickerTable, LookUpTrimsUpperCasesAndReadsDotsAsDashes) {
  EXPECT_EQ(cik_for_ticker("AAPL"), 320193u);
  EXPECT_EQ(cik_for_ticker("  aapl\t"), 320193u);
  EXPECT_EQ(cik_for_ticker("brk.b"), cik_for_ticker("BRK-B"));
  // Two empty optionals compare equal, so without this line the comparison above would also pass
  // if neither spelling were found.
  EXPECT_TRUE(cik_for_ticker("BRK-B").has_value());
  EXPECT_EQ(cik_for_ticker(""), std::nullopt);
  EXPECT_EQ(cik_for_ticker("VOD.L"), std::nullopt);
  // The table itself: sorted, one line per ticker, upper-case keys only.
  for (const auto& [ticker, cik] : ticker_cik_map()) {
    EXPECT_EQ(ticker, core::unicode::ascii_upper(ticker));
    EXPECT_GT(cik, 0u);
  }
}

// Ties a client to a scripted server on loopback. The server is a member, so it lives as long as
// the fixture object, and answers have to be scripted on it before the client asks for them.
class FakeEdgar {
 public:
  net::NetEnvironment env() const {
    net::NetEnvironment env = net::NetEnvironment::loopback(server.port());
    // Each call makes new budgets, so clients built from separate calls do not draw on one
    // another's.
    env.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1000, 1000});
    return env;
  }
  // Uses EXPECT because gtest's ASSERT macros only work in functions returning void. A failure
  // therefore comes back as a null pointer, which the callers have to stop on before they
  // dereference it.
  std::shared_ptr<EdgarClient> client() const {
    auto c = EdgarClient::create(env());
    EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().fmt());
    return c.ok() ? *c : nullptr;
  }
  FakeHttpServer server;
};

TEST(EdgarClient, RequestsCarryTheContactAndAskForJson) {
  FakeEdgar edgar;
  edgar.server.on("/submissions/CIK0000320193.json", answer_text(fixture("submissions.json")));
  auto client = edgar.client();
  ASSERT_TRUE(client);
  auto recent = fetch_submissions(*client, 320193);
  ASSERT_TRUE(recent.ok()) << recent.error().fmt();
  // The answer has two layers: the result fails on an error, while the optional inside it is empty
  // when the server has no such document. Both are checked before the columns are read.
  ASSERT_TRUE(recent->has_value());
  EXPECT_EQ((*recent)->accession_number.size(), 9u);
  auto seen = edgar.server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("Accept"), "application/json");
  EXPECT_EQ(seen[0].header("User-Agent"), user_agent());
  EXPECT_TRUE(user_agent().starts_with("Vek/0.3.0 (")) << user_agent();
  EXPECT_NE(user_agent().find("; "), std::string::npos);

  // The number is padded with zeros to ten digits, so the six digits of 320193 gain four. Ten
  // digits stay as they are, and eleven are written in full, not cut.
  EXPECT_EQ(cik_segment(320193), "/CIK0000320193");
  EXPECT_EQ(cik_segment(1234567890), "/CIK1234567890");
  EXPECT_EQ(cik_segment(12345678901), "/CIK12345678901");
}

TEST(EdgarClient, StatusesAndBodies) {
  FakeEdgar edgar;
  FakeAnswer server_error = answer_text("oops");
  server_error.status = 500;
  edgar.server.on("/submissions/CIK0000000500.json", server_error);
  // Bytes that are not UTF-8 are replaced, and the document still reads.
  edgar.server.on("/submissions/CIK0000000007.json",
                  answer_text("{\"filings\":{\"recent\":{\"primaryDocDescription\":[\"Q\xff\xfe\"]}}}"));
  edgar.server.on("/submissions/CIK0000000008.json", answer_text(R"({"filings":5})"));
  auto client = edgar.client();
  ASSERT_TRUE(client);

  // The 404 here is just a filer number; the status comes from the server having no answer
  // scripted for that path. The client reports it as success with an empty optional, unlike the
  // 500 below, which is an error naming the path.
  auto missing = fetch_submissions(*client, 404);
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());
  EXPECT_EQ(fetch_submissions(*client, 500).error(),
            DataError::other("edgar http 500 for /submissions/CIK0000000500.json"));
  auto replaced = fetch_submissions(*client, 7);
  ASSERT_TRUE(replaced.ok()) << replaced.error().fmt();
  // Each of the two bad bytes becomes its own U+FFFD, three bytes long in UTF-8, so the text after
  // Q is six bytes.
  EXPECT_EQ((*replaced)->primary_doc_description, (std::vector<std::string>{"Q\xEF\xBF\xBD\xEF\xBF\xBD"}));
  EXPECT_EQ(fetch_submissions(*client, 8).error(),
            DataError::other(
                "edgar submissions parse: invalid type: integer `5`, expected struct SubmissionFilings"));

  // A plain get treats a 404 the same way, so the empty optional does not depend on the
  // submissions reader.
  auto body = client->get("/api/xbrl/companyfacts/CIK0000000404.json");
  ASSERT_TRUE(body.ok());
  EXPECT_FALSE(body->has_value());
}

// The refusal comes from create itself, before there is a client that could send anything. The
// error names the bare host, without the scheme.
TEST(EdgarClient, ABaseOffTheAllowlistBuildsNoClient) {
  FakeEdgar edgar;
  net::NetEnvironment env = edgar.env();
  env.bases.edgar = "http://data.sec.invalid";
  auto client = EdgarClient::create(env);
  ASSERT_FALSE(client.ok());
  EXPECT_EQ(client.error(), DataError::other("host not in network allowlist: data.sec.invalid"));
}

TEST(Submissions, ColumnsAreKeptAsRead) {
  auto recent = read_submissions(R"({"filings":{"recent":{"accessionNumber":["a","b"],"form":["10-K"]}}})");
  ASSERT_TRUE(recent.ok()) << recent.error().message;
  // Columns of unequal length are neither padded nor rejected here, so code that builds rows has
  // to check each column's length by itself.
  EXPECT_EQ(recent->accession_number.size(), 2u);
  EXPECT_EQ(recent->form.size(), 1u);
  // A missing object at either level reads as empty columns, whereas a value of the wrong type is
  // an error.
  EXPECT_EQ(read_submissions("{}").value(), RecentColumns{});
  EXPECT_EQ(read_submissions(R"({"filings":{}})").value(), RecentColumns{});
  EXPECT_EQ(read_submissions(R"({"filings":{"recent":{"form":[1]}}})").error().message,
            "invalid type: integer `1`, expected a string");
  EXPECT_EQ(read_submissions(R"([])").error().message,
            "invalid length 0, expected struct Submissions with 1 element");
}

TEST(Submissions, FilingRowsOfKnownFamiliesNewestFirst) {
  auto recent = read_submissions(fixture("submissions.json"));
  ASSERT_TRUE(recent.ok()) << recent.error().message;
  // The ticker goes in as lower case and the rows carry it in upper case. The fixture has nine
  // accession numbers but only six rows are expected, as other form families are left out.
  const std::vector<repo::Filing> rows = filings_from_submissions("acme", 320193, *recent);
  const std::vector<repo::Filing> expected = {
      {"ACME", "0000320193-24-000123", 320193, "10-K/A", day(2024, 11, 1), day(2024, 9, 28),
       "acme-20240928a.htm", "10-K/A"},
      {"ACME", "0000320193-24-000120", 320193, "10-K", day(2024, 11, 1), day(2024, 9, 28),
       "acme-20240928.htm", "10-K"},
      {"ACME", "0000320193-24-000121", 320193, "8-K", day(2024, 10, 31), day(2024, 10, 31), "acme-8k.htm",
       std::nullopt},
      {"ACME", "0000320193-24-000069", 320193, "10-Q", day(2024, 5, 3), day(2024, 3, 30), "acme-20240330.htm",
       "10-Q"},
      {"ACME", "0000320193-24-000006", 320193, "10-Q", day(2024, 2, 2), day(2023, 12, 30),
       "acme-20231230.htm", "10-Q"},
      // The document column is shorter than the accession numbers.
      {"ACME", "0000320193-23-000106", 320193, "10-K", day(2023, 11, 3), day(2023, 9, 30), "", "10-K"},
  };
  // The vectors compare by position, so this also fixes the order of the two rows filed on the
  // same day.
  EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace vek::data::edgar
