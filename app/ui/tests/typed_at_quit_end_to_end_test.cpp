// A dialog holding typed text when the person quits: the tag dialog's name and the new-account
// form, driven by keys and presses in the real window, then Ctrl+Q or the window's close.
// What Save would take is stored and there at the next start; what Save refuses holds the
// quit, the dialog saying why.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <optional>
#include <string>

#include "app/logic/kit/state/typed_at_quit.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "data/repo/accounts.h"
#include "data/repo/tags.h"

namespace vek::app::testing {
namespace {

void key(Running& app, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
  QTest::keyClick(app.window().windowHandle(), k, mods);
}

void type(Running& app, const QString& text) {
  for (const QChar c : text) QTest::keyClick(app.window().windowHandle(), c.toLatin1());
}

bool started(Running& app) {
  if (!app.wait_for_startup()) return false;
  app.window().activateWindow();
  return QTest::qWaitForWindowActive(&app.window());
}

bool stored_tag(Running& app, const std::string& name) {
  const auto tags = data::repo::list_tags(app.repository());
  if (!tags) return false;
  for (const core::Tag& t : *tags)
    if (t.name == name) return true;
  return false;
}

bool stored_account(Running& app, const std::string& name) {
  const auto accounts = data::repo::list_accounts(app.repository());
  if (!accounts) return false;
  for (const core::Account& a : *accounts)
    if (a.nickname == name || a.display_name == name) return true;
  return false;
}

// A press on the shown text once it rests; true once the named field has the caret. The page
// can be built again as the start's last loads land, a press going with the page it was on:
// the text is pressed again, as a person would, while no field has come.
bool open_with(Running& app, state::View page, const char* text, const char* field) {
  const auto has_caret = [&] {
    auto* name = app.window().findChild<ui::components::TextInput*>(field);
    return name && name->isVisible() && name->editor()->hasFocus();
  };
  for (int press = 0; press < 4; ++press) {
    if (!ui::test_support::visible_named(app.window(), QString::fromUtf8(field))) {
      app.open(page);
      if (!ui::test_support::click_when_resting(&app.window(),
                                                [&] { return app.find_text(QString::fromUtf8(text)); }))
        return false;
    }
    if (app.wait_until(has_caret, std::chrono::milliseconds(5000))) return true;
  }
  return false;
}

bool open_new_tag(Running& app) { return open_with(app, state::View::Tags, "+ New tag", "tag-dialog-name"); }

void close_window(Running& app) {
  QCloseEvent close;
  QCoreApplication::sendEvent(app.window().windowHandle(), &close);
}

QString shown_text(Running& app, const char* name) {
  auto* label = app.window().findChild<ui::toolkit::TextLabel*>(name);
  return label && label->isVisible() ? label->text() : QString();
}

TEST(TypedAtQuitEndToEnd, ATagNameTypedInTheDialogIsStoredAtQuitOrTheQuitWaitsForARefusedOne) {
  Harness harness(Seed::S);

  // A name typed, then Ctrl+Q with the caret in it: the tag is made as Save makes it.
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(started(app));
                    ASSERT_TRUE(open_new_tag(app));
                    type(app, QStringLiteral("Hedges"));
                    key(app, Qt::Key_Q, Qt::ControlModifier);
                    EXPECT_TRUE(app.wait_until([&] { return !app.window().isVisible(); }))
                        << "the quit went on";
                  })
                  .clean());

  // There at the next start. A name another tag has: the quit waits, the dialog says why and
  // keeps the name; cancelled, the next quit goes.
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(started(app));
                    EXPECT_TRUE(stored_tag(app, "Hedges"));
                    ASSERT_TRUE(open_new_tag(app));
                    type(app, QStringLiteral("hedges"));
                    key(app, Qt::Key_Q, Qt::ControlModifier);
                    EXPECT_TRUE(app.wait_until([&] {
                      return shown_text(app, "tag-dialog-refusal")
                          .contains(QString::fromUtf8(state::kDialogQuitHeldLine.data()));
                    })) << shown_text(app, "tag-dialog-refusal").toStdString();
                    EXPECT_TRUE(app.window().isVisible()) << "the quit was held";
                    auto* name = app.window().findChild<ui::components::TextInput*>("tag-dialog-name");
                    ASSERT_NE(name, nullptr);
                    EXPECT_EQ(name->editor()->text(), QStringLiteral("hedges"));
                    EXPECT_TRUE(name->editor()->hasFocus()) << "the caret is back in the name to fix it";
                    // The window manager's close is held the same way.
                    close_window(app);
                    QTest::qWait(50);
                    EXPECT_TRUE(app.window().isVisible());
                    ASSERT_TRUE(ui::test_support::click_when_resting(&app.window(), [&] {
                      return app.window().findChild<QWidget*>("tag-dialog-cancel");
                    }));
                    ASSERT_TRUE(app.wait_until(
                        [&] { return app.window().findChild<QWidget*>("tag-dialog") == nullptr; }));
                    key(app, Qt::Key_Q, Qt::ControlModifier);
                    EXPECT_TRUE(app.wait_until([&] { return !app.window().isVisible(); }));
                  })
                  .clean());

  // The window's close with a new name typed keeps it too.
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(started(app));
                    ASSERT_TRUE(open_new_tag(app));
                    type(app, QStringLiteral("Rates"));
                    close_window(app);
                    EXPECT_TRUE(app.wait_until([&] { return !app.window().isVisible(); }));
                  })
                  .clean());
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(started(app));
                    EXPECT_TRUE(stored_tag(app, "Rates"));
                  })
                  .clean());
}

// The new-account form the same way: a name typed and the window closed adds the account; a
// form with no name the quit waits for, its line saying why, until Cancel drops it.
TEST(TypedAtQuitEndToEnd, ANewAccountTypedInTheFormIsAddedAtQuitOrTheQuitWaitsForANamelessOne) {
  Harness harness(Seed::S);
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(started(app));
                    ASSERT_TRUE(open_with(app, state::View::Accounts, "Add manually", "account-form-name"));
                    type(app, QStringLiteral("Roth"));
                    close_window(app);
                    EXPECT_TRUE(app.wait_until([&] { return !app.window().isVisible(); }));
                  })
                  .clean());
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(started(app));
                    EXPECT_TRUE(stored_account(app, "Roth"));
                    ASSERT_TRUE(open_with(app, state::View::Accounts, "Add manually", "account-form-name"));
                    key(app, Qt::Key_Tab);
                    type(app, QStringLiteral("Broker"));
                    key(app, Qt::Key_Q, Qt::ControlModifier);
                    EXPECT_TRUE(app.wait_until([&] {
                      return shown_text(app, "account-form-error")
                          .contains(QString::fromUtf8(state::kDialogQuitHeldLine.data()));
                    })) << shown_text(app, "account-form-error").toStdString();
                    EXPECT_TRUE(
                        shown_text(app, "account-form-error")
                            .startsWith(QStringLiteral("Give the account a name to add it. Vek didn't")))
                        << "why, as a sentence, then that the quit waited";
                    EXPECT_TRUE(app.window().isVisible()) << "the quit was held";
                    auto* institution =
                        app.window().findChild<ui::components::TextInput*>("account-form-institution");
                    ASSERT_NE(institution, nullptr);
                    EXPECT_EQ(institution->editor()->text(), QStringLiteral("Broker"));
                    key(app, Qt::Key_Escape);
                    ASSERT_TRUE(app.wait_until([&] {
                      auto* form = app.window().findChild<QWidget*>("account-form");
                      return !form || !form->isVisible();
                    }));
                    close_window(app);
                    EXPECT_TRUE(app.wait_until([&] { return !app.window().isVisible(); }));
                  })
                  .clean());
}

}  // namespace
}  // namespace vek::app::testing
