// The Tags and Privacy settings sections offscreen over fake window handles: a rename typed
// and sent, a rename onto another tag's name asking to merge, the encryption row with and
// without a handler, and the reset dialog's word enabling its confirm button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/pages/settings/privacy.h"
#include "app/logic/pages/settings/tags.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/settings/privacy_view.h"
#include "app/ui/pages/settings/tags_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::settings {
namespace {

namespace logic = app::settings;
namespace edit = app::state::tag_edit;

// Fills the id and the name and leaves the other fields at their defaults, so tests can compare
// ids such as "t2" directly.
core::Tag tp_tag(std::string id, std::string name) {
  core::Tag t;
  t.id = core::TagId(std::move(id));
  t.name = std::move(name);
  return t;
}

// Holds the inputs both sections read and a log of what they send. A test builds its section
// inside scope.run, shows it in the window, then drives the widgets and reads `sent` or the button
// states.
class SettingsTagsPrivacySections : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    // The base fixture comes first because scope.run is used right below. The signals are created
    // inside that scope, so they live as long as it does.
    UiContextTest::SetUp();
    scope.run([&] {
      tags.tags =
          reactive::create_signal(std::vector<core::Tag>{tp_tag("t1", "Research"), tp_tag("t2", "AI")});
      tags.members = reactive::create_signal(app::state::TagMemberMap());
      tags.pending_delete = reactive::create_signal(std::optional<app::state::DeleteTagConfirmation>());
      tags.keymap = reactive::create_signal(std::shared_ptr<const core::keymap::Keymap>());
      // The default status is the one the status label shows as "Off".
      privacy.status = reactive::create_signal(app::state::EncryptionStatus{});
      privacy.saved_switch = reactive::create_signal(false);
      privacy.reset.confirm_text = reactive::create_signal(std::string());
      privacy.reset.open = reactive::create_signal(false);
      privacy.reset.in_progress = reactive::create_signal(false);
    });
    // The handler records the mutation and leaves the tags signal alone. After a rename the list
    // therefore still holds the old names, and a test has to check `sent`, not the row's text.
    tags.edit = std::make_shared<const std::function<void(const app::state::TagMutation&)>>(
        [this](const app::state::TagMutation& m) { sent.push_back(m); });
    window = new QWidget;
    window->resize(1000, 800);
  }
  void TearDown() override {
    // The window goes before the base teardown, so the widgets are destroyed while the signals
    // they read still exist.
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Call it once per test, since it gives the window its layout. A failed ASSERT in here returns
  // from show alone; the calling test runs on.
  void show(QWidget* page) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    // The stretch takes the spare height, so the section keeps its own height at the top of the
    // 800 px window.
    layout->addStretch(1);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
  }
  // processEvents does not by itself deliver deleteLater requests made outside an event loop, so
  // they are sent explicitly. It takes three rounds because a deletion or a handler can post
  // further work.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  template <class W = QWidget>
  std::vector<W*> all_named(const QString& name) const {
    // Widgets that exist but are hidden are left out, so a count or a null means what the user
    // would see. The result follows the order of the tags: index 0 is t1, index 1 is t2.
    std::vector<W*> out;
    for (auto* w : window->findChildren<W*>(name))
      if (w->isVisibleTo(window)) out.push_back(w);
    return out;
  }
  template <class W = QWidget>
  W* named(const QString& name) const {
    auto found = all_named<W>(name);
    return found.empty() ? nullptr : found.front();
  }
  static void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
  }
  QLineEdit* rename_editor() const {
    // The name belongs to a wrapper and the line edit sits inside it. Null means no rename is
    // open, which is how a test checks that the editor went away.
    auto* field = named<QWidget>(QStringLiteral("settings-tag-rename-field"));
    return field ? field->findChild<QLineEdit*>() : nullptr;
  }

  logic::TagsInputs tags;
  logic::PrivacyInputs privacy;
  std::vector<app::state::TagMutation> sent;
  QWidget* window = nullptr;
};

TEST_F(SettingsTagsPrivacySections, RenameTypedAndEnterSendsOneRename) {
  show(scope.run([&] { return tags_section(tags); }));
  ASSERT_EQ(all_named(QStringLiteral("settings-tag-rename")).size(), 2u);
  click(all_named(QStringLiteral("settings-tag-rename"))[1]);
  QLineEdit* editor = rename_editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QStringLiteral("AI"));
  editor->setFocus();
  // The editor opens holding "AI". Without selecting it first, the typed text would join the old
  // name instead of replacing it.
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Machine learning"));
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  ASSERT_EQ(sent.size(), 1u) << "the removed field's focus-out commits nothing more";
  const auto* rename = std::get_if<edit::Rename>(&sent[0]);
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(rename->tag_id, core::TagId("t2"));
  EXPECT_EQ(rename->name, "Machine learning");
  EXPECT_EQ(rename_editor(), nullptr);
}

// Pin on one tag while another's palette is open: the pin goes and the palette closes.
TEST_F(SettingsTagsPrivacySections, PinningATagClosesTheOpenPalette) {
  show(scope.run([&] { return tags_section(tags); }));
  click(all_named(QStringLiteral("settings-tag-recolor"))[0]);
  ASSERT_NE(named(QStringLiteral("settings-tag-palette")), nullptr);
  // The palette belongs to row 0 and this pin to row 1, so the single mutation has to carry t2,
  // not the tag whose palette was open.
  click(all_named(QStringLiteral("settings-tag-pin"))[1]);
  ASSERT_EQ(sent.size(), 1u);
  const auto* pin = std::get_if<edit::SetPinned>(&sent[0]);
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->tag_id, core::TagId("t2"));
  EXPECT_TRUE(pin->pinned);
  EXPECT_EQ(named(QStringLiteral("settings-tag-palette")), nullptr);
}

TEST_F(SettingsTagsPrivacySections, RenameOntoAnotherTagsNameOpensTheMergeDialog) {
  show(scope.run([&] { return tags_section(tags); }));
  click(all_named(QStringLiteral("settings-tag-rename"))[0]);
  QLineEdit* editor = rename_editor();
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  editor->selectAll();
  // "#ai" differs from the stored "AI" by a leading # and by case, so the clash is found only if
  // the comparison ignores both.
  QTest::keyClicks(editor, QStringLiteral("#ai"));
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  // Enter alone sends nothing here: the mutation waits for the dialog's confirm button.
  EXPECT_TRUE(sent.empty());
  click(named(QStringLiteral("settings-merge-confirm")));
  ASSERT_EQ(sent.size(), 1u);
  const auto* merge = std::get_if<edit::Merge>(&sent[0]);
  ASSERT_NE(merge, nullptr);
  // The tag being renamed is the source and the tag already holding the name is the target.
  // Swapping them would keep the wrong tag.
  EXPECT_EQ(merge->source, core::TagId("t1"));
  EXPECT_EQ(merge->target, core::TagId("t2"));
  EXPECT_EQ(named(QStringLiteral("settings-merge-confirm")), nullptr) << "the dialog closed";
}

TEST_F(SettingsTagsPrivacySections, TheSwitchShowsOnlyWithAHandler) {
  show(scope.run([&] { return privacy_section(privacy); }));
  EXPECT_EQ(named(QStringLiteral("settings-encryption-switch")), nullptr);
  auto* status = named<toolkit::TextLabel>(QStringLiteral("settings-encryption-status"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(), QStringLiteral("Off"));
  // `status` was fetched before this change and is read again after it, so the label has to be
  // updated in place. The detail "locked" does not appear in its text.
  privacy.status.set(app::state::EncryptionStatus{app::state::EncryptionStatus::Kind::Unavailable, "locked"});
  settle();
  EXPECT_EQ(status->text(), QStringLiteral("Unavailable"));
}

TEST_F(SettingsTagsPrivacySections, TypingTheWordEnablesTheConfirmButton) {
  int starts = 0;
  // An empty handler is enough, because the switch depends on a handler being set, not on what it
  // does.
  privacy.toggle = std::make_shared<const std::function<void(bool)>>([](bool) {});
  privacy.reset.reset_action = std::make_shared<const std::function<void()>>([&] { ++starts; });
  show(scope.run([&] { return privacy_section(privacy); }));
  EXPECT_NE(named(QStringLiteral("settings-encryption-switch")), nullptr);
  click(named(QStringLiteral("settings-reset-all-data")));
  auto* confirm = named<toolkit::View>(QStringLiteral("settings-reset-confirm"));
  ASSERT_NE(confirm, nullptr);
  EXPECT_TRUE(confirm->states().disabled);
  auto* word = named(QStringLiteral("settings-reset-word"));
  ASSERT_NE(word, nullptr);
  QLineEdit* editor = word->findChild<QLineEdit*>();
  editor->setFocus();
  // Four of the five letters must leave the button disabled, so a prefix of RESET does not pass.
  // The T typed next completes the word.
  QTest::keyClicks(editor, QStringLiteral("RESE"));
  settle();
  EXPECT_TRUE(confirm->states().disabled);
  QTest::keyClicks(editor, QStringLiteral("T"));
  settle();
  EXPECT_FALSE(confirm->states().disabled);
  // The action only counts, so the disabling that follows this click comes from the section and
  // not from the handler.
  click(confirm);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(confirm->states().disabled) << "Deleting...";
}

}  // namespace
}  // namespace vek::app::ui::settings
