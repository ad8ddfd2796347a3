// The overview's paged list in an offscreen window: the pager buttons turn pages (and stop
// at both ends), each turn builds the page once, and the pager row hides while one page
// holds every row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/theme/store.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/toolkit/bindings.h"
#include "app/ui/toolkit/text_label.h"
#include "app/ui/views/overview_grid/paged_list_view.h"
#include "core/theme/theme.h"

namespace vek::app::ui {
namespace {

class OverviewLists : public app::testing::UiContextTest {
 protected:
  static void SetUpTestSuite() {
    test_support::ensure_offscreen_application("vek-ui-overview-lists");
    reactive::Scope::root().run(
        [] { theme_signal() = reactive::create_signal(core::theme::built_in_default()); });
    app::theme::install_theme_signal(theme_signal());
  }
  void TearDown() override {
    delete window_;
    UiContextTest::TearDown();
  }
  static reactive::Signal<core::theme::Theme>& theme_signal() {
    static reactive::Signal<core::theme::Theme> sig;
    return sig;
  }
  // The view in a shown window, `height` high.
  void show(QWidget* view, int height) {
    window_ = new QWidget;
    auto* page = scope.run([] { return new toolkit::View(toolkit::Axis::Column); });
    page->add(view);
    page->setParent(window_);
    page->resize(300, height);
    window_->resize(320, height + 20);
    window_->show();
    QApplication::processEvents();
  }
  toolkit::TextLabel* text(const QString& t) const {
    for (auto* l : window_->findChildren<toolkit::TextLabel*>())
      if (l->text() == t && l->isVisible()) return l;
    return nullptr;
  }
  void click(const QString& t) {
    toolkit::TextLabel* l = text(t);
    ASSERT_NE(l, nullptr) << t.toStdString();
    QTest::mouseClick(l, Qt::LeftButton, {}, l->rect().center());
    QApplication::processEvents();
  }

  QWidget* window_ = nullptr;
};

TEST_F(OverviewLists, PagerButtonsTurnPagesAndStopAtBothEnds) {
  std::vector<std::string> items;
  for (int i = 1; i <= 10; ++i) items.push_back("item " + std::to_string(i));
  int builds = 0;
  app::overview_grid::PagedList state;
  QWidget* list = scope.run([&] {
    return overview_grid::paged_list<std::string, int>(
        items, 0, 143,
        [&builds](const std::vector<std::string>& all, const int& ctx, size_t, uint32_t page, uint32_t size,
                  uint32_t row_height) {
          ++builds;
          return overview_grid::page_of_rows<std::string, int>(
              all, ctx, page, size, row_height, [](const int&, const std::string& item) {
                return toolkit::label(item, [] { return app::theme::StyleRecord{}; });
              });
        },
        &state);
  });
  show(list, 143);
  ASSERT_EQ(state.page_count.get_untracked(), 3u);
  EXPECT_NE(text("item 1"), nullptr);
  EXPECT_NE(text("1–4 of 10"), nullptr);
  const int first = builds;

  click("›");
  EXPECT_NE(text("5–8 of 10"), nullptr);
  EXPECT_NE(text("item 5"), nullptr);
  EXPECT_EQ(text("item 1"), nullptr);
  EXPECT_EQ(builds, first + 1) << "one build per turn";
  click("›");
  click("›");
  EXPECT_NE(text("9–10 of 10"), nullptr);
  EXPECT_EQ(builds, first + 2) << "› on the last page builds nothing";
  click("‹");
  click("‹");
  click("‹");
  EXPECT_NE(text("1–4 of 10"), nullptr);
  EXPECT_EQ(state.page.get_untracked(), 0u);
}

TEST_F(OverviewLists, OnePageHidesThePager) {
  QWidget* list = scope.run([&] {
    return overview_grid::paged_list<std::string, int>(
        {"a", "b", "c"}, 0, 143,
        [](const std::vector<std::string>& all, const int& ctx, size_t, uint32_t page, uint32_t size,
           uint32_t row_height) {
          return overview_grid::page_of_rows<std::string, int>(
              all, ctx, page, size, row_height, [](const int&, const std::string& item) {
                return toolkit::label(item, [] { return app::theme::StyleRecord{}; });
              });
        });
  });
  show(list, 143);
  EXPECT_NE(text("a"), nullptr);
  EXPECT_EQ(text("›"), nullptr) << "no pager row with one page";
}

}  // namespace
}  // namespace vek::app::ui
