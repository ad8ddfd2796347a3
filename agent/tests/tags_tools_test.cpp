// The tags tools over a stored database and a recording tag writer: save_tag's checks and
// the order of its writes, what it reports of the members, and delete_tag.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "agent/tests/readonly_fixture.h"
#include "agent/tools/tags.h"
#include "core/tests/hostile_names.h"

namespace vek::agent::testing {
namespace {

using tools::SaveTagParams;

// A fixed clock, 15:00 UTC on 14 March 2026, which scope() hands to the tools, so a created tag's
// created_at can be compared exactly.
const vek::core::Instant kTagsNow = std::chrono::time_point_cast<std::chrono::nanoseconds>(
    std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + std::chrono::hours(15));

// Writes down each call in order; memberships it was given count as existing, and
// `fail_on` makes that operation fail.
class RecordingTagWriter final : public TagWriter {
 public:
  void create_tag(vek::core::Tag tag, CancelToken, AgentReply<vek::Unit> reply) override {
    // The whole tag is kept because the log line carries its name alone. It is stored before
    // unit() decides on failure, so a create made to fail would still appear here.
    created.push_back(tag);
    unit("create " + tag.name, reply);
  }
  void rename_tag(std::string id, std::string name, CancelToken, AgentReply<vek::Unit> reply) override {
    unit("rename " + id + " " + name, reply);
  }
  void recolor_tag(std::string id, std::optional<vek::core::TagColor> c, CancelToken,
                   AgentReply<vek::Unit> reply) override {
    // A missing colour is logged as "auto", so a test can tell a cleared colour from a colour key.
    unit("recolor " + id + " " + (c ? std::string(c->key()) : "auto"), reply);
  }
  void describe_tag(std::string id, std::optional<std::string> d, CancelToken,
                    AgentReply<vek::Unit> reply) override {
    unit("describe " + id + " " + d.value_or("(none)"), reply);
  }
  void set_tag_pinned(std::string id, bool pinned, CancelToken, AgentReply<vek::Unit> reply) override {
    unit("pin " + id + " " + (pinned ? "true" : "false"), reply);
  }
  void delete_tag(std::string id, CancelToken, AgentReply<vek::Unit> reply) override {
    unit("delete " + id, reply);
  }
  void add_tag_member(std::string tag, std::string security, std::string symbol, CancelToken,
                      AgentReply<bool> reply) override {
    // Logged before the failure check, so an addition that fails still shows in calls while
    // members stays unchanged.
    calls.push_back("add " + security + " " + symbol);
    if (fail_on == "add") return reply(Err(AgentError::invalid_params("add failed")));
    // The set's insert reports whether the pair was new: true for a first addition, false for a
    // repeat. save_tag sorts its added and already_members lists by this answer.
    reply(members.insert(tag + "/" + security).second);
  }
  void remove_tag_member(std::string tag, std::string security, CancelToken,
                         AgentReply<bool> reply) override {
    calls.push_back("remove " + security);
    // Erasing from a set removes zero or one entry, so the reply is true only when the pair was a
    // member.
    reply(members.erase(tag + "/" + security) == 1);
  }

  // One line per call in the order received, starting with the operation's word. Tests that make
  // several calls clear it in between.
  std::vector<std::string> calls;
  std::vector<vek::core::Tag> created;
  // Keys have the form "tag-g/AAPL". The set starts empty and is not filled from the database, so
  // a first addition counts as new.
  std::set<std::string> members;
  // Compared with the first word of the log line, such as "add". Left empty it matches no
  // operation.
  std::string fail_on;

 private:
  // Shared path of the operations that reply with a Unit. It only logs and answers; the database
  // is not touched, so the stored tag remains 'Growth' whatever a test writes.
  void unit(std::string call, const AgentReply<vek::Unit>& reply) {
    // "rename tag-g growth" gives "rename". It has to be cut out before the next line moves the
    // string away.
    const std::string op = call.substr(0, call.find(' '));
    calls.push_back(std::move(call));
    if (op == fail_on) return reply(Err(AgentError::invalid_params(op + " failed")));
    reply(vek::Unit{});
  }
};

class TagsTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // BRK-B has a ticker that differs from its id, so a test can see which of the two a call
    // passes on. AAPL has the same text for both.
    db.exec_all({
        "INSERT INTO tags (id, name, color, description, pinned, created_at) VALUES "
        "('tag-g', 'Growth', 'green', 'fast', 0, '2024-01-02T10:00:00Z')",
        "INSERT INTO securities (id, ticker, name, security_type, currency, source, kind) VALUES "
        "('AAPL', 'AAPL', 'Apple', 'stock', 'USD', 'manual', 'held'), "
        "('BRK-B', 'BRK.B', 'Berkshire', 'stock', 'USD', 'manual', 'held')",
    });
  }
  tools::TagsScope scope() {
    return {db.pool(), writer, [] { return kTagsNow; }};
  }
  // Turns the callback form into a return value. The reply must come before save_tag_body returns,
  // since it fills a local captured by reference; the recording writer helps by answering inside
  // each call.
  AgentResult<tools::SaveTagDto> save(const SaveTagParams& p) {
    std::optional<AgentResult<tools::SaveTagDto>> got;
    tools::save_tag_body(scope(), p, CancelToken(),
                         [&](AgentResult<tools::SaveTagDto> r) { got = std::move(r); });
    EXPECT_TRUE(got.has_value());
    return std::move(*got);
  }

  ReadOnlyDb db;
  // Googletest builds a new fixture for each test, so the writer and database start fresh there.
  // Within a test they are shared by all its calls, and the test resets what it needs to.
  std::shared_ptr<RecordingTagWriter> writer = std::make_shared<RecordingTagWriter>();
};

// Starts from default parameters and lets the lambda set some. Fields it leaves alone stay absent,
// which the tools treat differently from a field given as empty.
template <class Set>
SaveTagParams save_tag_params(Set set) {
  SaveTagParams p;
  set(p);
  return p;
}

// Gives distinct, well-formed tickers, S0 to S20 for n = 21, so a refusal can only come from their
// number.
std::vector<std::string> symbols(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("S" + std::to_string(i));
  return out;
}

TEST_F(TagsTools, SaveTagRefusesBadInputBeforeItsWrite) {
  struct Case {
    const char* name;
    SaveTagParams params;
    std::string error;  // empty: accepted
    // The default fits most cases; conflicts and unknown ids name their own code.
    ErrorCode code = ErrorCode::InvalidParams;
  };
  const std::vector<Case> cases = {
      {"20 members", save_tag_params([](auto& p) {
         p.tag_id = "tag-g";
         // Exactly at the limit, so it is accepted.
         p.add_members = symbols(20);
       }),
       ""},
      {"21 members, even on create", save_tag_params([](auto& p) {
         // The name is valid and would create a tag. The empty log expected below shows that the
         // count is checked before the create is written.
         p.name = "New";
         p.add_members = symbols(21);
       }),
       "at most 20 member symbols per call"},
      {"21 removals", save_tag_params([](auto& p) {
         p.tag_id = "tag-g";
         p.remove_members = symbols(21);
       }),
       "at most 20 member symbols per call"},
      {"a slash", save_tag_params([](auto& p) {
         p.tag_id = "tag-g";
         p.add_members = {"BRK/B"};
       }),
       "invalid ticker 'BRK/B'"},
      {"spaces inside, quoted as sent", save_tag_params([](auto& p) {
         p.tag_id = "tag-g";
         // Outer spaces alone are fine, as " msft " in the create test shows. The inner space is
         // what fails, and the message quotes the text untrimmed.
         p.add_members = {" a b "};
       }),
       "invalid ticker ' a b '"},
      {"16 characters", save_tag_params([](auto& p) {
         p.tag_id = "tag-g";
         // Plain capital letters, so its length is the only reason to refuse it.
         p.add_members = {"ABCDEFGHIJKLMNOP"};
       }),
       "invalid ticker 'ABCDEFGHIJKLMNOP'"},
      {"a control character", save_tag_params([](auto& p) {
         p.tag_id = "tag-g";
         // The literal is split because a hex escape takes every hex digit that follows: written
         // in one piece, \x01B would be a single character instead of byte 1 and then B. The
         // message shows that byte as the visible text \x01.
         p.add_members = {
             "A\x01"
             "B"};
       }),
       "invalid ticker 'A\\x01B'"},
      {"an emoji", save_tag_params([](auto& p) {
         p.tag_id = "tag-g";
         // Four UTF-8 bytes of one character. Unlike the control character above, it comes back
         // unescaped in the message.
         p.add_members = {"\xF0\x9F\x98\x80"};
       }),
       "invalid ticker '\xF0\x9F\x98\x80'"},
      {"only spaces", save_tag_params([](auto& p) {
         p.tag_id = "tag-g";
         p.add_members = {"   "};
       }),
       "invalid ticker '   '"},
      {"create without a name", save_tag_params([](auto&) {}), "name is required when creating a tag"},
      {"a name that is only '#'", save_tag_params([](auto& p) { p.name = " # "; }),
       "tag name must not be empty"},
      {"another letter case of a stored name", save_tag_params([](auto& p) { p.name = "growth"; }),
       "a tag named 'Growth' already exists", ErrorCode::Conflict},
      {"red with a capital", save_tag_params([](auto& p) {
         // Colour names must match in lower case, whereas "auto" is accepted in any case, as the
         // AUTO case shows.
         p.name = "New";
         p.color = "Red";
       }),
       "invalid color 'Red', expected one of red,orange,yellow,green,teal,blue,purple,pink or auto"},
      {"an empty colour", save_tag_params([](auto& p) {
         p.name = "New";
         // An empty string is a given value and is refused; it does not mean auto or no colour.
         p.color = "";
       }),
       "invalid color '', expected one of red,orange,yellow,green,teal,blue,purple,pink or auto"},
      {"auto in capitals", save_tag_params([](auto& p) {
         p.name = "New";
         p.color = "AUTO";
       }),
       ""},
      {"an unknown id, even with a bad colour", save_tag_params([](auto& p) {
         // The id is compared by exact case and looked up before the colour is checked, so the
         // error is about the id.
         p.tag_id = "tag-G";
         p.color = "Red";
       }),
       "no tag with id 'tag-G'", ErrorCode::NotFound},
      {"an empty id does not create", save_tag_params([](auto& p) {
         // A present but empty id still selects the update path, so the valid name beside it
         // creates nothing.
         p.tag_id = "";
         p.name = "New";
       }),
       "no tag with id ''", ErrorCode::NotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The writer outlives each case, so the log is emptied to keep an accepted case's writes out
    // of the next check.
    writer->calls.clear();
    auto r = save(c.params);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << r.error().message;
      continue;
    }
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, c.error);
    EXPECT_EQ(r.error().code, c.code);
    EXPECT_FALSE(r.error().retryable);
    EXPECT_TRUE(writer->calls.empty());
  }
}

// A name the window's forms refuse is refused on create and on rename with the same words,
// and nothing is written; a name that reads like a stored one is that tag's.
TEST_F(TagsTools, SaveTagNamesTakeTheRuleOfATypedName) {
  for (const vek::core::testing::HostileName& h : vek::core::testing::hostile_names()) {
    SCOPED_TRACE(h.label);
    for (const bool create : {true, false}) {
      writer->calls.clear();
      auto r = save(save_tag_params([&](auto& p) {
        // With the id set this is a rename, without it a create; both must give the same answer
        // for a name.
        if (!create) p.tag_id = "tag-g";
        p.name = h.name;
      }));
      // No refusal text means the name is acceptable. Writing it leaves the database alone, so it
      // cannot clash with a later name in the list.
      if (!h.refusal) {
        EXPECT_TRUE(r.ok()) << r.error().message;
        continue;
      }
      ASSERT_FALSE(r.ok());
      // The refusal is the tail of the message, appended directly to "tag name", so it brings its
      // own leading space.
      EXPECT_EQ(r.error().message, std::string("tag name") + h.refusal);
      EXPECT_EQ(r.error().code, ErrorCode::InvalidParams);
      EXPECT_TRUE(writer->calls.empty());
    }
  }
  for (const std::string alike : {"GROWTH", "\uFF27rowth", " growth ", "Gro\uFF57th"}) {
    writer->calls.clear();
    auto r = save(save_tag_params([&](auto& p) { p.name = alike; }));
    ASSERT_FALSE(r.ok()) << alike;
    EXPECT_EQ(r.error().code, ErrorCode::Conflict) << alike;
    EXPECT_TRUE(writer->calls.empty());
  }
}

TEST_F(TagsTools, ACreateBuildsTheTagThenAddsItsMembersInOrder) {
  auto r = save(save_tag_params([](auto& p) {
    // Outer spaces and the leading '#' are dropped, leaving "Value". The description below keeps
    // its spaces.
    p.name = "  #Value  ";
    p.description = "  cheap  ";
    // The repeated msft is not merged beforehand: it is written twice, and the second reply of
    // false puts it among already_members.
    p.add_members = {"brk.b", " msft ", "^GSPC", "eurusd=x", "msft"};
  }));
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(writer->created.size(), 1u);
  const auto& tag = writer->created[0];
  // The rest of the id is generated, so only its prefix is checked.
  EXPECT_TRUE(tag.id.str().starts_with("tag-"));
  EXPECT_EQ(tag.name, "Value");
  EXPECT_EQ(tag.color, std::nullopt);
  EXPECT_EQ(tag.description, std::optional<std::string>("  cheap  "));
  EXPECT_FALSE(tag.pinned);
  EXPECT_EQ(tag.sort_order, std::optional<uint32_t>(0));
  EXPECT_EQ(tag.created_at, kTagsNow);
  // A stored ticker names its security; an unknown one is its own id.
  EXPECT_EQ(writer->calls,
            (std::vector<std::string>{"create Value", "add BRK-B BRK.B", "add MSFT MSFT", "add ^GSPC ^GSPC",
                                      "add EURUSD=X EURUSD=X", "add MSFT MSFT"}));
  EXPECT_TRUE(r->created);
  // The reply lists tickers, so BRK.B appears here although the writer was given the id BRK-B.
  EXPECT_EQ(r->added, (std::vector<std::string>{"BRK.B", "MSFT", "^GSPC", "EURUSD=X"}));
  EXPECT_EQ(r->already_members, std::vector<std::string>{"MSFT"});
  EXPECT_EQ(r->tag.name, "Value");
  EXPECT_EQ(r->tag.color, std::nullopt);
  EXPECT_EQ(r->tag.members, std::nullopt);
}

TEST_F(TagsTools, AnUpdateWritesEachGivenFieldThenAddsBeforeItRemoves) {
  auto r = save(save_tag_params([](auto& p) {
    p.tag_id = "tag-g";
    p.name = "growth";  // its own name in another case passes
    // Auto clears the colour: the writer receives none and logs "auto".
    p.color = "Auto";
    // On an update a blank description clears the stored one, which the log shows as "(none)".
    p.description = "   ";
    // The stored tag is already unpinned, yet the write is expected: a field is written because it
    // was given, not because it changes.
    p.pinned = false;
    p.add_members = {"aapl", "NVDA"};
    // AAPL is added and then removed by one call, which works only in that order. TSLA names no
    // stored security, so no remove call reaches the writer for it.
    p.remove_members = {"AAPL", "NVDA", "TSLA"};
  }));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(writer->calls,
            (std::vector<std::string>{"rename tag-g growth", "recolor tag-g auto", "describe tag-g (none)",
                                      "pin tag-g false", "add AAPL AAPL", "add NVDA NVDA", "remove AAPL"}));
  EXPECT_FALSE(r->created);
  EXPECT_EQ(r->added, (std::vector<std::string>{"AAPL", "NVDA"}));
  EXPECT_EQ(r->removed, std::vector<std::string>{"AAPL"});
  // NVDA was created by this call's additions, after the securities were read.
  EXPECT_EQ(r->not_members, (std::vector<std::string>{"NVDA", "TSLA"}));
  // The database row still says 'Growth', green and 'fast', since the recording writer stores
  // nothing there. These values therefore come from the call's own parameters, not from a second
  // read.
  EXPECT_EQ(r->tag.name, "growth");
  EXPECT_EQ(r->tag.color, std::nullopt);
  EXPECT_EQ(r->tag.description, std::nullopt);
}

TEST_F(TagsTools, AnUpdateOfTheIdAloneWritesNothingAndReportsTheStoredTag) {
  auto r = save(save_tag_params([](auto& p) { p.tag_id = "tag-g"; }));
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(writer->calls.empty());
  EXPECT_EQ(r->tag.name, "Growth");
  // Here no field was given, so the reply shows the stored values.
  EXPECT_EQ(r->tag.color->text, "green");
  EXPECT_EQ(r->tag.description, std::optional<std::string>("fast"));
  EXPECT_TRUE(r->added.empty() && r->already_members.empty() && r->removed.empty() && r->not_members.empty());
}

TEST_F(TagsTools, AnErrorLeavesTheEarlierWritesStored) {
  auto r = save(save_tag_params([](auto& p) {
    p.tag_id = "tag-g";
    p.name = "Momentum";
    // On an update the colour is checked only when its turn comes, after the rename has been
    // written. A create with the same colour is refused before any write.
    p.color = "Red";
  }));
  ASSERT_FALSE(r.ok());
  // The first 19 characters end at the closing quote of 'Red'; the list of accepted colours is
  // left out.
  EXPECT_EQ(r.error().message.substr(0, 19), "invalid color 'Red'");
  EXPECT_EQ(writer->calls, std::vector<std::string>{"rename tag-g Momentum"});

  // A create whose member write fails keeps the new tag.
  writer->calls.clear();
  writer->fail_on = "add";
  r = save(save_tag_params([](auto& p) {
    p.name = "Fresh";
    p.add_members = {"AAPL"};
  }));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "add failed");
  // The failed addition is logged too, and no delete follows it, so the create is not undone.
  EXPECT_EQ(writer->calls, (std::vector<std::string>{"create Fresh", "add AAPL AAPL"}));
}

TEST_F(TagsTools, DeleteTagFindsTheTagByItsExactId) {
  // Like save(), this needs the reply to arrive before delete_tag_body returns.
  auto del = [&](std::string id) {
    std::optional<AgentResult<tools::DeleteTagDto>> got;
    tools::delete_tag_body(scope(), {std::move(id)}, CancelToken(),
                           [&](AgentResult<tools::DeleteTagDto> r) { got = std::move(r); });
    return std::move(*got);
  };
  // Neither a trailing space nor another letter case is forgiven, unlike in tag names, and the
  // error quotes the id as sent.
  for (const char* id : {"nope", "tag-g ", "TAG-G"}) {
    auto r = del(id);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), AgentError::not_found("no tag with id '" + std::string(id) + "'"));
  }
  EXPECT_TRUE(writer->calls.empty());
  auto r = del("tag-g");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->id, "tag-g");
  EXPECT_TRUE(r->deleted);
  EXPECT_EQ(writer->calls, std::vector<std::string>{"delete tag-g"});
}

}  // namespace
}  // namespace vek::agent::testing
