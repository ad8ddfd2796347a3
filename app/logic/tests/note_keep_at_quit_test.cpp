// What a quit keeps of an open note dialog: the fields that Save would refuse mended so the
// text is stored, the compact editor's and quick capture's own save paths taken, and nothing
// stored for a dialog nobody typed in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/notes/keep_at_quit.h"
#include "app/logic/tests/toast_fixture.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::notes {
namespace note_keep_at_quit_test {

using namespace std::chrono;

// The day passed as today to the mending and the capture, and the day both manual clocks stand on.
// An unreadable date on a new note must therefore come out as 2024-03-05.
constexpr core::Date kToday{year{2024}, month{3}, day{5}};

// The local calendar day is read in UTC for the test's length.
struct Utc {
  // tzset makes the C library take up the changed variable. With the zone at UTC, the clocks' noon
  // falls on kToday wherever the tests run.
  Utc() {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
  }
  // The variable is removed and read again, so that tests run later in the same process are not
  // left on UTC.
  ~Utc() {
    ::unsetenv("TZ");
    ::tzset();
  }
};

// The dates are the caller's, because the mending falls back on them. Title, body and id are
// fixed, and both instants lie thirty days before kToday.
core::UserEvent stored_note(core::Date date, std::optional<core::Date> end) {
  const core::Instant then = sys_days{kToday} - days{30};
  auto made = core::UserEvent::create(core::UserEventId("ue-stored"), core::NoteScope::portfolio(), date, end,
                                      "Stored", std::string("old body"), std::nullopt, then, then);
  return *made;
}

TEST(KeepAtQuit, MendsOnlyWhatSaveWouldRefuse) {
  const core::Date feb20{year{2024}, month{2}, day{20}};
  const core::Date feb25{year{2024}, month{2}, day{25}};
  const core::UserEvent dated = stored_note(feb20, feb25);
  // Ten characters over the 120 that the cut title keeps.
  const std::string long_title(130, 'a');
  struct Case {
    const char* name;
    TypedNote typed;
    std::optional<core::UserEvent> stored;
    TypedNote expected;
  };
  // Each row reads title, body, date text, end text and range on. A refused title is replaced
  // whole, not stripped of the offending character, and "today" stays as typed because it can be
  // read. In the first stored row "nope" becomes 20 February; the typed end of 1 January lies
  // before that, so the stored 25 February is used. In the second the typed 1 March is good, but
  // both ends lie before it, so the range is turned off.
  const Case cases[] = {
      {"a note Save takes is left alone",
       {"Plan", "body", "2024-03-01", "2024-03-04", true},
       std::nullopt,
       {"Plan", "body", "2024-03-01", "2024-03-04", true}},
      {"a blank title takes the body's first line",
       {"  ", "\n# First line\nmore", "today", "", false},
       std::nullopt,
       {"First line", "\n# First line\nmore", "today", "", false}},
      {"a refused title takes the body's first line",
       {"Plan\u202E", "watch the spread", "2024-03-01", "", false},
       std::nullopt,
       {"watch the spread", "watch the spread", "2024-03-01", "", false}},
      {"a refused title over a refused line is Untitled",
       {"\u200B\u200B", "ring\a", "2024-03-01", "", false},
       std::nullopt,
       {"Untitled", "ring\a", "2024-03-01", "", false}},
      {"nothing typed anywhere is Untitled",
       {"", "", "2024-03-01", "", false},
       std::nullopt,
       {"Untitled", "", "2024-03-01", "", false}},
      {"a long title is cut as the editor cuts it",
       {long_title, "", "2024-03-01", "", false},
       std::nullopt,
       {std::string(120, 'a'), "", "2024-03-01", "", false}},
      {"a new note's bad date is today, its bad end dropped",
       {"Plan", "", "2024-02-30", "soon", true},
       std::nullopt,
       {"Plan", "", "2024-03-05", "", false}},
      {"an end before the start is dropped",
       {"Plan", "", "2024-03-04", "2024-03-01", true},
       std::nullopt,
       {"Plan", "", "2024-03-04", "", false}},
      {"a stored note keeps its own dates",
       {"Stored", "", "nope", "2024-01-01", true},
       dated,
       {"Stored", "", "2024-02-20", "2024-02-25", true}},
      {"a stored end before the typed start is dropped",
       {"Stored", "", "2024-03-01", "2024-01-01", true},
       dated,
       {"Stored", "", "2024-03-01", "", false}},
      {"a blank end is no end to mend",
       {"Plan", "", "2024-03-01", "  ", true},
       std::nullopt,
       {"Plan", "", "2024-03-01", "  ", true}},
  };
  // The day is passed in, so the mending is tested here without any clock.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mended_for_quit(c.typed, c.stored, kToday), c.expected);
  }
}

// The compact editor's state in a scope of the test's, saving into `saved`.
struct EditorAtQuit : ::testing::Test {
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }

  // The state is made without the triggers and with an empty host, so the only save in these tests
  // is the one quit makes. A test may open several editors; they all live in the one scope until
  // TearDown.
  NoteEditorState open(std::optional<core::UserEvent> note) {
    EditorSetup setup;
    setup.note = std::move(note);
    setup.defaults.date = kToday;
    setup.compact = true;
    // Counts the dialog's own save path, which a quit must leave alone. Notes stored by the quit
    // go to `saved` instead.
    setup.on_save = [this](core::UserEvent) { ++dialog_saves; };
    setup.clock = clock;
    return scope.run([&] { return make_editor_state(setup, NoteEditorHost{}); });
  }
  // True means that nothing is lost: the note was stored, or there was nothing to store. False
  // means that typed text could not be kept. `saved` takes the note to store, and `kept` the notes
  // reported as stored.
  bool quit(const NoteEditorState& st) {
    return keep_editor_at_quit(
        st, [this](core::UserEvent n) { saved.push_back(std::move(n)); },
        [this](const core::UserEvent& n) { kept.push_back(n); });
  }

  Utc utc;
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>(
      time_point_cast<system_clock::duration>(sys_days{kToday} + hours{12}));
  reactive::Scope scope;
  std::vector<core::UserEvent> saved;
  std::vector<core::UserEvent> kept;
  int dialog_saves = 0;
};

TEST_F(EditorAtQuit, StoresWhatWasTypedUnderTheNameSaveTakes) {
  const NoteEditorState untouched = open(std::nullopt);
  EXPECT_TRUE(quit(untouched));
  EXPECT_TRUE(saved.empty()) << "nothing typed, nothing made";

  const NoteEditorState st = open(std::nullopt);
  // The direction mark in the title makes Save refuse it, so the body's line becomes the name.
  // There is no month 13, so the date falls back to the clock's local day.
  st.save->title.set("Margin\u202E idea");
  st.save->body.set("watch the spread");
  st.save->date_text.set("2024-13-01");
  EXPECT_TRUE(quit(st));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].title, "watch the spread");
  EXPECT_EQ(saved[0].body, std::optional<std::string>("watch the spread"));
  EXPECT_EQ(saved[0].event_date, kToday);
  EXPECT_EQ(saved[0].id, st.save->note_id);
  EXPECT_EQ(kept, saved) << "the next start is told of the note stored";
  EXPECT_EQ(dialog_saves, 0) << "the dialog's own save closes it on a later turn, which a quit never has";

  // A stored note edited in the dialog is stored again under its own id; opened and left, it
  // is not.
  saved.clear();
  const NoteEditorState left = open(stored_note(kToday, std::nullopt));
  EXPECT_TRUE(quit(left));
  EXPECT_TRUE(saved.empty());
  const NoteEditorState edited = open(stored_note(kToday, std::nullopt));
  // One changed field is enough to store the note again. Its title was not touched and is good, so
  // it stays "Stored" and does not turn into the new body text.
  edited.save->body.set("old body, and more");
  EXPECT_TRUE(quit(edited));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].id.str(), "ue-stored");
  EXPECT_EQ(saved[0].title, "Stored");
}

TEST_F(EditorAtQuit, ABlankNewNoteOrOneNoMendingSavesIsNotStored) {
  const NoteEditorState blank = open(std::nullopt);
  blank.save->title.set("   ");  // typed, then wiped
  // Spaces in the title and a range switched on both differ from the opening state, but neither is
  // text worth a note. The quit still reports success, as nothing is lost.
  blank.save->has_end_date.set(true);
  EXPECT_TRUE(quit(blank));
  EXPECT_TRUE(saved.empty());

  const NoteEditorState too_long = open(std::nullopt);
  too_long.save->title.set("Huge");
  // One character over the limit. Titles and dates are mended, but a body is not cut short to fit,
  // so the note is refused and not stored in part.
  too_long.save->body.set(std::string(core::UserEvent::kMaxBodyChars + 1, 'x'));
  EXPECT_FALSE(quit(too_long)) << "refused, and said so on the error line";
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(kept.empty());
  EXPECT_TRUE(too_long.save->error.get_untracked().has_value());
}

struct CaptureAtQuit : ::testing::Test {
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      // A request in the signal is what marks the capture dialog as open; the first test checks
      // that a quit leaves it there.
      host.request = reactive::create_signal(std::optional(state::QuickCaptureRequest{}));
      capture = make_quick_capture({}, kToday);
    });
    // Looks up the fixture's saver at each call and does not hold on to the first one, so a test
    // can take it away after SetUp.
    host.saver = [this]() -> NoteSaver { return saver; };
    host.clock = clock;
    (void)testing::drain_toasts();
  }
  void TearDown() override { scope.dispose(); }
  // Returns the same answer as the editor's quit, but the note goes out through the host's saver,
  // so only the report of what was kept is passed in here.
  bool quit() {
    return keep_capture_at_quit(capture, host, [this](const core::UserEvent& n) { kept.push_back(n); });
  }

  Utc utc;
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>(
      time_point_cast<system_clock::duration>(sys_days{kToday} + hours{12}));
  reactive::Scope scope;
  QuickCaptureHost host;
  QuickCapture capture;
  std::vector<core::UserEvent> saved;
  std::vector<core::UserEvent> kept;
  // Held through a shared pointer so that it can also be null, which stands for a host with
  // nowhere to save.
  NoteSaver saver = std::make_shared<const std::function<void(const core::UserEvent&)>>(
      [this](const core::UserEvent& n) { saved.push_back(n); });
};

TEST_F(CaptureAtQuit, StoresTheTypedNoteAndLeavesTheDialogAsItIs) {
  EXPECT_TRUE(quit());
  EXPECT_TRUE(saved.empty()) << "nothing typed, nothing made";
  // The date differs from the one the capture opened with, yet title and body are still empty.
  // This quit must behave like the one before it.
  capture.date_text.set("2024-03-01");
  EXPECT_TRUE(quit());
  EXPECT_TRUE(saved.empty()) << "a date alone is no note";

  // The heading mark is not part of the name taken from this line. The date set next cannot be
  // read, so the note is dated today and not 1 March, the last good date typed.
  capture.body.set("# Buy the dip\nif it comes");
  capture.date_text.set("someday");
  EXPECT_TRUE(quit());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].title, "Buy the dip") << "an empty title takes the body's first line";
  EXPECT_EQ(saved[0].event_date, kToday);
  EXPECT_EQ(kept, saved);
  EXPECT_TRUE(host.request.get_untracked().has_value()) << "the window goes with the dialog";
}

TEST_F(CaptureAtQuit, WithoutASaverNothingIsToldAsKept) {
  // The note has a title and would be stored, so the missing saver is the only reason for the
  // false result. Nothing may be reported as kept, or the next start would be told of a note that
  // was not stored.
  saver = nullptr;
  capture.title.set("Plan");
  EXPECT_FALSE(quit());
  EXPECT_TRUE(kept.empty());
}

}  // namespace note_keep_at_quit_test
}  // namespace vek::app::notes
