// The delete-note control and the attachment rows offscreen: only clicks act, "Confirm"
// closes before it deletes once, "×" removes every record of its id, a name opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/notes/attachment_views.h"
#include "app/ui/pages/notes/delete_note_control.h"
#include "app/ui/tests/offscreen_app.h"

namespace vek::app::ui::notes {
namespace note_bits_test {

// Builds the delete control and the attachment rows as live widgets in an offscreen window, then
// works them by their visible label text. A test creates its signals and views inside its own
// reactive scope, passes each view to show(), presses labels through click() and reads the result
// from a signal or from a vector that a callback fills. Events are pumped after each step, so
// checks see the settled widgets.
class NoteBitsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_support::ensure_offscreen_application("vek-ui-note-bits");
    test_support::install_default_theme();
  }
  void SetUp() override {
    scope = reactive::Scope::root().child();
    window = new QWidget;
    window->resize(500, 200);
    new QVBoxLayout(window);
  }
  // The widgets are destroyed first, while the signals they read are still live; only then is the
  // scope that holds those signals disposed.
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    scope.dispose();
  }
  void show(QWidget* v) {
    window->layout()->addWidget(v);
    window->show();
    QApplication::processEvents();
  }
  // The shown label with the text; null when there is none.
  toolkit::TextLabel* shown(const QString& text) const {
    // The search goes through all descendants, and a label counts as visible only when its
    // ancestors are shown too, so a hidden control with the same text is passed over.
    for (auto* l : window->findChildren<toolkit::TextLabel*>())
      if (l->text() == text && l->isVisible()) return l;
    return nullptr;
  }
  void click(const QString& text) {
    auto* l = shown(text);
    // A failed ASSERT here leaves only click(), not the test that called it; the failure is
    // recorded and the caller carries on.
    ASSERT_NE(l, nullptr) << text.toStdString();
    QTest::mouseClick(l, Qt::LeftButton);
    QApplication::processEvents();
  }

  reactive::Scope scope;
  QWidget* window = nullptr;
};

TEST_F(NoteBitsTest, DeleteAsksKeepsAndConfirmsOnce) {
  std::vector<std::string> deleted;
  const auto on_delete = std::make_shared<const std::function<void(const std::string&)>>(
      [&](const std::string& id) { deleted.push_back(id); });
  const auto confirming = scope.run([] { return reactive::create_signal(false); });
  show(scope.run([&] { return delete_note_control(true, confirming, "ue-7", on_delete); }));

  click("Delete");
  ASSERT_NE(shown("Delete this note?"), nullptr);
  // Keys do nothing to the question.
  for (auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    // Each key goes once to the label and once to the window, so a handler on either one would be
    // caught.
    QTest::keyClick(shown("Confirm"), key);
    QTest::keyClick(window, key);
  }
  QApplication::processEvents();
  EXPECT_TRUE(confirming.get_untracked());
  EXPECT_TRUE(deleted.empty());

  click("Keep");
  EXPECT_NE(shown("Delete"), nullptr);
  EXPECT_FALSE(confirming.get_untracked());
  EXPECT_TRUE(deleted.empty());

  click("Delete");
  click("Confirm");
  // Comparing the whole vector checks the id and the count together: a second call would give two
  // entries and fail.
  EXPECT_EQ(deleted, std::vector<std::string>{"ue-7"});
  EXPECT_FALSE(confirming.get_untracked());
  EXPECT_NE(shown("Delete"), nullptr);
}

TEST_F(NoteBitsTest, NoDeleteWithoutCallbackOrWhenDisabled) {
  const auto on_delete =
      std::make_shared<const std::function<void(const std::string&)>>([](const std::string&) {});
  // The signal starts at true, so a control that ignored its flag or its null callback would show
  // the question at once. That is why both texts are checked below.
  const auto confirming = scope.run([] { return reactive::create_signal(true); });
  show(scope.run([&] { return delete_note_control(false, confirming, "ue-7", on_delete); }));
  show(scope.run([&] { return delete_note_control(true, confirming, "ue-7", nullptr); }));
  EXPECT_EQ(shown("Delete"), nullptr);
  EXPECT_EQ(shown("Delete this note?"), nullptr);
}

TEST_F(NoteBitsTest, RowsOpenByNameAndRemoveEveryRecordOfTheId) {
  using K = core::NoteAttachmentKind;
  // Records 0 and 2 share the id "a". The first one supplies the row, so "q1.pdf" shows and
  // "dup.example" does not.
  const auto list = scope.run([] {
    return reactive::create_signal(std::vector<core::NoteAttachment>{
        {core::AttachmentId("a"), K::File, "attachments/n/reports/q1.pdf", std::nullopt, {}},
        {core::AttachmentId("b"), K::Url, "https://user@Host.example:8080/x?y#z", std::nullopt, {}},
        {core::AttachmentId("a"), K::Url, "https://dup.example", std::nullopt, {}},
    });
  });
  std::vector<std::pair<bool, std::string>> opened;
  show(scope.run([&] {
    return attachment_rows(list,
                           [&](bool is_file, const std::string& t) { opened.emplace_back(is_file, t); });
  }));
  ASSERT_NE(shown("FILE"), nullptr);
  ASSERT_NE(shown("Host.example"), nullptr);
  EXPECT_EQ(shown("dup.example"), nullptr);  // one row per id

  click("q1.pdf");
  // The callback gets the full stored path, not the short name on the label, and true because the
  // record is a file.
  EXPECT_EQ(opened, (std::vector<std::pair<bool, std::string>>{{true, "attachments/n/reports/q1.pdf"}}));

  auto* host_row = shown("Host.example")->parentWidget();
  list.update([](auto& l) { l[1].title = "renamed"; });  // an existing row keeps its text
  QApplication::processEvents();
  EXPECT_NE(shown("Host.example"), nullptr);
  // The same parent pointer shows that the row widget was kept; equal text alone would also pass
  // for a rebuilt row.
  EXPECT_EQ(shown("Host.example")->parentWidget(), host_row);

  auto* file_row = shown("q1.pdf")->parentWidget();
  // The search stays inside the file's row, because click() would take the first visible "×" in
  // the window, whichever row it belongs to.
  for (auto* l : file_row->findChildren<toolkit::TextLabel*>())
    if (l->text() == QStringLiteral("\u00d7")) QTest::mouseClick(l, Qt::LeftButton);
  QApplication::processEvents();
  // Removing "a" drops records 0 and 2 of the three and leaves "b". The size is asserted first so
  // that index 0 is valid.
  ASSERT_EQ(list.get_untracked().size(), 1u);
  EXPECT_EQ(list.get_untracked()[0].id.str(), "b");
  EXPECT_EQ(shown("q1.pdf"), nullptr);
}

}  // namespace note_bits_test
}  // namespace vek::app::ui::notes
