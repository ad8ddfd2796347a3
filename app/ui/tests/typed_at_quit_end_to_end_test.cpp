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
#include <optional>
#include <string>

#include "app/logic/kit/state/typed_at_quit.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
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

// "+ New tag" pressed on the tags page; true once the name field has the caret.
bool open_new_tag(Running& app) {
  app.open(state::View::Tags);
  if (!app.wait_until([&] { return app.find_text("+ New tag") != nullptr; })) return false;
  ui::test_support::pointer_click(&app.window(),
                                  ui::test_support::centre_in_window(app.find_text("+ New tag")));
  return app.wait_until([&] {
    auto* name = app.window().findChild<ui::components::TextInput*>("tag-dialog-name");
    return name && name->isVisible() && name->editor()->hasFocus();
  });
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
  EXPECT_TRUE(
      harness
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
            // The window manager's close is held the same way.
            QCloseEvent close;
            QCoreApplication::sendEvent(app.window().windowHandle(), &close);
            QTest::qWait(50);
            EXPECT_TRUE(app.window().isVisible());
            auto* cancel = app.window().findChild<QWidget*>("tag-dialog-cancel");
            ASSERT_NE(cancel, nullptr);
            ui::test_support::pointer_click(&app.window(), ui::test_support::centre_in_window(cancel));
            ASSERT_TRUE(
                app.wait_until([&] { return app.window().findChild<QWidget*>("tag-dialog") == nullptr; }));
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
                    QCloseEvent close;
                    QCoreApplication::sendEvent(app.window().windowHandle(), &close);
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

}  // namespace
}  // namespace vek::app::testing
