/*
 * Checks the tables that describe the pages and the rule for selecting panes. Names, labels and
 * numbers have to agree, since a page's number also serves as its index in the list of pages. Pane
 * toggling works in place on a selection that keeps at least one pane.
 */
#include <gtest/gtest.h>

#include "app/logic/kit/state/pane_selection.h"
#include "app/logic/kit/state/view.h"

namespace vek::app::state {
namespace {

// Either a page's name or its label is accepted in any ASCII case, so "Import Review" and
// "import_review" lead to the same page. "security" and "tag" are refused although view_name
// returns them, so names do not all convert back.
TEST(ViewNames, ParsingFoldsAsciiCaseAndAcceptsTheTwoAliases) {
  struct Case {
    const char* text;
    std::optional<View> view;
  };
  const Case cases[] = {
      {"Charts", View::Chart},
      {"CHART", View::Chart},
      {"Import Review", View::ImportReview},
      {"import_review", View::ImportReview},
      {"overview", View::Overview},
      {"TAGS", View::Tags},
      {" chart", std::nullopt},  // nothing is trimmed
      {"security", std::nullopt},
      {"tag", std::nullopt},
      {"", std::nullopt},
      {"import-review", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(view_from_name(c.text), c.view) << c.text;
}

TEST(ViewNames, EveryPageKeepsItsNumberNameLabelAndPortfolioFlag) {
  struct Row {
    View view;
    int number;
    const char* name;
    const char* label;
    bool needs_portfolio;
  };
  const Row rows[] = {
      {View::Overview, 0, "overview", "Overview", true},
      {View::Holdings, 1, "holdings", "Holdings", true},
      {View::Allocation, 2, "allocation", "Allocation", true},
      {View::Performance, 3, "performance", "Performance", true},
      {View::Chart, 4, "chart", "Charts", false},
      {View::Transactions, 5, "transactions", "Transactions", true},
      {View::Accounts, 6, "accounts", "Accounts", true},
      {View::Settings, 7, "settings", "Settings", false},
      {View::Security, 8, "security", "Security", false},
      {View::Tag, 9, "tag", "Tag", true},
      {View::Notes, 10, "notes", "Notes", true},
      {View::Tags, 11, "tags", "Tags", true},
      {View::ImportReview, 12, "import_review", "Import review", false},
  };
  // Ties the table to the number of pages, so adding a page fails here until it has a row.
  ASSERT_EQ(std::size(rows), kViewCount);
  for (const auto& r : rows) {
    EXPECT_EQ(static_cast<int>(r.view), r.number);
    EXPECT_EQ(all_views()[r.number], r.view);
    EXPECT_EQ(view_name(r.view), r.name);
    EXPECT_EQ(view_label(r.view), r.label);
    EXPECT_EQ(view_needs_portfolio(r.view), r.needs_portfolio) << r.name;
  }
}

// The panes stay sorted, and the primary is one of them. Adding 2 to {1, 3} gives {1, 2, 3} with 2
// as primary; removing primary 2 from {0, 2, 5} passes the role to 0, the smallest left. Toggling
// the only pane changes nothing.
TEST(PaneSelectionToggle, AddsRemovesAndNeverEmpties) {
  struct Case {
    const char* what;
    PaneSelection before;
    size_t toggled;
    PaneSelection after;
  };
  const Case cases[] = {
      {"only pane stays", single_pane(4), 4, {4, {4}}},
      {"primary leaves, smallest takes over", {3, {1, 3}}, 3, {1, {1}}},
      {"new pane becomes primary", {3, {1, 3}}, 2, {2, {1, 2, 3}}},
      {"other pane leaves, primary kept", {2, {0, 2, 5}}, 5, {2, {0, 2}}},
      {"primary in the middle leaves", {2, {0, 2, 5}}, 2, {0, {0, 5}}},
  };
  for (const auto& c : cases) {
    // Works on a copy because toggle_pane changes its argument and the case is const.
    PaneSelection s = c.before;
    toggle_pane(s, c.toggled);
    EXPECT_EQ(s, c.after) << c.what;
  }
}

}  // namespace
}  // namespace vek::app::state
