// get_audit_log: the redaction of details, the actor filter and its refusal, and how
// stored rows become entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tools/audit_log.h"

namespace vek::agent::testing {
namespace {

using tools::GetAuditLogParams;

// Parameters with only what `set` gives them.
template <class Set>
GetAuditLogParams audit_log_params(Set set) {
  GetAuditLogParams p;
  set(p);
  return p;
}

TEST(RedactDetail, AccountIdsBecomeAliasesAndOtherLongDigitRunsAreMasked) {
  struct Case {
    const char* name;
    std::vector<std::string> ids;  // longest first
    std::string detail;
    std::string expected;
  };
  // Expected texts call the alias function themselves, so this table checks where aliases go and
  // not what they look like.
  const auto a = [](const char* id) { return alias::account_alias(id); };
  // A masked run becomes four stars and its last four digits, whatever its length: 123456 gives
  // ****3456 and 5551234567 gives ****4567. Ids have to be recognised before digits are masked. In
  // "ID77123456" masking first would take 77123456 as one run and the id ID77 would no longer be
  // found. Order among ids matters as well: replacing 1234 first would break up 12345678.
  const std::vector<Case> cases = {
      {"no id: long runs masked, short kept",
       {"acct-x"},
       "moved 123456789 of 1234",
       "moved ****6789 of 1234"},
      {"an id inside a word", {"IRA7"}, "xIRA7y", "x" + a("IRA7") + "y"},
      {"the same id twice", {"IRA7"}, "IRA7->IRA7", a("IRA7") + "->" + a("IRA7")},
      {"two different ids",
       {"brokerage-1", "ira-2"},
       "from ira-2 to brokerage-1",
       "from " + a("ira-2") + " to " + a("brokerage-1")},
      {"an id that holds a long digit run",
       {"990012345"},
       "acct 990012345 card 5551234567",
       "acct " + a("990012345") + " card ****4567"},
      {"a digit run touching an id is masked on its own", {"ID77"}, "ID77123456", a("ID77") + "****3456"},
      {"the longer of two prefixed ids first",
       {"12345678", "1234"},
       "12345678 and 1234",
       a("12345678") + " and " + a("1234")},
      {"an id not on the list is only masked", {"a1"}, "old 5550001111", "old ****1111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tools::redact_detail(c.detail, c.ids), c.expected);
  }
}

const char* const kAuditInsert = "INSERT INTO audit_log (id, action, detail, created_at, actor) VALUES ";

// The values follow the column order of kAuditInsert, so the two must change together. The default
// time is shared by many rows, which leaves the id to tell them apart.
std::string audit_row(int id, const std::string& action, const std::string& detail, const std::string& actor,
                      const std::string& at = "2024-03-01T10:00:00Z") {
  return std::string(kAuditInsert) + "(" + std::to_string(id) + ", '" + action + "', '" + detail + "', '" +
         at + "', '" + actor + "')";
}

// Keeps the order of the log, so comparing the result checks the newest-first order as well as
// which rows came back.
std::vector<int64_t> entry_ids(const dto::AuditLogDto& log) {
  std::vector<int64_t> ids;
  for (const auto& e : log.entries) ids.push_back(e.id);
  return ids;
}

class AuditLogTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // Leaves the table with just the rows a test adds, since the tests compare exact ids and
    // counts.
    db.exec("DELETE FROM audit_log");
    // The id is itself a ten-digit run. If the tool failed to recognise it as an account, it would
    // come out as ****3456 instead of its alias, so the two outcomes can be told apart.
    db.exec(
        "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES "
        "('7700123456', 'Bank', 'brokerage', 'manual', '2024-01-02T10:00:00Z')");
  }
  ReadOnlyDb db;
};

TEST_F(AuditLogTool, TheActorFilterTakesTheFourWordsInAnyCaseAndRefusesTheRest) {
  // Row 4 is stored as "Agent" with a capital. It must not match the agent filter, even though the
  // filter word itself may be given in any case.
  db.exec_all({audit_row(1, "sync", "s", "sync"),
               audit_row(2, "custom:agent.connected", "vek-conformance", "agent"),
               audit_row(3, "custom:tag.create", "t", "user"), audit_row(4, "import", "i", "Agent"),
               audit_row(5, "custom:note.save", "n", "agent")});
  struct Case {
    std::optional<std::string> actor;
    std::vector<int64_t> ids = {};
    std::string message = {};
  };
  // Begins with the quote that closes the echoed word, so a case only has to add the opening part.
  const std::string expected = "', expected user, agent, sync, or import";
  // The word is lower-cased before it is matched, which is why ROBOT is echoed as 'robot'. It is
  // not trimmed, so " agent" is refused with its space. An empty string is a wrong word, not a
  // missing filter.
  const std::vector<Case> cases = {
      {std::nullopt, {5, 4, 3, 2, 1}, ""},
      {"AGENT", {5, 2}, ""},
      {"Agent", {5, 2}, ""},
      {"user", {4, 3}, ""},  // a stored word in another case is the user's
      {"robot", {}, "unknown actor 'robot" + expected},
      {"ROBOT", {}, "unknown actor 'robot" + expected},
      {" agent", {}, "unknown actor ' agent" + expected},
      {"", {}, "unknown actor '" + expected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.actor.value_or("(none)"));
    auto log = tools::get_audit_log_body(db.pool(),
                                         audit_log_params([&](GetAuditLogParams& p) { p.actor = c.actor; }));
    // An empty message marks a case that should succeed.
    if (!c.message.empty()) {
      ASSERT_FALSE(log.ok());
      EXPECT_EQ(log.error().code, ErrorCode::InvalidParams);
      EXPECT_EQ(log.error().message, c.message);
      continue;
    }
    ASSERT_TRUE(log.ok()) << log.error().message;
    EXPECT_EQ(entry_ids(*log), c.ids);
  }
}

TEST_F(AuditLogTool, EntriesCarryTheBareActionUtcTimeAndRedactedDetail) {
  // The three times differ in separator, fraction and offset. Ids and instants rise together, so
  // row 3 is the newest and comes back at index 0.
  db.exec_all(
      {audit_row(1, "custom:", "moved 7700123456 and 123456789", "user", "2024-03-01 10:00:00.5+02:00"),
       audit_row(2, "custom:agent.connected", "vek-conformance", "agent", "2024-03-01T10:00:00Z"),
       audit_row(3, "account_created", "1234", "sync", "2024-03-01T10:00:00.000001-01:30")});
  auto log = tools::get_audit_log_body(db.pool(), {});
  ASSERT_TRUE(log.ok()) << log.error().message;
  ASSERT_EQ(log->entries.size(), 3u);
  const auto& created = log->entries[0];
  EXPECT_EQ(created.action, "account_created");
  EXPECT_EQ(created.actor.text, "sync");
  // An offset of -01:30 lies behind UTC, so 10:00 becomes 11:30. The microseconds survive with all
  // six digits, while the whole-second time of row 2 gets no fraction.
  EXPECT_EQ(created.created_at, "2024-03-01T11:30:00.000001+00:00");
  EXPECT_EQ(log->entries[1].action, "agent.connected");
  EXPECT_EQ(log->entries[1].created_at, "2024-03-01T10:00:00+00:00");
  const auto& moved = log->entries[2];
  // Stripping "custom:" from an action that is nothing else leaves an empty string, and the entry
  // is still returned.
  EXPECT_EQ(moved.action, "");
  // 10:00:00.5 at +02:00 is 08:00:00.500 in UTC. The single fraction digit is widened to three.
  EXPECT_EQ(moved.created_at, "2024-03-01T08:00:00.500+00:00");
  EXPECT_EQ(moved.detail, "moved " + alias::account_alias("7700123456") + " and ****6789");
}

// Accounts named by holdings or transactions alone (an account row removed since) are
// known too, however many there are in each table.
TEST_F(AuditLogTool, AccountsOnlyTheHoldingsOrTheLedgerNameAreRedactedToo) {
  // None of these ids has a row in accounts. An id the tool failed to collect would be masked like
  // any long number, 5500111222 as ****1222, and the comparison at the end would fail.
  const std::vector<std::string> held = {"5500111222", "5500111333", "5500111444"};
  const std::vector<std::string> traded = {"6600999777", "6600999888"};
  std::vector<std::string> rows;
  for (const auto& a : held)
    rows.push_back(
        "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source) "
        "VALUES ('" +
        a + "-S', '" + a +
        "', 'S', '1', '{\"amount\":\"0\",\"currency\":\"USD\"}', "
        "'2024-01-01T21:00:00Z', 'manual')");
  // Six transactions over two accounts, three for each, so the same id turns up repeatedly in the
  // ledger.
  for (size_t i = 0; i < traded.size() * 3; ++i)
    rows.push_back(
        "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, "
        "trade_date, source) VALUES ('t" +
        std::to_string(i) + "', '" + traded[i % traded.size()] +
        "', 'S', 'buy', '1', '{\"amount\":\"1\",\"currency\":\"USD\"}', "
        "'{\"amount\":\"1\",\"currency\":\"USD\"}', '2024-01-02', 'manual')");
  // This id comes from the accounts row made in SetUp, so the one detail text mixes ids from all
  // three tables.
  std::string detail = "moved 7700123456";
  for (const auto* list : {&held, &traded})
    for (const auto& a : *list) detail += " " + a;
  rows.push_back(audit_row(1, "custom:move", detail, "user"));
  db.exec_all(rows);
  auto log = tools::get_audit_log_body(db.pool(), {});
  ASSERT_TRUE(log.ok()) << log.error().message;
  ASSERT_EQ(log->entries.size(), 1u);
  std::string expected = "moved " + alias::account_alias("7700123456");
  for (const auto* list : {&held, &traded})
    for (const auto& a : *list) expected += " " + alias::account_alias(a);
  EXPECT_EQ(log->entries[0].detail, expected);
}

TEST_F(AuditLogTool, LimitsClampAndTheActorFilterLooksAtTenPagesOnly) {
  std::vector<std::string> rows;
  // Ids 1..300: agent rows at 1..3, everything newer is the user's.
  for (int id = 1; id <= 300; ++id) rows.push_back(audit_row(id, "sync", "x", id <= 3 ? "agent" : "user"));
  db.exec_all(rows);
  // A missing limit means 50, zero is raised to 1 and 1000 is cut to 200.
  for (auto [limit, count] :
       std::vector<std::pair<std::optional<uint32_t>, size_t>>{{std::nullopt, 50}, {0u, 1}, {1000u, 200}}) {
    auto log = tools::get_audit_log_body(db.pool(),
                                         audit_log_params([&](GetAuditLogParams& p) { p.limit = limit; }));
    ASSERT_TRUE(log.ok());
    EXPECT_EQ(log->entries.size(), count);
  }
  // With a limit of 5, ten pages cover 50 rows, ids 300 down to 251. The agent rows at 3 to 1 lie
  // beyond that, so the answer is empty though matches exist.
  auto near = tools::get_audit_log_body(db.pool(), audit_log_params([](GetAuditLogParams& p) {
                                          p.limit = 5u;
                                          p.actor = "agent";
                                        }));
  ASSERT_TRUE(near.ok());
  EXPECT_TRUE(near->entries.empty());  // the 50 newest rows hold no agent row
  // With a limit of 30, ten pages cover all 300 rows, so the search just reaches the three oldest.
  auto wide = tools::get_audit_log_body(db.pool(), audit_log_params([](GetAuditLogParams& p) {
                                          p.limit = 30u;
                                          p.actor = "agent";
                                        }));
  ASSERT_TRUE(wide.ok());
  EXPECT_EQ(entry_ids(*wide), (std::vector<int64_t>{3, 2, 1}));
}

TEST_F(AuditLogTool, ATimestampThatDoesNotParseFailsTheWholeCall) {
  // Row 2 is well formed, yet it is not returned: one bad time fails the call instead of being
  // skipped.
  db.exec_all({audit_row(1, "sync", "x", "user", "yesterday"), audit_row(2, "sync", "x", "user")});
  auto log = tools::get_audit_log_body(db.pool(), {});
  ASSERT_FALSE(log.ok());
  EXPECT_EQ(log.error().code, ErrorCode::InvalidParams);
  // Searching backwards from position 0 is a prefix test. The parser's own wording after the colon
  // is left open.
  EXPECT_EQ(log.error().message.rfind("malformed datetime value yesterday: ", 0), 0u) << log.error().message;
  // With the bad row gone the same call succeeds, and an empty table gives an empty list, not an
  // error.
  auto empty = [&] {
    db.exec("DELETE FROM audit_log");
    return tools::get_audit_log_body(db.pool(), {});
  }();
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->entries.empty());
}

}  // namespace
}  // namespace vek::agent::testing
