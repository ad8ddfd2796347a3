/*
 * Pins down how note links are labelled, searched, edited and opened, mostly through tables of
 * inputs and expected results. Small builders make the links, tags, holdings and key presses, so
 * that a case fits on one line. The candidate tests start with ready lists and go on to lists
 * merged from holdings, stored securities and remote hits. The list tests share a fixture whose
 * signal lives in a reactive scope, where an effect counts notifications. The remaining tests run
 * the key handlers, the calendar date reader and an opener that the test can wait on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/notes/link_labels.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/notes/attachments.h"
#include "app/logic/pages/notes/link_chips.h"
#include "app/logic/pages/notes/link_search.h"
#include "app/logic/pages/notes/note_handlers.h"
#include "reactive/reactive.h"

namespace vek::app::notes {
namespace note_links_test {

using core::NoteLinkTarget;
using namespace std::chrono_literals;

NoteLinkTarget sec(const char* id) { return NoteLinkTarget::security(core::SecurityId(id)); }
NoteLinkTarget acct(const char* id) { return NoteLinkTarget::account(core::AccountId(id)); }
NoteLinkTarget tag(const char* id) { return NoteLinkTarget::tag(core::TagId(id)); }
NoteLinkTarget portfolio() { return NoteLinkTarget::portfolio(); }

core::Tag make_tag(const char* id, std::string name) {
  core::Tag t;
  t.id = core::TagId(id);
  t.name = std::move(name);
  return t;
}

std::vector<std::string> labels(const std::vector<LinkCandidate>& list) {
  std::vector<std::string> out;
  for (const LinkCandidate& c : list) out.push_back(c.label);
  return out;
}

TEST(NoteLinkLabels, EachKindByIdName) {
  // The ids t1 and a1 each occur twice and the first entry wins, hence Growth and Brokerage below,
  // not Second and Later. An entry with an empty name still counts as found and gives an empty
  // label; an id that is not listed, such as t9, is shown itself.
  const std::vector<core::Tag> tags{make_tag("t1", "Growth"), make_tag("t2", ""), make_tag("t1", "Second")};
  const std::vector<IdName> accounts{{"a1", "Brokerage"}, {"a2", ""}, {"a1", "Later"}};
  struct Case {
    NoteLinkTarget link;
    std::string label;
  };
  const std::vector<Case> cases{
      {sec("AAPL"), "AAPL"},                          // its id, though a name may be known elsewhere
      {acct("a1"), "Brokerage"}, {acct("A1"), "A1"},  // ids compare byte for byte
      {acct("a2"), ""},                               // a known account without a name
      {acct("gone"), "gone"},    {acct(""), ""},     {tag("t1"), "Growth"},
      {tag("t2"), ""},           {tag("t9"), "t9"},  {portfolio(), "Portfolio"},
  };
  for (const Case& c : cases) EXPECT_EQ(link_label(c.link, tags, accounts), c.label) << link_key(c.link);
}

TEST(NoteLinkCandidates, MatchingOrderAndLeftOutLinks) {
  // The tag a1 has the same id as the account a1. In the blank query case the account is already
  // linked and the tag must still be offered, so links have to be compared by kind as well as id.
  const std::vector<core::Tag> tags{make_tag("t1", "Growth"), make_tag("t2", "\u00e9t\u00e9 picks"),
                                    make_tag("a1", "Same id as an account")};
  const std::vector<IdName> accounts{{"a1", "Brokerage"}, {"a2", "IRA"}};
  const std::vector<IdName> securities{
      {"ACME", "Acme Corporation"}, {"MSFT", "MSFT"}, {"ZZZ", ""}, {"GRO", "Industrial Growth Fund"}};
  struct Case {
    std::string query;
    std::vector<NoteLinkTarget> links;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases{
      {"port", {}, {"Portfolio"}},
      {"FOLIO", {}, {"Portfolio"}},
      {"  portfolio ", {}, {"Portfolio"}},
      {"portfolios", {}, {}},
      {"acme", {}, {"ACME \u2014 Acme Corporation"}},
      {"msf", {}, {"MSFT"}},  // the ticker only; a name equal to the id shows once
      {"zz", {}, {"ZZZ"}},    // no name: the id
      {"growth", {}, {"Growth", "GRO \u2014 Industrial Growth Fund"}},
      {"\u00c9T\u00c9", {}, {"\u00e9t\u00e9 picks"}},  // an upper-case accented query
      {"   ",
       {portfolio(), acct("a1"), sec("MSFT")},
       {"Growth", "\u00e9t\u00e9 picks", "Same id as an account", "IRA", "ACME \u2014 Acme Corporation",
        "ZZZ", "GRO \u2014 Industrial Growth Fund"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(labels(match_link_candidates(c.query, tags, accounts, securities, c.links)), c.labels)
        << "'" << c.query << "'";

  // An empty query keeps everything: the portfolio, three tags, two accounts and four securities
  // make 10. The kinds follow in that order, so tags start at index 1, accounts at 4 and
  // securities at 6.
  const auto all = match_link_candidates("", tags, accounts, securities, {});
  ASSERT_EQ(all.size(), 10u);
  EXPECT_EQ(all[0], (LinkCandidate{portfolio(), "Portfolio", "Portfolio"}));
  EXPECT_EQ(all[1], (LinkCandidate{tag("t1"), "Growth", "Tag"}));
  EXPECT_EQ(all[4], (LinkCandidate{acct("a1"), "Brokerage", "Account"}));
  EXPECT_EQ(all[6], (LinkCandidate{sec("ACME"), "ACME \u2014 Acme Corporation", "Security"}));
}

TEST(NoteLinkCandidates, NotesMatchOnTitleOrBody) {
  const auto note = [](const char* id, std::string title, std::optional<std::string> body) {
    core::UserEvent n;
    n.id = core::UserEventId(id);
    n.title = std::move(title);
    n.body = std::move(body);
    return n;
  };
  // n2 has no body, which must neither match nor fail. The title of n3 starts with an accented
  // capital, so the lower-case accented query finds it only if case folding goes beyond ASCII.
  const std::vector<core::UserEvent> notes{note("n1", "Earnings review", "Margins widened"),
                                           note("n2", "Thesis", std::nullopt),
                                           note("n3", "\u00c9conomie", "margins at the top")};
  const auto ids = [&](std::string_view query) {
    std::vector<std::string> out;
    for (const core::UserEvent& n : filter_notes(notes, query)) out.push_back(n.id.str());
    return out;
  };
  EXPECT_EQ(ids(""), (std::vector<std::string>{"n1", "n2", "n3"}));
  EXPECT_EQ(ids("  "), (std::vector<std::string>{"n1", "n2", "n3"}));
  EXPECT_EQ(ids(" MARGINS "), (std::vector<std::string>{"n1", "n3"}));
  EXPECT_EQ(ids("thesis"), std::vector<std::string>{"n2"});  // no body: the title alone
  EXPECT_EQ(ids("\u00e9co"), std::vector<std::string>{"n3"});
  EXPECT_TRUE(ids("widened margins").empty());  // one substring, not words
}

state::HoldingRow holding(std::string account, std::string account_name, std::string security,
                          std::optional<std::string> name) {
  state::HoldingRow r;
  r.account_id = std::move(account);
  r.account_label = std::move(account_name);
  r.security_id = std::move(security);
  // Copied from the field, because the parameter has just been moved from.
  r.ticker = r.security_id;
  r.name = std::move(name);
  return r;
}

TEST(NoteLinkCandidates, HoldingsAndRemoteHitsMakeTheLists) {
  // Account b and the security AAPL each have two rows with different names, and the first row
  // decides. The row z:VALUE adds its account, Cash only, but no security.
  const std::vector<state::HoldingRow> rows{
      holding("b", "brokerage", "VTI", "Vanguard Total"),   holding("a", "Zeta IRA", "AAPL", "Apple Inc."),
      holding("b", "renamed later", "AAPL", "Apple again"), holding("c", "Brokerage", "MSFT", std::nullopt),
      holding("z", "Cash only", "z:VALUE", "Cash only"),
  };
  // Remote ids are trimmed and upper-cased before they are compared: the first becomes NVDA, so
  // the later NVDA is a duplicate, aapl yields to the held AAPL, and the blank one is dropped.
  // NVDA and AMD then keep the order they came in, while held securities are sorted.
  const std::vector<state::RemoteQuote> remote{
      {" nvda ", "Nvidia", "NMS", "EQUITY"},
      {"aapl", "Apple (remote)", "NMS", "EQUITY"},
      {"   ", "Blank", "", ""},
      {"NVDA", "Nvidia twice", "", ""},
      {"amd", "", "NMS", "EQUITY"},
  };
  const auto all = link_candidates("", {}, rows, {}, remote, {});
  EXPECT_EQ(labels(all),
            (std::vector<std::string>{"Portfolio", "brokerage", "Brokerage", "Cash only", "Zeta IRA",
                                      "AAPL \u2014 Apple Inc.", "MSFT", "VTI \u2014 Vanguard Total",
                                      "NVDA \u2014 Nvidia", "AMD"}));
  EXPECT_EQ(all[1].target, acct("b"));  // under its first row's name, sorted by lower-cased name
  EXPECT_EQ(all[2].target, acct("c"));
  EXPECT_EQ(all[8].target, sec("NVDA"));

  // Remote hits go through the query like held ones; present links stay out.
  EXPECT_EQ(labels(link_candidates("vid", {}, rows, {}, remote, {})),
            std::vector<std::string>{"NVDA \u2014 Nvidia"});
  // The portfolio, AAPL and account b are linked already. The remote aapl must stay out as well,
  // since it is the same link once upper-cased, although no held AAPL is left to hide it. MSFT is
  // missing because its label has no letter a.
  EXPECT_EQ(
      labels(link_candidates("a", {}, rows, {}, remote, std::vector{portfolio(), sec("AAPL"), acct("b")})),
      (std::vector<std::string>{"Brokerage", "Cash only", "Zeta IRA", "VTI \u2014 Vanguard Total",
                                "NVDA \u2014 Nvidia", "AMD"}));
}

// A security traded and sold is still stored and can be linked: after the held ones.
TEST(NoteLinkCandidates, EveryStoredSecurityIsOfferedHeldFirst) {
  const std::vector<state::HoldingRow> rows{holding("a", "IRA", "VTI", "Vanguard Total"),
                                            holding("a", "IRA", "AAPL", "Apple Inc.")};
  const auto stored_security = [](const char* id, const char* name) {
    core::Security s;
    s.id = core::SecurityId(id);
    s.name = name;
    return s;
  };
  const std::vector<core::Security> stored{
      stored_security("MSFT", "Microsoft"), stored_security("AAPL", "Apple (stored)"),
      stored_security("AMD", "Advanced Micro"), stored_security("x:VALUE", "A balance"),
      stored_security("__benchmark_SPY__", "SPY")};
  const std::vector<state::RemoteQuote> remote{{"msft", "Microsoft (remote)", "NMS", "EQUITY"},
                                               {"NVDA", "Nvidia", "NMS", "EQUITY"}};
  // Held securities come first, then stored ones, then remote hits, with AAPL before VTI and AMD
  // before MSFT. On a clash the earlier source gives the name: AAPL reads Apple Inc. and MSFT
  // reads Microsoft. The stored x:VALUE and benchmark entries are not offered.
  EXPECT_EQ(
      labels(link_candidates("", {}, rows, stored, remote, {})),
      (std::vector<std::string>{"Portfolio", "IRA", "AAPL \u2014 Apple Inc.", "VTI \u2014 Vanguard Total",
                                "AMD \u2014 Advanced Micro", "MSFT \u2014 Microsoft", "NVDA \u2014 Nvidia"}));
  EXPECT_EQ(labels(link_candidates("msft", {}, rows, stored, remote, {})),
            std::vector<std::string>{"MSFT \u2014 Microsoft"});
  EXPECT_TRUE(link_candidates("msft", {}, rows, stored, remote, std::vector{sec("MSFT")}).empty())
      << "a present link is not offered again";
}

// Gives each test a live link list and a count of its notifications. Signal and effect are created
// inside the scope, so disposing of it in TearDown ends the effect before the members it writes to
// are destroyed.
struct NoteLinkLists : ::testing::Test {
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      links = reactive::create_signal(std::vector<NoteLinkTarget>());
      reactive::create_effect([&] {
        // A test may dispose of the signal itself, so the effect subscribes only while it is
        // alive.
        if (links.is_alive()) links.track();
        ++notified;
      });
    });
    // The effect has already run once on creation; the count restarts so that it covers edits
    // alone.
    notified = 0;
  }
  void TearDown() override { scope.dispose(); }
  reactive::Scope scope;
  LinkList links;
  int notified = 0;
};

TEST_F(NoteLinkLists, RemovingAndAddingLinks) {
  // Two links occur twice, and sec("t1") shares its id with tag("t1"). Removing the tag must take
  // out both copies and leave the security where it is.
  links.set({tag("t1"), sec("t1"), portfolio(), tag("t1"), acct("a"), portfolio()});
  remove_link(links, tag("t1"));
  EXPECT_EQ(links.get_untracked(), (std::vector{sec("t1"), portfolio(), acct("a"), portfolio()}));
  remove_link(links, portfolio());
  EXPECT_EQ(links.get_untracked(), (std::vector{sec("t1"), acct("a")}));
  notified = 0;
  remove_link(links, tag("absent"));
  add_link(links, acct("a"));
  EXPECT_EQ(links.get_untracked(), (std::vector{sec("t1"), acct("a")}));
  EXPECT_EQ(notified, 2) << "an edit that changes nothing still notifies";
  add_link(links, portfolio());
  add_link(links, portfolio());
  add_link(links, acct("A"));
  EXPECT_EQ(links.get_untracked(), (std::vector{sec("t1"), acct("a"), portfolio(), acct("A")}));

  // The handle outlives its signal from here on. Edits must notice that and do nothing, and
  // unlinked_choices must act as if there were no links, so the one choice passed in comes back.
  links.dispose();
  remove_link(links, sec("t1"));  // the editor closed: nothing, no failure
  add_link(links, sec("t1"));
  EXPECT_TRUE(unlinked_choices({{tag("t"), "Growth"}}, links).size() == 1);
}

TEST_F(NoteLinkLists, SuggestionsLeaveAndReturnToTheirPlace) {
  const std::vector<LinkSuggestion> suggestions{
      {portfolio(), "Portfolio"}, {sec("MSFT"), "MSFT"}, {tag("growth"), "Growth"}};
  std::vector<std::string> shown;
  // The effect subscribes through unlinked_choices, which must therefore read the links with
  // tracking; otherwise shown would keep its first value.
  scope.run([&] {
    reactive::create_effect([&] {
      shown.clear();
      for (const LinkSuggestion& s : unlinked_choices(suggestions, links)) shown.push_back(s.label);
    });
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"Portfolio", "MSFT", "Growth"}));
  links.set({portfolio(), sec("MSFT")});
  EXPECT_EQ(shown, std::vector<std::string>{"Growth"});
  add_link(links, tag("growth"));
  EXPECT_TRUE(shown.empty());
  // MSFT returns first and the portfolio later goes in front of it: the choices are filtered from
  // the suggestion list, so the order of removal does not matter.
  remove_link(links, sec("MSFT"));
  EXPECT_EQ(shown, std::vector<std::string>{"MSFT"});
  remove_link(links, portfolio());
  EXPECT_EQ(shown, (std::vector<std::string>{"Portfolio", "MSFT"}));

  // Attachments go by id: an unknown id changes nothing.
  scope.run([] {
    using K = core::NoteAttachmentKind;
    const std::vector<core::NoteAttachment> start{
        {core::AttachmentId("a1"), K::File, "x.pdf", std::nullopt, {}},
        {core::AttachmentId("a2"), K::Url, "https://e.com", {}, {}}};
    auto list = reactive::create_signal(start);
    remove_attachment(list, core::AttachmentId("a3"));
    EXPECT_EQ(list.get_untracked(), start);
    remove_attachment(list, core::AttachmentId("a1"));
    // On failure this returns from the lambda, not from the whole test, which is enough to keep
    // the index below off an empty list.
    ASSERT_EQ(list.get_untracked().size(), 1u);
    EXPECT_EQ(list.get_untracked()[0].id.str(), "a2");
  });
}

keymap::KeyPress named(keymap::ToolkitKey key, bool shift = false,
                       keymap::KeyEventKind kind = keymap::KeyEventKind::Down) {
  keymap::KeyPress p;
  p.kind = kind;
  p.key = key;
  p.shift = shift;
  return p;
}

keymap::KeyPress typed(std::string text) {
  keymap::KeyPress p;
  p.key = std::move(text);
  return p;
}

TEST(NoteHandlers, EscapeAndEnterKeys) {
  using components::EventFlow;
  using keymap::ToolkitKey;
  std::vector<std::string> calls;
  const NoteKeyHandler both =
      escape_enter_keys([&] { calls.push_back("cancel"); }, [&] { calls.push_back("confirm"); });
  struct Case {
    keymap::KeyPress press;
    EventFlow flow;
    std::vector<std::string> calls;
  };
  // Shift makes no difference to Enter, but a release does: Enter coming up must not confirm again
  // after its press did.
  const std::vector<Case> cases{
      {named(ToolkitKey::Escape), EventFlow::Stop, {"cancel"}},
      {named(ToolkitKey::Enter), EventFlow::Stop, {"confirm"}},
      {named(ToolkitKey::Enter, true), EventFlow::Stop, {"confirm"}},
      {named(ToolkitKey::Enter, false, keymap::KeyEventKind::Up), EventFlow::Continue, {}},
      {named(ToolkitKey::Tab), EventFlow::Continue, {}},
      {typed("a"), EventFlow::Continue, {}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    calls.clear();
    EXPECT_EQ(both(cases[i].press), cases[i].flow) << i;
    EXPECT_EQ(calls, cases[i].calls) << i;
  }

  auto scope = reactive::Scope::root().child();
  scope.run([&] {
    auto open = reactive::create_signal(true);
    const NoteKeyHandler closes = escape_clears_flag(open);
    EXPECT_EQ(closes(named(ToolkitKey::Enter)), EventFlow::Continue);
    EXPECT_TRUE(open.get_untracked());
    EXPECT_EQ(closes(named(ToolkitKey::Escape, true)), EventFlow::Stop);
    EXPECT_FALSE(open.get_untracked());
    open.dispose();
    EXPECT_EQ(closes(named(ToolkitKey::Escape)), EventFlow::Stop);  // gone: consumed, nothing written
  });
  scope.dispose();

  int ran = 0;
  const NoteKeyHandler runs = escape_runs([&] { ++ran; });
  EXPECT_EQ(runs(typed("x")), EventFlow::Continue);
  EXPECT_EQ(runs(named(ToolkitKey::Escape)), EventFlow::Stop);
  EXPECT_EQ(ran, 1);
}

TEST(NoteHandlers, CalendarOpensOnTheNamedDay) {
  using namespace std::chrono;
  const core::Date today = 2026y / December / 20d;
  struct Case {
    std::string text;
    core::Date date;
  };
  // After trimming, the word today in any case and a date with two-digit month and day are
  // understood. 29 February 2024 exists because 2024 is a leap year; the 30th does not and falls
  // back to today, as does 2023-11-5 with its one-digit day.
  const std::vector<Case> cases{
      {"  Today ", today},
      {"TODAY", today},
      {"2023-11-05", 2023y / November / 5d},
      {" 2024-02-29 ", 2024y / February / 29d},
      {"2024-02-30", today},
      {"", today},
      {"2023-11-5", today},
      {"yesterday", today},
  };
  for (const Case& c : cases) EXPECT_EQ(calendar_date(c.text, today), c.date) << "'" << c.text << "'";
}

// Records what it is asked to open and lets the test wait for it, so the call may come from
// another thread. The mutex guards both the texts and the count of those already handed out.
class WaitingOpener final : public platform::Opener {
 public:
  Result<Unit, platform::OpenError> open(const platform::OpenTarget& target) override {
    std::lock_guard lock(mu);
    opened.push_back(target.text);
    cv.notify_all();
    return Unit{};
  }
  Result<Unit, platform::OpenError> reveal(const std::filesystem::path&) override { return Unit{}; }
  // Hands out the recorded texts one by one in order of arrival. After ten seconds without a new
  // one it returns no value, so a missing call fails the test instead of hanging it.
  std::optional<std::string> next() {
    std::unique_lock lock(mu);
    // The condition is checked before waiting, so a text that arrived earlier is returned at once
    // and a wakeup without a new text is ignored.
    if (!cv.wait_for(lock, 10s, [&] { return taken < opened.size(); })) return std::nullopt;
    return opened[taken++];
  }
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> opened;
  size_t taken = 0;
};

TEST(NoteHandlers, WebLinksOpenOnlyWithALowerCaseScheme) {
  auto opener = std::make_shared<WaitingOpener>();
  struct Case {
    std::string target;
    bool opened;
  };
  // The one accepted address stands last, so a refused target that had been handed over before it
  // would show up in the check on next.
  const std::vector<Case> cases{
      {"HTTPS://example.com", false},
      {"Http://example.com", false},
      {"mailto:me@example.com", false},
      {"example.com", false},
      {"", false},
      {"https://example.com/a?b", true},
  };
  for (const Case& c : cases) EXPECT_EQ(open_web_link(opener, c.target), c.opened) << c.target;
  EXPECT_EQ(opener->next(), "https://example.com/a?b") << "only the lower-case address was handed over";
  // Plain http and a host without a dot pass too: the scheme decides, not the shape of the host.
  EXPECT_TRUE(open_web_link(opener, "http://intranet"));
  EXPECT_EQ(opener->next(), "http://intranet");
}

}  // namespace note_links_test
}  // namespace vek::app::notes
