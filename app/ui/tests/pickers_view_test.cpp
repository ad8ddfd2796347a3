// The security picker, the tag picker and the delete-tag dialog offscreen over a fresh
// window state, as a person types, clicks and presses keys in them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/services/launchers/tag_edits.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/tags/delete_tag_dialog_view.h"
#include "app/ui/pages/tags/member_picker_view.h"
#include "app/ui/pages/tags/tag_picker_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::tags {
namespace {

namespace edit = state::tag_edit;

// Edits sent by a view are recorded in `sent` and applied to `s`, so the view then redraws from
// the changed state as it would in the window. Tests open a picker or dialog by setting its target
// in `s.nav`, and call settle() before they look at the result.
class PickersView : public ui::test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // Motion is off so that the few passes of settle() reach the final look without having to
    // outlast an animation.
    set_prefs([](app::animation::MotionPrefs& p) { p.enabled = false; });
    s = scope.run([] { return state::AppState::create_empty(); });
    // As the window's handler does: applied to the window's tags at once.
    s.shared->callbacks.jobs.tags.tag_mutation =
        std::make_shared<const std::function<void(const state::TagMutation&)>>(
            [this](const state::TagMutation& m) {
              sent.push_back(m);
              services::apply_tag_edit_to_window(s.subject, m, core::Instant{});
            });
    // The starting tag, "Tech" with MSFT in it, is applied directly and not through the callback,
    // so `sent` is still empty when a test begins and counts only what the views send.
    services::apply_tag_edit_to_window(s.subject, edit::Create{"Tech", std::nullopt, core::TagId("t1")}, {});
    services::apply_tag_edit_to_window(s.subject, edit::ToggleMember{core::TagId("t1"), "MSFT", "MSFT"}, {});
    window = new QWidget;
    window->resize(1280, 820);
  }
  void TearDown() override {
    // The views go before the base fixture is torn down, with a pass of the event loop between the
    // two for events still pending.
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  void show() {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
  }
  static void settle() {
    for (int i = 0; i < 6; ++i) {
      QApplication::processEvents();
      // processEvents does not deliver deferred deletes when called outside a running event loop,
      // so they are sent explicitly. Several rounds are made because handling one event can post
      // another.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  QLineEdit* editor(const char* field) const {
    auto* box = window->findChild<QWidget*>(field);
    return box ? box->findChild<QLineEdit*>() : nullptr;
  }
  // One entry per visible row, read from its last label: a tick for a member, an empty string for
  // a security outside the tag.
  std::vector<QString> marks() const {
    std::vector<QString> out;
    for (auto* row : window->findChildren<QWidget*>("member-picker-row")) {
      if (!row->isVisibleTo(window)) continue;
      const auto labels = row->findChildren<ui::toolkit::TextLabel*>();
      if (!labels.isEmpty()) out.push_back(labels.back()->text());
    }
    return out;
  }

  state::AppState s;
  std::vector<state::TagMutation> sent;
  QWidget* window = nullptr;
};

TEST_F(PickersView, TheSecurityPickerFocusesItsFieldStaysOpenOnTheCardAndTogglesWithEnter) {
  window::SymbolSearchServices services;
  // Whatever is typed, the search answers with MSFT, which is already in the tag; Enter therefore
  // removes it, and the mark goes from a tick to nothing.
  services.local = [](std::string_view, size_t) {
    core::SearchHit h;
    h.target = core::SecurityId("MSFT");
    h.ticker = "MSFT";
    h.name = "Microsoft";
    return std::vector<core::SearchHit>{h};
  };
  scope.run([&] { member_picker::overlay(window, s, services); });
  show();
  s.nav.security_picker_target.set(
      state::SecurityPickerTarget{state::SecurityPickerTarget::ForTag{"t1", "Tech"}});
  settle();
  QLineEdit* field = editor("member-picker-field");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->hasFocus()) << "the field takes the focus on opening";

  QTest::keyClicks(field, "ms");
  settle();
  EXPECT_EQ(marks(), std::vector<QString>{QStringLiteral("\u2713")});
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(marks(), std::vector<QString>{QString()}) << "the member was taken out";
  EXPECT_TRUE(s.nav.security_picker_target.get_untracked().has_value()) << "still open";
  EXPECT_EQ(field->text(), QStringLiteral("ms"));

  QWidget* hints = window->findChild<QWidget*>("picker-hint-row");
  ASSERT_NE(hints, nullptr);
  QTest::mouseClick(hints, Qt::LeftButton, {}, hints->rect().center());
  settle();
  EXPECT_TRUE(s.nav.security_picker_target.get_untracked().has_value()) << "a click in the card keeps it";
  QWidget* backdrop = window->findChild<QWidget*>("member-picker");
  ASSERT_NE(backdrop, nullptr);
  // The point is near the bottom left corner, away from the card: on a backdrop 820 high it is
  // (20, 800).
  QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(20, backdrop->height() - 20));
  settle();
  EXPECT_FALSE(s.nav.security_picker_target.get_untracked().has_value()) << "a click beside it closes";

  // Opening again: an empty field.
  s.nav.security_picker_target.set(state::SecurityPickerTarget{});
  settle();
  // The same field pointer is used as before closing, so the editor is kept and its "ms" must have
  // been cleared.
  EXPECT_EQ(field->text(), QString());
}

TEST_F(PickersView, TheTagPickerCreatesWithEnterAndEmptiesItsField) {
  scope.run([&] { tag_picker(window, s); });
  show();
  // Only "Tech" exists, so typing "Mega" matches no tag and Enter has to create one.
  s.nav.tag_picker_target.set(state::SecurityTarget{"AAPL", "AAPL", "Apple"});
  settle();
  QLineEdit* field = editor("tag-picker-field");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->hasFocus());
  QTest::keyClicks(field, "Mega");
  settle();
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  ASSERT_EQ(sent.size(), 1u);
  // Creating the tag and adding the security travel as a single edit, not as two.
  EXPECT_TRUE(std::holds_alternative<edit::CreateAndTag>(sent[0]));
  EXPECT_EQ(field->text(), QString()) << "emptied after a create";
  EXPECT_TRUE(s.nav.tag_picker_target.get_untracked().has_value());
  QTest::keyClick(field, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(s.nav.tag_picker_target.get_untracked().has_value());
}

TEST_F(PickersView, TwoQuickClicksOnDeleteTagSendOneDelete) {
  scope.run([&] { install_delete_tag_dialog(window, s); });
  show();
  s.nav.delete_tag_confirmation.set(state::DeleteTagConfirmation{core::TagId("t1"), "Tech", 1});
  settle();
  QWidget* confirm = window->findChild<QWidget*>("delete-tag-confirm");
  ASSERT_NE(confirm, nullptr);
  // The first click may already destroy the button. The guarded pointer then turns null and the
  // second click is skipped; if the button is still there, it is clicked again with no settle()
  // between, and still only one delete may be sent.
  QPointer<QWidget> guard(confirm);
  QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
  // The second click lands before the closed dialog's views are gone.
  if (guard) QTest::mouseClick(guard, Qt::LeftButton, {}, guard->rect().center());
  settle();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<edit::Delete>(sent[0]));
  EXPECT_FALSE(s.nav.delete_tag_confirmation.get_untracked().has_value());
}

}  // namespace
}  // namespace vek::app::ui::tags
