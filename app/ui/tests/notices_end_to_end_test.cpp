// The start-up notice about the key file and the passing toasts in the real window at a small
// size: the notice stays where it first showed on every page, covers none of a page's controls,
// is a line of the activity log, and its × (a real press and release) closes it for the rest of
// the run; a passing toast covers and moves no control of any page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/logic/kit/toast/keychain_toast.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/startup/startup.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/window_walk.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {
namespace notices_end_to_end_tests {

// The part of `w` shown in the window: its rectangle cut by every ancestor's.
QRect shown_rect(const QWidget* w, const QWidget* window) {
  QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
  return r;
}

bool is_control(QWidget* w) {
  const bool clickable = qobject_cast<const ui::toolkit::View*>(w) && w->testAttribute(Qt::WA_SetCursor) &&
                         w->cursor().shape() == Qt::PointingHandCursor;
  return clickable || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w);
}

std::string described(const QWidget* w) {
  std::string out = w->metaObject()->className();
  if (!w->objectName().isEmpty()) out += " " + w->objectName().toStdString();
  if (const auto* label = qobject_cast<const ui::toolkit::TextLabel*>(w))
    return out + " \"" + label->text().toStdString() + "\"";
  for (const auto* label : w->findChildren<const ui::toolkit::TextLabel*>())
    if (label->isVisible()) return out + " \"" + label->text().toStdString() + "\"";
  return out;
}

// The shown notice card, or null.
QWidget* notice_card(Running& app) {
  QWidget* strip = app.window().findChild<QWidget*>(QStringLiteral("notice-strip"));
  if (!strip || !strip->isVisible()) return nullptr;
  for (QWidget* card : strip->findChildren<QWidget*>(QStringLiteral("toast-card")))
    if (card->isVisible()) return card;
  return nullptr;
}

// Inside a toast card: the notice's own controls, or a passing toast's.
bool in_toast(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget())
    if (p->objectName() == QStringLiteral("toast-card")) return true;
  return false;
}

// Each shown control of the window, other than a toast's, that `card` lies over.
void expect_covers_no_control(QWidget* card, QWidget* window) {
  const QRect at = shown_rect(card, window);
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || !is_control(w) || in_toast(w)) continue;
    const QRect r = shown_rect(w, window);
    if (!r.isEmpty() && r.intersects(at)) ADD_FAILURE() << "covers " << described(w);
  }
}

// A run on the S portfolio whose body starts once the window, at a small laptop's size, shows
// the key notice (set once a process: a test before may have set it already).
Ended run_with_the_key_notice(const std::function<void(Running&, WindowWalk&, QWidget* window)>& body) {
  (void)startup::keychain_notice().set(toast::key_file_notice("/home/someone/.local/share/vek/keyring"));
  Harness harness(Seed::S);
  return harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    WindowWalk walk(app, 0);
    walk.resize(1276, 790);
    ASSERT_TRUE(app.wait_until([&] { return notice_card(app) != nullptr; }));
    body(app, walk, app.window().window());
  });
}

bool logged(const state::AppState& s, std::string_view title) {
  for (const activity::ActivityEntry& e : s.status.activity.get_untracked())
    if (e.message.starts_with(title)) return true;
  return false;
}

TEST(NoticesEndToEnd, TheKeyNoticeStaysPutCoversNoControlIsLoggedAndClosesForGood) {
  const Ended end = run_with_the_key_notice([](Running& app, WindowWalk& walk, QWidget* window) {
    EXPECT_TRUE(logged(app.state(), toast::kKeyFileToastTitle)) << "in the activity log as it shows";

    walk.settle(300);
    const QRect first = shown_rect(notice_card(app), window);
    for (const state::View view : {state::View::Transactions, state::View::Chart, state::View::Accounts,
                                   state::View::Holdings, state::View::Overview, state::View::Performance}) {
      SCOPED_TRACE(std::string(state::view_name(view)));
      app.open(view);
      walk.settle(500);
      QWidget* card = notice_card(app);
      ASSERT_NE(card, nullptr);
      EXPECT_EQ(shown_rect(card, window), first) << "it stays where it first showed";
      expect_covers_no_control(card, window);
    }

    auto* close = notice_card(app)->findChild<QWidget*>(QStringLiteral("toast-close"));
    ASSERT_NE(close, nullptr);
    walk.click_on(close);
    ASSERT_TRUE(app.wait_until([&] { return notice_card(app) == nullptr; }));
    app.open(state::View::Transactions);
    walk.settle(1500);
    EXPECT_EQ(notice_card(app), nullptr) << "closed for the run, on every page";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// The shown card of the passing toasts, over the command bar's slot; null when none shows.
QWidget* slot_card(Running& app) {
  QWidget* layer = app.window().findChild<QWidget*>(QStringLiteral("toast-slot-layer"));
  if (!layer || !layer->isVisible()) return nullptr;
  for (QWidget* card : layer->findChildren<QWidget*>(QStringLiteral("toast-card")))
    if (card->isVisible()) return card;
  return nullptr;
}

bool in_status_bar(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget())
    if (p->objectName() == QStringLiteral("status-bar")) return true;
  return false;
}

// Where each shown control of the window lies, but a toast's own and the status bar's (whose
// texts follow the sync and the activity, not the toasts).
std::map<QWidget*, QRect> control_places(QWidget* window) {
  std::map<QWidget*, QRect> out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || !is_control(w) || in_toast(w) || in_status_bar(w)) continue;
    const QRect r = shown_rect(w, window);
    if (!r.isEmpty()) out[w] = r;
  }
  return out;
}

// Each control shown both times that moved.
void expect_none_moved(const std::map<QWidget*, QRect>& before, const std::map<QWidget*, QRect>& after,
                       const char* when) {
  size_t compared = 0;
  for (const auto& [w, at] : before) {
    const auto now = after.find(w);
    if (now == after.end()) continue;
    ++compared;
    if (now->second != at) ADD_FAILURE() << when << ": " << described(w) << " moved";
  }
  EXPECT_GT(compared, 5u) << when << ": the page shows its controls";
}

// Closes each shown passing toast by its ×, the next one behind it too, until none shows.
void close_passing_toasts(Running& app, WindowWalk& walk) {
  for (int i = 0; i < 12; ++i) {
    QWidget* shown = slot_card(app);
    if (!shown) return;
    walk.click_on(shown->findChild<QWidget*>(QStringLiteral("toast-close")));
    walk.settle(400);
    (void)app.wait_until([&] { return slot_card(app) != shown; }, std::chrono::milliseconds(3000));
  }
}

// A toast covers no control and moves none, on every page, while toasts come and go: the
// passing ones show over the command bar's free room, beside the key notice in the flow above
// the page (there since the start). Measured before a toast shows, while two show (the newest
// on top, with its action and key) and after they are closed.
TEST(NoticesEndToEnd, AToastNeitherCoversNorMovesAControlOnAnyPage) {
  const Ended end = run_with_the_key_notice([](Running& app, WindowWalk& walk, QWidget* window) {
    const state::AppState& s = app.state();
    const auto tags = s.subject.tags.get_untracked();
    const auto notes = s.subject.notes.get_untracked();
    if (!notes.empty()) s.notes.selected_note.set(notes.front().id);
    if (!tags.empty()) s.subject.selected_tag.set(tags.front().id);
    for (const state::View view :
         {state::View::Overview, state::View::Holdings, state::View::Allocation, state::View::Performance,
          state::View::Chart, state::View::Transactions, state::View::Accounts, state::View::Notes,
          state::View::Tags, state::View::Tag, state::View::Settings}) {
      SCOPED_TRACE(std::string(state::view_name(view)));
      app.open(view);
      walk.settle(600);
      // What the page raised itself as it opened (offline, a chart load) goes first.
      close_passing_toasts(app, walk);
      const std::map<QWidget*, QRect> before = control_places(window);
      toast::push(toast::ToastKind::Warning, toast::offline_title(std::nullopt, seeded_today()));
      toast::push(toast::ToastKind::Success, "Import complete", "2,000 transactions in 1 account",
                  toast::ToastAction::OpenReview);
      ASSERT_TRUE(app.wait_until([&] { return slot_card(app) != nullptr; }));
      walk.settle(400);
      QWidget* card = slot_card(app);
      ASSERT_NE(card, nullptr);
      expect_covers_no_control(card, window);
      if (QWidget* notice = notice_card(app)) expect_covers_no_control(notice, window);
      expect_none_moved(before, control_places(window), "while the toasts show");

      // Closed by their × (a real press and release): the one behind shows, then none.
      close_passing_toasts(app, walk);
      ASSERT_EQ(slot_card(app), nullptr);
      walk.settle(300);
      expect_none_moved(before, control_places(window), "after they went");
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// Each shown control or text of the window, other than a toast's own and the status bar's,
// that `card` lies over: a page's header controls and titles, a drawer's title.
void expect_covers_nothing(QWidget* card, QWidget* window) {
  const QRect at = shown_rect(card, window);
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const auto* label = qobject_cast<const ui::toolkit::TextLabel*>(w);
    const bool text = label && !label->text().trimmed().isEmpty();
    if (!w->isVisible() || !(is_control(w) || text) || in_toast(w) || in_status_bar(w)) continue;
    const QRect r = shown_rect(w, window);
    if (!r.isEmpty() && r.intersects(at)) ADD_FAILURE() << "covers " << described(w);
  }
}

// A reason much longer than the card's two lines, as a refused write words it.
constexpr const char* kLongReason =
    "tag name contains text direction characters (U+202E), which would show the name in another order "
    "than it was typed; type the name again without them, or paste it from a plain text editor that "
    "shows such characters, then press Return to create the tag. A name that reads like another tag's "
    "(letter case, width) is refused too, with the tag it clashes with, so two tags never read alike";

// What of the command bar `card` lies over: its buttons, its search field, its texts.
void expect_covers_nothing_of_the_bar(QWidget* card, QWidget* window) {
  QWidget* bar = window->findChild<QWidget*>(QStringLiteral("command-bar"));
  ASSERT_NE(bar, nullptr);
  const QRect at = shown_rect(card, window);
  for (QWidget* w : bar->findChildren<QWidget*>()) {
    const auto* label = qobject_cast<const ui::toolkit::TextLabel*>(w);
    const bool text = label && !label->text().trimmed().isEmpty();
    if (!w->isVisible() || !(is_control(w) || text) || in_toast(w)) continue;
    const QRect r = shown_rect(w, window);
    if (!r.isEmpty() && r.intersects(at)) ADD_FAILURE() << "covers " << described(w);
  }
}

// A toast with a long reason reads whole where it shows, with the pointer resting on the page:
// the card grows down from the bar over the page, every word of it shown, the page's controls
// where they were and the bar's own buttons clear; it once kept a line each, cut, until the
// pointer rested on it. A short toast shown while a drawer is open covers neither the drawer's
// title and close button nor the page's header; with a drawer over the bar's right end a card,
// long or short, takes the bar's left room.
TEST(NoticesEndToEnd, ALongToastReadsWholeAndOneOverADrawerCoversNoTitle) {
  const Ended end = run_with_the_key_notice([](Running& app, WindowWalk& walk, QWidget* window) {
    const state::AppState& s = app.state();
    const auto notes = s.subject.notes.get_untracked();
    ASSERT_FALSE(notes.empty());
    s.notes.selected_note.set(notes.front().id);
    app.open(state::View::Notes);
    walk.settle(600);
    close_passing_toasts(app, walk);
    // The pointer rests on the page, as after a click in it.
    const QPoint on_page(window->width() * 3 / 5, window->height() * 3 / 4);
    walk.move_to(on_page);
    const std::map<QWidget*, QRect> before = control_places(window);
    toast::push(toast::ToastKind::Error, "Tag not created", kLongReason);
    ASSERT_TRUE(app.wait_until([&] { return slot_card(app) != nullptr; }));
    walk.settle(400);
    QWidget* card = slot_card(app);
    ASSERT_NE(card, nullptr);
    {
      SCOPED_TRACE("a long toast over the notes page");
      EXPECT_GT(card->height(), 60) << "grown for its lines";
      for (auto* l : card->findChildren<ui::toolkit::TextLabel*>()) {
        if (!l->isVisible()) continue;
        EXPECT_FALSE(l->is_cut()) << l->shown_text().toStdString();
      }
      auto* body = card->findChild<ui::toolkit::TextLabel*>(QStringLiteral("toast-body"));
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(body->shown_text().replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified().toStdString(),
                kLongReason);
      expect_covers_nothing_of_the_bar(card, window);
      expect_none_moved(before, control_places(window), "while the long toast shows");
    }
    close_passing_toasts(app, walk);
    walk.settle(300);

    app.open(state::View::Holdings);
    walk.settle(600);
    close_passing_toasts(app, walk);
    const auto rows = s.portfolio.holding_rows.get_untracked();
    ASSERT_FALSE(rows.empty());
    const state::HoldingRow& row = rows.front();
    s.overlays.security_drawer_target.set(
        state::SecurityTarget{row.security_id, row.ticker, row.name.value_or("")});
    QWidget* drawer = window->findChild<QWidget*>(QStringLiteral("security-drawer"));
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(app.wait_until([&] {
      return drawer->isVisible() && shown_rect(drawer, window).right() == window->width() - 1 &&
             drawer->width() > 0 && shown_rect(drawer, window).width() == drawer->width();
    }));
    walk.settle(400);
    for (const bool long_reason : {false, true}) {
      SCOPED_TRACE(long_reason ? "a long toast over the drawer" : "a short toast over the drawer");
      if (long_reason) {
        toast::push(toast::ToastKind::Error, "Tag not created", kLongReason);
      } else {
        toast::push(toast::ToastKind::Warning, toast::offline_title(std::nullopt, seeded_today()));
      }
      ASSERT_TRUE(app.wait_until([&] { return slot_card(app) != nullptr; }));
      walk.move_to(on_page);
      walk.settle(400);
      QWidget* shown = slot_card(app);
      ASSERT_NE(shown, nullptr);
      EXPECT_FALSE(shown_rect(shown, window).intersects(shown_rect(drawer, window))) << "under the drawer";
      EXPECT_GE(shown->width(), 200) << "room to say it";
      expect_covers_nothing_of_the_bar(shown, window);
      if (!long_reason) expect_covers_nothing(shown, window);
      close_passing_toasts(app, walk);
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// At an 800 wide window the bar's free rooms are slivers: the "Import complete" toast was
// squeezed into one and wrapped its title a letter a line. It reads whole, each line breaking
// between words, wide enough to say something, and covers nothing of the bar.
TEST(NoticesEndToEnd, AToastAtANarrowWindowReadsByWordsAndCoversNothingOfTheBar) {
  const Ended end = run_with_the_key_notice([](Running& app, WindowWalk& walk, QWidget* window) {
    walk.resize(800, 600);
    app.open(state::View::Holdings);
    walk.settle(600);
    close_passing_toasts(app, walk);
    struct Case {
      toast::ToastKind kind;
      const char* title;
      const char* body;
    };
    const Case cases[] = {
        {toast::ToastKind::Success, "Import complete", "2,000 transactions in 1 account"},
        {toast::ToastKind::Warning, "Import finished with warnings",
         "Imported 4 new transactions from statement-2025-12-brokerage-individual.csv"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      toast::push(c.kind, c.title, c.body, toast::ToastAction::OpenReview);
      ASSERT_TRUE(app.wait_until([&] { return slot_card(app) != nullptr; }));
      walk.settle(400);
      QWidget* card = slot_card(app);
      ASSERT_NE(card, nullptr);
      EXPECT_GE(card->width(), 280) << "room to say it";
      EXPECT_LE(shown_rect(card, window).right(), window->width() - 1) << "inside the window";
      for (const char* name : {"toast-title", "toast-body"}) {
        auto* l = card->findChild<ui::toolkit::TextLabel*>(QString::fromUtf8(name));
        ASSERT_NE(l, nullptr) << name;
        EXPECT_FALSE(l->is_cut()) << name << ": " << l->shown_text().toStdString();
        // Every line ends at a word's end: a word is never broken across lines.
        const QStringList words = l->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& line : l->shown_text().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
          for (const QString& piece : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE(words.contains(piece)) << name << " broke a word: \"" << piece.toStdString()
                                               << "\" in \"" << l->shown_text().toStdString() << "\"";
      }
      expect_covers_nothing_of_the_bar(card, window);
      close_passing_toasts(app, walk);
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

bool in_bar(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget())
    if (p->objectName() == QStringLiteral("command-bar")) return true;
  return false;
}

// Counts the presses and releases a widget receives.
class PressCount final : public QObject {
 public:
  explicit PressCount(QWidget* w) : target_(w) { w->installEventFilter(this); }
  ~PressCount() override {
    if (target_) target_->removeEventFilter(this);
  }
  int presses = 0;
  int releases = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) ++presses;
    if (e->type() == QEvent::MouseButtonRelease) ++releases;
    return false;
  }

 private:
  QPointer<QWidget> target_;
};

// Whether `at` lies on the card's × or its action: the card's own buttons.
bool on_card_button(QWidget* card, QWidget* window, QPoint at) {
  for (const char* name : {"toast-close", "toast-action", "toast-action-key"}) {
    auto* w = card->findChild<QWidget*>(QString::fromUtf8(name));
    if (w && w->isVisible() && shown_rect(w, window).adjusted(-4, -4, 4, 4).contains(at)) return true;
  }
  return false;
}

// A toast that reaches over the page lies over the Holdings toolbar: dropped under the bar at a
// narrow window, or grown down from it for a long text. A press and release on a control under
// it, beside the card's own buttons, reach that control, as if the card were not there. It once
// ate them: the toolbar's right end could not be used while a toast showed. Its × still
// closes it.
TEST(NoticesEndToEnd, AToastOverThePageLetsTheControlsUnderItBeClicked) {
  const Ended end = run_with_the_key_notice([](Running& app, WindowWalk& walk, QWidget* window) {
    // Without the notice above the page, the page's toolbar is right under the bar.
    walk.settle(300);
    walk.click_on(notice_card(app)->findChild<QWidget*>(QStringLiteral("toast-close")));
    ASSERT_TRUE(app.wait_until([&] { return notice_card(app) == nullptr; }));
    struct Case {
      const char* name;
      int width;
      int height;
      const char* title;
      const char* body;
    };
    const Case cases[] = {
        {"dropped", 800, 600, "Import complete", "2,000 transactions in 1 account"},
        {"grown", 1276, 790, "Vek is offline; showing prices stored up to Jun 30, 2026",
         "Retrying automatically. The activity log has the details, and the stored quotes stay on every "
         "page until the market-data service answers again."},
    };
    int actions_clicked = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      walk.resize(c.width, c.height);
      app.open(state::View::Holdings);
      walk.settle(600);
      close_passing_toasts(app, walk);
      toast::push(toast::ToastKind::Success, c.title, c.body, toast::ToastAction::OpenReview);
      ASSERT_TRUE(app.wait_until([&] { return slot_card(app) != nullptr; }));
      walk.settle(400);
      QWidget* card = slot_card(app);
      ASSERT_NE(card, nullptr);
      const QRect at = shown_rect(card, window);
      QWidget* bar = window->findChild<QWidget*>(QStringLiteral("command-bar"));
      ASSERT_NE(bar, nullptr);
      ASSERT_GT(at.bottom(), shown_rect(bar, window).bottom()) << "the card reaches over the page";

      // The controls under the card, each with a point of it off the card's buttons.
      std::vector<std::pair<QPointer<QWidget>, QPoint>> under;
      for (const auto& [w, r] : control_places(window)) {
        const QRect both = r & at;
        if (both.isEmpty() || in_bar(w)) continue;
        for (const QPoint p : {both.center(), QPoint(both.left() + 2, both.center().y()),
                               QPoint(both.right() - 2, both.center().y())})
          if (!on_card_button(card, window, p) && window->childAt(p) != nullptr) {
            under.emplace_back(w, p);
            break;
          }
      }
      ASSERT_FALSE(under.empty()) << "the card lies over some of the toolbar";
      for (const auto& [w, p] : under) {
        if (!w || !w->isVisible()) continue;
        SCOPED_TRACE(described(w));
        PressCount count(w);
        walk.click(p);
        walk.settle(200);
        EXPECT_GE(count.presses, 1) << "the press reached the control";
        EXPECT_GE(count.releases, 1) << "the release reached the control";
        if (qobject_cast<QLineEdit*>(w)) {
          EXPECT_TRUE(w->hasFocus()) << "the field takes the keys";
        }
        EXPECT_NE(slot_card(app), nullptr) << "a press beside its buttons leaves the toast";
        // Whatever the click opened goes before the next one.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
        walk.settle(200);
        if (!slot_card(app)) break;
      }
      // The card's action is still its own: a click on it closes the card.
      QWidget* shown = slot_card(app);
      auto* action = shown ? shown->findChild<QWidget*>(QStringLiteral("toast-action")) : nullptr;
      if (action && action->isVisible()) {
        ++actions_clicked;
        walk.click_on(action);
        EXPECT_TRUE(app.wait_until([&] { return slot_card(app) != shown; })) << "the action closes it";
        app.open(state::View::Holdings);
        walk.settle(400);
      }
      toast::push(toast::ToastKind::Success, c.title, c.body);
      ASSERT_TRUE(app.wait_until([&] { return slot_card(app) != nullptr; }));
      walk.settle(400);
      close_passing_toasts(app, walk);
      EXPECT_EQ(slot_card(app), nullptr) << "the × closes it";
    }
    EXPECT_GE(actions_clicked, 1) << "a card over the page showed its action";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace notices_end_to_end_tests
}  // namespace
}  // namespace vek::app::testing
