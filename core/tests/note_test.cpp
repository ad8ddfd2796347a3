/*
 * Checks how a note is created, limited, linked and matched to a subject. Most tests build a valid
 * note through make() and pass it to a checking function, which returns either an updated note or
 * an error whose formatted text is compared. The later tests set scope and links straight on the
 * record, because the lookups read those fields at the moment of the call. Tests share a start
 * date and two helpers, but no changing state.
 */
#include <gtest/gtest.h>

#include "core/note.h"

namespace vek::core {
namespace {

using namespace std::chrono_literals;
using std::chrono::days;
using std::chrono::June;
using std::chrono::sys_days;
using L = NoteLinkTarget;

// Start date of the notes built by make(). An end on this same day is still accepted; one day
// earlier is refused.
const Date kDay = 2024y / June / 10d;

// Fixes everything but title, body and end date, so a refusal can come from those three alone.
// Calls such as *make("x") take the value without checking it, so they depend on that title
// staying valid.
Result<UserEvent, CoreError> make(std::string_view title, std::optional<std::string> body = std::nullopt,
                                  std::optional<Date> end = std::nullopt) {
  return UserEvent::create(UserEventId("ue-1"), NoteScope::portfolio(), kDay, end, title, std::move(body),
                           std::nullopt, Instant{}, Instant{});
}

std::string message(const CoreError& e) { return e.fmt(); }

TEST(NoteCreate, TitleBodyAndDates) {
  const std::string t120(120, 't');
  // 124 characters go in and the 120 left after trimming are accepted, so the length is counted on
  // the trimmed title. The argument is a temporary that is gone before the title is read below, so
  // the event must hold its own copy.
  auto ok = make("  " + t120 + "  ");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->title, t120);
  EXPECT_EQ(ok->kind, UserEventKind::Note);
  EXPECT_TRUE(ok->links.empty());

  // The rows sit on both sides of each limit: a body of 65536 characters passes and 65537 fails,
  // an end on the start day passes and the day before fails.
  struct Case {
    std::string title;
    std::optional<std::string> body;
    std::optional<Date> end;
    std::string error;  // empty: accepted
  } cases[] = {
      {t120 + "t", std::nullopt, std::nullopt, "event title must be at most 120 characters"},
      {"   ", std::nullopt, std::nullopt, "event title must not be empty"},
      {"x", std::string(65536, 'b'), std::nullopt, ""},
      {"x", std::string(65537, 'b'), std::nullopt, "note body must be at most 65536 characters"},
      {"x", std::nullopt, kDay, ""},
      {"x", std::nullopt, sys_days(kDay) - days(1), "event end date must not precede the start date"},
      // The title rule comes first.
      {"", std::string(65537, 'b'), sys_days(kDay) - days(1), "event title must not be empty"},
  };
  for (const Case& c : cases) {
    auto r = make(c.title, c.body, c.end);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << c.title;
    } else {
      // This must stop the test on an accepted row, because the next line reads the error.
      ASSERT_FALSE(r.ok()) << c.title;
      EXPECT_EQ(message(r.error()), c.error);
    }
  }
  // The body is kept as given, untrimmed.
  EXPECT_EQ(make("x", std::string(" body "))->body, std::optional<std::string>(" body "));
}

TEST(NoteBody, MessageNamesTheKind) {
  UserEvent research = *make("x");
  // make() yields a Note, so the kind is switched by hand to show that the message follows it,
  // from "note body" to "research body".
  research.kind = UserEventKind::Research;
  auto r = UserEvent::check_body(research, std::string(65537, 'b'));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(message(r.error()), "research body must be at most 65536 characters");
  // The new body is read from the returned event, not from the one passed in, so callers must keep
  // the result.
  auto fits = UserEvent::check_body(research, std::string(65536, 'b'));
  ASSERT_TRUE(fits.ok());
  EXPECT_EQ(fits->body->size(), 65536u);
  // Passing no body clears the one already there; it does not mean "leave unchanged".
  EXPECT_EQ(UserEvent::check_body(*fits, std::nullopt)->body, std::nullopt);
  // Characters, not bytes: 65536 two-byte characters fit.
  std::string wide;
  // Each pass adds the two bytes of one é, giving 131072 bytes but 65536 characters, exactly at
  // the limit.
  for (int i = 0; i < 65536; ++i) wide += "\xC3\xA9";
  EXPECT_TRUE(UserEvent::check_body(research, wide).ok());
}

TEST(NoteLinks, DeduplicateThenLimit) {
  // Five links go in and three come out. A repeat is dropped and the survivor keeps the place
  // where it first appeared.
  auto r =
      note::normalize_links(*make("x"), {L::security(SecurityId("AAPL")), L::tag(TagId("t1")),
                                         L::security(SecurityId("AAPL")), L::portfolio(), L::portfolio()});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->links, (std::vector<L>{L::security(SecurityId("AAPL")), L::tag(TagId("t1")), L::portfolio()}));
  // Same id text in different variants are different links.
  auto mixed = note::normalize_links(*make("x"), {L::security(SecurityId("A")), L::account(AccountId("A"))});
  EXPECT_EQ(mixed->links.size(), 2u);

  std::vector<L> distinct;
  // Tags t0 to t32 are 33 different links, one above the limit.
  for (int i = 0; i < 33; ++i) distinct.push_back(L::tag(TagId("t" + std::to_string(i))));
  auto over = note::normalize_links(*make("x"), distinct);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(message(over.error()), "a note may link at most 32 entities");

  distinct.back() = distinct.front();  // 33 links that reduce to 32
  // Acceptance fixes the order of steps: counting before the repeats are removed would refuse this
  // same list.
  EXPECT_TRUE(note::normalize_links(*make("x"), distinct).ok());
}

TEST(NoteAttachments, CountThenTargets) {
  auto att = [](std::string target) {
    NoteAttachment a;
    a.id = AttachmentId("att-" + target);
    a.target = std::move(target);
    return a;
  };
  std::vector<NoteAttachment> twenty(20, att("https://example.org"));
  EXPECT_TRUE(note::check_attachments(*make("x"), twenty).ok());

  // Twenty identical entries and a blank one break both rules, and the count is what gets
  // reported. Repeats count here, unlike with links: without them just two entries would remain.
  auto too_many = twenty;
  too_many.push_back(att(""));
  auto r = note::check_attachments(*make("x"), too_many);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(message(r.error()), "a note may carry at most 20 attachments");

  auto blank = note::check_attachments(*make("x"), {att(" ")});
  ASSERT_FALSE(blank.ok());
  EXPECT_EQ(message(blank.error()), "attachment target must not be empty");

  // A target of one space was refused as empty above, yet an accepted target keeps its surrounding
  // spaces.
  auto kept = note::check_attachments(*make("x"), {att(" file.pdf ")});
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->attachments[0].target, " file.pdf ");
}

TEST(NoteScopeAndLinks, EffectiveLinksAndScopeFromLink) {
  UserEvent n = *make("x");
  n.scope = NoteScope::account(AccountId("a1"));
  // Without links of its own the note falls back on its scope, turned into a single link.
  EXPECT_EQ(n.effective_links(), std::vector<L>{L::account(AccountId("a1"))});
  // The result is the link that matched, not the subject asked for: the portfolio is concerned
  // through the account.
  EXPECT_EQ(n.links_to(L::portfolio(), {}), L::account(AccountId("a1")));

  n.scope = NoteScope::security(SecurityId("S"));
  EXPECT_EQ(n.effective_links(), std::vector<L>{L::security(SecurityId("S"))});
  n.links = {L::tag(TagId("t"))};
  EXPECT_EQ(n.effective_links(), n.links);  // links win over the scope

  EXPECT_EQ(note::scope_from_link(std::nullopt), NoteScope::portfolio());
  EXPECT_EQ(note::scope_from_link(L::security(SecurityId("S"))), NoteScope::security(SecurityId("S")));
  EXPECT_EQ(note::scope_from_link(L::account(AccountId("a"))), NoteScope::account(AccountId("a")));
  // A tag has no scope to match, so it ends up at the portfolio, as no link does.
  EXPECT_EQ(note::scope_from_link(L::tag(TagId("t"))), NoteScope::portfolio());
  // Position decides: a rule that preferred securities would give S here.
  EXPECT_EQ(note::scope_from_first_link({L::account(AccountId("a")), L::security(SecurityId("S"))}),
            NoteScope::account(AccountId("a")));
}

TEST(NoteConcerns, SubjectsThroughLinksAndTags) {
  UserEvent n = *make("x");
  n.links = {L::tag(TagId("t0")), L::tag(TagId("t1")), L::account(AccountId("a1"))};
  // S lists t1 before t0, the reverse of the note's links, so the lookup below can tell which of
  // the two orders decides.
  const std::map<SecurityId, std::vector<TagId>> tags = {{SecurityId("S"), {TagId("t1"), TagId("t0")}},
                                                         {SecurityId("U"), {TagId("t9")}}};
  // The first tag link (in link order) among the security's tags.
  EXPECT_EQ(n.links_to(L::security(SecurityId("S")), tags), L::tag(TagId("t0")));
  // U is in the map, but its one tag, t9, is not linked from the note.
  EXPECT_EQ(n.links_to(L::security(SecurityId("U")), tags), std::nullopt);
  EXPECT_EQ(n.links_to(L::security(SecurityId("X")), tags), std::nullopt);  // not in the map
  EXPECT_EQ(n.links_to(L::tag(TagId("t1")), tags), L::tag(TagId("t1")));
  EXPECT_EQ(n.links_to(L::account(AccountId("a1")), tags), L::account(AccountId("a1")));
  EXPECT_EQ(n.links_to(L::account(AccountId("a2")), tags), std::nullopt);
  // The two tag links standing first are passed over, and the account link answers for the
  // portfolio.
  EXPECT_EQ(n.links_to(L::portfolio(), tags), L::account(AccountId("a1")));

  // A direct security link beats a tag link that comes first.
  n.links = {L::tag(TagId("t1")), L::security(SecurityId("S")), L::portfolio()};
  EXPECT_EQ(n.links_to(L::security(SecurityId("S")), tags), L::security(SecurityId("S")));
  EXPECT_EQ(n.links_to(L::portfolio(), tags), L::portfolio());
  // Tag links do not concern the portfolio.
  n.links = {L::tag(TagId("t1"))};
  EXPECT_EQ(n.links_to(L::portfolio(), tags), std::nullopt);
}

TEST(NoteStoredForms, EntityRoundTrip) {
  // Splits each variant into its type and id texts and rebuilds it from them, so both halves must
  // agree on the type keys.
  for (const L& l :
       {L::security(SecurityId("S")), L::account(AccountId("a")), L::tag(TagId("t")), L::portfolio()})
    EXPECT_EQ(L::from_entity(l.entity_type(), l.entity_id()), l);
  // Type and kind keys match in exact case, and an unknown one gives no value instead of a
  // default.
  EXPECT_EQ(L::from_entity("Security", "S"), std::nullopt);
  EXPECT_EQ(L::portfolio().entity_id(), "");
  EXPECT_EQ(user_event_kind_from_key("research"), UserEventKind::Research);
  EXPECT_EQ(user_event_kind_from_key("Note"), std::nullopt);
}

}  // namespace
}  // namespace vek::core
