// The link picker offscreen: rows are kept while their position, label and kind stay and
// built anew otherwise; the field takes the focus when the timer fires; the pointer
// highlights a row, Enter and a click pick and close; the chips' "×" and suggestions edit
// the list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/notes/link_chips_view.h"
#include "app/ui/pages/notes/link_picker_view.h"
#include "app/ui/tests/offscreen_app.h"

namespace vek::app::ui::notes {
namespace link_picker_view_test {

using core::NoteLinkTarget;

// Drives the link picker and the link chips through real widgets in one offscreen window. The
// fixture makes the signals in a reactive scope, each test builds its views from those same
// inputs, and picks and closes come back through two callbacks into picked and closed. Time is in
// the test's hands: a callback given to the scheduler waits, with its delay noted, until fire_all
// runs it. After writing a signal the tests let Qt handle its pending events before they read the
// widgets again, and TearDown deletes the window before it disposes the scope.
class HandScheduler final : public app::animation::Scheduler {
 public:
  void schedule_once(std::chrono::milliseconds delay, std::function<void()> fn) override {
    delays.push_back(delay);
    pending.push_back(std::move(fn));
  }
  void fire_all() {
    // The queue is taken out before anything runs, so a callback that schedules again adds to the
    // new pending list, not to the vector being walked, and waits for the next fire_all. The
    // delays stay, as a record of what was asked for.
    auto now = std::move(pending);
    pending.clear();
    for (auto& fn : now) fn();
  }
  std::vector<std::chrono::milliseconds> delays;
  std::vector<std::function<void()>> pending;
};

class LinkPickerViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_support::ensure_offscreen_application("vek-ui-link-picker");
    test_support::install_default_theme();
  }
  void SetUp() override {
    scope = reactive::Scope::root().child();
    window = new QWidget;
    window->resize(320, 400);
    new QVBoxLayout(window);
    scope.run([&] {
      // One holding yields two of the picker's rows, its account and its security. With the tag
      // and the portfolio entry that makes the four rows the tests count on for an empty query.
      state::HoldingRow row;
      row.account_id = "acct-1";
      row.account_label = "Brokerage";
      row.security_id = "MSFT";
      row.name = "Microsoft";
      core::Tag growth;
      growth.id = core::TagId("t1");
      growth.name = "Growth";
      inputs.tags = reactive::create_signal(std::vector<core::Tag>{growth});
      inputs.holding_rows = reactive::create_signal(state::HoldingRows{row});
      inputs.links = reactive::create_signal(std::vector<NoteLinkTarget>());
    });
    inputs.scheduler = scheduler;
    inputs.on_pick = [this](NoteLinkTarget t) { picked.push_back(t); };
    inputs.on_close = [this] { ++closed; };
  }
  void TearDown() override {
    // The views sit in the window's layout and die with it, while the signals they were built on
    // are still there; the scope goes last.
    delete window;
    QApplication::processEvents();
    scope.dispose();
  }
  // The view is built inside the fixture's scope and shown in an active window: Qt gives a widget
  // the keyboard focus only in the active window, so the focus checks would fail without the wait.
  LinkPickerView show_picker() {
    LinkPickerView v = scope.run([&] { return link_picker_view(inputs); });
    window->layout()->addWidget(v.view);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    QApplication::processEvents();
    return v;
  }
  // The rows in their shown order.
  std::vector<QWidget*> rows() const {
    std::vector<QWidget*> out;
    auto* host = window->findChild<QWidget*>(QStringLiteral("link-picker-rows"));
    if (!host || !host->layout()) return out;
    // The layout gives the order on screen. A missing list gives no rows, and layout items that
    // hold no widget, such as a stretch, are skipped.
    for (int i = 0; i < host->layout()->count(); ++i)
      if (QWidget* w = host->layout()->itemAt(i)->widget()) out.push_back(w);
    return out;
  }

  reactive::Scope scope;
  QWidget* window = nullptr;
  std::shared_ptr<HandScheduler> scheduler = std::make_shared<HandScheduler>();
  app::notes::LinkPickerInputs inputs;
  std::vector<NoteLinkTarget> picked;
  int closed = 0;
};

TEST_F(LinkPickerViewTest, RowsSurviveOnlyWithTheirKey) {
  const LinkPickerView v = show_picker();
  const std::vector<QWidget*> first = rows();
  ASSERT_EQ(first.size(), 4u);  // Portfolio, Growth, Brokerage, MSFT
  // A new row may be allocated at the address of a deleted one, and a raw pointer would then seem
  // to have survived. A QPointer turns null on deletion, and rows() holds no null.
  std::vector<QPointer<QWidget>> kept(first.begin(), first.end());

  v.state.results.set(v.state.results.get_untracked());
  QApplication::processEvents();
  EXPECT_EQ(rows(), first) << "the same list rebuilds nothing";

  auto list = v.state.results.get_untracked();
  list.push_back({NoteLinkTarget::security(core::SecurityId("NVDA")), "NVDA", "Security"});
  v.state.results.set(list);
  QApplication::processEvents();
  std::vector<QWidget*> appended = rows();
  ASSERT_EQ(appended.size(), 5u);
  // The widgets themselves are compared, not their texts: the first four must be the same objects
  // in the same order, with only the fifth new.
  EXPECT_EQ(std::vector<QWidget*>(appended.begin(), appended.begin() + 4), first)
      << "an appended row keeps the others";

  // Two equal labels and kinds at different places are two rows.
  list.insert(list.begin(), {NoteLinkTarget::tag(core::TagId("t9")), "Growth", "Tag"});
  v.state.results.set(list);
  QApplication::processEvents();
  // The list now reads Growth, Portfolio, Growth, Brokerage, MSFT, NVDA. The entries at 0 and 2
  // share label and kind and differ by position, so neither may stand for the other.
  EXPECT_EQ(rows().size(), 6u);
  const std::vector<QWidget*> moved = rows();
  for (const auto& old : kept)
    EXPECT_EQ(std::find(moved.begin(), moved.end(), old.data()), moved.end())
        << "a row at the front moves every position";

  v.state.results.set({});
  QApplication::processEvents();
  EXPECT_TRUE(rows().empty());
  auto* empty = window->findChild<toolkit::TextLabel*>(QStringLiteral("link-picker-empty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), QStringLiteral("No matches"));
}

TEST_F(LinkPickerViewTest, FocusHoverKeysAndClicks) {
  auto* elsewhere = new QLineEdit;  // holds the focus until the picker's timer fires
  window->layout()->addWidget(elsewhere);
  const LinkPickerView v = show_picker();
  elsewhere->setFocus();
  QApplication::processEvents();
  auto* field = window->findChild<components::TextInput*>(QStringLiteral("link-picker-field"));
  ASSERT_NE(field, nullptr);
  // Building the picker asked for exactly one callback. Until fire_all runs it, the focus stays
  // with the other field.
  ASSERT_EQ(scheduler->delays, std::vector<std::chrono::milliseconds>{app::notes::kFieldFocusDelay});
  EXPECT_FALSE(field->editor()->hasFocus());
  scheduler->fire_all();
  QApplication::processEvents();
  EXPECT_TRUE(field->editor()->hasFocus()) << "typing goes to the field without a click";

  QTest::keyClicks(field->editor(), "gro");
  EXPECT_EQ(v.state.search.query.get_untracked(), "gro");
  ASSERT_EQ(rows().size(), 1u);

  // Three backspaces take back the three letters of "gro", and the empty query lists all four rows
  // again.
  QTest::keyClick(field->editor(), Qt::Key_Backspace);
  QTest::keyClick(field->editor(), Qt::Key_Backspace);
  QTest::keyClick(field->editor(), Qt::Key_Backspace);
  ASSERT_EQ(rows().size(), 4u);
  QWidget* third = rows()[2];
  // The move is handed straight to the row with no button down, so it counts as hovering and does
  // not depend on where the real cursor is.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), third->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(third, &move);
  EXPECT_EQ(v.state.selected.get_untracked(), 2u) << "the pointer highlights the row";
  // Shift is held here, and Enter must still pick. The highlighted row is index 2 of Portfolio,
  // Growth, Brokerage, MSFT, so the account acct-1 comes back.
  QTest::keyClick(field->editor(), Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], NoteLinkTarget::account(core::AccountId("acct-1")));
  EXPECT_EQ(closed, 1);

  // The fixture's on_close just counts, so the picker stays in the window after a pick and can be
  // clicked again.
  QTest::mouseClick(rows()[0], Qt::LeftButton);
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[1], NoteLinkTarget::portfolio());
  EXPECT_EQ(closed, 2);
  QTest::keyClick(field->editor(), Qt::Key_Escape);
  EXPECT_EQ(closed, 3);
  EXPECT_EQ(picked.size(), 2u) << "Escape adds nothing";
}

TEST_F(LinkPickerViewTest, ChipsRemoveAndSuggestionsAdd) {
  const auto accounts = scope.run([] { return reactive::create_signal(std::vector<core::Account>()); });
  // The tag is linked twice to show that the chips merge equal links: three links, two chips.
  // Portfolio is both linked and offered, so its suggestion must stay hidden at first.
  inputs.links.set({NoteLinkTarget::tag(core::TagId("t1")), NoteLinkTarget::portfolio(),
                    NoteLinkTarget::tag(core::TagId("t1"))});
  const std::vector<app::notes::LinkSuggestion> offered{
      {NoteLinkTarget::portfolio(), "Portfolio"},
      {NoteLinkTarget::security(core::SecurityId("MSFT")), "MSFT"}};
  window->layout()->addWidget(scope.run([&] { return link_chips(inputs.links, inputs.tags, accounts); }));
  toolkit::View* offered_row = scope.run([&] { return link_suggestion_chips(inputs.links, offered); });
  window->layout()->addWidget(offered_row);
  window->show();
  QApplication::processEvents();
  const auto shown = [&](const QString& name) {
    std::vector<QString> out;
    for (auto* w : window->findChildren<toolkit::View*>(name))
      if (w->isVisible())
        if (auto* l = w->findChild<toolkit::TextLabel*>()) out.push_back(l->text());
    return out;
  };
  const auto suggestions = [&] {  // in the row's order
    std::vector<QString> out;
    for (int i = 0; i < offered_row->layout()->count(); ++i)
      if (auto* l = qobject_cast<toolkit::TextLabel*>(offered_row->layout()->itemAt(i)->widget()))
        if (l->isVisible()) out.push_back(l->text());
    return out;
  };
  EXPECT_EQ(shown(QStringLiteral("link-chip")), (std::vector<QString>{"Growth", "Portfolio"}))
      << "one chip per link";
  EXPECT_EQ(suggestions(), std::vector<QString>{"MSFT"});

  for (auto* chip : window->findChildren<toolkit::View*>(QStringLiteral("link-chip"))) {
    // A chip has two labels, its text and then the "×". The size is tested before either is
    // indexed.
    const auto labels = chip->findChildren<toolkit::TextLabel*>();
    if (labels.size() == 2 && labels[0]->text() == QStringLiteral("Growth"))
      QTest::mouseClick(labels[1], Qt::LeftButton);
  }
  QApplication::processEvents();
  EXPECT_EQ(inputs.links.get_untracked(), std::vector<NoteLinkTarget>{NoteLinkTarget::portfolio()})
      << "× removes every copy";
  // Portfolio is the last link left, so its "×" empties the list. Its suggestion then returns
  // ahead of MSFT, following the offered order and not the order of removal.
  for (auto* chip : window->findChildren<toolkit::View*>(QStringLiteral("link-chip"))) {
    const auto labels = chip->findChildren<toolkit::TextLabel*>();
    if (labels.size() == 2 && labels[0]->text() == QStringLiteral("Portfolio"))
      QTest::mouseClick(labels[1], Qt::LeftButton);
  }
  QApplication::processEvents();
  EXPECT_EQ(suggestions(), (std::vector<QString>{"Portfolio", "MSFT"})) << "back in its place";
  for (auto* l : window->findChildren<toolkit::TextLabel*>(QStringLiteral("link-suggestion")))
    if (l->text() == QStringLiteral("MSFT")) QTest::mouseClick(l, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(inputs.links.get_untracked(),
            std::vector<NoteLinkTarget>{NoteLinkTarget::security(core::SecurityId("MSFT"))});
  EXPECT_EQ(suggestions(), std::vector<QString>{"Portfolio"});
  EXPECT_EQ(shown(QStringLiteral("link-chip")), std::vector<QString>{"MSFT"});
}

}  // namespace link_picker_view_test
}  // namespace vek::app::ui::notes
