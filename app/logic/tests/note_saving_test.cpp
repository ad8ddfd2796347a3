// Note dates and saving: the fields-to-note rules, the editor's save routine with its dirty
// flag, error line and 220 ms status, and the hand-over to the background save.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/notes/note_commit.h"
#include "app/logic/pages/notes/note_dates.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::notes {
namespace note_saving_test {

using namespace std::chrono;
using core::NoteLinkTarget;
using Phase = status::SaveStatus::Phase;

// "today" and the text "2024-03-05" both read to this day, so a table row can mix the two
// spellings and expect one date. The clock stands at noon of the same day.
constexpr core::Date kToday{year{2024}, month{3}, day{5}};
const core::Instant kNow = sys_days{kToday} + hours{12};

// Created and last updated 30 days before kToday, on 2024-02-04. The distance matters: a test can
// tell a creation time kept from this note apart from one freshly taken from kNow.
core::UserEvent stored_note() {
  auto made = core::UserEvent::create(core::UserEventId("ue-stored"), core::NoteScope::portfolio(), kToday,
                                      std::nullopt, "Old", std::nullopt, std::nullopt,
                                      sys_days{kToday} - days{30}, sys_days{kToday} - days{30});
  return *made;
}

// Each row runs one set of typed fields through parse_date_range and expects either the exact
// message or the dates. The messages are compared word for word, so rewording one means changing
// it here too.
TEST(NoteDates, FieldsToNoteTable) {
  struct Case {
    const char* name;
    NoteFields fields;
    // When this is set the row must be refused, and `start` and `end` are not looked at.
    std::optional<std::string> message;  // none: a note
    std::optional<core::Date> start, end;
  };
  // Gives the note a valid title, so that only the date texts decide the result. The end date
  // counts only when `has_end` is true; its text alone does nothing.
  auto f = [](std::string date, std::string end = {}, bool has_end = false) {
    NoteFields n;
    n.title = "T";
    n.date_text = std::move(date);
    n.end_date_text = std::move(end);
    n.has_end_date = has_end;
    return n;
  };
  const core::Date d0304{year{2024}, month{3}, day{4}};
  NoteFields blank_title = f("2024-03-05");
  blank_title.title = "   ";
  // Start, end and title are all bad here. The row expects the start date's message, which pins
  // the order of the checks: the start date comes before the end date and the title.
  NoteFields both_bad = f("nope", "nope", true);
  both_bad.title = " ";
  // Zero-width spaces are not blanks: this title is refused with a different message from the one
  // for "   ", although both look empty.
  NoteFields hidden_title = f("2024-03-05");
  hidden_title.title = "\u200b\u200b";
  NoteFields bell_title = f("2024-03-05");
  bell_title.title = "ring\a";
  const std::string date_msg(kDateMessage);
  // The start date must be "today" in either case, with blanks around it allowed, or a full
  // YYYY-MM-DD. So "2024-3-5" is refused though it names a real day, and "2024-02-30" is refused
  // though its form is right. With the end switch on, a blank end means no end date, and an end
  // equal to the start is kept as an end, not dropped.
  const Case cases[] = {
      {"today any case with blanks", f(" Today "), std::nullopt, kToday, std::nullopt},
      {"tomorrow", f("tomorrow"), date_msg, {}, {}},
      {"slashes", f("2024/03/05"), date_msg, {}, {}},
      {"day first", f("05-03-2024"), date_msg, {}, {}},
      {"no such day", f("2024-02-30"), date_msg, {}, {}},
      {"short parts", f("2024-3-5"), date_msg, {}, {}},
      {"trailing text", f("2024-03-05x"), date_msg, {}, {}},
      {"end before start", f("2024-03-05", "2024-03-04", true), std::string(kEndBeforeStartMessage), {}, {}},
      {"end before start, switch off", f("2024-03-05", "2024-03-04", false), std::nullopt, kToday,
       std::nullopt},
      {"blank end", f("2024-03-05", "   ", true), std::nullopt, kToday, std::nullopt},
      {"bad end", f("2024-03-05", "soon", true), std::string(kEndDateMessage), {}, {}},
      {"end equal start", f("2024-03-05", "today", true), std::nullopt, kToday, kToday},
      {"end after start", f("2024-03-04", "2024-03-05", true), std::nullopt, d0304, kToday},
      {"blank title", blank_title, std::string("event title must not be empty"), {}, {}},
      {"only zero-width", hidden_title, std::string("note title has no visible characters"), {}, {}},
      {"a bell", bell_title, std::string("note title contains control characters (U+0007)"), {}, {}},
      {"date error before title error", both_bad, date_msg, {}, {}},
  };
  for (const Case& c : cases) {
    const auto got = parse_date_range(c.fields, std::nullopt, kToday, kNow);
    // A refused row ends here, because a failed result has no dates to compare.
    if (c.message) {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().fmt(), *c.message) << c.name;
      continue;
    }
    ASSERT_TRUE(got) << c.name << ": " << got.error().fmt();
    EXPECT_EQ(got->event_date, *c.start) << c.name;
    // Both sides are optional, so this also proves that rows without an end date got none, for
    // example when the switch is off over the text "2024-03-04".
    EXPECT_EQ(got->end_date, c.end) << c.name;
  }
}

// One NoteFields value is changed step by step, and later steps build on what earlier ones left in
// it. The id in particular must stay unset until the stored note's id has been checked.
TEST(NoteDates, BodyScopeIdsAndTimes) {
  NoteFields n;
  n.title = "T";
  n.date_text = "today";
  // A body of nothing but white space becomes no body at all, rather than an empty string.
  n.body = " \n\t\n ";
  auto a = parse_date_range(n, std::nullopt, kToday, kNow);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body, std::nullopt);
  EXPECT_TRUE(a->scope.is<core::NoteScope::Portfolio>());
  EXPECT_TRUE(a->id.str().starts_with("ue-"));
  EXPECT_EQ(a->created_at, kNow);
  EXPECT_EQ(a->updated_at, kNow);
  EXPECT_NE(parse_date_range(n, std::nullopt, kToday, kNow)->id, a->id);  // fresh each time

  // A body with visible text keeps its outer blanks and line end; only the test for emptiness
  // looks past them.
  n.body = "  text kept as typed \n";
  // The first link is a tag, which leaves the note in the portfolio scope, and the security behind
  // it does not change that.
  n.links = {NoteLinkTarget::tag(core::TagId("t")), NoteLinkTarget::security(core::SecurityId("AAPL"))};
  auto b = parse_date_range(n, std::nullopt, kToday, kNow);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->body, n.body);
  EXPECT_TRUE(b->scope.is<core::NoteScope::Portfolio>());  // only the first link counts

  // The same account twice: the first link moves the note to that account's scope, and the
  // duplicate is dropped, leaving one link.
  n.links = {NoteLinkTarget::account(core::AccountId("a")), NoteLinkTarget::account(core::AccountId("a"))};
  const core::UserEvent old = stored_note();
  auto c = parse_date_range(n, old, kToday, kNow);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->scope, core::NoteScope::account(core::AccountId("a")));
  EXPECT_EQ(c->links.size(), 1u);
  // With no id in the fields, the stored note lends its id and its creation time, so an edit
  // updates that note instead of making a second one. Only the update time moves to kNow.
  EXPECT_EQ(c->id, old.id);
  EXPECT_EQ(c->created_at, old.created_at);
  EXPECT_EQ(c->updated_at, kNow);

  // An id given in the fields wins over the stored note's id.
  n.id = core::UserEventId("ue-given");
  EXPECT_EQ(parse_date_range(n, old, kToday, kNow)->id, *n.id);

  // A target of two blanks counts as empty. One bad attachment refuses the whole note, even though
  // its title and dates are fine.
  n.attachments = {{core::AttachmentId("att-1"), core::NoteAttachmentKind::Url, "  ", std::nullopt, kNow}};
  auto d = parse_date_range(n, old, kToday, kNow);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().fmt(), "attachment target must not be empty");
}

// One editor's signals in a scope the test owns, with a fake scheduler and clock.
struct NoteEditorSave : ::testing::Test {
  void SetUp() override {
    scope = reactive::Scope::root().child();
    // The signals are created inside the scope so that it owns them, and disposing it in TearDown
    // ends them together with the effects a test has added.
    scope.run([&] {
      ctx.note_id = core::UserEventId("ue-edit");
      ctx.dirty = reactive::create_signal(false);
      ctx.title = reactive::create_signal(std::string());
      ctx.body = reactive::create_signal(std::string());
      ctx.date_text = reactive::create_signal(std::string("2024-03-05"));
      ctx.end_date_text = reactive::create_signal(std::string());
      ctx.has_end_date = reactive::create_signal(false);
      // The editor holds the colour as an index, while the note stores a name: CommitTable expects
      // 5 to arrive as "blue".
      ctx.color = reactive::create_signal(std::optional<uint8_t>(5));
      ctx.links = reactive::create_signal(std::vector<NoteLinkTarget>());
      ctx.attachments = reactive::create_signal(std::vector<core::NoteAttachment>());
      ctx.error = reactive::create_signal(std::optional<std::string>());
      ctx.save_status = reactive::create_signal(status::SaveStatus{});
    });
    // Stands in for the hand-over to the background save: notes are only collected, in order.
    // Nothing is stored, so a test that needs the database's answer has to deliver it itself.
    ctx.on_save = [this](core::UserEvent e) { saved.push_back(std::move(e)); };
    ctx.scheduler = scheduler;
    ctx.clock = clock;
  }
  void TearDown() override { scope.dispose(); }

  // The window's save outcomes, watched by the editor as the notes page watches them.
  reactive::Signal<std::vector<state::NoteSaveOutcome>> watched_outcomes() {
    // Call this before the first save of a test. Without it `ctx.save_outcomes` stays unset, and
    // the 220 ms timer alone is enough to turn the status to "Saved".
    reactive::Signal<std::vector<state::NoteSaveOutcome>> outcomes;
    // The deleter does nothing because the fixture owns `ctx`. Sharing the object itself, not a
    // copy, lets the watcher and the test work on the same context.
    const std::shared_ptr<const NoteSaveContext> shared(&ctx, [](const NoteSaveContext*) {});
    scope.run([&] {
      outcomes = reactive::create_signal(std::vector<state::NoteSaveOutcome>());
      ctx.save_outcomes = outcomes;
      watch_save_outcomes(shared);
    });
    return outcomes;
  }

  reactive::Scope scope;
  NoteSaveContext ctx;
  std::vector<core::UserEvent> saved;
  std::shared_ptr<testing::FakeScheduler> scheduler = std::make_shared<testing::FakeScheduler>();
  // Time and timers are separate here. Advancing this clock runs no timer, and firing a timer does
  // not move the clock, so tests do both when a stamp matters.
  std::shared_ptr<data::ManualClock> clock =
      std::make_shared<data::ManualClock>(time_point_cast<system_clock::duration>(kNow));
};

// All rows share one context and set each input again. Force overrides a clean flag but not an
// empty note: the blank new note is dirty and forced, and still nothing is handed over.
TEST_F(NoteEditorSave, CommitTable) {
  struct Case {
    const char* name;
    bool existing;
    bool dirty;
    bool force;
    std::string title, body;
    std::optional<std::string> stored_title;  // none: nothing handed over
  };
  const std::string long_title(130, 'x');
  // With no typed title, the first body line that is not blank gives it, without its Markdown
  // marks: "# Plan **Q3**" becomes "Plan Q3". If that line has no text, as with an empty link, the
  // title is "Untitled" and the next line is not tried. Typed titles are trimmed and cut at 120
  // characters, so 130 become 120.
  const Case cases[] = {
      {"clean, unforced", true, false, false, "Kept", "", std::nullopt},
      {"clean, forced", true, false, true, "Kept", "", "Kept"},
      {"blank new note", false, true, true, "  ", " \n ", std::nullopt},
      {"blank existing note", true, true, false, "", "  \n", "Untitled"},
      {"heading with bold", false, true, false, "", "\n# Plan **Q3**\nprose after", "Plan Q3"},
      {"empty link text", false, true, false, "", "\r\n[](https://x.example)\nprose after", "Untitled"},
      {"typed title trimmed", false, true, false, "  Typed  ", "body", "Typed"},
      {"130 characters", false, true, false, long_title, "", std::string(120, 'x')},
  };
  for (const Case& c : cases) {
    saved.clear();
    ctx.existing = c.existing;
    ctx.dirty.set(c.dirty);
    ctx.title.set(c.title);
    ctx.body.set(c.body);
    save_from_editor(ctx, c.force);
    if (!c.stored_title) {
      EXPECT_TRUE(saved.empty()) << c.name;
    } else {
      ASSERT_EQ(saved.size(), 1u) << c.name;
      EXPECT_EQ(saved[0].title, *c.stored_title) << c.name;
      EXPECT_EQ(saved[0].id, ctx.note_id) << c.name;
      EXPECT_EQ(saved[0].color, std::optional<std::string>("blue")) << c.name;
    }
    // The flag is cleared in every row, also where nothing was handed over. Otherwise the blank
    // new note would stay marked as unsaved.
    EXPECT_FALSE(ctx.dirty.get_untracked()) << c.name;
    EXPECT_EQ(ctx.title.get_untracked(), c.title) << c.name;  // the typed title is left alone
  }
}

// A refused save must leave things as they were: still dirty, status idle, no timer. Only the
// error line changes, and the next good save clears it.
TEST_F(NoteEditorSave, FailureKeepsDirtyAndStatusThenSavingTurnsSaved) {
  ctx.dirty.set(true);
  ctx.title.set("Plan Q3");
  ctx.date_text.set("2024-03-05");
  ctx.end_date_text.set("2024-03-04");
  ctx.has_end_date.set(true);
  save_from_editor(ctx, false);
  EXPECT_EQ(ctx.error.get_untracked(), std::optional<std::string>(std::string(kEndBeforeStartMessage)));
  EXPECT_TRUE(ctx.dirty.get_untracked());
  EXPECT_EQ(ctx.save_status->get_untracked().phase, Phase::Idle);
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(scheduler->pending.empty());

  ctx.end_date_text.set("2024-03-06");
  save_from_editor(ctx, false);
  EXPECT_EQ(ctx.error.get_untracked(), std::nullopt);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(ctx.save_status->get_untracked().phase, Phase::Saving);
  ASSERT_EQ(scheduler->pending.size(), 1u);
  EXPECT_EQ(scheduler->pending[0].delay, milliseconds(220));

  // The saved time is read when the timer fires, not when the save is handed over, so it comes out
  // as 12:00:00.220. The clock must therefore be advanced before firing.
  clock->advance(milliseconds(220));
  scheduler->fire();
  const status::SaveStatus s = ctx.save_status->get_untracked();
  EXPECT_EQ(s.phase, Phase::Saved);
  EXPECT_EQ(s.detail, "Plan Q3.md");
  EXPECT_EQ(s.saved_at, std::optional<core::Instant>(kNow + milliseconds(220)));  // UTC
  EXPECT_EQ(status::saving_label(s), "Saved · Plan Q3.md");

  // A status timer that outlives the page writes nothing.
  ctx.dirty.set(true);
  save_from_editor(ctx, false);
  // Only the signal goes; the timer stays scheduled. fire() returns true because the callback did
  // run, and it has to cope with a status that no longer exists.
  ctx.save_status->dispose();
  EXPECT_TRUE(scheduler->fire());
}

// With the window's save outcomes "Saved" waits for the database: a save that fails (a
// locked database, after its busy wait) is never shown as saved.
TEST_F(NoteEditorSave, AFailedSaveSaysNotSavedKeepsTheTextAndTriesAgain) {
  const auto outcomes = watched_outcomes();
  uint64_t sequence = 0;
  // An outcome names its save by note id and update time, and the sequence number keeps rising
  // across deliveries. The pointers go into `saved`, so they hold only until the next save is
  // added to it.
  const auto deliver = [&](std::vector<std::pair<const core::UserEvent*, std::optional<std::string>>> list) {
    std::vector<state::NoteSaveOutcome> batch;
    for (const auto& [note, error] : list) batch.push_back({++sequence, note->id, note->updated_at, error});
    outcomes.set(std::move(batch));
  };
  const auto phase = [&] { return ctx.save_status->get_untracked().phase; };
  ctx.title.set("Plan");
  ctx.body.set("mine\n");
  ctx.dirty.set(true);
  save_from_editor(ctx, false);
  ASSERT_EQ(saved.size(), 1u);
  ASSERT_TRUE(scheduler->fire());  // the 220 ms pass before the database answers
  EXPECT_EQ(phase(), Phase::Saving);

  // Another note's success, delivered after the failure in the same batch, must not turn this
  // editor's status to "Saved".
  core::UserEvent other = saved[0];
  other.id = core::UserEventId("ue-other");
  deliver({{&saved[0], std::string("database is locked")}, {&other, std::nullopt}});
  EXPECT_EQ(phase(), Phase::NotSaved);
  EXPECT_EQ(status::saving_label(ctx.save_status->get_untracked()), "Not saved \u00b7 database is locked");
  // Handing the save over had cleared the flag. The failure sets it again, and the unforced retry
  // relies on that, since a clean note would be skipped.
  EXPECT_TRUE(ctx.dirty.get_untracked());
  EXPECT_EQ(ctx.body.get_untracked(), "mine\n");

  // The retry saves the same text; the status stays "Not saved" until it is stored.
  ASSERT_EQ(scheduler->pending.size(), 1u);
  EXPECT_EQ(scheduler->pending[0].delay, kSaveRetryDelay);
  // Moving the clock gives the retry its own update time, which tells its outcome from that of the
  // first attempt.
  clock->advance(seconds(3));
  ASSERT_TRUE(scheduler->fire());
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1].body, std::optional<std::string>("mine\n"));
  EXPECT_EQ(phase(), Phase::NotSaved);
  deliver({{&saved[1], std::nullopt}});
  EXPECT_EQ(phase(), Phase::NotSaved);  // stored, but its 220 ms are not over
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(phase(), Phase::Saved);
  EXPECT_EQ(ctx.save_status->get_untracked().detail, "Plan.md");
  EXPECT_FALSE(ctx.dirty.get_untracked());

  // Two saves answered in one delivery: only the last one's outcome counts, and an answer
  // after the 220 ms sets "Saved" itself.
  ctx.body.set("more\n");
  ctx.dirty.set(true);
  clock->advance(seconds(1));
  save_from_editor(ctx, false);
  // The first save cleared the flag, so it is set again, or the second unforced save would do
  // nothing. The second of clock time between them keeps their stamps apart.
  ctx.dirty.set(true);
  clock->advance(seconds(1));
  save_from_editor(ctx, false);
  ASSERT_EQ(saved.size(), 4u);
  // Both 220 ms timers run out before an answer has come, so the status has to stay at "Saving".
  while (scheduler->fire()) {}
  EXPECT_EQ(phase(), Phase::Saving);
  deliver({{&saved[2], std::nullopt}, {&saved[3], std::nullopt}});
  EXPECT_EQ(phase(), Phase::Saved);
  EXPECT_TRUE(scheduler->pending.empty());
}

// A save that keeps failing the same way (its notes folder left read-only) is not tried at
// every turn: each retry waits twice as long as the one before, up to a minute, and a save
// stored starts the waits over.
TEST_F(NoteEditorSave, RetriesOfASaveThatKeepsFailingWaitLongerEachTime) {
  const auto outcomes = watched_outcomes();
  uint64_t sequence = 0;
  const auto answer = [&](std::optional<std::string> error) {
    // The answer is always for the newest save, so each failure in the loop belongs to the retry
    // just fired.
    const core::UserEvent& last = saved.back();
    outcomes.set({{++sequence, last.id, last.updated_at, std::move(error)}});
  };
  // Fires the "Saved" timers and gives the wait of the retry left scheduled.
  const auto retry_delay = [&]() -> std::optional<milliseconds> {
    while (!scheduler->pending.empty() && scheduler->pending.front().delay == kSavedDelay) scheduler->fire();
    // Nothing left after the "Saved" timers means that no retry is planned, as after a save that
    // was stored.
    if (scheduler->pending.empty()) return std::nullopt;
    return scheduler->pending.front().delay;
  };
  ctx.title.set("Plan");
  ctx.body.set("mine\n");
  ctx.dirty.set(true);
  save_from_editor(ctx, false);

  std::vector<milliseconds> waits;
  // Each turn fails the newest save, reads the wait, lets it pass and fires the retry, which hands
  // over one more save. The first save and seven retries make the eight counted below.
  for (int i = 0; i < 7; ++i) {
    answer(std::string("Plan.md is read-only"));
    const auto wait = retry_delay();
    ASSERT_TRUE(wait);
    waits.push_back(*wait);
    clock->advance(*wait);
    ASSERT_TRUE(scheduler->fire());
  }
  // The wait doubles from 3 s up to 48 s; the next doubling would give 96 s and is held at 60 s.
  EXPECT_EQ(waits, (std::vector<milliseconds>{seconds(3), seconds(6), seconds(12), seconds(24), seconds(48),
                                              seconds(60), seconds(60)}));
  ASSERT_EQ(saved.size(), 8u);
  EXPECT_EQ(saved.back().body, std::optional<std::string>("mine\n"));

  // This stores the eighth save. The failure after it waits the first delay again, not another
  // minute.
  answer(std::nullopt);
  EXPECT_FALSE(retry_delay());
  ctx.body.set("more\n");
  ctx.dirty.set(true);
  save_from_editor(ctx, false);
  answer(std::string("Plan.md is read-only"));
  EXPECT_EQ(retry_delay(), std::optional<milliseconds>(kSaveRetryDelay));
}

// An editor going away takes nothing typed with it: a title the rule refuses gives way to
// one it takes, a date that does not read to the note's own, and the person is told.
TEST_F(NoteEditorSave, LeavingKeepsWhatARefusalWouldDrop) {
  // Each row is saved twice: once while the person is still at the note, which refuses it, and
  // once on leaving, which must store something. `stored_title` and `stored_date` are what the
  // second save falls back to, and `told` is the toast's text.
  const struct {
    const char* name;
    bool existing;
    std::string title, body, date;
    std::string stored_title;
    core::Date stored_date;
    std::string told;
  } cases[] = {
      {"a direction mark", false, "Plan\u200E", "body", "2024-03-05", "Plan", kToday,
       "note title contains text direction characters (U+200E)"},
      {"nothing that shows", false, "\u200B\u200B", "# First line\nmore", "2024-03-05", "First line", kToday,
       "note title has no visible characters"},
      {"nothing that shows, no body line", false, "\u200B", "  ", "2024-03-05", "Untitled", kToday,
       "note title has no visible characters"},
      {"a bell and a bad date", true, "Ring\aBell", "kept", "2024-02-30", "RingBell",
       core::Date{year{2024}, month{2}, day{20}},
       "note title contains control characters (U+0007); date must be YYYY-MM-DD or 'today'; its dates are "
       "kept as "
       "they "
       "were"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    saved.clear();
    (void)testing::drain_toasts();
    ctx.existing = c.existing;
    ctx.stored = c.existing ? std::optional(stored_note()) : std::nullopt;
    // Moved away from kToday, so that the note's own date can be told from today's. In the row
    // with "2024-02-30" the stored date must come back as 2024-02-20.
    if (ctx.stored) ctx.stored->event_date = core::Date{year{2024}, month{2}, day{20}};
    ctx.title.set(c.title);
    ctx.body.set(c.body);
    ctx.date_text.set(c.date);
    ctx.dirty.set(true);
    // While the person is at the note the refusal shows and nothing is stored.
    save_from_editor(ctx, false);
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(ctx.error.get_untracked().has_value());

    // The refused save left the flag set, which is why this unforced one still acts. Refused
    // characters are taken out of the title, so "Ring\aBell" becomes "RingBell"; if nothing
    // visible remains, the body's first line is used, and then "Untitled".
    save_from_editor(ctx, false, SaveCause::Leaving);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].title, c.stored_title);
    EXPECT_EQ(saved[0].event_date, c.stored_date);
    const auto toasts = testing::drain_toasts();
    // One toast for each save, however many problems it had: the last row joins the title's and
    // the date's messages with "; ".
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, saved_as_title(c.stored_title));
    EXPECT_EQ(toasts[0].body, std::optional<std::string>(c.told));
  }
  // A title the rule takes leaves nothing to tell.
  saved.clear();
  ctx.title.set("Fine");
  // The last row left an unreadable date in the signal, which would raise a toast of its own.
  ctx.date_text.set("2024-03-05");
  ctx.dirty.set(true);
  save_from_editor(ctx, false, SaveCause::Leaving);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(testing::drain_toasts().empty());
}

TEST_F(NoteEditorSave, AutosaveHookRunsOnlyWhenOn) {
  // This copies the context, but the copy's signals are handles to the same values. That is why
  // the title and the flag set on `ctx` afterwards reach the hook.
  auto shared = std::make_shared<const NoteSaveContext>(ctx);
  ctx.title.set("T");
  ctx.dirty.set(true);
  autosave_hook(shared, false)();
  EXPECT_TRUE(saved.empty());
  autosave_hook(shared, true)();
  EXPECT_EQ(saved.size(), 1u);
  autosave_hook(shared, true)();  // clean now
  EXPECT_EQ(saved.size(), 1u);
}

TEST(NoteHandOver, WithoutASaverRaisesNotSaved) {
  // Toasts are not tied to a fixture, so what earlier tests left behind is cleared before
  // counting.
  testing::drain_toasts();
  NoteFields n;
  n.title = "T";
  n.date_text = "today";
  const core::UserEvent note = *parse_date_range(n, std::nullopt, kToday, kNow);

  // With no saver the note goes nowhere, so the caller gets false and the person gets an error
  // toast.
  EXPECT_FALSE(hand_over_note(nullptr, note));
  auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Error);
  EXPECT_EQ(toasts[0].title, "Note not saved");
  EXPECT_EQ(toasts[0].body, std::optional<std::string>("No data directory is available yet."));

  std::vector<core::UserEvent> handed;
  auto saver = std::make_shared<const std::function<void(const core::UserEvent&)>>(
      [&](const core::UserEvent& e) { handed.push_back(e); });
  // True means only that the saver was called with the note. It says nothing about the note being
  // stored, and no toast is raised.
  EXPECT_TRUE(hand_over_note(saver, note));
  EXPECT_EQ(handed, std::vector<core::UserEvent>{note});
  EXPECT_TRUE(testing::drain_toasts().empty());
}

}  // namespace note_saving_test
}  // namespace vek::app::notes
