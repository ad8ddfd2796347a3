// The research module bodies offscreen over a fresh window state: a tab click rebuilds the
// ownership body alone, the transaction history's link opens the Transactions page, and a
// note card opens its note on the Notes page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/security/module_bodies.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/security/module_bodies_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::security {
namespace {

using ui::toolkit::TextLabel;
using ui::toolkit::View;

// The match is on the whole text and takes hidden labels too, so a null answer means no such label
// is left in the tree, not that one is out of sight.
TextLabel* find_label(QWidget* root, const QString& text) {
  for (TextLabel* l : root->findChildren<TextLabel*>())
    if (l->text() == text) return l;
  return nullptr;
}

// The body's one child, which the body replaces on every rebuild.
QWidget* child_of(View* body) {
  // The search stops at the first level: labels and rows deeper in the body are its child's
  // business, and a body that holds nothing gives null.
  const auto children = body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  return children.empty() ? nullptr : children.front();
}

class ResearchBodies : public ui::test_support::WidgetSuite {
 protected:
  // The state is filled before the views are built over it, and the window is shown last, so the
  // bodies start from complete data.
  void SetUp() override {
    UiContextTest::SetUp();
    s = scope.run([] { return state::AppState::create_empty(); });
    auto research = std::make_shared<state::SecurityResearch>();
    research->overview = core::CompanyOverview{};
    research->overview->symbol = "ACME";
    core::HolderRow h;
    h.holder = "Index Fund Trust";
    // The one row object is copied into each list under another name, so the holder's name on
    // screen tells which list the card shows: "Index Fund Trust" for funds, "Pension Board" for
    // institutions.
    research->overview->funds = {h};
    h.holder = "Pension Board";
    research->overview->institutions = {h};
    std::vector<state::TransactionRow> rows;
    // 31 rows are one more than the 30 the history shows, which is what makes the "Showing 30 of
    // 31" link appear.
    for (int i = 0; i < 31; ++i) {
      state::TransactionRow r;
      r.id = "t" + std::to_string(100 + i);
      // The even rows, 16 of them, are spelt "acme" and the 15 odd ones "ACME"; a case-sensitive
      // match would count 16 or 15 and the link's text would differ.
      r.security_id = i % 2 ? "ACME" : "acme";
      r.trade_date = std::chrono::year(2024) / 1 / 1;
      r.kind_label = "Buy";
      rows.push_back(std::move(r));
    }
    core::UserEvent n;
    n.id = core::UserEventId("n1");
    n.title = "Thesis";
    n.event_date = std::chrono::year(2024) / 3 / 5;
    n.links = {core::NoteLinkTarget::security(core::SecurityId("ACME"))};
    reactive::batch([&] {
      s.subject.open_security.set(state::RecentSecurity{"acme", "Acme", std::nullopt});
      s.loaded.security_research.set(research);
      s.portfolio.transaction_rows.set(std::move(rows));
      s.subject.notes.set({n});
      // Starts true, so the false read after the note card's click can come from that click alone.
      s.notes.new_note.set(true);
    });
    root = new View(ui::toolkit::Axis::Column);
    scope.run([&] {
      tab = reactive::create_signal(app::security::OwnershipTab::Institution);
      root->add(ownership_tabs(tab));
      root->add(ownership = ownership_body(s, tab));
      root->add(activity = activity_body(s));
      root->add(notes = notes_body(s));
    });
    root->resize(900, 1400);
    root->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The root has no parent, so it is deleted by hand, and its children, the three bodies among
    // them, go with it.
    delete root;
    UiContextTest::TearDown();
  }

  state::AppState s;
  reactive::Signal<app::security::OwnershipTab> tab;
  View* root = nullptr;
  View* ownership = nullptr;
  View* activity = nullptr;
  View* notes = nullptr;
};

TEST_F(ResearchBodies, FundsRebuildsTheOwnershipBodyAlone) {
  // A QPointer turns null when its widget is destroyed, so the test can ask what became of the old
  // children without touching freed memory.
  QPointer<QWidget> owned = child_of(ownership);
  QPointer<QWidget> listed = child_of(activity);
  QPointer<QWidget> noted = child_of(notes);
  ASSERT_NE(find_label(root, QStringLiteral("Pension Board")), nullptr);
  TextLabel* funds = find_label(root, QStringLiteral("Funds"));
  ASSERT_NE(funds, nullptr);
  QTest::mouseClick(funds, Qt::LeftButton, {}, funds->rect().center());
  QApplication::processEvents();
  // Processing events does not by itself deliver deferred deletions here; without this send the
  // replaced body could still be alive, and its "Pension Board" label still found.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(tab.get_untracked(), app::security::OwnershipTab::Fund);
  EXPECT_FALSE(owned) << "the ownership body was built again";
  EXPECT_TRUE(listed);
  EXPECT_TRUE(noted);
  // Being alive is not enough: the old child must also still be the one its body holds.
  EXPECT_EQ(child_of(activity), listed.data());
  EXPECT_EQ(child_of(notes), noted.data());
  EXPECT_NE(find_label(root, QStringLiteral("Index Fund Trust")), nullptr);
  EXPECT_EQ(find_label(root, QStringLiteral("Pension Board")), nullptr);
}

TEST_F(ResearchBodies, TheTransactionsLinkAndANoteCard) {
  TextLabel* link = find_label(root, QStringLiteral("Showing 30 of 31 \u2014 view all in Transactions"));
  ASSERT_NE(link, nullptr) << "lower- and upper-case ids both listed";
  QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Transactions);

  TextLabel* title = find_label(root, QStringLiteral("Thesis"));
  ASSERT_NE(title, nullptr);
  QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
  // The view was Transactions after the first click, so Notes here is the second click's doing.
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Notes);
  EXPECT_EQ(s.notes.selected_note.get_untracked(), core::UserEventId("n1"));
  EXPECT_FALSE(s.notes.new_note.get_untracked());

  // With no security open, the bodies swap their content for a line of text. The checks look for
  // new labels and not for the absence of old ones, so no deferred deletion has to be sent first.
  s.subject.open_security.set(std::nullopt);
  QApplication::processEvents();
  EXPECT_NE(find_label(root, QStringLiteral("No security selected.")), nullptr);
  EXPECT_NE(find_label(root, QStringLiteral("Ownership loads with the company overview.")), nullptr);
}

}  // namespace
}  // namespace vek::app::ui::security
