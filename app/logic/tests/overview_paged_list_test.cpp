// The paged list's arithmetic and state: rows per page, pages and row heights at the card
// heights the widgets use, the range text, the requested page kept across resizes, the
// bounded pager actions and the height follower's tolerance.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/paged_list.h"
#include "reactive/reactive.h"

namespace vek::app::overview_grid {
namespace {

class OverviewPagedList : public ::testing::Test {
 protected:
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }
  PagedList make(size_t count, double height) {
    return scope.run([&] { return make_paged_list(count, height); });
  }
  // Each page's range text and row height, turning pages with "›" from the first.
  std::vector<std::string> pages_of(const PagedList& l) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < l.page_count.get_untracked(); ++i) {
      out.push_back(
          paged_list_range_text(l.current_page.get_untracked(), l.rows_per_page.get_untracked(), l.count) +
          " @" + std::to_string(static_cast<int>(l.row_height.get_untracked())));
      next_page(l);
    }
    return out;
  }
  reactive::Scope scope;
};

// Counts read as the transactions page writes them: grouped by thousands.
TEST(OverviewPagedListText, LargeCountsAreGrouped) {
  EXPECT_EQ(paged_list_range_text(0, 4, 21885), "1\u20134 of 21,885");
  EXPECT_EQ(paged_list_range_text(5471, 4, 21885), "21,885\u201321,885 of 21,885");
  EXPECT_EQ(paged_list_range_text(249, 4, 1000), "997\u20131,000 of 1,000");
}

TEST_F(OverviewPagedList, PagesAndRowHeightsAtTheCardHeights) {
  const struct {
    size_t count;
    double height;
    uint32_t rows_per_page;
    std::vector<std::string> pages;
  } cases[] = {
      {3, 143, 4, {"1–3 of 3 @43"}},
      {4, 143, 4, {"1–4 of 4 @35"}},
      {5, 143, 4, {"1–4 of 5 @29", "5–5 of 5 @43"}},
      {10, 143, 4, {"1–4 of 10 @29", "5–8 of 10 @29", "9–10 of 10 @43"}},
      {12, 343, 10, {"1–10 of 12 @31", "11–12 of 12 @43"}},
      {0, 143, 4, {"0–0 of 0 @29"}},
      // Below one row: the list starts at a row's height, one item per page.
      {3, 10, 1, {"1–1 of 3 @29", "2–2 of 3 @29", "3–3 of 3 @29"}},
      {1, 10, 1, {"1–1 of 1 @29"}},
  };
  for (const auto& c : cases) {
    const PagedList l = make(c.count, c.height);
    EXPECT_EQ(l.rows_per_page.get_untracked(), c.rows_per_page) << c.count << " at " << c.height;
    EXPECT_EQ(pages_of(l), c.pages) << c.count << " at " << c.height;
  }
  EXPECT_EQ(paged_list_rows_per_page(std::numeric_limits<double>::quiet_NaN(), 5), 1u);
  EXPECT_EQ(paged_list_page_count(0, 5), 5u);
}

TEST_F(OverviewPagedList, TheRequestedPageSurvivesResizesAndThePagerIsBounded) {
  const PagedList l = make(10, 143);
  int rebuilt = 0;
  scope.run([&] {
    reactive::create_effect([&] {
      (void)l.page_key.get();
      ++rebuilt;
    });
  });
  next_page(l);
  next_page(l);
  next_page(l);
  EXPECT_EQ(l.page.get_untracked(), 2u) << "› on the last page changes nothing";
  EXPECT_FALSE(next_enabled(l));
  EXPECT_TRUE(previous_enabled(l));
  EXPECT_EQ(rebuilt, 3);

  // Grown until everything fits: page 0 shows, the raw page stays.
  EXPECT_TRUE(follow_list_height(l.available_height, 0, 400));
  EXPECT_EQ(l.current_page.get_untracked(), 0u);
  EXPECT_EQ(l.page_count.get_untracked(), 1u);
  EXPECT_EQ(l.page.get_untracked(), 2u);
  EXPECT_FALSE(previous_enabled(l));
  follow_list_height(l.available_height, 0, 143);
  EXPECT_EQ(l.current_page.get_untracked(), 2u) << "shrunk back: the third page again";

  // Two pages left while the raw page is 2: the first "‹" only lowers the raw page.
  follow_list_height(l.available_height, 0, 200);  // 6 a page
  EXPECT_EQ(l.page_count.get_untracked(), 2u);
  EXPECT_EQ(l.current_page.get_untracked(), 1u);
  previous_page(l);
  EXPECT_EQ(l.page.get_untracked(), 1u);
  EXPECT_EQ(l.current_page.get_untracked(), 1u);
  previous_page(l);
  EXPECT_EQ(l.current_page.get_untracked(), 0u);
  previous_page(l);
  EXPECT_EQ(l.page.get_untracked(), 0u) << "‹ on the first page changes nothing";

  // Resizes within half a pixel, and collapsed heights, change nothing.
  const int before = rebuilt;
  EXPECT_FALSE(follow_list_height(l.available_height, 10, 210.5));
  EXPECT_FALSE(follow_list_height(l.available_height, 0, 0));
  EXPECT_FALSE(follow_list_height(l.available_height, 50, 20));
  EXPECT_EQ(l.available_height.get_untracked(), 200);
  // A resize that keeps the rows and their whole-pixel height rebuilds nothing.
  EXPECT_TRUE(follow_list_height(l.available_height, 0, 200.8));
  EXPECT_EQ(rebuilt, before);
}

}  // namespace
}  // namespace vek::app::overview_grid
