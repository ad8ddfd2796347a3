// The note editor panel without a display: the fields it opens with, the properties
// summary, the full layout's margins and wrap width, when it saves (on a timed fake
// scheduler), and the properties' small decisions and looks.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/notes/body_editor.h"
#include "app/logic/pages/notes/discard_question.h"
#include "app/logic/pages/notes/editor/editor_styles.h"
#include "app/logic/pages/notes/editor/editor_triggers.h"
#include "app/logic/pages/notes/editor/note_editor.h"
#include "app/logic/pages/notes/editor/properties.h"
#include "app/logic/pages/notes/note_dates.h"
#include "app/logic/support/panic_hook.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::notes {
namespace note_editor_test {

using namespace std::chrono;
using core::NoteLinkTarget;

// Every date in these tests is fixed against this day, so expected texts such as "2024-03-05" hold
// whenever the tests run. It is the default date of a new note, and kNow puts the manual clock on
// the same day.
constexpr core::Date kToday{year{2024}, month{3}, day{5}};
// Noon UTC keeps the local calendar day at 5 March in time zones less than twelve hours from UTC
// on either side.
const core::Instant kNow = sys_days{kToday} + hours{12};

// Runs each callback once the test has moved time past its delay, in due order.
class TimedScheduler final : public animation::Scheduler {
 public:
  // The due time is fixed here, counted from the scheduler's own time. Nothing runs in this call,
  // not even with a zero delay: a callback waits for the next advance.
  void schedule_once(milliseconds delay, std::function<void()> fn) override {
    pending_.push_back({now_ + delay, std::move(fn)});
  }
  // Runs what falls due within the step, one callback at a time, searching again after each
  // because a callback may schedule another. One added during the step runs in the same call if it
  // is due by `until`, and otherwise waits for a later step.
  void advance(milliseconds step) {
    const milliseconds until = now_ + step;
    for (;;) {
      // Looks for the earliest due entry. The strict comparison lets the first one found win a
      // tie, so callbacks due at the same moment run in the order they were scheduled.
      auto next = pending_.end();
      for (auto it = pending_.begin(); it != pending_.end(); ++it)
        if (it->due <= until && (next == pending_.end() || it->due < next->due)) next = it;
      if (next == pending_.end()) break;
      // Time moves to the callback's own due time before it runs, so a delay it asks for counts
      // from there and not from the end of the step.
      now_ = next->due;
      // The callback is moved out and its entry erased before the call. It may call schedule_once,
      // whose push_back can move the vector's storage and would leave `next` pointing nowhere.
      auto fn = std::move(next->fn);
      pending_.erase(next);
      fn();
    }
    // The loop leaves time at the last callback that ran, or unmoved if none did. This adds the
    // rest of the step, so 500 ms and then 799 ms really make 1299 ms.
    now_ = until;
  }
  // What never ran: the timers hold their editor's save record, which holds this scheduler.
  void drop() { pending_.clear(); }

 private:
  struct Pending {
    // A point on the same scale as now_, not a remaining delay, so waiting entries need no update
    // as time moves.
    milliseconds due;
    std::function<void()> fn;
  };
  milliseconds now_{0};
  // Kept in the order of scheduling, not of due time; advance does the ordering.
  std::vector<Pending> pending_;
};

// A portfolio note running from 1 to 5 March, with both of its instants thirty days before kToday,
// on 4 February. Only the colour text varies between tests.
static core::UserEvent stored_note(std::optional<std::string> color = std::nullopt) {
  auto made = core::UserEvent::create(
      core::UserEventId("ue-stored"), core::NoteScope::portfolio(), core::Date{year{2024}, month{3}, day{1}},
      core::Date{year{2024}, month{3}, day{5}}, "Stored", std::string("Body"), std::move(color),
      sys_days{kToday} - days{30}, sys_days{kToday} - days{30});
  // The result is dereferenced without a check, so the values above, and any colour a test passes,
  // must be ones that create accepts.
  return *made;
}

TEST(NoteEditorFields, InitialValuesTable) {
  const NoteLinkTarget aapl = NoteLinkTarget::security(core::SecurityId("AAPL"));
  NewNoteDefaults fresh;
  fresh.date = kToday;
  // Starts as a copy of `fresh`, so both share the date and differ only in the fields set below.
  NewNoteDefaults linked = fresh;
  linked.links = std::vector{aapl};
  linked.title = "Idea";
  linked.body = "Draft";
  linked.end_date = core::Date{year{2024}, month{3}, day{9}};

  core::UserEvent teal = stored_note("teal");
  // create takes no links, so they are set on the finished note. Without this the note would read
  // its portfolio scope as its link, as the third case shows.
  teal.links = {aapl};
  struct Case {
    const char* name;
    std::optional<core::UserEvent> note;
    NewNoteDefaults defaults;
    InitialFields want;
  };
  // The wanted values run title, body, date text, end text, range on, colour and links. The first
  // stored case is given the `linked` defaults on purpose: "Idea", "Draft" and the AAPL link must
  // not leak into a note that has its own values. The colour key "teal" comes back as index 4.
  const Case cases[] = {
      {"new note: today, the portfolio link, Auto",
       std::nullopt,
       fresh,
       {"", "", "2024-03-05", "", false, std::nullopt, {NoteLinkTarget::portfolio()}, {}}},
      {"new note with its title, body, links and an end date",
       std::nullopt,
       linked,
       {"Idea", "Draft", "2024-03-05", "2024-03-09", true, std::nullopt, {aapl}, {}}},
      {"stored note: an unknown colour text is Auto, no links read its scope",
       stored_note("#ff00aa"),
       linked,
       {"Stored", "Body", "2024-03-01", "2024-03-05", true, std::nullopt, {NoteLinkTarget::portfolio()}, {}}},
      {"stored note with a colour key and its own links",
       teal,
       fresh,
       {"Stored", "Body", "2024-03-01", "2024-03-05", true, uint8_t{4}, {aapl}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(initial_fields(c.note, c.defaults), c.want);
  }
}

TEST(NoteEditorFields, SummaryTexts) {
  const std::vector links{NoteLinkTarget::security(core::SecurityId("AAPL")), NoteLinkTarget::portfolio()};
  const std::vector tag_link{NoteLinkTarget::tag(core::TagId("t1")),
                             NoteLinkTarget::account(core::AccountId("a1"))};
  const std::vector<std::pair<std::string, std::string>> accounts{{"a1", "Brokerage"}};
  // Dates, links and the attachment count are joined by a spaced middle dot. A part with nothing
  // to say is left out along with its separator, which is why the later calls with no links or no
  // attachments show no stray dots.
  EXPECT_EQ(properties_summary("2024-03-01", "2024-03-05", true, links, {}, {}, 2),
            "2024-03-01 \u2192 2024-03-05  \u00b7  AAPL, Portfolio  \u00b7  2 attachments");
  // The range on with a blank end date shows the date alone; one attachment has no "s".
  EXPECT_EQ(properties_summary("2024-03-01", "   ", true, {}, {}, {}, 1), "2024-03-01  \u00b7  1 attachment");
  // The range off hides a typed end date.
  EXPECT_EQ(properties_summary("today", "2024-03-05", false, {}, {}, {}, 0), "today");
  // The account id a1 is found in the list and shown by its name, Brokerage. No name is given for
  // the tag, so its id t1 stands in.
  EXPECT_EQ(properties_summary("2024-03-01", "", false, tag_link, {}, accounts, 3),
            "2024-03-01  \u00b7  t1, Brokerage  \u00b7  3 attachments");
  EXPECT_EQ(disclosure_arrow(true), "\u25be");
  EXPECT_EQ(disclosure_arrow(false), "\u25b8");
}

TEST(NoteEditorFields, LayoutNumbers) {
  struct Case {
    double width;
    std::optional<bool> readable;  // none: the host has no switch
    BodyPadding padding;
    std::optional<double> wrap;
  };
  // Readable text is at most 804 wide and centred: at 1200 the side padding is (1200 - 804) / 2 =
  // 198. Narrower panels keep 28 a side, so 700 leaves 700 - 56 = 644. At 50 the padding alone is
  // wider than the panel, and no wrap width is given. With the readable width off there is no
  // wrap, and the second padding number becomes 28.
  const Case cases[] = {
      {1200, true, {198, 0}, 804},           {700, true, {28, 0}, 644},
      {50, true, {28, 0}, std::nullopt},     {1200, std::nullopt, {198, 0}, 804},
      {1200, false, {28, 28}, std::nullopt}, {0, true, {28, 0}, std::nullopt},  // not measured yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // A host without the switch is laid out as readable, so its row must match the row for `true`
    // in both padding and wrap width.
    EXPECT_EQ(body_padding(c.width, c.readable.value_or(true)), c.padding);
    EXPECT_EQ(editor_wrap_width(c.readable, c.width), c.wrap);
  }
  // The header's 860 is the text's 804 plus 28 on each side, which lines the two columns up.
  EXPECT_EQ(header_max_width(true), 860);
  EXPECT_EQ(header_max_width(false), std::nullopt);
}

// One editor in a scope the test owns, on the timed scheduler.
struct NoteEditorTriggers : ::testing::Test {
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
    // The signals are made in the outer scope and not the editor's, so they stand in for the page:
    // they are there before the editor opens and can be read after it is disposed.
    scope.run([&] {
      status = reactive::create_signal(status::SaveStatus{});
      command = reactive::create_signal(std::optional<NoteEditorCommand>());
      view = reactive::create_signal(state::View::Notes);
      live = reactive::create_signal(std::string());
    });
  }
  void TearDown() override {
    // The editor goes before the scope it is a child of. The check covers tests that disposed of
    // it themselves and those that opened no editor through this fixture.
    if (editor.is_alive()) editor.dispose();
    scope.dispose();
    scheduler->drop();
  }

  // The notes page's host (autosave on) unless `compact` or `page` says otherwise.
  NoteEditorState open(std::optional<core::UserEvent> note, bool compact = false, bool page = true) {
    EditorSetup setup;
    setup.note = std::move(note);
    setup.defaults.date = kToday;
    setup.compact = compact;
    // Each save adds an entry, even for the same note, so the size of `saved` counts saves and not
    // notes.
    setup.on_save = [this](core::UserEvent e) { saved.push_back(std::move(e)); };
    setup.scheduler = scheduler;
    setup.clock = clock;
    NoteEditorHost host;
    // Without the page the host stays at its defaults, with no signals lent and autosave not
    // turned on.
    if (page) {
      host.save_status = status;
      host.command = command;
      host.current_view = view;
      host.live_title = live;
      host.autosave = true;
    }
    // Opening a second editor in one test replaces this handle. TearDown then disposes the later
    // one by name and leaves the earlier one to the outer scope.
    editor = scope.child();
    // The state and its triggers are made in the same scope, so disposing of the editor ends both.
    // The state comes first because the triggers are installed on it.
    return editor.run([&] {
      NoteEditorState st = make_editor_state(setup, host);
      install_save_triggers(st, host);
      return st;
    });
  }

  reactive::Scope scope;
  reactive::Scope editor;
  reactive::Signal<status::SaveStatus> status;
  CommandSignal command;
  reactive::Signal<state::View> view;
  reactive::Signal<std::string> live;
  std::vector<core::UserEvent> saved;
  std::shared_ptr<TimedScheduler> scheduler = std::make_shared<TimedScheduler>();
  // Advancing the scheduler does not move this clock: timers run on the one, while "today" is read
  // from the other, which stays at kNow.
  std::shared_ptr<data::ManualClock> clock =
      std::make_shared<data::ManualClock>(time_point_cast<system_clock::duration>(kNow));
};

// The edits fall at 0, 500 and 1000 ms, and the wait is 800 ms from the last one. The moments 800
// and 1300, when the first two edits would have saved, pass without a save; at 1799 there is still
// none, and at 1800 there is one.
TEST_F(NoteEditorTriggers, KeysHalfASecondApartSaveOnceAfterTheLast) {
  const NoteEditorState st = open(std::nullopt);
  st.save->body.set("a");
  scheduler->advance(500ms);
  st.save->body.set("ab");
  scheduler->advance(500ms);
  st.save->body.set("abc");
  scheduler->advance(799ms);
  EXPECT_TRUE(saved.empty());
  scheduler->advance(1ms);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].body, std::optional<std::string>("abc"));
  // No title was typed, so the note is stored under the body's first line.
  EXPECT_EQ(saved[0].title, "abc");
  // A new note has its id from the moment it is opened, and the save uses that one instead of
  // making another.
  EXPECT_EQ(saved[0].id, st.save->note_id);
  EXPECT_FALSE(st.save->dirty.get_untracked());
  // The note has been handed over and is no longer dirty, yet the status still reads Saving. It
  // turns to Saved 220 ms later, naming the note by its stored title.
  EXPECT_EQ(status.get_untracked().phase, status::SaveStatus::Phase::Saving);
  scheduler->advance(220ms);
  EXPECT_EQ(status.get_untracked().phase, status::SaveStatus::Phase::Saved);
  EXPECT_EQ(status.get_untracked().detail, "abc.md");
  // Long enough for any timer left over from the earlier edits to come due, and none of them saves
  // again.
  scheduler->advance(5s);
  EXPECT_EQ(saved.size(), 1u);
}

TEST_F(NoteEditorTriggers, TheLiveTitleFollowsFromTheFirstRun) {
  const NoteEditorState st = open(stored_note());
  // SetUp left this signal empty, so the text can only have come from opening the editor. Writing
  // it does not count as an edit.
  EXPECT_EQ(live.get_untracked(), "Stored");
  EXPECT_FALSE(st.save->dirty.get_untracked());
  st.save->title.set("Renamed");
  EXPECT_EQ(live.get_untracked(), "Renamed");
  EXPECT_TRUE(st.save->dirty.get_untracked());
  // Emptied, the title is the one the note is stored, listed and named under: the body's
  // first written line, without its markup; none while the body has no line either.
  st.save->body.set("\n  **Q3 thesis** still holds\nmore");
  // The title is blank though not empty, and that is enough for the body to supply one. The body's
  // empty first line is skipped, and the indent and the asterisks are dropped.
  st.save->title.set("  ");
  EXPECT_EQ(live.get_untracked(), "Q3 thesis still holds");
  EXPECT_EQ(live.get_untracked(),
            title_to_store(st.save->title.get_untracked(), st.save->body.get_untracked()));
  // With no written line to fall back on, the typed title is shown as it stands, its two spaces
  // included.
  st.save->body.set("");
  EXPECT_EQ(live.get_untracked(), "  ");
}

TEST_F(NoteEditorTriggers, AnUntouchedNewNoteNeverSaves) {
  const NoteEditorState st = open(std::nullopt);
  // Properties alone do not make a blank note worth storing.
  st.save->links.set({NoteLinkTarget::portfolio()});
  // The ways a note saves by itself are tried in turn: the timer, whose 800 ms have passed after
  // this step, then the removal handler, then leaving Notes.
  scheduler->advance(1s);
  autosave_hook(st.save, st.autosave)();  // the removal handler
  view.set(state::View::Holdings);
  EXPECT_TRUE(saved.empty());
  EXPECT_FALSE(st.save->dirty.get_untracked());
  EXPECT_EQ(status.get_untracked().phase, status::SaveStatus::Phase::Idle);
}

TEST_F(NoteEditorTriggers, LeavingNotesSavesAnEditOnce) {
  const NoteEditorState st = open(stored_note());
  view.set(state::View::Holdings);
  EXPECT_TRUE(saved.empty());  // nothing edited
  // Coming back to Notes is not leaving it, and the edit below has to be made while the view is
  // Notes for the next change to save it.
  view.set(state::View::Notes);
  st.save->body.set("Changed");
  // Leaving saves at once; the scheduler has not moved since the edit, so this cannot be the
  // timer's save.
  view.set(state::View::Overview);
  ASSERT_EQ(saved.size(), 1u);
  view.set(state::View::Holdings);  // not from Notes
  scheduler->advance(1s);           // the timer finds the note saved
  EXPECT_EQ(saved.size(), 1u);
}

TEST_F(NoteEditorTriggers, CommandsActOncePerSequence) {
  command.set(NoteEditorCommand{7, NoteEditorCommand::Save});  // there before the editor
  // A command already in the signal at opening counts as handled. Otherwise an editor opened after
  // a Save would repeat it; setting number 7 again below does nothing either.
  const NoteEditorState st = open(stored_note());
  EXPECT_TRUE(saved.empty());
  command.set(NoteEditorCommand{7, NoteEditorCommand::Save});
  EXPECT_TRUE(saved.empty());
  command.set(NoteEditorCommand{8, NoteEditorCommand::Save});
  EXPECT_EQ(saved.size(), 1u);  // forced: nothing was edited
  command.set(NoteEditorCommand{8, NoteEditorCommand::Save});
  // Clearing the signal does not clear the memory of the last number handled, so 8 is still old
  // when it comes back.
  command.set(std::nullopt);
  command.set(NoteEditorCommand{8, NoteEditorCommand::Save});
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_FALSE(st.properties_open.get_untracked());
  // Adding a link opens the properties as well as the picker, since the properties were closed
  // until now.
  command.set(NoteEditorCommand{9, NoteEditorCommand::AddLink});
  EXPECT_TRUE(st.properties_open.get_untracked());
  EXPECT_TRUE(st.link_picker_open.get_untracked());
  // The number 10 is new, so it is the kind 9 alone that makes this command do nothing.
  command.set(NoteEditorCommand{10, 9});  // unknown kinds do nothing
  EXPECT_EQ(saved.size(), 1u);
}

// What closing the dialog would drop: any field changed from what it opened with, a field
// typed back to its first value dropping nothing; a second close request while asking keeps
// the person editing.
TEST_F(NoteEditorTriggers, EditedSinceOpenIsWhatAClosingWouldDrop) {
  const NoteEditorState fresh = open(std::nullopt, /*compact=*/true);
  EXPECT_FALSE(edited_since_open(fresh)) << "the links and date it opened with drop nothing";
  fresh.save->title.set("Margin");
  EXPECT_TRUE(edited_since_open(fresh));
  fresh.save->title.set("");
  EXPECT_FALSE(edited_since_open(fresh)) << "typed back to nothing";
  // A colour is enough to count as an edit here, with title and body both empty.
  fresh.save->color.set(uint8_t{2});
  EXPECT_TRUE(edited_since_open(fresh));

  const NoteEditorState stored = open(stored_note(), /*compact=*/true);
  EXPECT_FALSE(edited_since_open(stored));
  stored.save->body.set("Edited");
  EXPECT_TRUE(edited_since_open(stored));

  // The first argument says whether closing would drop something, the second whether the question
  // is already showing. Once it shows, the first no longer matters.
  EXPECT_EQ(close_step(false, false), CloseStep::Close);
  EXPECT_EQ(close_step(true, false), CloseStep::Ask);
  EXPECT_EQ(close_step(true, true), CloseStep::KeepEditing);
  EXPECT_EQ(close_step(false, true), CloseStep::KeepEditing) << "the question is answered, not skipped";
}

TEST_F(NoteEditorTriggers, CompactNeverSavesByItselfSaveAlwaysDoes) {
  const NoteEditorState st = open(stored_note(), /*compact=*/true);
  // The host asked for autosave, but a compact editor turns it off whatever the host says.
  EXPECT_FALSE(st.autosave);
  st.save->body.set("Edited");
  // From here each trigger that would save on the page is tried on a real edit: the timer, the
  // removal handler, focus loss, leaving Notes and the Save command.
  scheduler->advance(2s);
  autosave_hook(st.save, st.autosave)();
  EXPECT_EQ(body_focus_lost(st), components::EventFlow::Continue);
  view.set(state::View::Holdings);
  command.set(NoteEditorCommand{1, NoteEditorCommand::Save});
  EXPECT_TRUE(saved.empty());
  save_now(st);
  // save_now does not ask whether anything changed, so the second call stores the same note again
  // and the count is two.
  save_now(st);
  EXPECT_EQ(saved.size(), 2u);
}

TEST_F(NoteEditorTriggers, BodyFocusLossSavesUnderAutosaveAndGoesOn) {
  const NoteEditorState st = open(stored_note());
  EXPECT_EQ(body_focus_lost(st), components::EventFlow::Continue);
  EXPECT_TRUE(saved.empty());  // not edited
  st.save->body.set("Edited");
  // The answer is Continue whether or not a save was made, so the focus change still reaches
  // whatever else handles it. The save needs no timer to run.
  EXPECT_EQ(body_focus_lost(st), components::EventFlow::Continue);
  EXPECT_EQ(saved.size(), 1u);
}

TEST_F(NoteEditorTriggers, ABlankNewNoteShowsNoErrorOnSave) {
  const NoteEditorState st = open(std::nullopt, /*compact=*/true, /*page=*/false);
  // With title and body blank there is no note to refuse, so the bad date is not reported. Once a
  // title is typed the same date gives the date message, and a date that can be read clears it and
  // saves.
  st.save->date_text.set("not a date");
  save_now(st);
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(st.save->error.get_untracked(), std::nullopt);
  st.save->title.set("Now with a title");
  save_now(st);
  EXPECT_EQ(st.save->error.get_untracked(), std::optional<std::string>(std::string(kDateMessage)));
  st.save->date_text.set("today");
  save_now(st);
  EXPECT_EQ(st.save->error.get_untracked(), std::nullopt);
  ASSERT_EQ(saved.size(), 1u);
  // Compared with the local day of the manual clock and not with kToday, so the test also holds in
  // a zone where noon UTC falls on another day.
  EXPECT_EQ(saved[0].event_date, data::local_calendar_date(clock->wall()));
}

TEST_F(NoteEditorTriggers, ATimerAfterThePanelWentDoesNothing) {
  const NoteEditorState st = open(stored_note());
  st.save->body.set("Edited");
  autosave_hook(st.save, st.autosave)();  // the removal handler saves first
  editor.dispose();
  // The timer started by the edit is still waiting in the scheduler and comes due at 800 ms, after
  // the editor's scope has gone. The one save counted is the removal handler's.
  scheduler->advance(1s);
  EXPECT_EQ(saved.size(), 1u);
}

TEST_F(NoteEditorTriggers, HostSignalsAreSharedOwnOnesStartClosed) {
  reactive::Signal<bool> open_box;
  scope.run([&] { open_box = reactive::create_signal(true); });
  NoteEditorHost host;
  host.properties_open = open_box;
  EditorSetup setup;
  setup.defaults.date = kToday;
  // No save callback, scheduler or clock is set: this test neither saves nor installs the
  // triggers, and the state can be made without them.
  const NoteEditorState lent = scope.run([&] { return make_editor_state(setup, host); });
  EXPECT_TRUE(lent.properties_open.get_untracked());
  // Written through the editor and read back through the host's own signal, which shows that the
  // two are one signal and not a copy.
  lent.properties_open.set(false);
  EXPECT_FALSE(open_box.get_untracked());
  const NoteEditorState own = scope.run([&] { return make_editor_state(setup, NoteEditorHost{}); });
  EXPECT_FALSE(own.properties_open.get_untracked());
  EXPECT_FALSE(own.link_picker_open.get_untracked());
  EXPECT_NE(own.save->note_id, lent.save->note_id);  // each new note its own id
}

TEST(NoteProperties, LinkPopoverStepsAndClose) {
  // The first argument is whether the popover is wanted, the second whether it is showing. Only a
  // difference between them calls for a step.
  EXPECT_EQ(link_popover_step(true, false), PopoverStep::Open);
  EXPECT_EQ(link_popover_step(false, true), PopoverStep::Close);
  EXPECT_EQ(link_popover_step(true, true), PopoverStep::Keep);
  EXPECT_EQ(link_popover_step(false, false), PopoverStep::Keep);

  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    auto wanted = reactive::create_signal(false);

    // "+ Add property" only opens.
    auto props = reactive::create_signal(true);
    // The properties are already open, so a toggle would close them here.
    open_properties_for_link(props, wanted);
    EXPECT_TRUE(props.get_untracked());
    EXPECT_TRUE(wanted.get_untracked());

    auto color = reactive::create_signal(std::optional<uint8_t>());
    set_note_color(color, 4);
    set_note_color(color, 4);  // no toggling off
    EXPECT_EQ(color.get_untracked(), std::optional<uint8_t>(4));
    // Indexes run from 0 to 7. One past the end is ignored, and the earlier choice of 4 stays
    // instead of being cleared.
    set_note_color(color, 8);  // no ninth colour
    EXPECT_EQ(color.get_untracked(), std::optional<uint8_t>(4));
    clear_note_color(color);
    EXPECT_EQ(color.get_untracked(), std::nullopt);
  });
  scope.dispose();
}

TEST(NoteProperties, LooksThatFollowTheirState) {
  using core::theme::ThemeToken;
  const auto accent = theme::color(ThemeToken::TextAccent);
  const auto subtle = theme::color(ThemeToken::BorderSubtle);
  EXPECT_EQ(link_button_style(true).border_top.color, accent);
  EXPECT_EQ(link_button_style(false).border_top.color, subtle);
  // Only the chosen swatch carries the 2 px ring in the theme's own TextPrimary.
  const auto primary = theme::direct_color(ThemeToken::TextPrimary);
  EXPECT_EQ(swatch_style(4, true).border_top.width, 2);
  EXPECT_EQ(swatch_style(4, true).border_top.color, primary);
  // The width is unset rather than zero for a swatch that is not chosen; its ring appears only
  // under the pointer, at the same 2 px.
  EXPECT_FALSE(swatch_style(4, false).border_top.width);
  EXPECT_EQ(swatch_style(4, false).hover->border_top.width, 2);
  EXPECT_EQ(auto_swatch_style(true).border_top.width, 2);
  // Unlike the coloured swatches, Auto keeps a thin border when it is not chosen, and choosing it
  // widens that from 1 to 2.
  EXPECT_EQ(auto_swatch_style(false).border_top.width, 1);
  EXPECT_EQ(auto_swatch_style(false).border_top.color, theme::color(ThemeToken::BorderStrong));
  EXPECT_EQ(compact_swatch_style(0, false).width, theme::Length::px(18));
  EXPECT_EQ(colour_dot_style(std::nullopt).background, theme::color(ThemeToken::EventNote));
  EXPECT_EQ(range_toggle_style(true).color, accent);
  EXPECT_EQ(range_toggle_style(false).color, theme::color(ThemeToken::TextSecondary));
  EXPECT_EQ(url_line_style(false).display, theme::Display::None);
  // Showing the line means leaving display unset, not naming another value, so the element's usual
  // layout applies.
  EXPECT_FALSE(url_line_style(true).display);
  EXPECT_EQ(url_line_style(true).padding.left, 150);
  EXPECT_FALSE(header_column_style(false).max_width);
  // The same 860 that header_max_width gives; the two must change together.
  EXPECT_EQ(header_column_style(true).max_width, theme::Length::px(860));
  EXPECT_EQ(add_property_hint(), "Ctrl+Shift+A");
  EXPECT_EQ(add_link_hint(), "Ctrl+L");
}

}  // namespace note_editor_test
}  // namespace vek::app::notes
