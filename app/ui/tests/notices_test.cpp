#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/toast/stack.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/toast/toast_stack.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/frame/status_area.h"
#include "core/keymap/builtin.h"
#include "core/theme/theme.h"
#include "log/log.h"

namespace vek::app::ui {
namespace {

using app::toast::ToastAction;
using app::toast::ToastKind;
using core::theme::ThemeToken;
using namespace std::chrono_literals;

// Toast cards and the status area in a shown window, with motion off so presences rest at
// once and only the toast timers are scheduled.
class Notices : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    set_prefs([](app::animation::MotionPrefs& p) { p.enabled = false; });
    window_ = new QWidget;
    window_->resize(600, 400);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    scope.run([&] { entries = reactive::create_signal(std::vector<app::toast::ToastEntry>{}); });
  }
  void TearDown() override {
    delete window_;
    UiContextTest::TearDown();
  }
  void push(ToastKind kind, const char* title, ToastAction action = ToastAction::None) {
    sink->push(kind, title, std::nullopt, action);
    app::toast::sync_queue(entries, *sink, scope);
    QApplication::processEvents();
  }
  std::vector<toolkit::View*> cards() const {
    auto list = window_->findChildren<toolkit::View*>(QStringLiteral("toast-card"));
    std::vector<toolkit::View*> shown;
    for (auto* c : list)
      if (c->isVisible()) shown.push_back(c);
    return shown;
  }
  // Runs queued work and deletes what was replaced.
  static void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static QString title_of(toolkit::View* card) {
    return card->findChildren<toolkit::TextLabel*>().at(0)->text();
  }
  static std::vector<std::string> texts(QWidget* w) {
    std::vector<std::string> out;
    for (auto* l : w->findChildren<toolkit::TextLabel*>())
      if (!l->isHidden()) out.push_back(l->text().toStdString());
    return out;
  }
  static bool contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
  }
  // The window as the frame stacks it: a bar across the top (a 240 wide search box at its
  // left, the toasts' slot filling the rest), the notices' strip, then a page (an empty one
  // when none given), with the passing toasts' layer over the slot.
  // `slot_height` lays the slot as the real bar does, only as high as the bar's buttons and
  // centred in it; none: the bar's whole height.
  toolkit::View* mount_strip(std::shared_ptr<const app::toast::ActionHandler> handler,
                             QWidget* page = nullptr, std::optional<double> slot_height = std::nullopt) {
    toolkit::View* strip = nullptr;
    auto* bar = new toolkit::View(toolkit::Axis::Row);
    app::theme::StyleRecord b;
    b.width = app::theme::Length::percent(100);
    b.height = app::theme::Length::px(48);
    b.flex_shrink = 0;
    if (slot_height) b.align_items = app::theme::AlignItems::Center;
    bar->set_layer(0, b);
    auto* search = new toolkit::View(toolkit::Axis::Row);
    app::theme::StyleRecord box;
    box.width = app::theme::Length::px(240);
    box.height = app::theme::Length::px(28);
    box.flex_shrink = 0;
    search->set_layer(0, box);
    bar->add(search);
    slot_ = new toolkit::View(toolkit::Axis::Row);
    app::theme::StyleRecord room;
    room.flex_grow = 1;
    room.min_width = app::theme::Length::px(0);
    room.height = slot_height ? app::theme::Length::px(*slot_height) : app::theme::Length::percent(100);
    slot_->set_layer(0, room);
    bar_ = bar;
    bar->add(slot_);
    scope.run([&] { strip = notices::notice_strip(entries, handler); });
    auto* column = new QVBoxLayout(window_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(strip);
    if (page)
      column->addWidget(page, 1);
    else
      column->addStretch(1);
    settle();
    scope.run([&] {
      notices::SlotRooms rooms;
      rooms.slot = slot_;
      layer_ = notices::toast_slot_layer(window_, std::move(rooms), entries, std::move(handler), 1100);
    });
    settle();
    return strip;
  }
  // Lets every toast run its course: the clock moves on between rounds of the timers due, as
  // a toast waiting behind the shown one starts its time only once it shows.
  void play_out() {
    for (int round = 0; round < 300 && !scheduler->pending.empty(); ++round) {
      clock->advance(1s);
      for (size_t n = scheduler->pending.size(); n > 0 && scheduler->fire(); --n) settle();
    }
    settle();
  }
  QRect slot_rect() const { return QRect(slot_->mapTo(window_, QPoint()), slot_->size()); }
  // The pointer comes to rest on `w`, or leaves for the window's bottom left corner.
  void rest_pointer_on(QWidget* w) {
    ::vek::app::ui::test_support::pointer_move(
        window_, w ? ::vek::app::ui::test_support::centre_in_window(w) : QPoint(2, window_->height() - 2));
    settle();
  }
  static QRect rect_in(QWidget* w, QWidget* window) { return QRect(w->mapTo(window, QPoint()), w->size()); }
  static toolkit::TextLabel* label(QWidget* w, const QString& text) {
    for (auto* l : w->findChildren<toolkit::TextLabel*>())
      if (l->text() == text) return l;
    return nullptr;
  }

  QWidget* window_ = nullptr;
  toolkit::View* bar_ = nullptr;
  toolkit::View* slot_ = nullptr;
  toolkit::View* layer_ = nullptr;
  reactive::Signal<std::vector<app::toast::ToastEntry>> entries;
  std::shared_ptr<app::toast::ToastSink> sink = std::make_shared<app::toast::ToastSink>(nullptr, clock);
};

// The passing toasts show one at a time, the newest, at the slot's right end: as wide as
// the slot leaves (16 clear of what stands left of it, at most 480), centred in its height.
// The one behind comes back when the newest goes; nothing shows without a toast.
TEST_F(Notices, TheSlotShowsTheNewestToastAtItsRightEndAndTheNextWhenItGoes) {
  mount_strip(nullptr);
  EXPECT_FALSE(layer_->isVisible()) << "no toast, nothing over the slot";
  const QRect slot = slot_rect();

  push(ToastKind::Info, "First");
  push(ToastKind::Success, "Second");
  ASSERT_EQ(cards().size(), 1U) << "one at a time";
  EXPECT_EQ(title_of(cards()[0]), QStringLiteral("Second")) << "the newest";
  const QRect at = rect_in(cards()[0], window_);
  EXPECT_EQ(at.right(), slot.right());
  EXPECT_EQ(at.left(), slot.left() + 16) << "the slot is 600 - 240 = 360 wide";
  EXPECT_EQ(at.height(), 40);
  EXPECT_EQ(at.center().y(), slot.center().y());
  EXPECT_EQ(slot_rect(), slot) << "the slot keeps its size";

  window_->resize(1200, 400);
  settle();
  EXPECT_EQ(rect_in(cards()[0], window_).width(), 480) << "at most 480";
  EXPECT_EQ(rect_in(cards()[0], window_).right(), slot_rect().right());

  app::toast::dismiss(entries, entries.get_untracked()[1].toast.id);
  settle();
  ASSERT_EQ(cards().size(), 1U);
  EXPECT_EQ(title_of(cards()[0]), QStringLiteral("First")) << "the one behind shows";
  app::toast::dismiss(entries, entries.get_untracked()[0].toast.id);
  play_out();
  settle();
  EXPECT_TRUE(cards().empty());
  EXPECT_FALSE(layer_->isVisible());
}

// A text longer than the card's two lines reads whole from the start, whatever the toast's
// kind, with the pointer nowhere near: the card keeps its top and its width in the slot and
// grows down over the page until every word of the title and the body shows, none cut (it
// once showed a line each, cut with an ellipsis, until the pointer rested on it). Pointing at
// it and leaving changes nothing; a one-line toast after it is 40 high again.
TEST_F(Notices, ALongToastShowsItsWholeTextAtRest) {
  mount_strip(nullptr);
  const QRect slot = slot_rect();
  struct Case {
    ToastKind kind;
    const char* title;
    const char* body;
  };
  const Case cases[] = {
      {ToastKind::Error, "Tag not created",
       "tag name contains text direction characters (U+202E), which would show the name in another "
       "order than it was typed; type the name again without them"},
      {ToastKind::Success, "Import complete",
       "Imported 214 new transactions and 12 holdings from statement-2025-12-brokerage-individual.csv "
       "into 3 accounts"},
      {ToastKind::Info, "A title that takes more than the one line of the slot's card", "and a body too"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    rest_pointer_on(nullptr);
    sink->push(c.kind, c.title, std::string(c.body));
    app::toast::sync_queue(entries, *sink, scope);
    settle();
    settle();
    ASSERT_EQ(cards().size(), 1U);
    toolkit::View* card = cards()[0];
    auto* body = card->findChild<toolkit::TextLabel*>(QStringLiteral("toast-body"));
    auto* title = card->findChild<toolkit::TextLabel*>(QStringLiteral("toast-title"));
    ASSERT_TRUE(body && title);
    const auto whole = [](toolkit::TextLabel* l) {
      return l->shown_text().replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified().toStdString();
    };
    for (int pass = 0; pass < 3; ++pass) {
      SCOPED_TRACE(pass == 0 ? "at rest" : pass == 1 ? "pointed at" : "the pointer gone");
      if (pass == 1) rest_pointer_on(card);
      if (pass == 2) rest_pointer_on(nullptr);
      EXPECT_FALSE(body->is_cut()) << body->shown_text().toStdString();
      EXPECT_FALSE(title->is_cut()) << title->shown_text().toStdString();
      EXPECT_EQ(whole(body), c.body);
      EXPECT_EQ(whole(title), c.title);
      const QRect at = rect_in(card, window_);
      EXPECT_EQ(at.top(), slot.top() + (slot.height() - 40) / 2) << "the top of a one-line card";
      EXPECT_GT(at.height(), 40) << "grown for its lines";
      EXPECT_GE(at.bottom(), rect_in(body, window_).bottom()) << "the body inside the card";
      EXPECT_EQ(at.right(), slot.right());
      EXPECT_EQ(at.left(), slot.left() + 16);
      EXPECT_EQ(slot_rect(), slot) << "nothing moved for it";
    }
  }

  push(ToastKind::Success, "Copied");
  settle();
  ASSERT_EQ(cards().size(), 1U);
  EXPECT_EQ(rect_in(cards()[0], window_).height(), 40);
  EXPECT_EQ(rect_in(cards()[0], window_).center().y(), slot.center().y());
  EXPECT_TRUE(slot_rect().contains(rect_in(cards()[0], window_)));
}

// In the real bar the slot is only as high as the buttons (28 of 48): a two-line warning, as
// a start without its database raises, sits inside the bar with room to both its edges, its
// body whole, and never over the bar's bottom edge.
TEST_F(Notices, ATwoLineCardKeepsClearOfTheBarsEdges) {
  mount_strip(nullptr, nullptr, 28.0);
  ASSERT_NE(bar_, nullptr);
  sink->push(ToastKind::Warning, "Statements cannot be imported", "Account storage is unavailable.");
  app::toast::sync_queue(entries, *sink, scope);
  settle();
  ASSERT_EQ(cards().size(), 1U);
  const QRect bar = rect_in(bar_, window_);
  const QRect at = rect_in(cards()[0], window_);
  auto* body = cards()[0]->findChild<toolkit::TextLabel*>(QStringLiteral("toast-body"));
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->is_cut());
  EXPECT_EQ(at.height(), 40) << "two lines fit the card";
  EXPECT_GE(at.top() - bar.top(), 3) << "room above";
  EXPECT_GE(bar.bottom() - at.bottom(), 3) << "room below, the body clear of the bar's edge";
  EXPECT_LE(std::abs(at.center().y() - slot_rect().center().y()), 1) << "on the slot's middle line";
  EXPECT_LE(rect_in(body, window_).bottom(), at.bottom());
}

// A file name or a path in a wrapped toast stays whole on its line: the lines break at spaces,
// not at the name's hyphens, dots or slashes.
TEST_F(Notices, AFileNameInAWrappedToastIsNeverSplit) {
  mount_strip(nullptr);
  const std::string name = "statement-2025-12-brokerage-individual.csv";
  const std::string folder = "/home/investor/Documents/vek-notes-vault";
  sink->push(ToastKind::Error, "Import failed",
             "No usable rows in " + name + "; 14 rows skipped. The folder " + folder + " is unchanged.");
  app::toast::sync_queue(entries, *sink, scope);
  settle();
  ASSERT_EQ(cards().size(), 1U);
  auto* body = cards()[0]->findChild<toolkit::TextLabel*>(QStringLiteral("toast-body"));
  ASSERT_NE(body, nullptr);
  const QStringList lines = body->shown_text().split(QLatin1Char('\n'));
  ASSERT_GT(lines.size(), 1) << "it wraps";
  for (const std::string& whole : {name, folder}) {
    const bool kept = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
      return line.contains(QString::fromStdString(whole));
    });
    EXPECT_TRUE(kept) << whole << " in: " << body->shown_text().toStdString();
  }
  EXPECT_FALSE(body->is_cut());
}

// A toast moves no control and covers none: over a page whose toolbar and table header hold
// their buttons at the top right (where a floating toast once sat), while toasts come and go
// every control keeps its place and takes its click, and the cards stay inside the slot.
TEST_F(Notices, AToastNeitherMovesNorCoversAControl) {
  int clicks = 0;
  auto* page = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord fill;
  fill.flex_grow = 1;
  fill.width = app::theme::Length::percent(100);
  page->set_layer(0, fill);
  std::vector<toolkit::View*> controls;
  for (const char* row_name : {"toolbar", "table-header"}) {
    auto* row = new toolkit::View(toolkit::Axis::Row);
    app::theme::StyleRecord r;
    r.width = app::theme::Length::percent(100);
    r.justify_content = app::theme::JustifyContent::End;
    r.column_gap = 4;
    row->set_layer(0, r);
    row->setObjectName(QString::fromUtf8(row_name));
    for (int i = 0; i < 4; ++i) {
      auto* button = new toolkit::View(toolkit::Axis::Row);
      app::theme::StyleRecord b;
      b.width = app::theme::Length::px(90);
      b.height = app::theme::Length::px(28);
      b.cursor = app::theme::Cursor::Pointer;
      button->set_layer(0, b);
      button->set_on_click([&] {
        ++clicks;
        return toolkit::EventFlow::Stop;
      });
      row->add(button);
      controls.push_back(button);
    }
    page->add(row);
  }
  mount_strip(nullptr, page);
  const auto places = [&] {
    std::vector<QRect> out;
    for (toolkit::View* c : controls) out.push_back(rect_in(c, window_));
    return out;
  };
  const std::vector<QRect> before = places();
  for (const char* title : {"Import complete", "Note save failed", "Copied"}) {
    push(ToastKind::Success, title);
    settle();
    ASSERT_EQ(cards().size(), 1U);
    EXPECT_EQ(places(), before) << title << ": a control moved";
    const QRect at = rect_in(cards()[0], window_);
    EXPECT_TRUE(slot_rect().contains(at)) << title;
    for (toolkit::View* control : controls)
      EXPECT_FALSE(at.intersects(rect_in(control, window_)))
          << title << " covers a button of " << control->parentWidget()->objectName().toStdString();
  }
  for (toolkit::View* control : controls)
    test_support::pointer_click(window_, rect_in(control, window_).center());
  EXPECT_EQ(clicks, 8) << "every button takes its click while a toast shows";

  entries.set({});
  settle();
  EXPECT_EQ(places(), before) << "and after the toasts went";
}

// A finished import with warnings offers its review: in a slot narrower than its title and
// action side by side, the action and its key went on being cut ("Open re…", "C…") beside a
// wrapped title. Every word of the card reads from the start, the action under the title when
// it must, the card grown for its lines. A finished import without warnings cut its body to
// "statement-2025-…" beside the action.
TEST_F(Notices, AWarningCardsActionAndKeyReadWholeInANarrowSlot) {
  install_keymap(std::make_shared<const core::keymap::Keymap>(
      core::keymap::parse_toml(*core::keymap::builtin_text("default")).value()));
  window_->resize(580, 400);
  mount_strip(std::make_shared<const app::toast::ActionHandler>([](ToastAction) {}));
  struct Case {
    ToastKind kind;
    const char* title;
    const char* body;
  };
  const Case cases[] = {
      {ToastKind::Warning, "Import finished with warnings",
       "Imported 4 new transactions, 1 holding, 2 new accounts from "
       "schwab-history-two-accounts.csv. 1 row could not be read; see the Activity Log"},
      {ToastKind::Success, "Import complete",
       "42 transactions imported from statement-2025-12-brokerage-individual.csv"},
      {ToastKind::Info, "Import complete",
       "42 transactions imported from statement-2025-12-brokerage-individual.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    rest_pointer_on(nullptr);
    sink->push(c.kind, c.title, std::string(c.body), ToastAction::OpenReview);
    app::toast::sync_queue(entries, *sink, scope);
    settle();
    settle();
    ASSERT_EQ(cards().size(), 1U);
    toolkit::View* card = cards()[0];
    EXPECT_LT(card->width(), 360) << "as narrow as the slot a 1280-wide window leaves";
    EXPECT_GT(card->height(), 40) << "the card grows for its lines";
    for (const char* name : {"toast-title", "toast-action", "toast-action-key", "toast-body"}) {
      auto* l = card->findChild<toolkit::TextLabel*>(QString::fromUtf8(name));
      ASSERT_NE(l, nullptr) << name;
      EXPECT_TRUE(l->isVisible()) << name;
      EXPECT_FALSE(l->is_cut()) << name << ": " << l->shown_text().toStdString();
      EXPECT_TRUE(QRect(QPoint(), card->size()).contains(QRect(l->mapTo(card, QPoint()), l->size())))
          << name << " inside its card";
    }
  }
}

TEST_F(Notices, TheCardRunsItsActionTheCloseButtonOnlyClosesAndHoverHolds) {
  std::vector<ToastAction> ran;
  auto handler = std::make_shared<const app::toast::ActionHandler>([&](ToastAction a) { ran.push_back(a); });
  mount_strip(handler);
  push(ToastKind::Info, "Copied");
  push(ToastKind::Success, "Import complete", ToastAction::OpenReview);
  ASSERT_EQ(cards().size(), 1U);
  toolkit::View* with_action = cards()[0];
  EXPECT_TRUE(label(with_action, QStringLiteral("Open review"))->isVisible());
  EXPECT_EQ(with_action->effective_style().cursor, app::theme::Cursor::Pointer);

  with_action->findChild<toolkit::View*>(QStringLiteral("toast-close"))->dispatch_click();
  EXPECT_TRUE(ran.empty()) << "closing runs no action";
  EXPECT_FALSE(entries.get_untracked()[1].visible.get_untracked());
  settle();

  ASSERT_EQ(cards().size(), 1U);
  toolkit::View* plain = cards().back();
  EXPECT_FALSE(plain->findChild<toolkit::TextLabel*>(QStringLiteral("toast-action"))->isVisible())
      << "no action, no label";
  EXPECT_FALSE(plain->findChild<toolkit::TextLabel*>(QStringLiteral("toast-action-key"))->isVisible());
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(plain, &enter);
  EXPECT_TRUE(*entries.get_untracked()[0].hovered);
  clock->advance(60s);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(plain, &leave);
  EXPECT_FALSE(*entries.get_untracked()[0].hovered);
  EXPECT_EQ(*entries.get_untracked()[0].deadline, clock->now() + 2500ms);

  push(ToastKind::Success, "Import complete", ToastAction::OpenReview);
  cards().back()->dispatch_click();
  EXPECT_EQ(ran, std::vector<ToastAction>{ToastAction::OpenReview});
  EXPECT_FALSE(entries.get_untracked().back().visible.get_untracked()) << "a click closes the card";
}

// A change with an Undo: the card names it and stays 12 s, longer while it has the keyboard's
// focus; Tab reaches it and Return, like a press on it (the real event path), runs the toast's
// own undo, not the window's handler, once, and closes the card.
TEST_F(Notices, AnUndoCardIsReachedByTabAndRunsItsOwnUndoOnce) {
  install_keymap(std::make_shared<const core::keymap::Keymap>(
      core::keymap::parse_toml(*core::keymap::builtin_text("default")).value()));
  std::vector<ToastAction> ran;
  auto handler = std::make_shared<const app::toast::ActionHandler>([&](ToastAction a) { ran.push_back(a); });
  mount_strip(handler);
  int undone = 0;
  const auto push_undo = [&] {
    sink->push_undoable("Base currency set to PHP", "It was USD.",
                        std::make_shared<const std::function<void()>>([&] { ++undone; }));
    app::toast::sync_queue(entries, *sink, scope);
    settle();
  };
  push_undo();
  ASSERT_EQ(cards().size(), 1U);
  EXPECT_EQ(*entries.get_untracked()[0].deadline, clock->now() + 12s);
  toolkit::View* card = cards()[0];
  toolkit::TextLabel* undo = label(card, QStringLiteral("Undo"));
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(undo->isVisible());
  // The card says which key runs it from anywhere.
  auto* key = card->findChild<toolkit::TextLabel*>(QStringLiteral("toast-action-key"));
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->isVisible());
  EXPECT_EQ(key->text(), QStringLiteral("Ctrl+."));

  window_->activateWindow();
  ASSERT_TRUE(toolkit::move_tab_focus(window_, true));
  EXPECT_EQ(QApplication::focusWidget(), card) << "Tab reaches the card";
  EXPECT_TRUE(*entries.get_untracked()[0].hovered) << "held while it has the focus";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  EXPECT_EQ(undone, 1);
  EXPECT_TRUE(ran.empty()) << "the window's handler is not asked";
  EXPECT_FALSE(entries.get_untracked()[0].visible.get_untracked()) << "the card closes";

  push_undo();
  toolkit::View* second = cards().back();
  undo = label(second, QStringLiteral("Undo"));
  test_support::pointer_click(window_, QRect(undo->mapTo(window_, QPoint()), undo->size()).center());
  settle();
  EXPECT_EQ(undone, 2) << "a press runs it too";
  EXPECT_TRUE(ran.empty());
}

// A notice that must be read stays through every timer and a storm of other toasts, across the
// strip above the page, until its own close button is pressed.
TEST_F(Notices, ANoticeUntilDismissedOutlastsTimersAndOtherToastsUntilClosed) {
  toolkit::View* strip = mount_strip(nullptr);
  EXPECT_FALSE(strip->isVisible()) << "no notice, no strip";
  const std::string body = "The key that encrypts your data is in /home/someone/.local/share/vek/keyring, " +
                           std::string(200, 'k');
  sink->push_until_dismissed(ToastKind::Warning, "Your encryption key is stored in a file", body);
  app::toast::sync_queue(entries, *sink, scope);
  for (int i = 0; i < 6; ++i) push(ToastKind::Info, "Copied");
  clock->advance(600s);
  play_out();
  settle();
  ASSERT_EQ(cards().size(), 1U) << "the others went; the notice stays";
  toolkit::View* notice = cards()[0];
  EXPECT_TRUE(strip->isAncestorOf(notice)) << "in the page's flow";
  EXPECT_FALSE(layer_->isVisible()) << "the passing toasts' card goes with the last of them";
  EXPECT_EQ(notice->width(), 600 - 32) << "across the page";
  EXPECT_EQ(title_of(notice), QStringLiteral("Your encryption key is stored in a file"));
  EXPECT_TRUE(contains(texts(notice), body)) << "read whole, not cut at the short limit";

  auto* close = notice->findChild<toolkit::View*>(QStringLiteral("toast-close"));
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, close->rect().center());
  play_out();
  settle();
  EXPECT_TRUE(cards().empty());
  EXPECT_FALSE(strip->isVisible()) << "the page takes its room back";
}

TEST_F(Notices, ACardWithoutAHandlerHidesItsActionAndFadesWithItsPresence) {
  mount_strip(nullptr);
  push(ToastKind::Warning, "Imported with warnings", ToastAction::OpenReview);
  toolkit::View* card = cards().at(0);
  EXPECT_FALSE(label(card, QStringLiteral("Open review"))->isVisible());
  EXPECT_NE(card->effective_style().cursor, app::theme::Cursor::Pointer);
  EXPECT_EQ(card->effective_style().background->a, app::theme::elevated_background().a) << "fully shown";
}

notices::StatusAreaInputs status_inputs(std::vector<app::activity::ActivityEntry> entries) {
  notices::StatusAreaInputs in;
  in.sync_text = "Syncing...";
  in.entries = std::move(entries);
  in.log_open = reactive::create_signal(false);
  in.tick = reactive::create_signal(uint32_t{12});
  in.today = std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::January, std::chrono::day{10}};
  in.current_view = reactive::create_signal(app::state::View::Overview);
  in.settings_section = reactive::create_signal(std::optional<std::string>());
  in.save_status = reactive::create_signal(app::status::SaveStatus{});
  return in;
}

app::activity::ActivityEntry activity(uint64_t seq, std::string message, uint8_t state) {
  char time[16];
  std::snprintf(time, sizeof time, "10:%02d:%02d", static_cast<int>(seq / 60), static_cast<int>(seq % 60));
  return {std::move(message),
          time,
          seq,
          state == app::activity::kStateFailed ? app::activity::kFailed : uint8_t{0},
          state,
          app::activity::ActivityKind::Sync};
}

TEST_F(Notices, TheTogglesSwitchTheAreaBetweenTheRowAndTheLog) {
  notices::StatusAreaInputs in;
  toolkit::View* bar = nullptr;
  scope.run([&] {
    in = status_inputs({});
    bar = notices::status_bar([in] { return in; });
  });
  bar->setParent(window_);
  bar->show();
  settle();
  auto shown = texts(bar);
  EXPECT_TRUE(contains(shown, "No activity"));
  EXPECT_FALSE(contains(shown, "Activity Log"));

  label(bar, QStringLiteral("▲"))->dispatch_click();
  settle();
  EXPECT_TRUE(in.log_open.get_untracked());
  shown = texts(bar);
  EXPECT_TRUE(contains(shown, "Activity Log"));
  EXPECT_TRUE(contains(shown, "No activity")) << "the empty log says so";
  EXPECT_EQ(label(bar, QStringLiteral("No activity"))->effective_style().padding.left, 16);

  label(bar, QStringLiteral("▼"))->dispatch_click();
  settle();
  EXPECT_FALSE(in.log_open.get_untracked());
  EXPECT_FALSE(contains(texts(bar), "Activity Log"));
}

TEST_F(Notices, TheLogListsEveryEntryNewestFirstWithGlyphsAndColours) {
  std::vector<app::activity::ActivityEntry> list;
  for (uint64_t i = 1; i <= 48; ++i)
    list.push_back(activity(i, "Fetched " + std::to_string(i), app::activity::kFinished));
  list.push_back(activity(49, "Price refresh failed", app::activity::kStateFailed));
  list.push_back(activity(50, "Syncing accounts", app::activity::kRunning));
  toolkit::View* log = nullptr;
  toolkit::View* row = nullptr;
  scope.run([&] {
    log = notices::activity_panel_expanded(status_inputs(list));
    row = notices::activity_panel(status_inputs(list));
  });
  log->setParent(window_);
  row->setParent(window_);

  std::vector<std::string> times;
  for (auto* l : log->findChildren<toolkit::TextLabel*>())
    if (l->text().startsWith(QStringLiteral("10:"))) times.push_back(l->text().toStdString());
  ASSERT_EQ(times.size(), 50U);
  EXPECT_EQ(times.front(), list.back().time) << "newest on top";
  EXPECT_EQ(times.back(), list.front().time);
  EXPECT_NE(label(log, QStringLiteral("⠹")), nullptr) << "spinner frame 12 mod 10";
  auto* failed = label(log, QStringLiteral("Price refresh failed"));
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->effective_style().color, app::theme::color(ThemeToken::TextNegative));
  EXPECT_EQ(label(log, QStringLiteral("✗"))->effective_style().color,
            app::theme::color(ThemeToken::TextNegative));
  EXPECT_EQ(label(log, QStringLiteral("Fetched 3"))->effective_style().color,
            app::theme::color(ThemeToken::TextSecondary));
  auto* area = log->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->height(), 150) << "fifty rows scroll";

  // The collapsed row shows the newest entry only.
  const auto summary = texts(row);
  EXPECT_TRUE(contains(summary, "Syncing accounts"));
  EXPECT_FALSE(contains(summary, "Price refresh failed"));
}

// A failed fetch's raw error once widened the window past the screen and kept it so: the
// newest message gives way to the room the row has, in both forms of the area. The row cuts
// it, with the whole text in its tooltip; the open log, where a failure's notice sends the
// person to read why, wraps it and shows every word.
TEST_F(Notices, AVeryLongMessageLeavesTheAreasMinimumWidthAsItWas) {
  std::string long_text = "History fetch failed for XABG: network error: ";
  while (long_text.size() < 2000) long_text += "connection to the server failed: could not resolve host ";
  long_text.resize(2000);
  for (bool expanded : {false, true}) {
    SCOPED_TRACE(expanded ? "the log" : "the row");
    int widths[2] = {0, 0};
    int i = 0;
    for (const std::string& text : {std::string("Fetched 3"), long_text}) {
      auto* host = new QWidget(window_);
      auto* layout = new QVBoxLayout(host);
      scope.run([&] {
        auto in = status_inputs({activity(1, text, app::activity::kStateFailed)});
        layout->addWidget(expanded ? notices::activity_panel_expanded(in) : notices::activity_panel(in));
      });
      host->resize(600, 300);
      host->show();
      settle();
      widths[i++] = host->minimumSizeHint().width();
      if (text == long_text) {
        auto* message = host->findChild<toolkit::TextLabel*>(QStringLiteral("status-entry-message"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text().size(), 2000) << "the label keeps the whole text";
        if (!expanded) {
          EXPECT_EQ(message->effective_style().text_overflow, app::theme::TextOverflow::Ellipsis);
        } else {
          EXPECT_FALSE(message->is_cut());
          const auto letters = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
          EXPECT_EQ(letters(message->shown_text()), letters(message->text()));
          EXPECT_LE(message->mapTo(host, QPoint(message->width(), 0)).x(), host->width())
              << "wrapped inside the log's width";
        }
      }
      delete host;
    }
    EXPECT_EQ(widths[1], widths[0]);
  }
}

// Each toast the window shows leaves one debug line, so a run's toasts can be counted.
TEST_F(Notices, EachToastShownWritesOneDebugLineWithItsKindAndTitle) {
  vek::log::Capture log;
  push(ToastKind::Warning, "Vek is offline; showing prices stored up to Jun 30");
  push(ToastKind::Success, "Back online");
  std::vector<std::vector<std::pair<std::string, std::string>>> lines;
  for (const auto& r : log.records())
    if (r.target == "vek::toast") {
      EXPECT_EQ(r.level, vek::log::Level::Debug);
      lines.push_back(r.fields);
    }
  EXPECT_EQ(lines, (std::vector<std::vector<std::pair<std::string, std::string>>>{
                       {{"kind", "warning"}, {"title", "Vek is offline; showing prices stored up to Jun 30"}},
                       {{"kind", "success"}, {"title", "Back online"}}}));
}

TEST_F(Notices, NoticesOpenTheirSettingsAndTheSavingIndicatorFollowsItsSignals) {
  notices::StatusAreaInputs in;
  toolkit::View* row = nullptr;
  scope.run([&] {
    in = status_inputs({});
    in.demo = false;
    in.fx.base = core::Currency::EUR;
    in.fx.currencies = {core::Currency::USD, core::Currency::EUR};
    in.fx.as_of =
        std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::January, std::chrono::day{7}};
    row = notices::activity_panel(in);
  });
  row->setParent(window_);
  row->show();
  QApplication::processEvents();
  auto* fx = label(row, QStringLiteral("● FX USD · 3d"));
  ASSERT_NE(fx, nullptr);
  EXPECT_TRUE(fx->isVisible());
  auto* demo = label(row, QStringLiteral("Demo data"));
  ASSERT_NE(demo, nullptr);
  EXPECT_FALSE(demo->isVisible()) << "no sample portfolio, no room taken";

  fx->dispatch_click();
  EXPECT_EQ(in.settings_section.get_untracked(), std::optional<std::string>("Accounts"));
  EXPECT_EQ(in.current_view.get_untracked(), app::state::View::Settings);
  demo->dispatch_click();
  EXPECT_EQ(in.settings_section.get_untracked(), std::optional<std::string>("Privacy"));

  toolkit::TextLabel* saving = nullptr;
  scope.run([&] {
    saving = static_cast<toolkit::TextLabel*>(notices::saving_indicator(in.current_view, in.save_status));
  });
  saving->setParent(window_);
  in.save_status.set({app::status::SaveStatus::Phase::Saving, {}});
  EXPECT_EQ(saving->text(), QStringLiteral("Saving…"));
  EXPECT_EQ(saving->effective_style().display, app::theme::Display::None) << "only on the notes page";
  in.current_view.set(app::state::View::Notes);
  EXPECT_NE(saving->effective_style().display, app::theme::Display::None);
  in.save_status.set({app::status::SaveStatus::Phase::Saved, {}});
  EXPECT_EQ(saving->text(), QStringLiteral("Saved · "));
  EXPECT_NE(saving->effective_style().display, app::theme::Display::None);
}

// The area is rebuilt whole on every change of its inputs; a person tabbing through its
// links keeps their place across rebuilds, and Return acts on the link they are on.
TEST_F(Notices, KeyboardFocusOnTheRowStaysAcrossRebuildsAndReturnActsOnIt) {
  notices::StatusAreaInputs in;
  reactive::Signal<std::vector<app::activity::ActivityEntry>> list;
  toolkit::View* bar = nullptr;
  scope.run([&] {
    in = status_inputs({});
    in.fx.base = core::Currency::EUR;
    in.fx.currencies = {core::Currency::USD, core::Currency::EUR};
    in.fx.as_of =
        std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::January, std::chrono::day{7}};
    list = reactive::create_signal(std::vector<app::activity::ActivityEntry>{});
    bar = notices::status_bar([in, list] {
      notices::StatusAreaInputs now = in;
      now.entries = list.get();
      return now;
    });
  });
  auto* layout = new QVBoxLayout(window_);
  layout->addStretch();
  layout->addWidget(bar);
  window_->activateWindow();
  settle();
  const auto focused_text = [] {
    auto* l = qobject_cast<toolkit::TextLabel*>(QApplication::focusWidget());
    return l ? l->text().toStdString() : std::string();
  };
  const auto tab_to = [&](const std::string& text) {
    for (int i = 0; i < 8 && focused_text() != text; ++i) {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_, Qt::Key_Tab);
      settle();
    }
    return focused_text() == text;
  };
  const auto rebuild = [&](uint64_t seq) {
    auto next = list.get_untracked();
    next.push_back(activity(seq, "Fetched " + std::to_string(seq), app::activity::kFinished));
    list.set(next);
    settle();
    settle();
  };

  ASSERT_TRUE(tab_to("● FX USD · 3d"));
  for (uint64_t seq = 1; seq <= 3; ++seq) {
    rebuild(seq);
    EXPECT_EQ(focused_text(), "● FX USD · 3d") << "after rebuild " << seq;
  }
  EXPECT_TRUE(contains(texts(bar), "Fetched 3"));
  // Two rebuilds in one turn, before the new build is shown.
  auto two = list.get_untracked();
  two.push_back(activity(4, "Fetched 4", app::activity::kFinished));
  list.set(two);
  two.push_back(activity(5, "Fetched 5", app::activity::kFinished));
  list.set(two);
  settle();
  settle();
  EXPECT_EQ(focused_text(), "● FX USD · 3d");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(in.settings_section.get_untracked(), std::optional<std::string>("Accounts"));
  EXPECT_EQ(in.current_view.get_untracked(), app::state::View::Settings);

  // Return on the toggle opens the log and the focus moves to the log's own toggle.
  ASSERT_TRUE(tab_to("▲"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  settle();
  EXPECT_TRUE(in.log_open.get_untracked());
  EXPECT_EQ(focused_text(), "▼");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  settle();
  EXPECT_FALSE(in.log_open.get_untracked());
  EXPECT_EQ(focused_text(), "▲");
}

// A sweep posts an entry a ticker and the spinner turns every few frames: neither builds
// the row again. The row's own widgets stay the same objects; only the summary and the
// glyph show the news. The open log lists every entry, the newest too.
TEST_F(Notices, NewEntriesAndTheSpinnerChangeTheSummaryAloneUntilTheLogOpens) {
  notices::StatusAreaInputs in;
  reactive::Signal<std::vector<app::activity::ActivityEntry>> list;
  toolkit::View* bar = nullptr;
  scope.run([&] {
    in = status_inputs({});
    in.entries = {activity(99, "ignored: the bar reads the list apart", app::activity::kFinished)};
    list = reactive::create_signal(std::vector<app::activity::ActivityEntry>{});
    bar = notices::status_bar([in] { return in; }, [list] { return list.get(); });
  });
  bar->setParent(window_);
  bar->show();
  settle();
  EXPECT_TRUE(contains(texts(bar), "No activity"));
  const QPointer<QWidget> fx = bar->findChild<QWidget*>(QStringLiteral("fx-notice"));
  ASSERT_TRUE(fx);
  const auto glyph_of = [&](const std::string& message) -> toolkit::TextLabel* {
    for (auto* l : bar->findChildren<toolkit::TextLabel*>(QStringLiteral("status-entry-message")))
      if (l->isVisible() && l->text().toStdString() == message)
        return l->parentWidget()
            ->findChildren<toolkit::TextLabel*>(QString(), Qt::FindDirectChildrenOnly)
            .at(0);
    return nullptr;
  };

  QPointer<toolkit::TextLabel> message, glyph;
  for (uint64_t seq = 1; seq <= 3; ++seq) {
    auto next = list.get_untracked();
    next.push_back(activity(seq, "Pulling data for X" + std::to_string(seq), app::activity::kRunning));
    list.set(next);
    settle();
    settle();
    const std::string shown = "Pulling data for X" + std::to_string(seq);
    EXPECT_TRUE(contains(texts(bar), shown));
    EXPECT_FALSE(contains(texts(bar), "No activity"));
    EXPECT_TRUE(fx) << "the row was built again for entry " << seq;
    toolkit::TextLabel* now = glyph_of(shown);
    ASSERT_NE(now, nullptr);
    if (seq == 1) {
      glyph = now;
      message = bar->findChild<toolkit::TextLabel*>(QStringLiteral("status-entry-message"));
    }
    EXPECT_EQ(now, glyph.data()) << "the summary was built again for entry " << seq;
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text().toStdString(), shown);
  }
  // A failed entry recolours the same labels.
  auto failed = list.get_untracked();
  failed.push_back(activity(5, "Price refresh failed", app::activity::kStateFailed));
  list.set(failed);
  settle();
  ASSERT_TRUE(message);
  ASSERT_TRUE(glyph);
  EXPECT_EQ(message->text(), QStringLiteral("Price refresh failed"));
  EXPECT_EQ(message->effective_style().color, app::theme::color(ThemeToken::TextNegative));
  EXPECT_EQ(glyph->text(), QStringLiteral("✗"));
  EXPECT_EQ(glyph->effective_style().color, app::theme::color(ThemeToken::TextNegative));
  failed.pop_back();
  list.set(failed);
  settle();
  ASSERT_TRUE(glyph_of("Pulling data for X3"));
  const QString before = glyph->text();
  in.tick.set(in.tick.get_untracked() + 1);
  settle();
  ASSERT_TRUE(glyph) << "the spinner's turn built the summary again";
  EXPECT_NE(glyph->text(), before);
  EXPECT_TRUE(fx);

  in.log_open.set(true);
  settle();
  settle();
  auto next = list.get_untracked();
  next.push_back(activity(4, "Fetched 4", app::activity::kFinished));
  list.set(next);
  settle();
  settle();
  for (const std::string m : {"Pulling data for X1", "Pulling data for X3", "Fetched 4"})
    EXPECT_TRUE(contains(texts(bar), m)) << m;
  EXPECT_FALSE(contains(texts(bar), "ignored: the bar reads the list apart"));
}

TEST_F(Notices, TheUpdateBannerShowsTheOfferAndItsClickRunsTheUpdateAction) {
  notices::StatusAreaInputs in;
  toolkit::View* row = nullptr;
  int actions = 0;
  scope.run([&] {
    in = status_inputs({});
    in.release = app::state::ReleaseDetails{"0.4.0", "", false, 2, "2026-03-01 09:05"};
    in.update_action = [&] { ++actions; };
    in.offline = true;
    row = notices::activity_panel(in);
  });
  row->setParent(window_);
  row->show();
  QApplication::processEvents();
  auto* banner = label(row, QString::fromUtf8("● Update required — 0.4.0"));
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->effective_style().color, app::theme::color(ThemeToken::TextNegative));
  banner->dispatch_click();
  EXPECT_EQ(actions, 1);
  auto* offline = label(row, QString::fromUtf8("● Offline — retrying…"));
  ASSERT_NE(offline, nullptr);
  EXPECT_TRUE(offline->isVisible());

  toolkit::View* idle = nullptr;
  scope.run([&] { idle = notices::update_banner(std::nullopt, {}, nullptr); });
  idle->setParent(window_);
  EXPECT_EQ(static_cast<toolkit::TextLabel*>(idle)->effective_style().display, app::theme::Display::None);
}

}  // namespace
}  // namespace vek::app::ui
