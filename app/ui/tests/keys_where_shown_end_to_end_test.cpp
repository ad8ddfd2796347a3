// Keys and the pointer as a keyboard user meets them in the real window, the pointer resting
// over it: a list opened under the pointer keeps the keys' choice, a second card's gear opens
// its own options, an opened entry takes what is typed next and Enter adds it, the focus
// comes back to the control that opened a dialog, a key the palette shows acts on its page,
// the import review's keymap keys act there and its Tab walk stays on screen, and on a fresh
// folder the account added by hand with its defaults takes the first statement of
// transactions and the first grant of agent access turns on only what reads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/kit/theme/focus_ring.h"
#include "app/logic/pages/import_review/account_card.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "data/repo/accounts.h"
#include "data/repo/settings.h"
#include "data/repo/transactions.h"
#include "test_data_dir.h"

namespace vek::app::testing {
namespace {
namespace keys_where_shown_tests {

namespace fs = std::filesystem;
using ui::test_support::centre_in_window;
using ui::test_support::pointer_click;
using ui::test_support::pointer_move;

// The four ".." parts climb four folders up before going down into data/tests. lexically_normal
// folds them by text alone, so "/r/a/b/c/d" gives "/r/data/tests/data/import/csv" without the disk
// being read.
const fs::path kImportFiles =
    (fs::path(VEK_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "tests" / "data" / "import" / "csv")
        .lexically_normal();

// Opens the statement it was given; records the titles of the save panels it is asked for
// and chooses nothing there.
class TestChooser final : public platform::FileChooser {
 public:
  explicit TestChooser(fs::path file) : file_(std::move(file)) {}
  std::optional<fs::path> save_file(const std::string&) override { return std::nullopt; }
  std::optional<fs::path> save_panel(const platform::FilePanel& panel) override {
    // The title is kept before the empty answer goes back, so a test can tell that a save command
    // reached its panel although no file was chosen.
    saves.push_back(panel.title);
    return std::nullopt;
  }
  // Gives the same file however often it is asked, so one chooser serves several imports in a row.
  std::optional<fs::path> open_panel(const platform::FilePanel&) override { return file_; }
  fs::path file_;
  std::vector<std::string> saves;
};

// A start on `seed` whose file chooser is `chooser`.
HarnessOptions with_chooser(Seed seed, const std::shared_ptr<TestChooser>& chooser) {
  HarnessOptions o;
  o.seed = seed;
  // The lambda holds its own copy of the shared pointer, so the app and the test use one chooser
  // and the test can read `saves` while the app runs.
  o.platform = [chooser](startup::Platform& p) { p.file_chooser = chooser; };
  return o;
}

// The window system's pointer put at a point of the window and left there: Qt tells what
// comes under it later that it rests there, with no motion.
void rest_pointer_at(QWidget* window, QPoint at) {
  // QCursor works in screen coordinates, hence the mapping from the window's own. The events are
  // then handled at once, so the move is over before the caller opens anything under the pointer.
  QCursor::setPos(window->mapToGlobal(at));
  QCoreApplication::processEvents();
}

// Null while nothing has the focus, so callers test it before they compare or dereference it.
QWidget* focused() { return QApplication::focusWidget(); }

// A key typed where the keyboard's focus is (the window when nothing has it).
void key(Running& app, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
  QTest::keyClick(focused() ? focused() : &app.window(), k, mods);
}

// Searches from the top-level window by exact object name and skips hidden widgets, so a folded or
// closed copy of the same name is not returned. Null when none shows, which the tests also use as
// the sign that a dialog or list has closed.
QWidget* shown(Running& app, const QString& name) {
  for (QWidget* w : app.window().window()->findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

// Until `name` shows where a press lands on it (a card just rebuilt takes its place a turn
// later), then a pointer click there; false when it never does.
bool click_named(Running& app, const QString& name) {
  QWidget* window = app.window().window();
  QWidget* w = nullptr;
  if (!app.wait_until([&] {
        // Looked up afresh on every poll, so a widget that was rebuilt meanwhile is not held on
        // to. The poll that succeeds leaves `w` at the widget just checked, and the click follows
        // directly.
        w = shown(app, name);
        // A widget scrolled out of its area still counts as visible to Qt; its empty visible
        // region gives it away.
        if (!w || w->visibleRegion().isEmpty()) return false;
        // childAt returns the deepest child at that point. A label inside the button is as good as
        // the button itself, but anything lying over it fails the test and the wait goes on.
        QWidget* top = window->childAt(centre_in_window(w));
        return top && (top == w || w->isAncestorOf(top));
      }))
    return false;
  pointer_click(window, centre_in_window(w));
  return true;
}

// The shown label under `root` reading `text`.
ui::toolkit::TextLabel* label_in(QWidget* root, const QString& text) {
  // A null root is accepted so that the result of `shown` can be passed straight in, even before
  // the list is there.
  if (!root) return nullptr;
  for (auto* l : root->findChildren<ui::toolkit::TextLabel*>())
    if (l->isVisible() && l->text() == text) return l;
  return nullptr;
}

// Ctrl+Shift+T, until the theme list shows Rose Pine.
bool open_theme_picker(Running& app) {
  key(app, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  // Waits for a row's label, not just for the list, so a caller that gets true can use the label's
  // position without another check.
  return app.wait_until([&] { return label_in(shown(app, "theme-picker"), "Rose Pine") != nullptr; });
}

// Where Rose Pine shows in the theme list, read from a first opening and the list closed
// again, so the pointer can rest there before the next.
std::optional<QPoint> rose_pine_row(Running& app) {
  if (!open_theme_picker(app)) return std::nullopt;
  // Kept as a point because the label belongs to the list that is about to close. It stays useful
  // only as long as the next opening lays the list out in the same place.
  const QPoint row = centre_in_window(label_in(shown(app, "theme-picker"), "Rose Pine"));
  key(app, Qt::Key_Escape);
  // The list must be gone before this returns; otherwise the next opening could find the old one
  // and take it for its own.
  if (!app.wait_until([&] { return shown(app, "theme-picker") == nullptr; })) return std::nullopt;
  return row;
}

TEST(KeysWhereShownEndToEnd, ListsAndPopoversOpenedUnderThePointerKeepWhatTheKeysChose) {
  Harness harness(Seed::S);
  // The checks run inside this lambda, so a failed ASSERT leaves the lambda only. Control still
  // comes back from `run`, and how the app ended is checked after it.
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget* window = app.window().window();
    window->activateWindow();
    // A copy, since trying a theme changes the preference this is compared with later.
    const std::string current = s.prefs.theme.get_untracked().name;

    SCOPED_TRACE("the theme list opened by its keys under a resting pointer");
    const auto open_picker = [&] { return open_theme_picker(app); };
    const std::optional<QPoint> found = rose_pine_row(app);
    ASSERT_TRUE(found);
    const QPoint row = *found;
    // The pointer goes there before the list opens. The other way round it would move over an open
    // list, which counts as choosing a row.
    rest_pointer_at(window, row);
    ASSERT_TRUE(open_picker());
    // Proves the setup: if the row were not under the pointer, the check after Return would pass
    // without testing anything.
    ASSERT_TRUE(label_in(shown(app, "theme-picker"), "Rose Pine")->underMouse()) << "it rests on Rose Pine";
    key(app, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] { return shown(app, "theme-picker") == nullptr; }));
    EXPECT_EQ(s.prefs.theme.get_untracked().name, current) << "Enter keeps the theme the keys had";

    // Moved, the pointer chooses: the row under it is tried, and Escape takes it back.
    ASSERT_TRUE(open_picker());
    // Three pixels right and one down makes it a real change of position from the resting point
    // while staying on the same row.
    pointer_move(window, row + QPoint(3, 1));
    EXPECT_TRUE(app.wait_until([&] { return s.prefs.theme.get_untracked().name == "Rose Pine"; }));
    key(app, Qt::Key_Escape);
    EXPECT_TRUE(app.wait_until([&] { return s.prefs.theme.get_untracked().name == current; }));

    SCOPED_TRACE("a second card's gear while the first card's options are open");
    app.open(state::View::Overview);
    std::vector<QWidget*> gears;
    ASSERT_TRUE(app.wait_until([&] {
      // Each poll counts from nothing; without this, one gear seen in two polls would pass for two
      // gears.
      gears.clear();
      for (QWidget* g : window->findChildren<QWidget*>(QStringLiteral("overview-options-button")))
        if (g->isVisible() && !g->visibleRegion().isEmpty()) gears.push_back(g);
      return gears.size() >= 2;
    }));
    const QString first = gears[0]->property("vek_options_for").toString();
    const QString second = gears[1]->property("vek_options_for").toString();
    // The checks below tell the cards apart by these ids alone, so equal ids would make them
    // meaningless.
    ASSERT_NE(first, second);
    const auto open_for = [&] {
      // No target reads as an empty string, which is how the closing Escape is recognised at the
      // end of the test.
      const auto t = s.layout.widget_options_target.get_untracked();
      return t ? QString::fromStdString(t->widget_id) : QString();
    };
    pointer_click(window, centre_in_window(gears[0]));
    ASSERT_TRUE(app.wait_until([&] { return shown(app, "overview-options-panel") && open_for() == first; }));
    pointer_click(window, centre_in_window(gears[1]));
    // The panel being shown is not enough, as it may still be the first card's; the target must
    // have changed to the second id as well.
    EXPECT_TRUE(app.wait_until([&] { return shown(app, "overview-options-panel") && open_for() == second; }))
        << "the second gear opens its card's options";
    pointer_click(window, centre_in_window(gears[0]));
    EXPECT_TRUE(app.wait_until([&] { return shown(app, "overview-options-panel") && open_for() == first; }));
    key(app, Qt::Key_Escape);
    EXPECT_TRUE(app.wait_until([&] { return open_for().isEmpty(); }));
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// The keys walk the theme list past what it shows, with the pointer resting on one of its
// rows: the row walked to scrolls into view, and Return takes it, not the row under the
// pointer.
TEST(KeysWhereShownEndToEnd, TheThemeListsWalkedRowComesIntoViewWhereverThePointerRests) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget* window = app.window().window();
    window->activateWindow();
    const std::optional<QPoint> row = rose_pine_row(app);
    ASSERT_TRUE(row);
    // The same order as in the test above: find the row, rest the pointer there, then open the
    // list by its keys.
    rest_pointer_at(window, *row);
    ASSERT_TRUE(open_theme_picker(app));
    auto* area = shown(app, "theme-picker")->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // The last row: its name is the list's last label.
    const auto labels = area->widget()->findChildren<ui::toolkit::TextLabel*>();
    ui::toolkit::TextLabel* last = nullptr;
    // The last match wins. isVisibleTo asks about visibility within the list's content, so rows
    // scrolled out of sight still count, and the "current" mark is passed over because it is not a
    // theme's name.
    for (auto* l : labels)
      if (l->isVisibleTo(area->widget()) && !l->text().isEmpty() && l->text() != QStringLiteral("current"))
        last = l;
    ASSERT_NE(last, nullptr);
    // Copied now, because the label goes away with the list and the name is compared after that.
    const std::string last_name = last->text().toStdString();
    const auto in_view = [&] {
      const QRect seen = area->viewport()->rect();
      // Measured in the viewport's coordinates and for the whole label, so a row cut off at the
      // edge is not in view.
      return seen.contains(QRect(last->mapTo(area->viewport(), QPoint(0, 0)), last->size()));
    };
    // Without this the test would prove no scrolling, since a list that fits shows its last row
    // from the start.
    ASSERT_FALSE(in_view()) << "the list is longer than it shows";
    // Relies on 20 presses being enough to reach the last row and on further presses staying there
    // instead of starting again at the top.
    for (int i = 0; i < 20; ++i) key(app, Qt::Key_Down);
    EXPECT_TRUE(app.wait_until(in_view, std::chrono::seconds(5))) << last_name << " walked to, out of sight";
    // The label sits directly in its row, and the row is what carries the bar on its left border.
    auto* walked = qobject_cast<ui::toolkit::View*>(last->parentWidget());
    ASSERT_NE(walked, nullptr);
    EXPECT_EQ(walked->effective_style().border_left.color.value_or(core::theme::Color{}).a, 255)
        << "the walked row's bar";

    key(app, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] { return shown(app, "theme-picker") == nullptr; }));
    EXPECT_EQ(s.prefs.theme.get_untracked().name, last_name);
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

TEST(KeysWhereShownEndToEnd, OpenedEntriesAndDialogsHandTheKeysOnAndShownKeysAct) {
  auto chooser = std::make_shared<TestChooser>(kImportFiles / "cr-line-ends.csv");
  Harness harness(with_chooser(Seed::S, chooser));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget* window = app.window().window();
    window->activateWindow();

    // "+ URL" opened by the pointer, then keys alone: the address field takes the typing, Enter
    // adds the address and the keys go on from "+ URL".
    const auto add_address = [&](const QString& address) {
      // The properties may be folded or open when this starts, so either control will do. The
      // toggle is clicked only while "+ URL" is hidden, which leaves an open section as it is.
      ASSERT_TRUE(
          app.wait_until([&] { return shown(app, "note-properties-toggle") || shown(app, "note-add-url"); }));
      if (!shown(app, "note-add-url")) {
        ASSERT_TRUE(click_named(app, "note-properties-toggle")) << "the properties";
      }
      ASSERT_TRUE(click_named(app, "note-add-url"));
      ASSERT_TRUE(app.wait_until([&] {
        // The cast of a null widget is null, so the wait simply goes on until the field shows. The
        // focus is held by the editor inside the component, not by the component.
        auto* input = dynamic_cast<ui::components::TextInput*>(shown(app, "note-url-input"));
        return input && focused() == input->editor();
      })) << "the entry has the focus, not "
          << (focused() ? focused()->metaObject()->className() : "nothing");
      // Typed at whatever has the focus, not at the field by name, so that a focus left elsewhere
      // would show up as text in the wrong place.
      QTest::keyClicks(focused(), address);
      key(app, Qt::Key_Return);
      EXPECT_TRUE(app.wait_until([&] {
        auto* input = dynamic_cast<ui::components::TextInput*>(shown(app, "note-url-input"));
        // Both outcomes count as added: the entry goes away, or it stays and is emptied for the
        // next address.
        return !input || input->editor()->text().isEmpty();
      })) << "Enter added it";
      EXPECT_TRUE(app.wait_until([&] { return app.find_text(address) != nullptr; }));
      // The first test matters: with no focus and no button shown, both sides would be null and
      // compare equal.
      EXPECT_TRUE(app.wait_until([&] { return focused() && focused() == shown(app, "note-add-url"); }))
          << "the keys go on from + URL";
    };
    {
      SCOPED_TRACE("+ URL in the note dialog's properties, after typing a title");
      s.overlays.note_editor_request.set(state::NoteEditorRequest{std::nullopt, {}});
      ui::components::TextInput* title = nullptr;
      ASSERT_TRUE(app.wait_until([&] {
        title = dynamic_cast<ui::components::TextInput*>(shown(app, "note-title-input"));
        return title && focused() == title->editor();
      })) << "the dialog opens in its title";
      // The pointer is left over the title so that it, and not the address field, is what lies
      // beneath while the address is typed.
      rest_pointer_at(window, centre_in_window(title));
      QTest::keyClicks(focused(), QStringLiteral("Idea"));
      add_address(QStringLiteral("abc.com"));
      EXPECT_EQ(title->editor()->text(), QStringLiteral("Idea")) << "nothing typed went into the title";
      key(app, Qt::Key_Escape);
      // The dialog stays open behind the question; only Discard clears the request, which is what
      // the last wait looks for.
      EXPECT_TRUE(app.wait_until([&] { return app.find_text("Discard this note?") != nullptr; }))
          << "Escape asks before typed work goes";
      ASSERT_TRUE(app.click_text("Discard"));
      ASSERT_TRUE(app.wait_until([&] { return !s.overlays.note_editor_request.get_untracked(); }));
    }
    {
      SCOPED_TRACE("+ URL on the Notes page, in a new note");
      app.open(state::View::Notes);
      ASSERT_TRUE(app.wait_until([&] { return app.find_text("+ New") != nullptr; }));
      pointer_click(window, centre_in_window(app.find_text("+ New")));
      ASSERT_TRUE(app.wait_until([&] { return s.notes.new_note.get_untracked(); }));
      add_address(QStringLiteral("example.org"));
    }
    {
      SCOPED_TRACE("Escape in the hotkey capture gives the focus back to Record");
      // Set before the page is opened, so Settings opens at the section that holds the Record
      // button.
      s.nav.settings_section.set(std::string("Keyboard"));
      app.open(state::View::Settings);
      ASSERT_TRUE(click_named(app, "settings-shortcut-record"));
      // Taken before the dialog opens. The comparison further down asks for this very widget to
      // get the focus back, not just one of the same name.
      QWidget* record = shown(app, "settings-shortcut-record");
      ASSERT_TRUE(app.wait_until([&] { return s.keys.hotkey_dialog_open.get_untracked(); }));
      key(app, Qt::Key_Escape);
      ASSERT_TRUE(app.wait_until([&] { return !s.keys.hotkey_dialog_open.get_untracked(); }));
      EXPECT_TRUE(app.wait_until([&] { return focused() == record; }));
      key(app, Qt::Key_Return);
      EXPECT_TRUE(app.wait_until([&] { return s.keys.hotkey_dialog_open.get_untracked(); }))
          << "Return on Record";
      // The dialog has to be closed between the two keys, or Space would be typed into the capture
      // instead of at Record.
      key(app, Qt::Key_Escape);
      ASSERT_TRUE(app.wait_until([&] { return !s.keys.hotkey_dialog_open.get_untracked(); }));
      key(app, Qt::Key_Space);
      EXPECT_TRUE(app.wait_until([&] { return s.keys.hotkey_dialog_open.get_untracked(); }))
          << "Space on Record";
      key(app, Qt::Key_Escape);
    }
    {
      SCOPED_TRACE("Ctrl+S, which the palette shows beside Export Workspace on Holdings, exports there");
      app.open(state::View::Holdings);
      ASSERT_TRUE(app.wait_until([&] { return s.nav.list_navigator.get_untracked().has_value(); }));
      // Moves the focus off whatever control had it on the Settings page, so the chord is typed at
      // the window itself.
      window->setFocus();
      key(app, Qt::Key_S, Qt::ControlModifier);
      EXPECT_TRUE(app.wait_until([&] { return !chooser->saves.empty(); }));
      // Comparing the whole list also rules out a second panel or one with another title.
      EXPECT_EQ(chooser->saves, std::vector<std::string>{"Export Workspace"});
    }
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

TEST(KeysWhereShownEndToEnd, TheImportReviewsKeysActThereAndItsTabWalkStaysOnScreen) {
  auto chooser = std::make_shared<TestChooser>(kImportFiles / "cr-line-ends.csv");
  Harness harness(with_chooser(Seed::M, chooser));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget* window = app.window().window();
    window->activateWindow();
    rest_pointer_at(window, {window->width() / 2, window->height() / 2});
    // Starts an import through its callback and waits for the review page to show Commit. It can
    // be called again after a review is cancelled, because the chooser hands out the same file
    // each time.
    const auto review = [&] {
      (*s.shared->callbacks.statement_file.import_statement)();
      return app.wait_until([&] {
        return s.nav.current_view.get_untracked() == state::View::ImportReview && app.find_text("Commit");
      });
    };

    {
      SCOPED_TRACE("Escape cancels an untouched review");
      ASSERT_TRUE(review());
      key(app, Qt::Key_Escape);
      EXPECT_TRUE(
          app.wait_until([&] { return s.nav.current_view.get_untracked() != state::View::ImportReview; }));
      // Leaving the page is only half of cancelling; the staged import must be dropped too.
      EXPECT_FALSE(s.flows.staged_import.get_untracked());
    }
    {
      SCOPED_TRACE("Tab walks controls on screen, each wearing the ring; Return leaves a switch as it is");
      ASSERT_TRUE(review());
      QWidget* page = shown(app, "import-review-commit");
      ASSERT_TRUE(page);
      bool passed_commit = false;
      QWidget* remember = nullptr;
      // The bound of 60 stops the walk if the switch is never reached, and the check after the
      // loop then reports it.
      for (int i = 0; i < 60 && !remember; ++i) {
        key(app, Qt::Key_Tab);
        // Lets scrolling and restyling that follow the focus change happen before positions and
        // borders are read.
        QCoreApplication::processEvents();
        QWidget* at = focused();
        ASSERT_NE(at, nullptr) << "stop " << i << " holds the focus";
        SCOPED_TRACE(at->objectName().toStdString());
        // Stays true once set. Stops before Commit are only required to hold the focus; Commit
        // itself and all later stops up to the switch are checked in full, because the flag is set
        // before it is tested.
        passed_commit |= at->objectName() == QStringLiteral("import-review-commit");
        if (!passed_commit) continue;
        // Two conditions are needed: the window's rectangle catches a control pushed outside the
        // window, the visible region one clipped by a scroll area inside it.
        const QPoint centre = at->mapTo(window, at->rect().center());
        EXPECT_TRUE(window->rect().contains(centre) && at->visibleRegion().contains(at->rect().center()))
            << "stop " << i << " shows";
        // The kit's ring: the focus colour, or black or white where the fill is near it.
        if (auto* v = qobject_cast<ui::toolkit::View*>(at); v && !ui::toolkit::is_text_input(at)) {
          // The expected border is worked out from the control's base style, without the focus,
          // and compared with the style in effect now.
          EXPECT_EQ(v->effective_style().border_top, app::theme::focus_ring(v->base_style()).border_top)
              << "stop " << i << " wears the ring";
        }
        if (at->objectName() == QStringLiteral("remember-switch")) remember = at;
      }
      ASSERT_TRUE(passed_commit);
      ASSERT_NE(remember, nullptr);
      auto* knob = remember->findChild<ui::toolkit::View*>();
      ASSERT_NE(knob, nullptr);
      // The knob's left inset stands for the switch's position: unchanged after Return, different
      // after Space.
      const auto off = knob->effective_style().inset.left;
      key(app, Qt::Key_Return);
      QCoreApplication::processEvents();
      EXPECT_EQ(knob->effective_style().inset.left, off) << "Return does not flip the switch";
      key(app, Qt::Key_Space);
      QCoreApplication::processEvents();
      EXPECT_NE(knob->effective_style().inset.left, off) << "Space does";
      // Pressed a second time to put the switch back, so the commit below runs with the setting
      // the review opened with.
      key(app, Qt::Key_Space);
    }
    {
      SCOPED_TRACE("Ctrl+Enter commits, wherever the focus is on the page");
      key(app, Qt::Key_Return, Qt::ControlModifier);
      EXPECT_TRUE(app.wait_until([&] {
        return s.nav.current_view.get_untracked() != state::View::ImportReview &&
               !s.flows.staged_import.get_untracked();
      }));
      EXPECT_TRUE(app.wait_until([&] { return s.flows.import_summary.get_untracked().has_value(); }));
    }
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// Reads a setting from the repository through the harness, used here after the run has ended. A
// failed read gives no value, and that equals no expected string, so an unreadable setting is not
// mistaken for "false".
std::optional<std::string> stored(const Harness& h, std::string_view key) {
  std::optional<std::string> value;
  h.with_repository([&](data::SqliteRepository& repo) {
    if (auto r = data::repo::get_setting(repo, key); r) value = *r;
  });
  return value;
}

TEST(KeysWhereShownEndToEnd, OnAFreshFolderTheFirstGrantTurnsOnWhatReadsAndAnAddedAccountGoesOnAtContinue) {
  auto chooser = std::make_shared<TestChooser>(kImportFiles / "cr-line-ends.csv");
  Harness harness(with_chooser(Seed::Empty, chooser));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget* window = app.window().window();
    window->activateWindow();

    {
      SCOPED_TRACE("Add an account by hand on the first-run screen");
      ASSERT_TRUE(app.wait_until([&] { return app.find_text("Get started") != nullptr; }));
      key(app, Qt::Key_Return);
      ASSERT_TRUE(click_named(app, QStringLiteral("onboarding-source-2")));
      ASSERT_TRUE(app.wait_until([&] { return focused() && ui::toolkit::is_text_input(focused()); }))
          << "the form's name field";
      QTest::keyClicks(focused(), QStringLiteral("My IRA"));
      // Only the name was typed; Enter submits the form with its other fields at their defaults.
      key(app, Qt::Key_Return);
      ASSERT_TRUE(app.wait_until([&] { return s.flows.accounts_added.get_untracked() == 1; }));
      EXPECT_TRUE(app.wait_until([&] { return focused() && focused() == shown(app, "onboarding-primary"); }))
          << "on Continue, not " << (focused() ? focused()->objectName().toStdString() : "nothing");
      // Closes the first-run screen without pressing Continue. The account must outlast that,
      // since the import below is matched to it.
      key(app, Qt::Key_Escape);
      EXPECT_TRUE(app.wait_until([&] { return !s.status.onboarding_open.get_untracked(); }));
    }
    {
      SCOPED_TRACE("a statement of transactions goes to the account just added, kept by snapshots as it is");
      (*s.shared->callbacks.statement_file.import_statement)();
      ASSERT_TRUE(app.wait_until([&] {
        return s.nav.current_view.get_untracked() == state::View::ImportReview && app.find_text("Commit");
      }));
      EXPECT_TRUE(app.wait_until([&] {
        return app.find_text("My IRA (matched by the one account without transactions yet)") != nullptr;
      }));
      // Built from pointer and length, as a view's text need not end in a null character.
      EXPECT_TRUE(app.find_text(QString::fromUtf8(import_review::kLedgerSwitchNote.data(),
                                                  import_review::kLedgerSwitchNote.size())));
      // Asked after the review's other texts were found, so the warning's absence is not just a
      // page that has yet to fill.
      EXPECT_FALSE(app.find_text(QString::fromUtf8(import_review::kSnapshotTargetWarning.data(),
                                                   import_review::kSnapshotTargetWarning.size())));
      ASSERT_TRUE(click_named(app, QStringLiteral("import-review-commit")));
      EXPECT_TRUE(app.wait_until([&] { return s.flows.import_summary.get_untracked().has_value(); }));
      // Read from the repository once the summary is there, to check what was stored and not only
      // what the page says.
      auto accounts = data::repo::list_accounts(app.repository());
      ASSERT_TRUE(accounts.ok());
      // An ASSERT because front() is called next, which needs at least one account.
      ASSERT_EQ(accounts->size(), 1u) << "no second account beside the one just added";
      EXPECT_EQ(accounts->front().display_name, "My IRA");
      // The commit has switched the account to its ledger, as the note on the review announced.
      EXPECT_EQ(accounts->front().tracking, core::Tracking::Ledger);
      auto rows = data::repo::list_transactions_for_account(app.repository(), accounts->front().id);
      ASSERT_TRUE(rows.ok());
      EXPECT_EQ(rows->size(), 2u);
    }
    {
      SCOPED_TRACE("Settings › AI Agents: the first grant, then one switch a click");
      s.nav.settings_section.set(std::string("AI Agents"));
      app.open(state::View::Settings);
      const auto click = [&](const char* name) {
        ASSERT_TRUE(click_named(app, QString::fromLatin1(name))) << name;
      };
      // In order: portfolio read, research, notes, tags, app control. Comparing all five at once
      // also catches a click that changes a switch it should leave alone.
      const auto caps = [&] {
        const auto& a = s.agent;
        return std::vector<bool>{a.cap_read_portfolio.get_untracked(), a.cap_research.get_untracked(),
                                 a.cap_notes.get_untracked(), a.cap_tags.get_untracked(),
                                 a.cap_app.get_untracked()};
      };
      click("settings-agents-access-switch");
      ASSERT_TRUE(app.wait_until([&] { return s.agent.enabled.get_untracked(); }));
      EXPECT_EQ(caps(), (std::vector<bool>{true, true, false, false, false})) << "only what reads";
      EXPECT_TRUE(app.find_text("On: Portfolio read and Market research. Off: Notes, Tags and App control."));
      click("settings-agents-cap-agent.cap.notes");
      EXPECT_TRUE(app.wait_until([&] { return s.agent.cap_notes.get_untracked(); }));
      click("settings-agents-cap-agent.cap.read_portfolio");
      EXPECT_TRUE(app.wait_until([&] { return !s.agent.cap_read_portfolio.get_untracked(); }));
      // From {true, true, false, false, false}, the notes click turns on the third and the
      // portfolio click turns off the first, which gives {false, true, true, false, false}.
      EXPECT_EQ(caps(), (std::vector<bool>{false, true, true, false, false})) << "each click its own switch";
    }
  });
  EXPECT_TRUE(end.clean()) << end.error;
  // The same end state as the five switches above plus the master switch, now looked up as stored
  // text after the app has closed.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"agent.enabled", "true"},   {"agent.cap.read_portfolio", "false"}, {"agent.cap.research", "true"},
      {"agent.cap.notes", "true"}, {"agent.cap.tags", "false"},           {"agent.cap.app", "false"}};
  for (const auto& [key, value] : rows) EXPECT_EQ(stored(harness, key), std::string(value)) << key;
}

}  // namespace keys_where_shown_tests
}  // namespace
}  // namespace vek::app::testing
