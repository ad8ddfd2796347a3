// The window's keys as a new user meets them: the real `vek` on the generated S portfolio,
// keys typed at the window through the application's key filter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/startup/quit_signals.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "core/keymap/keymap.h"

namespace vek::app::testing {
namespace {

using core::keymap::KeyChord;
using core::keymap::KeymapAction;
using Kind = core::keymap::KeymapAction::Kind;

// The sequence of the first Global binding of the action in the running keymap.
std::vector<KeyChord> chords_of(const state::AppState& s, const KeymapAction& action) {
  const auto keymap = s.keys.keymap.get_untracked();
  for (const auto& b : keymap->bindings)
    if (b.action == action && b.context.kind == core::keymap::KeyContext::Kind::Global) return b.keys;
  return {};
}

// Types one chord at the focused widget (the window when nothing has the focus).
void type(ui::MainWindow& window, const KeyChord& chord) {
  Qt::KeyboardModifiers mods;
  if (chord.meta || chord.ctrl) mods |= Qt::ControlModifier;
  if (chord.alt) mods |= Qt::AltModifier;
  if (chord.shift) mods |= Qt::ShiftModifier;
  int key = 0;
  if (const auto* named = std::get_if<core::keymap::NamedKey>(&chord.key.v)) {
    switch (*named) {
      case core::keymap::NamedKey::Tab: key = Qt::Key_Tab; break;
      case core::keymap::NamedKey::Escape: key = Qt::Key_Escape; break;
      case core::keymap::NamedKey::Enter: key = Qt::Key_Return; break;
      default: ADD_FAILURE() << "no Qt key for " << core::keymap::named_key_name(*named); return;
    }
  } else {
    const char32_t c = std::get<char32_t>(chord.key.v);
    key = c >= U'a' && c <= U'z' ? Qt::Key_A + static_cast<int>(c - U'a') : static_cast<int>(c);
  }
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
  QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
}

TEST(KeysEndToEnd, TheHoldingsChordBackAndEscapeOnATagPage) {
  Harness harness(Seed::S);
  const Ended end = harness.run([](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.window().activateWindow();
    // A new user's first keys reach the window: no text field has taken the focus.
    const auto typing_into_a_field = [] {
      QWidget* focused = QApplication::focusWidget();
      return focused && ui::toolkit::is_text_input(focused);
    };
    EXPECT_FALSE(typing_into_a_field());
    ASSERT_EQ(s.nav.current_view.get_untracked(), state::View::Overview);

    const auto holdings = chords_of(s, KeymapAction::with_text(Kind::OpenView, "Holdings"));
    ASSERT_EQ(holdings.size(), 2u) << "g then h";
    for (const KeyChord& c : holdings) type(app.window(), c);
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }));

    const auto back = chords_of(s, KeymapAction::plain(Kind::NavigateBack));
    ASSERT_FALSE(back.empty());
    for (const KeyChord& c : back) type(app.window(), c);
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Overview; }));

    // A tag opened from the holdings page, as a tag row opens it.
    for (const KeyChord& c : holdings) type(app.window(), c);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }));
    const auto tags = s.subject.tags.get_untracked();
    const core::TagId tag = tags.empty() ? core::TagId("tag-demo") : tags.front().id;
    s.nav.previous_view.set(state::View::Holdings);
    s.subject.selected_tag.set(tag);
    s.nav.current_view.set(state::View::Tag);
    QApplication::processEvents();
    EXPECT_FALSE(typing_into_a_field());
    KeyChord escape;
    escape.key = core::keymap::Key::named(core::keymap::NamedKey::Escape);
    type(app.window(), escape);
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }));
    EXPECT_FALSE(s.subject.selected_tag.get_untracked());
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// The shown line edit with that placeholder; null when none shows.
QLineEdit* shown_field(QWidget& window, const QString& placeholder) {
  for (QLineEdit* e : window.findChildren<QLineEdit*>())
    if (e->isVisible() && e->placeholderText() == placeholder) return e;
  return nullptr;
}

QWidget* key_target(ui::MainWindow& window) {
  return QApplication::focusWidget() ? QApplication::focusWidget() : &window;
}

// A page's search field, clicked into (typed in or left empty), with the pointer then resting
// on the sidebar: one Escape empties the query (the page's filter with it) and gives the focus
// back to the page, as Escape leaves every other field, and the go-to keys then open another
// page instead of typing "g" and the letter into the field.
TEST(KeysEndToEnd, EscapeInAPagesSearchEmptiesItAndHandsTheKeysBackToThePage) {
  struct Case {
    state::View page;
    const char* placeholder;
    const char* typed;  // what goes into the field before Escape
    const char* go_to;  // the page the go-to keys open afterwards
    state::View lands_on;
  };
  const Case cases[] = {
      {state::View::Holdings, "Search ticker or name", "ab", "Overview", state::View::Overview},
      {state::View::Transactions, "Search symbol or #tag", "ab", "Holdings", state::View::Holdings},
      {state::View::Notes, "Search notes", "ab", "Holdings", state::View::Holdings},
      {state::View::Settings, "Search settings", "ab", "Holdings", state::View::Holdings},
      {state::View::Holdings, "Search ticker or name", "", "Allocation", state::View::Allocation},
  };
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.window().activateWindow();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.placeholder) + " typed \"" + c.typed + "\"");
      app.open(c.page);
      QPointer<QLineEdit> field;
      ASSERT_TRUE(
          app.wait_until([&] { return (field = shown_field(app.window(), c.placeholder)) != nullptr; }));
      ui::test_support::pointer_click(&app.window(), ui::test_support::centre_in_window(field));
      ASSERT_TRUE(app.wait_until([&] { return field->hasFocus(); }));
      QWidget* sidebar_row = app.find_text(QStringLiteral("Accounts"));
      ASSERT_TRUE(sidebar_row);
      ui::test_support::pointer_move(&app.window(), ui::test_support::centre_in_window(sidebar_row));

      QTest::keyClicks(key_target(app.window()), QString::fromUtf8(c.typed));
      EXPECT_EQ(field->text(), QString::fromUtf8(c.typed));
      if (c.page == state::View::Holdings) {
        EXPECT_EQ(s.holdings.search_text.get_untracked(), c.typed);
      }

      QTest::keyClick(key_target(app.window()), Qt::Key_Escape);
      EXPECT_TRUE(field->text().isEmpty());
      if (c.page == state::View::Holdings) {
        EXPECT_EQ(s.holdings.search_text.get_untracked(), "") << "the filter follows the field";
      }
      EXPECT_FALSE(field->hasFocus()) << "one Escape leaves the field";
      EXPECT_EQ(s.nav.current_view.get_untracked(), c.page)
          << "the Escape that left the field went no further";

      for (const KeyChord& chord : chords_of(s, KeymapAction::with_text(Kind::OpenView, c.go_to)))
        type(app.window(), chord);
      EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == c.lands_on; }));
      EXPECT_TRUE(field.isNull() || field->text().isEmpty()) << "the keys typed nothing into the field";
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// "/" typed at the window, the pointer resting on the sidebar, puts the keys in the shown
// page's search field and the next letters go there; where a page has no search, it leaves the
// focus where it was and the page stays.
TEST(KeysEndToEnd, SlashPutsTheKeysInThePagesSearchWherePageHasOne) {
  struct Case {
    state::View page;
    const char* placeholder;  // null: the page has no search field
  };
  const Case cases[] = {
      {state::View::Holdings, "Search ticker or name"},
      {state::View::Transactions, "Search symbol or #tag"},
      {state::View::Notes, "Search notes"},
      {state::View::Settings, "Search settings"},
      {state::View::Accounts, nullptr},
      {state::View::Tags, nullptr},
  };
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.window().activateWindow();
    for (const Case& c : cases) {
      SCOPED_TRACE(state::view_name(c.page));
      app.open(c.page);
      QPointer<QLineEdit> field;
      if (c.placeholder) {
        ASSERT_TRUE(
            app.wait_until([&] { return (field = shown_field(app.window(), c.placeholder)) != nullptr; }));
      }
      QWidget* sidebar_row = app.find_text(QStringLiteral("Accounts"));
      ASSERT_TRUE(sidebar_row);
      ui::test_support::pointer_move(&app.window(), ui::test_support::centre_in_window(sidebar_row));
      QApplication::processEvents();
      QWidget* before = QApplication::focusWidget();
      ASSERT_FALSE(before && ui::toolkit::is_text_input(before)) << "a field had the keys before /";

      QTest::keyClick(key_target(app.window()), Qt::Key_Slash);
      QApplication::processEvents();
      if (!field) {
        EXPECT_EQ(QApplication::focusWidget(), before);
        EXPECT_EQ(s.nav.current_view.get_untracked(), c.page);
        continue;
      }
      EXPECT_TRUE(app.wait_until([&] { return field && field->hasFocus(); })) << "/ left the field unfocused";
      QTest::keyClicks(key_target(app.window()), QStringLiteral("ab"));
      EXPECT_EQ(field->text(), QStringLiteral("ab")) << "the slash itself is not typed";
      QTest::keyClick(key_target(app.window()), Qt::Key_Escape);
      QTest::keyClick(key_target(app.window()), Qt::Key_Escape);
      EXPECT_FALSE(field && field->hasFocus());
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// A toolbar button reached by Tab clicks on Return; once Down moved the list, the list has the
// keys: Return opens the row Down reached, and the button is not pressed.
TEST(KeysEndToEnd, AfterTheListTookAKeyReturnOpensItsRowNotTheTabbedButton) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.window().activateWindow();
    app.open(state::View::Holdings);
    ASSERT_TRUE(app.wait_until([&] { return !s.portfolio.holding_rows.get_untracked().empty(); }));
    QApplication::processEvents();
    // Tab's first stop: the sidebar's toggle, a button that clicks on Return.
    QTest::keyClick(key_target(app.window()), Qt::Key_Tab);
    QPointer<QWidget> button = QApplication::focusWidget();
    ASSERT_TRUE(button);
    ASSERT_FALSE(ui::toolkit::is_text_input(button));
    const bool sidebar = s.nav.sidebar_visible.get_untracked();

    QTest::keyClick(key_target(app.window()), Qt::Key_Down);
    const auto row = s.holdings.selected_row.get_untracked();
    ASSERT_TRUE(row) << "Down reached the list";
    ASSERT_FALSE(button && button->hasFocus()) << "the list has the keys now";

    QTest::keyClick(key_target(app.window()), Qt::Key_Return);
    EXPECT_TRUE(
        app.wait_until([&] { return s.overlays.holdings_drawer_target.get_untracked().has_value(); }));
    EXPECT_EQ(s.overlays.holdings_drawer_target.get_untracked(), std::pair(row->accounts, row->security_id));
    EXPECT_EQ(s.nav.sidebar_visible.get_untracked(), sidebar) << "the tabbed button stayed unpressed";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// Counts the key presses sent to one widget: as an application filter installed after the
// window's (so it sees each press first), or as the widget's own (it sees what was let through).
class KeyCounter final : public QObject {
 public:
  KeyCounter(QWidget* target, QObject* watch_on) : target_(target), watch_on_(watch_on) {
    watch_on_->installEventFilter(this);
  }
  ~KeyCounter() override { watch_on_->removeEventFilter(this); }
  int presses = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target_ && event->type() == QEvent::KeyPress) ++presses;
    return false;
  }

 private:
  QWidget* target_;
  QObject* watch_on_;
};

// A busy minute leaves keys queued behind the quit. From the quit on (the menu's Quit, or a
// signal recorded before its notice reaches the loop) no queued key is handled: no page the
// go-to keys would open is built, and not even a key nobody binds reaches the widget.
TEST(KeysEndToEnd, AQuitDropsTheKeysQueuedBehindIt) {
  struct Case {
    const char* name;
    bool by_signal;
  };
  for (const Case c : {Case{"menu quit", false}, Case{"signal", true}}) {
    SCOPED_TRACE(c.name);
    Harness harness(Seed::S);
    const Ended end = harness.run([&](Running& app) {
      ASSERT_TRUE(app.wait_for_startup());
      const state::AppState& s = app.state();
      app.window().activateWindow();
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &app.window();
      const auto holdings = chords_of(s, KeymapAction::with_text(Kind::OpenView, "Holdings"));
      const auto overview = chords_of(s, KeymapAction::with_text(Kind::OpenView, "Overview"));
      ASSERT_EQ(holdings.size(), 2u);
      ASSERT_EQ(overview.size(), 2u);
      KeyCounter sent(target, qApp);
      KeyCounter reached(target, target);
      int posted = 0;
      const auto post_key = [&](Qt::Key key, const QString& text) {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        ++posted;
      };
      const auto post = [&](const std::vector<KeyChord>& chords) {
        for (const KeyChord& chord : chords) {
          const char32_t ch = std::get<char32_t>(chord.key.v);
          post_key(static_cast<Qt::Key>(Qt::Key_A + static_cast<int>(ch - U'a')),
                   QString(QChar(static_cast<char16_t>(ch))));
        }
        post_key(Qt::Key_F20, QString());  // bound to nothing: it reaches the widget
      };
      post(holdings);
      QMetaObject::invokeMethod(
          qApp,
          [&app, by_signal = c.by_signal] {
            if (by_signal)
              startup::quit_signals::request(SIGTERM);
            else
              app.quit();
          },
          Qt::QueuedConnection);
      // An odd count: handled, they would leave the overview open.
      for (int i = 0; i < 9; ++i) post(i % 2 == 0 ? overview : holdings);
      ASSERT_TRUE(app.wait_until([&] { return sent.presses == posted; }));
      EXPECT_EQ(reached.presses, 1);
      EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);
    });
    EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
  }
}

}  // namespace
}  // namespace vek::app::testing
