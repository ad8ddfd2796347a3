// The tags page, its cards, the tag dialog and the tag chips offscreen over a fresh window
// state, as a person clicks and resizes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/tags/tag_card.h"
#include "app/logic/pages/tags/tag_list.h"
#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/state/snapshot_digest.h"
#include "app/logic/window/tags/tag_state.h"
#include "app/ui/kit/tags/tag_chips_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/pages/tags/detail/tag_detail_view.h"
#include "app/ui/pages/tags/modal_card_view.h"
#include "app/ui/pages/tags/tags_page_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/decimal.h"
#include "core/theme/theme.h"
#include "data/themes/load.h"

namespace vek::app::ui::tags {
namespace {

namespace edit = state::tag_edit;
using ui::toolkit::TextLabel;
using ui::toolkit::View;

std::vector<TextLabel*> tp_shown_labels(QWidget* root, const QString& text) {
  std::vector<TextLabel*> out;
  for (auto* l : root->findChildren<TextLabel*>()) {
    if (l->text() == text && l->isVisibleTo(root)) out.push_back(l);
  }
  return out;
}

View* tp_card_of(QWidget* root, const std::string& tag_id) {
  for (auto* v : root->findChildren<View*>("tag-card")) {
    if (v->property("tag_id").toString().toStdString() == tag_id) return v;
  }
  return nullptr;
}

class TagsPageView : public ui::test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    set_prefs([](app::animation::MotionPrefs& p) { p.enabled = false; });
    s = scope.run([] { return state::AppState::create_empty(); });
    s.shared->callbacks.jobs.tags.tag_mutation =
        std::make_shared<const std::function<void(const state::TagMutation&)>>(
            [this](const state::TagMutation& m) { sent.push_back(m); });
    page = scope.run([] { return app::tags::make_tags_page_state(); });
    window = new QWidget;
    window->resize(1280, 820);
  }
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  void add_tag(const std::string& id, const std::string& name, bool pinned,
               std::vector<std::string> members) {
    const core::Instant now{};
    services::apply_tag_edit_to_window(s.subject, edit::Create{name, std::nullopt, core::TagId(id)}, now);
    if (pinned) services::apply_tag_edit_to_window(s.subject, edit::SetPinned{core::TagId(id), true}, now);
    for (const std::string& m : members)
      services::apply_tag_edit_to_window(s.subject, edit::ToggleMember{core::TagId(id), m, m}, now);
  }
  void build() {
    s.nav.current_view.set(state::View::Tags);  // the page shows
    QWidget* built = scope.run([&] { return tags_page(s, page); });
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(built);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
  }
  // Lets layouts and rebuilds run (the cards near the view compute their figures a turn or
  // two after they are laid out), and deletes the views a rebuild replaced.
  static void settle() {
    for (int i = 0; i < 4 || (i < 64 && ui::toolkit::later_turns_pending() > 0); ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  static void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = {}) {
    QTest::mouseClick(w, button, {}, at.isNull() ? w->rect().center() : at);
    settle();
  }
  QWidget* list() const { return window->findChild<QWidget*>("tag-list"); }

  state::AppState s;
  app::tags::TagsPageState page;
  std::vector<state::TagMutation> sent;
  QWidget* window = nullptr;
};

TEST_F(TagsPageView, AResizeOfOnePixelChangesNothingAndTwoResizeTheCardsInPlace) {
  add_tag("t1", "Growth", false, {"AAA"});
  build();
  const double width = page.tag_list_width.get_untracked();
  ASSERT_GT(width, 0) << "the list area reported its width";
  QPointer<QWidget> before = list();
  QPointer<View> card = tp_card_of(window, "t1");
  ASSERT_TRUE(before && card);

  window->resize(window->width() + 1, window->height());
  settle();
  EXPECT_EQ(page.tag_list_width.get_untracked(), width) << "1 px is not stored";

  window->resize(window->width() + 500, window->height());
  settle();
  const double wider = page.tag_list_width.get_untracked();
  EXPECT_GT(wider, width);
  EXPECT_EQ(list(), before.data()) << "the list was not rebuilt";
  ASSERT_TRUE(card) << "nor its card";
  EXPECT_EQ(card->effective_style().width, app::tags::tag_card_style(app::tags::card_width(wider)).width);
  EXPECT_NE(app::tags::tag_card_style(app::tags::card_width(wider)).width,
            app::tags::tag_card_style(app::tags::card_width(width)).width);
}

// A member toggled in one tag: that card's figures are computed again and its body shows
// the new count in place; the other card, its section and the list stay as they were.
TEST_F(TagsPageView, AnEditComputesOnlyTheCardItChangesAndUpdatesItInPlace) {
  add_tag("a", "Alpha", false, {"AAA"});
  add_tag("b", "Beta", false, {"BBB"});
  build();
  QPointer<QWidget> before = list();
  QPointer<View> a = tp_card_of(window, "a");
  QPointer<View> b = tp_card_of(window, "b");
  ASSERT_TRUE(a && b);
  QPointer<QWidget> a_body = a->findChild<QWidget*>("tag-card-body");
  QPointer<QWidget> b_body = b->findChild<QWidget*>("tag-card-body");
  ASSERT_TRUE(a_body && b_body);
  const uint64_t computed = app::tags::tag_cards_computed();

  services::apply_tag_edit_to_window(s.subject, edit::ToggleMember{core::TagId("a"), "CCC", "CCC"},
                                     core::Instant{});
  settle();
  EXPECT_EQ(app::tags::tag_cards_computed(), computed + 1) << "Alpha's card only";
  EXPECT_EQ(list(), before.data());
  EXPECT_TRUE(a && b) << "the cards stay";
  EXPECT_TRUE(a_body && b_body) << "and their bodies";
  EXPECT_EQ(a->findChild<TextLabel*>("tag-card-count")->text().left(9), "2 members");
  EXPECT_EQ(b->findChild<TextLabel*>("tag-card-count")->text().left(8), "1 member");

  // A rename rebuilds that card's header alone.
  QPointer<TextLabel> name = a->findChild<TextLabel*>("tag-card-name");
  services::apply_tag_edit_to_window(s.subject, edit::Rename{core::TagId("a"), "Alphas"}, core::Instant{});
  settle();
  EXPECT_FALSE(name);
  EXPECT_TRUE(a_body);
  ASSERT_NE(a->findChild<TextLabel*>("tag-card-name"), nullptr);
  EXPECT_EQ(a->findChild<TextLabel*>("tag-card-name")->text(), "Alphas");

  // The first pin adds the PINNED section: the list is built anew once.
  services::apply_tag_edit_to_window(s.subject, edit::SetPinned{core::TagId("b"), true}, core::Instant{});
  settle();
  EXPECT_FALSE(before);
  EXPECT_NE(window->findChild<QWidget*>("tag-section-pinned"), nullptr);
}

// Forty tags, two of them pinned, in a window that shows a few rows of cards: every card's
// place is there at once, pinned first, and only the cards in view and within a screen of it
// compute their figures and build their bodies, each as high as its place held. Wheel
// notches down compute the cards they bring near the view and keep those built.
TEST_F(TagsPageView, OnlyTheCardsNearTheViewComputeTheirFiguresAndScrollingComputesTheRest) {
  for (int i = 0; i < 40; ++i) add_tag("t" + std::to_string(i), "Tag " + std::to_string(i), i >= 38, {"AAA"});
  const uint64_t before = app::tags::tag_cards_computed();
  build();
  const auto cards = window->findChildren<View*>("tag-card");
  ASSERT_EQ(cards.size(), 40);
  EXPECT_EQ(cards.front()->property("tag_id").toString(), "t38") << "the pinned cards first";
  const auto built = [&] {
    std::vector<std::string> ids;
    for (View* card : window->findChildren<View*>("tag-card"))
      if (card->findChild<QWidget*>("tag-card-body"))
        ids.push_back(card->property("tag_id").toString().toStdString());
    return ids;
  };
  const std::vector<std::string> first = built();
  ASSERT_FALSE(first.empty());
  EXPECT_LT(first.size(), 40u) << "cards far below the view wait";
  EXPECT_EQ(app::tags::tag_cards_computed() - before, first.size()) << "and compute nothing";
  EXPECT_EQ(first.front(), "t38");
  View* waiting = tp_card_of(window, "t37");
  View* done = tp_card_of(window, "t38");
  ASSERT_TRUE(waiting && done);
  EXPECT_NE(waiting->findChild<QWidget*>("tag-card-placeholder"), nullptr);
  EXPECT_EQ(waiting->height(), done->height()) << "a waiting card holds its built height";
  QPointer<View> kept = done;

  auto* area = window->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  for (int notch = 0; notch < 200 && !tp_card_of(window, "t37")->findChild<QWidget*>("tag-card-body");
       ++notch) {
    const QPointF at(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    settle();
  }
  EXPECT_NE(tp_card_of(window, "t37")->findChild<QWidget*>("tag-card-body"), nullptr)
      << "the last card built once scrolled to " << area->verticalScrollBar()->value() << " of "
      << area->verticalScrollBar()->maximum() << ", " << built().size() << " built";
  EXPECT_TRUE(kept && kept->findChild<QWidget*>("tag-card-body")) << "the cards built stay";
  EXPECT_EQ(app::tags::tag_cards_computed() - before, built().size()) << "each card computed once";
}

// The tags list left for another page reads nothing of what changes meanwhile; it shows
// the change once it shows again.
TEST_F(TagsPageView, AHiddenTagsListComputesNoCardUntilItShowsAgain) {
  add_tag("a", "Alpha", false, {"AAA"});
  build();
  QPointer<View> card = tp_card_of(window, "a");
  ASSERT_TRUE(card);
  const auto count = [&] { return card->findChild<TextLabel*>("tag-card-count")->text().left(9); };
  const uint64_t computed = app::tags::tag_cards_computed();
  s.nav.current_view.set(state::View::Holdings);
  services::apply_tag_edit_to_window(s.subject, edit::ToggleMember{core::TagId("a"), "BBB", "BBB"},
                                     core::Instant{});
  settle();
  EXPECT_EQ(app::tags::tag_cards_computed(), computed) << "hidden: nothing computed";
  EXPECT_EQ(count(), "1 member ");
  s.nav.current_view.set(state::View::Tags);
  settle();
  EXPECT_EQ(app::tags::tag_cards_computed(), computed + 1) << "shown: computed once with the new member";
  ASSERT_TRUE(card) << "in place";
  EXPECT_EQ(count(), "2 members");
}

TEST_F(TagsPageView, ExpandingOneCardBuildsOnlyItsMembersAndKeepsItsBody) {
  add_tag("a", "Alpha", false, {"MSFT", "aapl"});
  add_tag("b", "Beta", false, {"ZZZ"});
  build();
  View* a = tp_card_of(window, "a");
  View* b = tp_card_of(window, "b");
  ASSERT_TRUE(a && b);
  QPointer<QWidget> body = a->findChild<QWidget*>("tag-card-body");
  QPointer<QWidget> card = a;
  EXPECT_EQ(a->findChild<QWidget*>("tag-member-section"), nullptr);

  click(a->findChild<QWidget*>("tag-card-toggle"));
  EXPECT_EQ(page.tag_card_set.get_untracked(), std::set<std::string>{"a"});
  EXPECT_TRUE(card) << "the list was not rebuilt";
  EXPECT_TRUE(body) << "the body was not rebuilt";
  ASSERT_NE(a->findChild<QWidget*>("tag-member-section"), nullptr);
  EXPECT_NE(a->findChild<QWidget*>("tag-card-chevron-up"), nullptr);
  EXPECT_EQ(b->findChild<QWidget*>("tag-member-section"), nullptr);
  EXPECT_NE(b->findChild<QWidget*>("tag-card-chevron-down"), nullptr);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Tags) << "the toggle opens no page";

  // Rows unheld, alphabetical; a click opens the drawer and nothing behind the row.
  std::vector<QString> order;
  for (auto* row : a->findChildren<View*>("tag-member-row")) {
    order.push_back(row->findChildren<TextLabel*>().front()->text());
  }
  EXPECT_EQ(order, (std::vector<QString>{"aapl", "MSFT"}));
  click(a->findChildren<View*>("tag-member-row").back());
  ASSERT_TRUE(s.overlays.security_drawer_target.get_untracked());
  EXPECT_EQ(s.overlays.security_drawer_target.get_untracked()->security_id, "MSFT");
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Tags);
  EXPECT_FALSE(s.subject.selected_tag.get_untracked());

  click(body);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Tag);
  EXPECT_EQ(s.subject.selected_tag.get_untracked(), core::TagId("a"));
  EXPECT_EQ(s.nav.previous_view.get_untracked(), state::View::Tags);
}

TEST_F(TagsPageView, HidingAmountsMasksTheCardsAmountsInPlace) {
  add_tag("t1", "Growth", false, {"AAA"});
  state::PortfolioSnapshot snap;
  state::PositionRow held;
  held.security_id = held.symbol = "AAA";
  held.value_text = "$1,234.50";
  held.value = core::dec("1234.50");
  held.weight_text = "10.0%";
  held.day_change_text = "-$12.00";
  held.day_change = core::dec("-12");
  held.day_change_pct = core::dec("-0.96");
  snap.positions.push_back(held);
  s.portfolio.portfolio_snapshot.set(std::move(snap));
  build();
  auto* value = window->findChild<TextLabel*>("tag-card-value");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text(), "$1,234.50");
  auto* row = window->findChild<QWidget*>("tag-card-change");
  ASSERT_NE(row, nullptr);
  const QList<TextLabel*> parts = row->findChildren<TextLabel*>();
  ASSERT_EQ(parts.size(), 2);
  TextLabel* change = parts[0];
  EXPECT_EQ(change->text(), "-$12.00");
  EXPECT_EQ(parts[1]->text(), "-0.96%");
  for (TextLabel* part : parts)
    EXPECT_EQ(part->effective_style().color, app::theme::color(core::theme::ThemeToken::TextNegative));

  QPointer<TextLabel> kept = value;
  hidden.set(true);  // the window's flag, which the masks read
  s.prefs.hide_amounts.set(true);
  settle();
  ASSERT_TRUE(kept) << "masked in place, not rebuilt";
  EXPECT_EQ(value->text(), QString::fromUtf8("\u2022\u2022\u2022\u2022\u2022"));
  EXPECT_EQ(change->text(), QString::fromUtf8("\u2022\u2022\u2022\u2022\u2022"));
  EXPECT_EQ(parts[1]->text(), "-0.96%") << "a percent is no amount";
  // The masked change is painted neutral: its red would tell the sign.
  change->grab();
  EXPECT_EQ(change->painted_colour(),
            ui::toolkit::to_qcolor(app::theme::color(core::theme::ThemeToken::TextSecondary)));
  value->grab();
  EXPECT_EQ(value->painted_colour(),
            ui::toolkit::to_qcolor(app::theme::color(core::theme::ThemeToken::TextSecondary)));
}

// A held position in `id` worth `value`, as the portfolio snapshot lists it.
state::PositionRow tp_position(const std::string& id, const std::string& value) {
  state::PositionRow row;
  row.security_id = row.symbol = id;
  row.value_text = "$" + value;
  row.value = core::dec(value);
  row.weight_text = "10.0%";
  row.day_change_text = "+$1.00";
  row.day_change = core::dec("1");
  row.day_change_pct = core::dec("0.10");
  return row;
}

// Portfolio arrivals while the list shows: those that leave a card's members as they were
// compute nothing for it, one that moves a member computes that card only. A click on a
// card leaves for the tag's page and computes no card.
TEST_F(TagsPageView, ArrivalsComputeOnlyTheCardsWhoseMembersMovedAndLeavingComputesNone) {
  add_tag("a", "Alpha", false, {"AAA"});
  add_tag("b", "Beta", false, {"BBB"});
  state::PortfolioSnapshot snap;
  snap.positions = {tp_position("AAA", "100.00"), tp_position("BBB", "200.00"), tp_position("ZZZ", "5.00")};
  s.portfolio.portfolio_snapshot.set(std::move(snap));
  build();
  QPointer<View> a = tp_card_of(window, "a");
  QPointer<View> b = tp_card_of(window, "b");
  ASSERT_TRUE(a && b);
  const uint64_t built = app::tags::tag_cards_computed();
  for (int i = 0; i < 5; ++i) {
    s.portfolio.portfolio_snapshot.update([i](state::PortfolioSnapshot& p) {
      p.positions[2] = tp_position("ZZZ", std::to_string(6 + i) + ".00");
    });
    settle();
  }
  EXPECT_EQ(app::tags::tag_cards_computed(), built) << "no arrival touched a tag's members";
  EXPECT_TRUE(a && b) << "nor rebuilt a card";

  s.portfolio.portfolio_snapshot.update(
      [](state::PortfolioSnapshot& p) { p.positions[0] = tp_position("AAA", "150.00"); });
  settle();
  EXPECT_EQ(app::tags::tag_cards_computed(), built + 1) << "Alpha's member moved: its card only";
  ASSERT_TRUE(a && b) << "shown in place";
  View* now = a.data();
  EXPECT_EQ(now->findChild<TextLabel*>("tag-card-value")->text(), "$150.00");
  EXPECT_EQ(b->findChild<TextLabel*>("tag-card-value")->text(), "$200.00");

  const uint64_t shown = app::tags::tag_cards_computed();
  click(now->findChild<QWidget*>("tag-card-name"));
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Tag);
  EXPECT_EQ(app::tags::tag_cards_computed(), shown) << "leaving the list computes no card";
}

// The window's workers as a test has them: each computation on a thread of its own, its
// answer kept until the test applies it on the window's thread.
struct TestWorkers {
  std::mutex mu;
  std::vector<std::function<void()>> answers;
  std::vector<std::thread> threads;
  int started = 0;
  void run(state::OffThreadWork work) {
    ++started;
    threads.emplace_back([this, work = std::move(work)] {
      std::function<void()> apply = work();
      std::lock_guard lock(mu);
      answers.push_back(std::move(apply));
    });
  }
  // Every computation handed off so far ended; their answers applied in order.
  void answer() {
    for (auto& t : threads) t.join();
    threads.clear();
    std::vector<std::function<void()>> now;
    {
      std::lock_guard lock(mu);
      now.swap(answers);
    }
    for (auto& apply : now)
      if (apply) apply();
  }
};

// A snapshot as its builder hands it over: the tag "a" of AAA, and the digests.
state::PortfolioSnapshot tp_built(const std::string& value) {
  state::PortfolioSnapshot snap;
  core::Tag tag;
  tag.id = core::TagId("a");
  tag.name = "Alpha";
  snap.tags = {tag};
  snap.tag_memberships = {{core::TagId("a"), core::SecurityId("AAA"), {}}};
  snap.positions = {tp_position("AAA", value)};
  snap.digests = state::snapshot_digests(snap);
  return snap;
}

// A changed snapshot's card figures are computed off the window's thread, the card keeping
// its figures until they land; the same snapshot built again changes nothing and asks for
// no computation.
TEST_F(TagsPageView, CardsOfAChangedSnapshotComeFromAWorkerAndAnEqualOneAsksForNone) {
  TestWorkers workers;
  s.shared->callbacks.reads.run_off_thread =
      std::make_shared<const std::function<void(state::OffThreadWork)>>(
          [&workers](state::OffThreadWork work) { workers.run(std::move(work)); });
  const auto value = [&]() -> QString {
    View* card = tp_card_of(window, "a");
    auto* label = card ? card->findChild<TextLabel*>("tag-card-value") : nullptr;
    return label ? label->text() : QString();
  };
  (void)window::apply_portfolio_snapshot(s, tp_built("100.00"));
  build();
  // The cards near the view ask once they are laid out: until no answer asks for more.
  for (int i = 0, asked = -1; i < 8 && asked != workers.started; ++i) {
    asked = workers.started;
    workers.answer();
    settle();
  }
  ASSERT_EQ(value(), "$100.00");

  (void)window::apply_portfolio_snapshot(s, tp_built("150.00"));
  settle();
  EXPECT_EQ(value(), "$100.00") << "nothing computed on the window's thread";
  workers.answer();
  settle();
  EXPECT_EQ(value(), "$150.00") << "the new snapshot's figures";

  const int started = workers.started;
  const uint64_t computed = app::tags::tag_cards_computed();
  (void)window::apply_portfolio_snapshot(s, tp_built("150.00"));
  settle();
  workers.answer();
  EXPECT_EQ(workers.started, started) << "an equal snapshot asks for no computation";
  EXPECT_EQ(app::tags::tag_cards_computed(), computed);
  EXPECT_EQ(value(), "$150.00");
  s.shared->callbacks.reads.run_off_thread = nullptr;
}

// A tag page over the tag "t1" of members AAA and BBB, both held, shown in the window.
class TagPageView : public TagsPageView {
 protected:
  void open_page() {
    add_tag("t1", "Chips", false, {"AAA", "BBB"});
    state::PortfolioSnapshot snap;
    snap.positions = {tp_position("AAA", "100.00"), tp_position("BBB", "200.00")};
    s.portfolio.portfolio_snapshot.set(std::move(snap));
    s.subject.selected_tag.set(core::TagId("t1"));
    s.nav.current_view.set(state::View::Tag);
    QWidget* built = scope.run([&] { return tag_detail_frame(s, nullptr); });
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(built);
    // Tall enough for every card in view, so each builds its body.
    window->resize(1280, 2400);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle_bodies();
  }
  // The cards build their bodies one a turn once in view.
  static void settle_bodies() {
    for (int i = 0; i < 4 || (i < 256 && ui::toolkit::later_turns_pending() > 0); ++i) settle();
  }
  QWidget* shown(const char* name) const {
    for (QWidget* w : window->findChildren<QWidget*>(QString::fromUtf8(name)))
      if (w->isVisibleTo(window)) return w;
    return nullptr;
  }
  QWidget* body() const { return shown("tag-detail-body"); }
  QWidget* members_table() const { return shown("tag-members-table"); }
  // What the peer comparison shows: its body's content.
  QWidget* comparison() const {
    QWidget* host = shown("tag-comps-body");
    return host ? host->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  }
  // AAA's value moves: the body shows a new figure.
  void portfolio_changes() {
    static int step = 0;
    s.portfolio.portfolio_snapshot.update([](state::PortfolioSnapshot& p) {
      p.positions.front() = tp_position("AAA", std::to_string(101 + step++) + ".00");
    });
    settle_bodies();
  }
};

// The tag page builds its body only while it shows: a portfolio change while it is hidden
// builds nothing, the next switch to it builds once, and a change while it shows builds
// again at once.
TEST_F(TagPageView, AHiddenTagPageBuildsNothingUntilItShowsAgain) {
  open_page();
  QPointer<QWidget> first = body();
  ASSERT_TRUE(first);

  s.nav.current_view.set(state::View::Holdings);
  portfolio_changes();
  portfolio_changes();
  EXPECT_EQ(body(), first.data()) << "hidden: nothing built";
  s.nav.current_view.set(state::View::Tag);
  settle();
  QPointer<QWidget> again = body();
  ASSERT_TRUE(again);
  EXPECT_NE(again.data(), first.data()) << "built once on showing";
  s.nav.current_view.set(state::View::Holdings);
  s.nav.current_view.set(state::View::Tag);
  settle();
  EXPECT_EQ(body(), again.data()) << "nothing changed: nothing built";
  portfolio_changes();
  EXPECT_NE(body(), again.data()) << "shown: a change builds at once";
}

// What arrives after the page opens: overviews and snapshots that change nothing the page
// shows build nothing; the members' price series build the members table once, not the
// page's body.
TEST_F(TagPageView, ArrivalsThatChangeNothingShownBuildNothingAndHistoriesOnlyTheTable) {
  open_page();
  QPointer<QWidget> first = body();
  QPointer<QWidget> table = members_table();
  QPointer<QWidget> comps = comparison();
  ASSERT_TRUE(first && table && comps);

  core::CompanyOverview other;
  other.symbol = "ZZZ";
  other.name = "Not a member";
  s.loaded.overviews.set(std::make_shared<const std::map<std::string, core::CompanyOverview>>(
      std::map<std::string, core::CompanyOverview>{{"ZZZ", other}}));
  s.portfolio.portfolio_snapshot.update([](state::PortfolioSnapshot&) {});
  settle();
  EXPECT_EQ(body(), first.data()) << "an overview of no member and an equal snapshot";
  EXPECT_EQ(members_table(), table.data());
  EXPECT_EQ(comparison(), comps.data()) << "nor the comparison";

  const auto series = [](double from) {
    auto points = std::make_shared<std::vector<state::SeriesPoint>>();
    for (int day = 0; day < 40; ++day) points->emplace_back(1'700'000'000 + day * 86'400, from + day);
    return state::SharedSeries(points);
  };
  state::TagInsights insights;
  insights.members = {{"AAA", series(10)}, {"BBB", series(20)}};
  s.loaded.tag_insights.set(insights);
  settle();
  EXPECT_EQ(body(), first.data()) << "the histories are the table's";
  QPointer<QWidget> with_lines = members_table();
  ASSERT_TRUE(with_lines);
  EXPECT_NE(with_lines.data(), table.data()) << "built once with the sparklines";

  s.loaded.tag_insights.set(insights);
  s.loaded.overviews.set(std::make_shared<const std::map<std::string, core::CompanyOverview>>(
      std::map<std::string, core::CompanyOverview>{{"ZZZ", other}}));
  settle();
  EXPECT_EQ(members_table(), with_lines.data()) << "the same series and figures again";
  EXPECT_EQ(body(), first.data());
}

// The right edge, in `area`'s viewport, of the shown part of its page lying furthest right;
// the content of a scroll area inside the page counts as its area does.
int tp_rightmost_edge(QScrollArea* area) {
  int right = 0;
  std::vector<QWidget*> open = {area->widget()};
  while (!open.empty()) {
    QWidget* w = open.back();
    open.pop_back();
    if (!w->isVisibleTo(area)) continue;
    right = std::max(right, w->mapTo(area->viewport(), QPoint(w->width(), 0)).x());
    if (qobject_cast<QAbstractScrollArea*>(w)) continue;
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) open.push_back(c);
  }
  return right;
}

// A page built in a wide window and then narrowed gives back the width it had: it fits an
// 800 px window and the narrowest the window allows (650 px), no part past its right edge.
TEST_F(TagPageView, APageBuiltWideFitsTheWindowOnceItNarrows) {
  open_page();
  ASSERT_NE(shown("tag-exposure"), nullptr) << "two held members share the exposure bar";
  QScrollArea* area = nullptr;
  for (auto* a : shown("tag-detail-page")->findChildren<QScrollArea*>())
    if (a->widget() && a->widget()->isAncestorOf(shown("tag-detail-body"))) area = a;
  ASSERT_NE(area, nullptr);
  for (const int width : {800, 650}) {
    SCOPED_TRACE(width);
    window->resize(width, 820);
    settle();
    settle();
    EXPECT_LE(area->widget()->width(), area->viewport()->width());
    EXPECT_LE(tp_rightmost_edge(area), area->viewport()->width());
  }
}

TEST_F(TagsPageView, ASecondaryPressOpensTheWindowMenuAtThePointer) {
  add_tag("p", "Pinned one", true, {});
  add_tag("q", "Plain", false, {});
  build();
  EXPECT_NE(window->findChild<QWidget*>("tag-section-pinned"), nullptr);
  View* card = tp_card_of(window, "p");
  ASSERT_NE(card, nullptr);
  QWidget* name = card->findChild<QWidget*>("tag-card-name");
  const QPoint at(3, 4);
  click(name, Qt::RightButton, at);
  const auto position = s.overlays.context_menu_position.get_untracked();
  ASSERT_TRUE(position);
  const QPoint expected = name->mapTo(window, at);
  EXPECT_EQ(position->x, expected.x());
  EXPECT_EQ(position->y, expected.y());
  const auto items = s.overlays.context_menu_items.get_untracked();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[3].label, "Unpin");
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Tags) << "the press opened no page";

  (*items[3].action)();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<edit::SetPinned>(sent[0]));
  EXPECT_FALSE(std::get<edit::SetPinned>(sent[0]).pinned);
}

TEST_F(TagsPageView, TheDialogClosesOnTheDimAndEscapeButNotOnAClickInside) {
  build();
  ASSERT_EQ(tp_shown_labels(window, "No tags yet.").size(), 1u);
  click(window->findChild<QWidget*>("tag-create-first"));
  ASSERT_TRUE(page.dialog_open.get_untracked());
  QWidget* layer = window->findChild<QWidget*>("tag-dialog-layer");
  ASSERT_TRUE(layer && layer->isVisible());
  QWidget* card = window->findChild<QWidget*>("modal-card");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(tp_shown_labels(window, "New tag").size(), 1u);

  click(card, Qt::LeftButton, QPoint(4, 4));  // the card's padding
  EXPECT_TRUE(page.dialog_open.get_untracked());
  click(layer, Qt::LeftButton, QPoint(5, 5));
  EXPECT_FALSE(page.dialog_open.get_untracked());
  EXPECT_FALSE(layer->isVisible());

  click(window->findChild<QWidget*>("tag-create-first"));
  ASSERT_TRUE(page.dialog_open.get_untracked());
  auto* field = window->findChild<QWidget*>("tag-dialog-name")->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(page.dialog_open.get_untracked());
  EXPECT_TRUE(sent.empty());
}

TEST_F(TagsPageView, TypingANameAndAColourThenEnterSendsOneCreate) {
  add_tag("t1", "Growth", false, {});
  build();
  click(window->findChild<QWidget*>("tags-new-tag"));
  ASSERT_TRUE(page.dialog_open.get_untracked());
  auto* field = window->findChild<QWidget*>("tag-dialog-name")->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  field->setFocus();
  QTest::keyClicks(field, "  #Semis ");
  click(window->findChild<QWidget*>("tag-swatch-teal"));
  EXPECT_EQ(page.dialog_color.get_untracked(), core::TagColor::Teal);
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  EXPECT_FALSE(page.dialog_open.get_untracked());
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<edit::Create>(sent[0]));
  EXPECT_EQ(std::get<edit::Create>(sent[0]).name, "Semis");
  EXPECT_EQ(std::get<edit::Create>(sent[0]).color, core::TagColor::Teal);

  // Opening again starts empty and automatic.
  click(window->findChild<QWidget*>("tags-new-tag"));
  EXPECT_EQ(page.dialog_name.get_untracked(), "");
  EXPECT_FALSE(page.dialog_color.get_untracked());
}

TEST_F(TagsPageView, TagChipsHoverTheirBackgroundAndReportOneClick) {
  std::vector<std::pair<std::string, std::string>> clicks;
  auto handler = std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
      [&](const std::string& id, const std::string& name) { clicks.emplace_back(id, name); });
  View* empty = scope.run([&] { return tag_chips({}, handler); });
  EXPECT_TRUE(empty->findChildren<QWidget*>().empty());
  delete empty;

  View* row = scope.run([&] {
    return tag_chips({app::tags::TagChip{core::TagId("a"), "AI", core::TagColor::Blue},
                      app::tags::TagChip{core::TagId("b"), "Semis", core::TagColor::Teal}},
                     handler);
  });
  row->setParent(window);
  window->show();
  settle();
  auto chips = row->findChildren<TextLabel*>("tag-chip");
  ASSERT_EQ(chips.size(), 2u);
  const core::theme::Color teal = app::theme::tag_color(core::TagColor::Teal);
  EXPECT_EQ(chips[1]->effective_style().background->a, teal.a & 0x24);
  const QSize before = chips[1]->size();
  chips[1]->pin_states(ui::toolkit::ViewStates{.hovered = true});
  EXPECT_EQ(chips[1]->effective_style().background->a, teal.a & 0x42);
  // The text keeps the tag's hue, moved until it reads on the deeper tint.
  EXPECT_EQ(chips[1]->effective_style().color,
            app::theme::readable_on_tint(teal, *chips[1]->effective_style().background, 4.5));
  EXPECT_EQ(chips[1]->size(), before);
  chips[1]->pin_states(std::nullopt);

  click(chips[1]);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], (std::pair<std::string, std::string>{"b", "Semis"}));
}

TEST_F(TagsPageView, TheModalCardSwallowsClicksAndFollowsATheme) {
  int backdrop_clicks = 0;
  auto* backdrop = new View(ui::toolkit::Axis::Column, window);
  backdrop->set_on_click([&] {
    ++backdrop_clicks;
    return app::components::EventFlow::Stop;
  });
  View* card = scope.run([&] { return modal_card(new TextLabel("Inside"), 420); });
  backdrop->add(card);
  backdrop->resize(600, 400);
  window->show();
  settle();
  EXPECT_EQ(card->width(), 420);
  click(card, Qt::LeftButton, QPoint(6, 6));
  EXPECT_EQ(backdrop_clicks, 0);

  const auto dark = card->effective_style().background;
  core::theme::Theme light = core::theme::built_in_default();
  for (core::theme::Theme& t : data::themes::load_all(std::nullopt))
    if (t.kind == core::theme::ThemeKind::Light) light = t;
  ASSERT_EQ(light.kind, core::theme::ThemeKind::Light);
  QPointer<QWidget> content = card->findChild<TextLabel*>();
  theme_signal().set(light);
  settle();
  EXPECT_NE(card->effective_style().background, dark);
  EXPECT_TRUE(content) << "restyled, not rebuilt";
  theme_signal().set(core::theme::built_in_default());
}

}  // namespace
}  // namespace vek::app::ui::tags
