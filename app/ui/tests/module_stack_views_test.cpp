// The module stack and its cards on real widgets: the chevron, the right press, a reset that
// folds a card, and a stretching card's growth.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/customize/helpers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/modules/module_stack_view.h"

namespace vek::app::ui {
namespace {

using data::config::MetricPref;
using modules::ModuleSpec;

class ModuleStackViews : public app::testing::UiContextTest {
 protected:
  static void SetUpTestSuite() { test_support::ensure_offscreen_application("vek-ui-module-stack"); }
  void SetUp() override {
    UiContextTest::SetUp();
    scope.run([&] {
      menu.options = std::make_shared<const std::vector<catalog::CatalogOption>>(
          std::vector<catalog::CatalogOption>{{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}});
      menu.defaults = std::make_shared<const std::vector<MetricPref>>(
          std::vector<MetricPref>{{"a", true, false}, {"b", true, false}, {"c", true, true}});
      menu.list = reactive::create_signal(
          std::vector<MetricPref>{{"a", true, false}, {"b", true, false}, {"c", true, false}});
      menu.on_change = std::make_shared<const std::function<void(const std::vector<MetricPref>&)>>(
          [this](const std::vector<MetricPref>& l) { saved.push_back(l); });
      menu.menu_anchor = reactive::create_signal(std::optional<state::WindowPoint>());
      menu.menu_entries = reactive::create_signal(std::vector<state::ContextMenuItem>());
      menu.is_list = true;
      menu.later = {scheduler, page_token};
    });
  }
  void TearDown() override {
    delete window_;
    UiContextTest::TearDown();
  }

  ModuleSpec spec(std::string id, uint8_t span, double body_height, bool stretch = false) {
    ModuleSpec s;
    s.id = id;
    s.title = id;
    s.span = span;
    s.stretch_body = stretch;
    s.body = modules::view_builder([this, id, body_height] {
      ++bodies[id];
      auto* b = new toolkit::View(toolkit::Axis::Column);
      app::theme::StyleRecord r;
      r.height = app::theme::Length::px(body_height);
      r.width = app::theme::Length::px(40);
      b->set_layer(0, r);
      return b;
    });
    return s;
  }

  // The stack of a (span 6, 300 px body), b (span 6, stretching, 20 px body) and c (span 12)
  // in a 1280 px window.
  void show_stack(QSize size = {1280, 900}) {
    scope.run([&] {
      window_ = new toolkit::View(toolkit::Axis::Column);
      window_->setAttribute(Qt::WA_DontShowOnScreen);
      app::theme::StyleRecord top;
      top.align_items = app::theme::AlignItems::Start;
      window_->set_layer(0, top);
      window_->add(modules::module_stack(
          "test.modules",
          {std::make_shared<const app::customize::ModuleGridContext>(menu), std::nullopt, nullptr},
          {spec("a", 6, 300), spec("b", 6, 20, true), spec("c", 12, 20)}));
      window_->resize(size);
      window_->show();
    });
    settle();
  }
  void settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }
  toolkit::View* card(const std::string& id) const {
    for (auto* c : window_->findChildren<toolkit::View*>(QStringLiteral("module-card")))
      if (c->property("module_id").toString().toStdString() == id && c->isVisible()) return c;
    return nullptr;
  }
  bool collapsed(const std::string& id) const {
    for (const auto& p : menu.list.get_untracked())
      if (p.id == id) return p.collapsed;
    return false;
  }

  app::customize::ModuleGridContext menu;
  std::shared_ptr<int> page_token = std::make_shared<int>(0);
  std::vector<std::vector<MetricPref>> saved;
  std::map<std::string, int> bodies;
  toolkit::View* window_ = nullptr;
};

// A stack that builds one body with its frame: the later cards' bodies come together a turn
// after, and every body is built once.
TEST_F(ModuleStackViews, BodiesPastTheFirstComeTogetherATurnLaterEachOnce) {
  scope.run([&] {
    window_ = new toolkit::View(toolkit::Axis::Column);
    window_->setAttribute(Qt::WA_DontShowOnScreen);
    window_->add(modules::module_stack(
        "test.modules",
        {std::make_shared<const app::customize::ModuleGridContext>(menu), std::nullopt, nullptr},
        {spec("a", 6, 30), spec("b", 6, 30), spec("c", 12, 30)}, 0, 1));
    window_->resize(1280, 900);
    window_->show();
  });
  EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}})) << "the first body only, with the frame";
  QApplication::processEvents();
  EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}})) << "the rest a turn later";
  settle();
  EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}})) << "each once";
}

// A stack in a page that scrolls builds its frame with placeholders of the bodies' heights,
// then the bodies of the cards in view one a turn; the rest when scrolled to, each once. The
// placeholders keep the cards below where the bodies leave them.
TEST_F(ModuleStackViews, BodiesInViewComeOneATurnAfterTheFrameAndTheRestWhenScrolledTo) {
  QScrollArea* area = nullptr;
  scope.run([&] {
    window_ = new toolkit::View(toolkit::Axis::Column);
    window_->setAttribute(Qt::WA_DontShowOnScreen);
    std::vector<ModuleSpec> specs;
    for (const char* id : {"a", "b", "c"}) {
      specs.push_back(spec(id, 12, 200));
      specs.back().body_height = 200;
    }
    area = toolkit::transparent_scroll_area(modules::module_stack(
        "test.modules",
        {std::make_shared<const app::customize::ModuleGridContext>(menu), std::nullopt, nullptr},
        std::move(specs), 0, modules::kBodiesInView));
    window_->add(area);
    window_->resize(1280, 400);
    window_->show();
  });
  EXPECT_TRUE(bodies.empty()) << "the frame holds no body";
  std::vector<std::map<std::string, int>> turns;
  std::vector<int> c_top;
  for (int i = 0; i < 8; ++i) {
    QApplication::processEvents();
    turns.push_back(bodies);
    if (toolkit::View* c = card("c")) c_top.push_back(c->mapTo(window_, QPoint(0, 0)).y());
  }
  for (size_t i = 1; i < turns.size(); ++i) {
    size_t more = 0;
    for (const auto& [id, n] : turns[i]) more += n - (turns[i - 1].count(id) ? turns[i - 1].at(id) : 0);
    EXPECT_LE(more, 1u) << "one body a turn, turn " << i;
  }
  EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}, {"b", 1}})) << "the cards a 400 px view shows";
  ASSERT_FALSE(c_top.empty());
  EXPECT_EQ(c_top.front(), c_top.back()) << "a body takes its placeholder's place";

  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  settle();
  settle();
  EXPECT_EQ(bodies.count("c"), 1u) << "the last card, scrolled to";
  for (const auto& [id, n] : bodies) EXPECT_EQ(n, 1) << id;
}

// A page that builds its stack again over new data keeps what was seen of it: the bodies
// already scrolled to come back without being scrolled to again; another subject starts afresh.
TEST_F(ModuleStackViews, AStackBuiltAgainBringsBackTheBodiesSeenOfItsSubject) {
  auto seen = std::make_shared<app::modules::SeenBodies>();
  QScrollArea* area = nullptr;
  const auto build_stack = [&] {
    scope.run([&] {
      std::vector<ModuleSpec> specs;
      for (const char* id : {"a", "b", "c"}) {
        specs.push_back(spec(id, 12, 200));
        specs.back().body_height = 200;
      }
      delete area;
      area = toolkit::transparent_scroll_area(modules::module_stack(
          "test.modules",
          {std::make_shared<const app::customize::ModuleGridContext>(menu), std::nullopt, seen},
          std::move(specs), 0, modules::kBodiesInView));
      window_->add(area);
    });
    settle();
    settle();
  };
  scope.run([&] {
    window_ = new toolkit::View(toolkit::Axis::Column);
    window_->setAttribute(Qt::WA_DontShowOnScreen);
    window_->resize(1280, 400);
    window_->show();
  });
  app::modules::follow_seen_subject(*seen, "one");
  build_stack();
  EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}, {"b", 1}})) << "the cards a 400 px view shows";
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  settle();
  settle();
  EXPECT_EQ(bodies["c"], 1) << "the last card, scrolled to";

  bodies.clear();
  build_stack();
  EXPECT_EQ(area->verticalScrollBar()->value(), 0);
  EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}}))
      << "built again: the card scrolled to before as well";

  app::modules::follow_seen_subject(*seen, "two");
  bodies.clear();
  build_stack();
  EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}, {"b", 1}}))
      << "another subject: the view's cards alone";
}

// Another subject over a stack already built in a page that scrolls: the first body is built
// for it at once, the cards within a screen of the view after, and a card further down when
// scrolled to (or once the window idles); each shows the new subject and none the last one's.
TEST_F(ModuleStackViews, AnotherSubjectBuildsTheCardsWithinAScreenAndTheRestWhenScrolledTo) {
  reactive::Signal<std::string> subject =
      scope.run([] { return reactive::create_signal(std::string("one")); });
  // The subject's data, read on the workers: the bodies wait for it after each change.
  reactive::Signal<bool> loading = scope.run([] { return reactive::create_signal(false); });
  const auto open = [&](const char* next) {
    scope.run([&] {
      reactive::batch([&] {
        subject.set(next);
        loading.set(true);
      });
    });
    QApplication::processEvents();
    bodies.clear();
    scope.run([&] { loading.set(false); });
  };
  std::map<std::string, std::string> shows;  // the subject each card's last body was built for
  QScrollArea* area = nullptr;
  scope.run([&] {
    window_ = new toolkit::View(toolkit::Axis::Column);
    window_->setAttribute(Qt::WA_DontShowOnScreen);
    std::vector<ModuleSpec> specs;
    for (const char* id : {"a", "b", "c"}) {
      ModuleSpec s = spec(id, 12, 300);
      s.body = modules::view_builder([this, subject, &shows, id = std::string(id)] {
        ++bodies[id];
        shows[id] = subject.get_untracked();
        auto* b = new toolkit::View(toolkit::Axis::Column);
        app::theme::StyleRecord r;
        r.height = app::theme::Length::px(300);
        r.width = app::theme::Length::px(40);
        b->set_layer(0, r);
        return b;
      });
      s.waits = [loading] { return loading.get(); };
      specs.push_back(std::move(s));
    }
    area = toolkit::transparent_scroll_area(modules::module_stack(
        "test.modules",
        {std::make_shared<const app::customize::ModuleGridContext>(menu), std::nullopt, nullptr},
        std::move(specs), 0, 1, [subject] { return subject.get(); }));
    window_->add(area);
    window_->resize(1280, 300);
    window_->show();
  });
  settle();
  ASSERT_EQ(bodies.size(), 3u) << "a stack built anew builds every body";

  open("two");
  EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}})) << "the first body with the data";
  settle();
  settle();
  // A 300 px view and a screen below it reach 600 px: the first two cards of about 340 px.
  EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}, {"b", 1}})) << "the cards within a screen";
  toolkit::View* last = card("c");
  ASSERT_NE(last, nullptr);
  const auto shows_part = [&](const char* name) {
    for (QWidget* w : last->findChildren<QWidget*>(QString::fromUtf8(name)))
      if (w->isVisibleTo(last)) return true;
    return false;
  };
  EXPECT_TRUE(shows_part("module-placeholder")) << "the last card waits";
  EXPECT_FALSE(shows_part("module-body")) << "with no body";

  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  settle();
  settle();
  EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}}))
      << "the last scrolled to, each once";
  EXPECT_TRUE(shows_part("module-body"));
  EXPECT_FALSE(shows_part("module-placeholder"));
  for (const auto& [id, now] : shows) EXPECT_EQ(now, "two") << id;

  // Back at the top, a third subject: the card reached before waits again for its place.
  area->verticalScrollBar()->setValue(0);
  settle();
  open("three");
  settle();
  settle();
  EXPECT_EQ(bodies.count("c"), 0u) << "the last card, out of reach again";
  EXPECT_EQ(shows["a"], "three");
  EXPECT_EQ(shows["b"], "three");
}

// A stack with a subject built anew (a page's first showing) builds the first body with its
// frame, the cards within a screen of the view after the paint, and the rest when scrolled to
// or once the window idles, each once: placeholders of the bodies' likely heights keep the
// cards below out of reach until then.
TEST_F(ModuleStackViews, AStackBuiltAnewBuildsTheFirstBodyThenThoseWithinAScreenThenTheRest) {
  for (const bool scroll : {true, false}) {
    SCOPED_TRACE(scroll ? "scrolled to the end" : "left to idle");
    bodies.clear();
    delete window_;
    QScrollArea* area = nullptr;
    scope.run([&] {
      window_ = new toolkit::View(toolkit::Axis::Column);
      window_->setAttribute(Qt::WA_DontShowOnScreen);
      std::vector<ModuleSpec> specs;
      for (const char* id : {"a", "b", "c"}) {
        specs.push_back(spec(id, 12, 300));
        specs.back().body_height = 300;
      }
      area = toolkit::transparent_scroll_area(modules::module_stack(
          "test.modules",
          {std::make_shared<const app::customize::ModuleGridContext>(menu), std::nullopt, nullptr},
          std::move(specs), 0, 1, [] { return std::string("one"); }));
      window_->add(area);
      window_->resize(1280, 300);
      window_->show();
    });
    EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}})) << "the first body with the frame";
    settle();
    settle();
    // A 300 px view and a screen below reach 600 px: the first two cards of about 370 px.
    EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}, {"b", 1}})) << "the cards within a screen";
    toolkit::View* last = card("c");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->findChild<QWidget*>(QStringLiteral("module-body")), nullptr) << "the last card waits";
    EXPECT_GE(last->height(), 300) << "its placeholder as high as its body";

    if (scroll) {
      area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
      settle();
      settle();
      settle();
    } else {
      for (int i = 0; i < 100 && bodies.size() < 3; ++i) QTest::qWait(20);
    }
    EXPECT_EQ(bodies, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}})) << "each once";
    EXPECT_NE(last->findChild<QWidget*>(QStringLiteral("module-body")), nullptr);
  }
}

TEST_F(ModuleStackViews, TheChevronFoldsTheCardAndStopsThere) {
  show_stack();
  toolkit::View* a = card("a");
  toolkit::View* b = card("b");
  ASSERT_TRUE(a && b);
  int card_clicks = 0;
  a->set_on_click([&] {
    ++card_clicks;
    return app::components::EventFlow::Stop;
  });
  auto* chevron = a->findChild<toolkit::View*>(QStringLiteral("module-chevron"));
  ASSERT_TRUE(chevron);
  EXPECT_EQ(bodies["a"], 1);

  QTest::mouseClick(chevron, Qt::LeftButton);
  settle();
  EXPECT_TRUE(collapsed("a"));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].size(), 3u) << "the whole list";
  EXPECT_EQ(card_clicks, 0);
  EXPECT_EQ(card("a"), a) << "a collapse rebuilds no grid";
  EXPECT_EQ(card("b"), b);
  EXPECT_LT(a->height(), 80) << "the body is gone";

  QTest::mouseClick(a->findChild<toolkit::View*>(QStringLiteral("module-chevron")), Qt::LeftButton);
  settle();
  EXPECT_FALSE(collapsed("a"));
  EXPECT_EQ(bodies["a"], 2) << "expanding builds the body anew";
  EXPECT_GT(a->height(), 300);
}

// The whole header row opens and closes the module, pressed at its title or at its empty
// middle through the window's own event path; a right press there still opens the menu.
TEST_F(ModuleStackViews, TheHeaderRowFoldsAndOpensTheModule) {
  show_stack();
  toolkit::View* a = card("a");
  ASSERT_TRUE(a);
  auto* header = a->findChild<toolkit::View*>(QStringLiteral("module-header"));
  ASSERT_TRUE(header);
  QWidget* window = a->window();
  QWidget* title = nullptr;
  for (auto* l : header->findChildren<toolkit::TextLabel*>())
    if (!l->text().isEmpty()) title = l;
  ASSERT_TRUE(title);
  test_support::pointer_click(window, test_support::centre_in_window(title));
  settle();
  EXPECT_TRUE(collapsed("a")) << "the title folds it";
  EXPECT_LT(a->height(), 80);
  // The gap just after the title belongs to the row alone.
  const QPoint middle = title->mapTo(window, QPoint(title->width() + 4, title->height() / 2));
  ASSERT_EQ(test_support::widget_at(window, middle), header) << "the row's own space";
  test_support::pointer_click(window, middle);
  settle();
  EXPECT_FALSE(collapsed("a")) << "the row's space beside the title opens it again";
  EXPECT_GT(a->height(), 300);

  QTest::mousePress(window->windowHandle(), Qt::RightButton, {}, middle);
  QTest::mouseRelease(window->windowHandle(), Qt::RightButton, {}, middle);
  EXPECT_TRUE(menu.menu_anchor.get_untracked()) << "the menu, not a fold";
  EXPECT_FALSE(collapsed("a"));
}

TEST_F(ModuleStackViews, ARightPressOpensTheMenuAtThePointerAndALeftPressNothing) {
  show_stack();
  toolkit::View* c = card("c");
  ASSERT_TRUE(c);
  QTest::mousePress(c, Qt::LeftButton, {}, QPoint(200, 20));
  EXPECT_FALSE(menu.menu_anchor.get_untracked());
  QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(200, 20));

  QTest::mousePress(c, Qt::RightButton, {}, QPoint(200, 20));
  const QPoint at = c->mapTo(c->window(), QPoint(200, 20));
  const auto anchor = menu.menu_anchor.get_untracked();
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->x, at.x());
  EXPECT_EQ(anchor->y, at.y());
  EXPECT_FALSE(menu.menu_entries.get_untracked().empty());
  EXPECT_EQ(menu.menu_entries.get_untracked().front().label, "Collapse");
}

TEST_F(ModuleStackViews, ResetToDefaultsFoldsACardWhoseDefaultIsFolded) {
  show_stack();
  toolkit::View* c = card("c");
  ASSERT_TRUE(c);
  const int expanded_height = c->height();
  QTest::mousePress(c, Qt::RightButton, {}, QPoint(100, 20));
  bool chose = false;
  for (const auto& e : menu.menu_entries.get_untracked()) {
    if (e.label != "Reset to defaults") continue;
    (*e.action)();
    chose = true;
  }
  ASSERT_TRUE(chose);
  settle();
  EXPECT_TRUE(collapsed("c"));
  EXPECT_EQ(card("c"), c) << "the card follows the layout in place";
  EXPECT_LT(c->height(), expanded_height);
  EXPECT_EQ(saved.size(), 1u);
}

TEST_F(ModuleStackViews, AStretchingCardGrowsOnlyWhileExpanded) {
  show_stack();
  toolkit::View* a = card("a");
  toolkit::View* b = card("b");
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(b->height(), a->height(), 1) << "b fills its column beside the tall a";
  EXPECT_NEAR(b->width(), a->width(), 2) << "two sixes share the row evenly";
  EXPECT_GT(card("c")->width(), a->width() * 2) << "a twelve spans the row";
  EXPECT_GT(b->mapTo(window_, QPoint(0, 0)).x(), a->mapTo(window_, QPoint(0, 0)).x() + a->width())
      << "side by side";

  QTest::mouseClick(b->findChild<toolkit::View*>(QStringLiteral("module-chevron")), Qt::LeftButton);
  settle();
  EXPECT_LT(b->height(), 80) << "folded, it shrinks to its header";
}

TEST_F(ModuleStackViews, ANarrowStackBuiltAgainAtItsWidthTakesItsNewHeight) {
  show_stack({800, 900});
  toolkit::View* a = card("a");
  toolkit::View* c = card("c");
  ASSERT_TRUE(a && c);
  EXPECT_GT(a->height(), 300) << "the tall body keeps its height in one column";
  EXPECT_GT(c->y(), a->y() + a->height()) << "one card under the other";
}

}  // namespace
}  // namespace vek::app::ui
