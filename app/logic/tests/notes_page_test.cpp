// The notes page's logic: header and status texts, which copy of the note the centre uses and
// which view it shows, the bindings over the note state, the settings written back and the
// save clock.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/notes/outside_edit.h"
#include "app/logic/pages/notes/page/centre.h"
#include "app/logic/pages/notes/page/page_texts.h"
#include "app/logic/pages/notes/page/page_trackers.h"
#include "app/logic/support/config/config.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "core/config/readers.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::notes {
namespace notes_page_test {

using namespace std::chrono;
using Phase = status::SaveStatus::Phase;

core::Instant at(int seconds) {
  return sys_days{year{2025} / 3 / 1} + hours{12} + std::chrono::seconds{seconds};
}

core::UserEvent note(const char* id, int updated) {
  core::UserEvent n;
  n.id = core::UserEventId(id);
  n.title = std::string("Note ") + id;
  n.updated_at = at(updated);
  return n;
}

TEST(NotesPageTexts, HeaderTitleAndPath) {
  EXPECT_EQ(header_title_text("   "), "Untitled");
  EXPECT_EQ(header_title_text(""), "Untitled");
  EXPECT_EQ(header_title_text("  Plan "), "  Plan ");
  EXPECT_EQ(header_path_text("Plan"), "notes/Plan.md");
  EXPECT_EQ(header_path_text(" \t"), "");
  EXPECT_EQ(editing_mode_text(true), "Reading view");
  EXPECT_EQ(editing_mode_text(false), "Live preview");
  EXPECT_EQ(readable_width_hint(true), "on");
  EXPECT_EQ(readable_width_hint(false), "off");
}

TEST(NotesPageTexts, SaveStatusByAge) {
  const core::Instant now = at(10'000);
  const auto saved = [&](int ago) {
    return status::SaveStatus{Phase::Saved, "Plan.md", now - std::chrono::seconds(ago)};
  };
  struct Case {
    status::SaveStatus status;
    const char* text;
  };
  const Case cases[] = {
      {{}, ""},
      {{Phase::Saving, "", std::nullopt}, "Saving\u2026"},
      {saved(0), "Saved 0 s ago"},
      {saved(59), "Saved 59 s ago"},
      {saved(60), "Saved 1 min ago"},
      {saved(3599), "Saved 59 min ago"},
      {saved(3600), "Saved \u00b7 Plan.md"},
      {saved(-30), "Saved 0 s ago"},  // the clock went back
  };
  for (const Case& c : cases) EXPECT_EQ(save_status_text(c.status, now), c.text) << c.text;
}

TEST(NotesPageTexts, StatusPathWritesTheHomeFolderAsTilde) {
  struct Case {
    std::optional<std::filesystem::path> vault;
    std::optional<std::string> home;
    const char* text;
  };
  const Case cases[] = {
      {std::filesystem::path("/home/u/notes"), std::string("/home/u"), "~/notes/Plan.md"},
      {std::filesystem::path("/home/u/notes"), std::string("/home/u/"), "~/notes/Plan.md"},
      // Only a whole folder name is the home folder.
      {std::filesystem::path("/home/u2/notes"), std::string("/home/u"), "/home/u2/notes/Plan.md"},
      {std::filesystem::path("/home/u/notes"), std::string(""), "/home/u/notes/Plan.md"},
      {std::filesystem::path("/home/u/notes"), std::nullopt, "/home/u/notes/Plan.md"},
      {std::nullopt, std::string("/home/u"), "Plan.md"},
  };
  for (const Case& c : cases) EXPECT_EQ(status_path_text("Plan", c.vault, c.home), c.text) << c.text;
  EXPECT_EQ(status_path_text("  ", std::filesystem::path("/home/u/notes"), std::string("/home/u")), "");
}

TEST(NotesPageCentre, WhichCopyAndWhichView) {
  const std::vector<core::UserEvent> listed{note("a", 10), note("b", 20)};
  CentreKey key;
  EXPECT_FALSE(resolve_centre_note(key, listed, std::nullopt).note);
  key.selected = core::UserEventId("b");
  EXPECT_EQ(resolve_centre_note(key, listed, std::nullopt).note->updated_at, at(20));

  struct Case {
    const char* id;
    int snapshot_updated;
    int expect_updated;
    bool drop;
  };
  const Case cases[] = {
      {"b", 21, 21, false},  // the saved copy is newer than the list's
      {"b", 20, 20, true},   // the list caught up: its copy, and the snapshot goes
      {"c", 5, 5, false},    // a new note the list does not hold yet
  };
  for (const Case& c : cases) {
    key.selected = core::UserEventId(c.id);
    const CentreNote got = resolve_centre_note(key, listed, note(c.id, c.snapshot_updated));
    ASSERT_TRUE(got.note) << c.id;
    EXPECT_EQ(got.note->updated_at, at(c.expect_updated)) << c.id;
    EXPECT_EQ(got.drop_snapshot, c.drop) << c.id;
  }
  key.selected = core::UserEventId("gone");
  EXPECT_FALSE(resolve_centre_note(key, listed, note("b", 30)).note);

  EXPECT_EQ(choose_centre_view(false, false, true), CentreView::Empty);
  EXPECT_EQ(choose_centre_view(false, true, true), CentreView::NewNote);
  EXPECT_EQ(choose_centre_view(true, true, true), CentreView::Editor);  // reading kept off while composing
  EXPECT_EQ(choose_centre_view(true, false, false), CentreView::Editor);
  EXPECT_EQ(choose_centre_view(true, false, true), CentreView::Reading);

  const core::UserEvent& b = listed[1];
  ASSERT_EQ(b.id, core::UserEventId("b"));
  EXPECT_EQ(open_note_change(note("b", 20), true, &b, false), OpenNoteChange::None);
  EXPECT_EQ(open_note_change(note("b", 19), true, &b, false), OpenNoteChange::Reload);
  EXPECT_EQ(open_note_change(std::nullopt, true, &b, false), OpenNoteChange::None);
}

struct NotesPageBindings : ::testing::Test {
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      width = reactive::create_signal(std::numeric_limits<double>::max());
      narrow = reactive::create_signal(false);
      readable = reactive::create_signal(true);
      list_visible = reactive::create_signal(true);
      reading = reactive::create_signal(false);
      selected = reactive::create_signal(std::optional<core::UserEventId>());
      new_note = reactive::create_signal(false);
      has_note = reactive::create_signal(false);
      track_narrow(width, narrow);
      track_has_note(selected, new_note, has_note);
      watch_selection(selected, reading, narrow, list_visible);
      collapse_list_when_narrow(has_note, narrow, list_visible);
      const SettingWriter write = [this](std::string_view key, bool value) {
        writes.emplace_back(std::string(key), value);
      };
      persist_switch([r = readable] { return r.get(); }, std::string(kReadableWidthKey), std::nullopt, write);
      persist_switch([v = list_visible] { return !v.get(); }, std::string(kListCollapsedKey), narrow, write);
    });
  }
  void TearDown() override { scope.dispose(); }

  reactive::Scope scope;
  reactive::Signal<double> width;
  reactive::Signal<bool> narrow, readable, list_visible, reading, new_note, has_note;
  reactive::Signal<std::optional<core::UserEventId>> selected;
  std::vector<std::pair<std::string, bool>> writes;
};

TEST_F(NotesPageBindings, SwitchesAreWrittenOnChangesOnlyAndNeverWhileNarrow) {
  EXPECT_TRUE(writes.empty());  // building writes nothing
  readable.set(false);
  readable.set(true);
  using W = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(writes, (W{{"notes.readable_width", false}, {"notes.readable_width", true}}));
  writes.clear();
  width.set(900);
  ASSERT_TRUE(narrow.get_untracked());
  list_visible.set(false);
  width.set(1400);
  EXPECT_FALSE(narrow.get_untracked());
  EXPECT_TRUE(writes.empty());  // the collapse made while narrow stays unwritten
  list_visible.set(true);
  EXPECT_EQ(writes, (W{{"notes.list_collapsed", false}}));
}

TEST_F(NotesPageBindings, NarrowBelow1100AndTheSelectionRules) {
  EXPECT_FALSE(is_narrow(1100));
  EXPECT_TRUE(is_narrow(1099.9));
  reading.set(true);
  selected.set(core::UserEventId("a"));
  EXPECT_FALSE(reading.get_untracked());
  EXPECT_TRUE(list_visible.get_untracked());  // wide: the list stays
  EXPECT_TRUE(has_note.get_untracked());

  width.set(900);
  reading.set(true);
  selected.set(core::UserEventId("b"));
  EXPECT_FALSE(reading.get_untracked());
  EXPECT_FALSE(list_visible.get_untracked());  // narrow: the note takes the page

  selected.set(std::nullopt);
  new_note.set(true);
  EXPECT_TRUE(has_note.get_untracked());
  new_note.set(false);
  EXPECT_FALSE(has_note.get_untracked());
}

// Another page opens a note, or a new one, before the page has its first width (built as
// wide): the width that arrives narrow puts the list out of the way, once; the person may
// bring it back over the note.
TEST_F(NotesPageBindings, ANoteOpenedBeforeTheFirstNarrowWidthTakesThePage) {
  for (const bool fresh : {true, false}) {
    SCOPED_TRACE(fresh ? "a new note" : "a selected note");
    width.set(std::numeric_limits<double>::max());
    list_visible.set(true);
    if (fresh)
      new_note.set(true);
    else
      selected.set(core::UserEventId("a"));
    EXPECT_TRUE(list_visible.get_untracked()) << "wide: the list stays";
    width.set(1060);
    EXPECT_FALSE(list_visible.get_untracked());
    list_visible.set(true);
    width.set(1000);
    EXPECT_TRUE(list_visible.get_untracked()) << "brought back, it stays while the page stays narrow";
    new_note.set(false);
    selected.set(std::nullopt);
  }
  // No note open: a narrow page keeps its list.
  width.set(std::numeric_limits<double>::max());
  list_visible.set(true);
  width.set(900);
  EXPECT_TRUE(list_visible.get_untracked());
}

// The switches' writer hands each write to the target's poster, in order, and a switch flipped
// where the settings file cannot be written says so in the settings' toast: the writer has no
// error of its own to hand back (it was always empty, and only a log line would have read it).
TEST(NotesSwitchWriter, WritesWhereTheTargetRunsThemAndAFailedFlipIsSaid) {
  testing::TempDir dir;
  auto toasts = std::make_shared<toast::ToastSink>(nullptr, std::make_shared<data::ManualClock>());
  std::vector<std::function<void()>> posted;
  window::ConfigWriteTarget target{dir.path(), toasts,
                                   [&](std::function<void()> write) { posted.push_back(std::move(write)); }};
  const SettingWriter write = user_setting_writer(target);
  write(kReadableWidthKey, false);
  write(kReadableWidthKey, true);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(dir / "user.toml")) << "nothing written on the window's thread";
  for (auto& w : std::exchange(posted, {})) w();
  const auto read = core::config::get_bool(config::load_or_empty(dir.path()), kReadableWidthKey);
  ASSERT_TRUE(read.get());
  EXPECT_TRUE(*read.get()) << "the last wins";
  EXPECT_TRUE(toasts->take().empty());

  std::ofstream(dir / "blocked") << "x";
  target.folder = dir / "blocked" / "config";
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    auto collapsed = reactive::create_signal(false);
    persist_switch([collapsed] { return collapsed.get(); }, std::string(kListCollapsedKey), std::nullopt,
                   user_setting_writer(target));
    collapsed.set(true);
  });
  ASSERT_EQ(posted.size(), 1u);
  for (auto& w : std::exchange(posted, {})) w();
  const auto said = toasts->take();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].title, "Couldn't save setting");
  scope.dispose();
}

TEST_F(NotesPageBindings, ReloadsCountOnlyNewerListedCopies) {
  reactive::Signal<std::vector<core::UserEvent>> notes;
  reactive::Signal<uint64_t> reloads;
  reactive::Signal<std::vector<core::NoteLinkTarget>> links;
  reactive::Signal<uint64_t> requests;
  scope.run([&] {
    notes = reactive::create_signal(std::vector<core::UserEvent>{note("a", 10)});
    reloads = reactive::create_signal(uint64_t{0});
    links = reactive::create_signal(std::vector<core::NoteLinkTarget>());
    requests = reactive::create_signal(uint64_t{0});
    OpenNoteSignals open;
    open.notes = notes;
    open.selected = selected;
    open.loaded = reactive::create_signal(std::optional<core::UserEvent>(note("a", 10)));
    open.snapshot = reactive::create_signal(std::optional<core::UserEvent>());
    open.dirty = reactive::create_signal(false);
    open.outside = reactive::create_signal(std::optional<OutsideEdit>());
    open.reloads = reloads;
    watch_open_note(open);
    watch_pending_links(links, requests);
  });
  selected.set(core::UserEventId("a"));
  notes.set({note("a", 10), note("b", 3)});
  EXPECT_EQ(reloads.get_untracked(), 0u);  // same update time: the pane stays
  notes.set({note("a", 11)});
  EXPECT_EQ(reloads.get_untracked(), 1u);

  EXPECT_EQ(requests.get_untracked(), 0u);
  links.set({core::NoteLinkTarget::portfolio()});
  links.set({core::NoteLinkTarget::security(core::SecurityId("AAPL"))});
  EXPECT_EQ(requests.get_untracked(), 2u);
  links.set({});
  EXPECT_EQ(requests.get_untracked(), 2u);
}

TEST(NotesPageSaveClock, OneChainWhileNotesIsShown) {
  auto scope = reactive::Scope::root().child();
  auto scheduler = std::make_shared<testing::FakeScheduler>();
  reactive::Signal<uint64_t> tick;
  reactive::Signal<bool> running;
  reactive::Signal<state::View> view;
  scope.run([&] {
    tick = reactive::create_signal(uint64_t{0});
    running = reactive::create_signal(false);
    view = reactive::create_signal(state::View::Holdings);
    start_save_tick(tick, running, view, scheduler);
  });
  EXPECT_TRUE(scheduler->pending.empty());  // off Notes: no clock
  view.set(state::View::Notes);
  ASSERT_EQ(scheduler->pending.size(), 1u);
  EXPECT_EQ(scheduler->pending[0].delay, milliseconds(1000));
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(tick.get_untracked(), 1u);
  // Away and back within the second: the armed timer carries on, no second chain.
  view.set(state::View::Holdings);
  view.set(state::View::Notes);
  EXPECT_EQ(scheduler->pending.size(), 1u);
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(tick.get_untracked(), 2u);
  // Away: the next expiry stops the chain and leaves the count.
  view.set(state::View::Holdings);
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(tick.get_untracked(), 2u);
  EXPECT_TRUE(scheduler->pending.empty());
  EXPECT_FALSE(running.get_untracked());
  view.set(state::View::Notes);
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(tick.get_untracked(), 3u);
  // The page gone: a late expiry changes nothing and arms nothing.
  scope.dispose();
  EXPECT_TRUE(scheduler->fire());
  EXPECT_TRUE(scheduler->pending.empty());
}

}  // namespace notes_page_test
}  // namespace vek::app::notes
