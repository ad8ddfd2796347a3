// The overview's context menus and the pieces of its header and gallery that are logic: a
// widget card's entries, the page background's, the add-widget and add-metric menus that
// replace an open menu at its point, a header metric's menu, the strip's items, the
// add-metric request, the value colours and the gallery's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/overview_grid/gallery.h"
#include "app/logic/pages/overview_grid/header.h"
#include "app/logic/pages/overview_grid/menus.h"
#include "app/logic/tests/overview_fixture.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/frame/context_menu.h"
#include "app/logic/window/performance/metrics_panel.h"

namespace vek::app::overview_grid {
namespace {

using core::theme::ThemeToken;
using data::config::MetricPref;
using state::ContextMenuItem;
using state::WindowPoint;
using testing::widget;
using enum data::config::WidgetSize;

// A row as a test reads it: "—" for a divider, "✓ " before a checked label, "+" after a
// row that keeps the menu open.
std::vector<std::string> rows_of(const std::vector<ContextMenuItem>& items) {
  std::vector<std::string> out;
  for (const ContextMenuItem& item : items) {
    if (item.separator) {
      out.push_back("—");
      continue;
    }
    // Only a detail that is exactly the tick counts as checked; another detail text would leave
    // the row looking plain here.
    out.push_back((item.detail == std::optional<std::string>("\u2713") ? "\u2713 " : "") + item.label +
                  (item.keep_open ? "+" : ""));
  }
  return out;
}

class OverviewMenus : public testing::OverviewStateTest {
 protected:
  void SetUp() override {
    OverviewStateTest::SetUp();
    // Toasts and their suppression are reached through free functions and outlive a single
    // fixture. Leftovers are drained here and suppression is switched off again in TearDown, so no
    // test depends on the one before it.
    testing::drain_toasts();
    toast::set_suppressed(false);
  }
  void TearDown() override {
    toast::set_suppressed(false);
    OverviewStateTest::TearDown();
  }
  Deferral later() const { return {scheduler, page}; }
  std::vector<ContextMenuItem> menu() const { return s.overlays.context_menu_items.get_untracked(); }
  std::vector<std::string> rows() const { return rows_of(menu()); }
  std::optional<WindowPoint> position() const { return s.overlays.context_menu_position.get_untracked(); }
  // Chooses the row as the menu does: its action, then closed unless it keeps the menu open.
  void choose(const std::string& label) {
    // The rows are copied first because an action may replace the menu's rows while it runs, and
    // the iterator has to stay valid until then.
    const auto items = menu();
    const auto it = std::find_if(items.begin(), items.end(), [&](const ContextMenuItem& i) {
      // A label may carry a suffix after two spaces and a middle dot, so "Day Change" also finds
      // "Day Change  · on the total card". Requiring that separator keeps a short label from
      // matching a longer one that merely starts the same way.
      return i.label == label || i.label.starts_with(label + "  \u00b7");
    });
    // A failed assertion leaves only this helper, not the calling test, so the checks after a
    // missing row still run and may fail as well.
    ASSERT_NE(it, items.end()) << label;
    shell::run_item_then_close(*it, s.overlays.context_menu_position);
  }
  void next_turn() {
    // Fires until nothing is left, so a task queued by another task also runs within the same
    // call.
    while (scheduler->fire()) {}
  }
  std::vector<std::string> shown_metrics() const {
    std::vector<std::string> out;
    // Keeps the order of the preferences, which is how the tests tell a metric hidden in place
    // from one moved to the end.
    for (const MetricPref& p : s.layout.overview_metric_prefs.get_untracked())
      if (p.visible) out.push_back(p.id);
    return out;
  }
  std::string label_of(const std::string& id) const {
    // The argument is the start of a label, not a preference id: "Sharpe" finds "Sharpe Ratio"
    // with whatever suffix it has. The first match wins, and no match gives an empty string.
    for (const ContextMenuItem& item : add_metric_menu_items(s, later(), {}))
      if (item.label.starts_with(id)) return item.label;
    return {};
  }

  std::shared_ptr<testing::FakeScheduler> scheduler = std::make_shared<testing::FakeScheduler>();
  std::shared_ptr<int> page = std::make_shared<int>(0);
};

// --- a widget card ----------------------------------------------------------------------

TEST_F(OverviewMenus, AWidgetMenuOffersTheKindsSizesAndTheMovesThatExist) {
  // Each case states a layout, the card clicked, the grid's width and the whole menu expected.
  // Sizes and moves depend on the card, and a group without rows brings no divider of its own: the
  // lone metric tile has one divider, while a card that can move has two.
  struct Case {
    const char* what;
    Layout layout;
    const char* id;
    double grid_width;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"a metric tile has its one size, checked; alone it cannot move",
       {widget("m", "metric")},
       "m",
       1400,
       {"Add widget\u2026+", "Widget options\u2026", "\u2713 Size S", "—", "Customize layout",
        "Remove widget"}},
      {"a performance card at L",
       {widget("p", "performance", L), widget("h", "holdings", M)},
       "p",
       1400,
       {"Add widget\u2026+", "Widget options\u2026", "Size M", "\u2713 Size L", "Size XL", "—", "Move right",
        "—", "Customize layout", "Remove widget"}},
      {"the top-left card of four columns, followed by others: neither up nor left",
       {widget("a", "risk"), widget("b", "income"), widget("c", "activity"), widget("d", "tags", M),
        widget("e", "market", M)},
       "a",
       1400,
       {"Add widget\u2026+", "Widget options\u2026", "\u2713 Size S", "Size M", "—", "Move down",
        "Move right", "—", "Customize layout", "Remove widget"}},
      {"a hidden card has no moves",
       {widget("a", "risk"), widget("b", "income", S, false)},
       "b",
       1400,
       {"Add widget\u2026+", "Widget options\u2026", "\u2713 Size S", "Size T", "Size M", "—",
        "Customize layout", "Remove widget"}},
      {"a kind the catalog lacks keeps moving, customizing and removing",
       {widget("x", "sparkles"), widget("y", "risk")},
       "x",
       1400,
       {"Add widget\u2026+", "—", "Move right", "—", "Customize layout", "Remove widget"}},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, and the menu of the case before is still open when the next one
    // opens. The rows must therefore be replaced completely each time.
    set_layout(c.layout);
    widget_context_menu(s, later(), c.id, {40, 50}, c.grid_width);
    EXPECT_EQ(rows(), c.rows) << c.what;
    EXPECT_EQ(position(), (WindowPoint{40, 50})) << c.what;
  }
}

TEST_F(OverviewMenus, WidgetMenuEntriesActOnTheirWidget) {
  set_layout({widget("p", "performance", L), widget("r", "risk")});
  widget_context_menu(s, later(), "p", {300, 120}, 1400);
  choose("Widget options\u2026");
  // Choosing the row only queues the opening, so the menu has closed before the options panel
  // takes its place.
  EXPECT_FALSE(s.layout.widget_options_target.get_untracked()) << "on the next turn";
  next_turn();
  EXPECT_EQ(s.layout.widget_options_target.get_untracked(), (state::WidgetOptionsTarget{"p", {300, 120}}))
      << "the options open where the menu was opened";

  widget_context_menu(s, later(), "p", {300, 120}, 1400);
  // Unlike the options row, a size takes effect within the choice itself, so no turn is needed
  // before reading the layout.
  choose("Size XL");
  EXPECT_EQ(layout_summary(), (std::vector<std::string>{"p:performance:XL", "r:risk:S"}));
  widget_context_menu(s, later(), "r", {300, 120}, 1400);
  // The small risk card sits below the extra-large performance card, so moving up swaps the two in
  // the list.
  choose("Move up");
  EXPECT_EQ(layout_summary(), (std::vector<std::string>{"r:risk:S", "p:performance:XL"}));
  widget_context_menu(s, later(), "r", {300, 120}, 1400);
  choose("Customize layout");
  EXPECT_TRUE(s.layout.customize_overview.get_untracked());
  // The menu isn't opened again here. Closing clears only its position and leaves the rows in
  // place, so the row for "r" can still be found and acts on that card.
  choose("Remove widget");
  EXPECT_EQ(layout_summary(), (std::vector<std::string>{"p:performance:XL"}));
  EXPECT_FALSE(position()) << "each choice closed the menu";
}

// --- the background menu and the add-widget menu -----------------------------------------

TEST_F(OverviewMenus, TheBackgroundMenuNamesThePresetInForceAndFlipsTheMode) {
  show_background_menu(s, later(), {10, 20});
  EXPECT_EQ(rows(), (std::vector<std::string>{"Add widget\u2026+", "Choose metrics\u2026", "Customize layout",
                                              "—", "Reset to Default preset"}));
  choose("Customize layout");
  EXPECT_TRUE(s.layout.customize_overview.get_untracked());
  show_background_menu(s, later(), {10, 20});
  choose("Customize layout");
  EXPECT_FALSE(s.layout.customize_overview.get_untracked()) << "twice gives the mode back";

  // The preset is applied through the deferral, so the turn has to run before the menu can name
  // Focus as the one in force.
  on_preset_click(s, later(), "Focus");
  next_turn();
  show_background_menu(s, later(), {70, 80});
  EXPECT_EQ(rows().back(), "Reset to Focus preset");
  EXPECT_EQ(rows().size(), 5u) << "opening again replaces the rows";
  EXPECT_EQ(position(), (WindowPoint{70, 80})) << "and moves the menu";

  // The preset's layout is recorded before it is overwritten, so the reset is compared with what
  // the preset really produced instead of a list written out here.
  const std::vector<std::string> focus = layout_summary();
  set_layout({widget("w1", "tags")});
  // The menu was opened before the layout changed. Its reset row has to restore the preset's own
  // layout, not what was on the page at some other moment.
  choose("Reset to Focus preset");
  EXPECT_EQ(layout_summary(), focus) << "the preset's layout again";
}

TEST_F(OverviewMenus, AddWidgetReplacesTheOpenMenuAtItsPointAndAddsWithAToast) {
  // Three situations for the ticks below: a kind that is present but hidden, a metric tile, which
  // may be added again and again, and a kind that is plainly showing.
  set_layout({widget("p", "performance", M, false), widget("m", "metric"), widget("t", "tags", M)});
  show_background_menu(s, later(), {120, 140});
  choose("Add widget\u2026");
  EXPECT_EQ(position(), (WindowPoint{120, 140})) << "the entry keeps the menu open";
  // The replacement is queued, so until this turn runs the open menu still shows the background's
  // rows.
  next_turn();
  EXPECT_EQ(rows(), (std::vector<std::string>{"\u2713 Performance", "Allocation", "Holdings", "Metric tile",
                                              "Risk & ratios", "Income & events", "Recent activity", "—",
                                              "Market snapshot", "\u2713 Tags", "—", "Browse gallery\u2026"}))
      << "a hidden performance widget counts; the metric tile is never present";
  EXPECT_EQ(position(), (WindowPoint{120, 140})) << "the first menu's point";

  // Performance is in the layout though hidden, so its row changes nothing: the count stays at
  // three, no second card appears and no toast is raised.
  choose("Performance");
  EXPECT_EQ(layout().size(), 3u) << "a present kind adds nothing";
  EXPECT_TRUE(testing::drain_toasts().empty());

  // Without a widget to follow, the new card goes to the end of the layout. Ids for new widgets
  // start at w100 in this fixture and count up, which is why the next one added is w101.
  show_add_widget_menu(s, std::nullopt, {0, 0});
  choose("Metric tile");
  EXPECT_EQ(layout_summary().back(), "w100:metric:S") << "another metric tile, at the end";
  auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Success);
  EXPECT_EQ(toasts[0].title, "Added Metric tile");
  EXPECT_EQ(toasts[0].body, "Right-click the card to configure it.");

  // Suppression silences the message only; the card must still be added.
  toast::set_suppressed(true);
  show_add_widget_menu(s, std::nullopt, {0, 0});
  choose("Risk & ratios");
  EXPECT_EQ(layout_summary().back(), "w101:risk:S");
  EXPECT_TRUE(testing::drain_toasts().empty()) << "suppressed toasts";

  show_add_widget_menu(s, std::nullopt, {0, 0});
  choose("Browse gallery\u2026");
  EXPECT_TRUE(s.layout.widget_gallery_open.get_untracked());
}

TEST_F(OverviewMenus, AWidgetsOwnAddWidgetPlacesTheNewCardAfterIt) {
  set_layout({widget("a", "risk"), widget("b", "tags", M)});
  // Opened from card "a", the menu remembers that card through the deferred replacement. The new
  // one lands between "a" and "b", where the background menu would have put it last.
  widget_context_menu(s, later(), "a", {5, 5}, 1400);
  choose("Add widget\u2026");
  next_turn();
  choose("Recent activity");
  EXPECT_EQ(layout_summary(), (std::vector<std::string>{"a:risk:S", "w100:activity:S", "b:tags:M"}));
}

// --- the add-metric menu ----------------------------------------------------------------

TEST_F(OverviewMenus, AddMetricSuffixesTellWhereElseAMetricShows) {
  set_layout({});
  const std::vector<ContextMenuItem> items = add_metric_menu_items(s, later(), {});
  // This stops the test on a wrong size, because rows 0 and 4 are read by index further down.
  ASSERT_EQ(items.size(), 26u);
  size_t hero = 0, adv = 0, plain = 0;
  for (const ContextMenuItem& item : items) {
    EXPECT_FALSE(item.separator);
    EXPECT_FALSE(item.keep_open);
    if (item.label.ends_with("  \u00b7 on the total card"))
      ++hero;
    else if (item.label.ends_with("  \u00b7 from Performance"))
      ++adv;
    else if (item.label.find('\xc2') == std::string::npos)
      ++plain;
  }
  EXPECT_EQ(hero, 2u);
  EXPECT_EQ(adv, 16u);
  EXPECT_EQ(plain, 8u);
  EXPECT_EQ(items[4].label, "Day Change  \u00b7 on the total card");
  EXPECT_EQ(items[0].label, "Cash Holdings");
  EXPECT_EQ(items[0].detail, std::optional<std::string>("\u2713")) << "shown by default";
  EXPECT_EQ(label_of("Sharpe"), "Sharpe Ratio  \u00b7 from Performance");

  // A card in the layout that shows the metric takes precedence over the general "from
  // Performance" suffix.
  set_layout({widget("r", "risk")});
  EXPECT_EQ(label_of("Sharpe"), "Sharpe Ratio  \u00b7 on the Risk & ratios card");
  // Both cards show Max Drawdown, and the one later in the layout names the suffix. Swapping the
  // two below swaps the answer, so it is position that decides and not the kind of card.
  set_layout({widget("r", "risk"), widget("p", "performance", M, false)});
  EXPECT_EQ(label_of("Max Drawdown"), "Max Drawdown  \u00b7 on the Performance card")
      << "the later widget, hidden too";
  set_layout({widget("p", "performance", M), widget("r", "risk")});
  EXPECT_EQ(label_of("Max Drawdown"), "Max Drawdown  \u00b7 on the Risk & ratios card");
  EXPECT_EQ(label_of("Annual Income"), "Annual Income");
}

TEST_F(OverviewMenus, ATickTogglesTheMetricAndReopensAtTheSamePoint) {
  // The hidden metric sits between two shown ones, so hiding in place and showing at the end lead
  // to different orders.
  s.layout.overview_metric_prefs.set(
      {{"cash", true, false}, {"sharpe", false, false}, {"holdings", true, false}});
  show_add_metric_menu(s, later(), {400, 60});
  EXPECT_EQ(position(), (WindowPoint{400, 60}));
  // The row closes the menu, and the deferred turn then opens it again with fresh ticks. That is
  // why the position is checked both before and after the turn.
  choose("Cash Holdings");
  EXPECT_FALSE(position()) << "the row closes the menu";
  next_turn();
  EXPECT_EQ(shown_metrics(), (std::vector<std::string>{"holdings"}));
  EXPECT_EQ(s.layout.overview_metric_prefs.get_untracked().front().id, "cash") << "hidden in its place";
  EXPECT_EQ(position(), (WindowPoint{400, 60})) << "open again where it was";
  EXPECT_FALSE(menu()[0].detail) << "without its tick";
  ASSERT_EQ(metric_saves.size(), 1u);

  // Sharpe was second of three. Showing it moves it behind holdings, so it appears as the newest
  // metric rather than somewhere in the middle.
  choose("Sharpe Ratio");
  next_turn();
  EXPECT_EQ(shown_metrics(), (std::vector<std::string>{"holdings", "sharpe"})) << "shown at the end";
  EXPECT_EQ(metric_saves.back().back().id, "sharpe");

  // Opened while another menu is open: the rows change, the point stays.
  show_background_menu(s, later(), {10, 10});
  // The point passed in applies only when no menu is open. Here one is open at 10, 10, so 900, 900
  // is ignored and the rows alone change.
  show_add_metric_menu(s, later(), {900, 900});
  EXPECT_EQ(position(), (WindowPoint{10, 10}));
  EXPECT_EQ(menu().size(), 26u);
}

TEST_F(OverviewMenus, ChooseMetricsOpensTheAddMetricMenuOnTheNextTurn) {
  show_background_menu(s, later(), {33, 44});
  choose("Choose metrics\u2026");
  // This row does close its menu, which clears the position. The point 33, 44 has to travel with
  // the queued opening, or the second menu would have nowhere to appear.
  EXPECT_FALSE(position());
  next_turn();
  EXPECT_EQ(menu().size(), 26u);
  EXPECT_EQ(position(), (WindowPoint{33, 44}));
}

// --- a header metric's menu -------------------------------------------------------------

TEST_F(OverviewMenus, AMetricsMenuHidesItInItsPlace) {
  s.layout.overview_metric_prefs.set({{"cash", true, false}, {"holdings", true, false}});
  metric_cell_menu(s, later(), "cash", {8, 9});
  EXPECT_EQ(rows(), (std::vector<std::string>{"Add widget\u2026+", "—", "Hide metric", "Choose metrics\u2026",
                                              "—", "Customize layout"}));
  EXPECT_EQ(position(), (WindowPoint{8, 9}));
  choose("Hide metric");
  // The hidden metric keeps its entry and its place and only its visible flag turns false, so the
  // list doesn't shrink. The saver receives the whole list, not just the entry that changed.
  const std::vector<MetricPref> expected = {{"cash", false, false}, {"holdings", true, false}};
  EXPECT_EQ(s.layout.overview_metric_prefs.get_untracked(), expected);
  ASSERT_EQ(metric_saves.size(), 1u);
  EXPECT_EQ(metric_saves[0], expected);

  remove_savers();
  metric_cell_menu(s, later(), "holdings", {8, 9});
  choose("Hide metric");
  EXPECT_TRUE(shown_metrics().empty()) << "without a saver the hide holds in memory";
  // The menu can be opened for a metric that is already hidden, and its other rows still work.
  metric_cell_menu(s, later(), "holdings", {8, 9});
  choose("Customize layout");
  EXPECT_TRUE(s.layout.customize_overview.get_untracked());
}

// --- the header -------------------------------------------------------------------------

TEST_F(OverviewMenus, TheStripShowsTheShownPrefsTheCatalogueKnows) {
  scope.run([&] {
    const auto stats = reactive::create_signal(performance::PerformanceMetrics{});
    const std::vector<MetricEntry> catalog = metric_catalog(s, stats);
    // Reduces the visible entries to their ids, so that both the selection and its order can be
    // compared at once.
    auto ids = [&](const std::vector<MetricPref>& prefs) {
      std::vector<std::string> out;
      for (const MetricEntry& e : performance::visible_metric_entries(catalog, prefs)) out.emplace_back(e.id);
      return out;
    };
    EXPECT_TRUE(ids({}).empty());
    EXPECT_TRUE(ids({{"cash", false, false}}).empty());
    EXPECT_EQ(ids({{"sharpe", true, false}, {"moon_phase", true, false}, {"cash", true, false}}),
              (std::vector<std::string>{"sharpe", "cash"}))
        << "an unknown id is skipped, the order kept";
    // Repeated preferences aren't merged: two entries for cash give two cells.
    EXPECT_EQ(ids({{"cash", true, false}, {"cash", true, false}}),
              (std::vector<std::string>{"cash", "cash"}));
  });
}

TEST_F(OverviewMenus, TheAddMetricRequestOpensTheMenuOnceBelowTheCard) {
  const Rect card{20, 100, 900, 180};
  scope.run([&] {
    // Running inside an effect makes the request react to the chooser flag, so the test sets the
    // flag and never calls the function again itself.
    reactive::create_effect(
        [&] { take_add_metric_request(s, later(), [card] { return std::optional<Rect>(card); }); });
  });
  s.layout.metric_chooser_open.set(false);
  EXPECT_TRUE(scheduler->pending.empty()) << "false does nothing";
  s.layout.metric_chooser_open.set(true);
  ASSERT_EQ(scheduler->pending.size(), 1u);
  next_turn();
  // Taking the request puts the flag back to false, which wakes the effect once more. That second
  // run must queue nothing, or the menu would keep opening again.
  EXPECT_FALSE(s.layout.metric_chooser_open.get_untracked());
  // Nothing was clicked, so the menu's point is worked out from the card's rectangle.
  EXPECT_EQ(position(), (WindowPoint{280, 184}));
  EXPECT_EQ(menu().size(), 26u);
  EXPECT_TRUE(scheduler->pending.empty()) << "one opening per request";
}

TEST_F(OverviewMenus, ValueColoursAndCustomizingOnlyControls) {
  const auto tone = [](const theme::StyleRecord& st) { return st.color; };
  // The dash text wins over the sign passed with it: true would otherwise have given the positive
  // colour.
  EXPECT_EQ(tone(mono_value_13_5_style("\u2014", true)), theme::color(ThemeToken::TextTertiary))
      << "not available, whatever the sign";
  EXPECT_EQ(tone(mono_value_13_5_style("+$5.00", true)), theme::color(ThemeToken::TextPositive));
  EXPECT_EQ(tone(mono_value_13_5_style("-$5.00", false)), theme::color(ThemeToken::TextNegative));
  // No sign means a neutral value. Its colour is compared with direct_color, while the signed ones
  // are compared with color.
  EXPECT_EQ(tone(mono_value_13_5_style("12", std::nullopt)), theme::direct_color(ThemeToken::TextPrimary));
  EXPECT_EQ(add_metric_button_style(false).display, theme::Display::None) << "takes no room";
  EXPECT_NE(add_metric_button_style(true).display, theme::Display::None);
  EXPECT_EQ(corner_badge_style(false).display, theme::Display::None);
  EXPECT_NE(corner_badge_style(true).display, theme::Display::None);
}

TEST_F(OverviewMenus, DismissingTheHintSavesItWhenThereIsASaver) {
  dismiss_customize_hint(s);
  EXPECT_TRUE(s.layout.customize_hint_seen.get_untracked());
  EXPECT_EQ(saved("customize.hint_seen"), (std::vector<std::string>{"true"}));
  remove_savers();
  // The flag is reset so the second dismissal has something to change; left at true, the check
  // would pass without it.
  s.layout.customize_hint_seen.set(false);
  dismiss_customize_hint(s);
  EXPECT_TRUE(s.layout.customize_hint_seen.get_untracked()) << "in memory until the program exits";
}

// --- the gallery ------------------------------------------------------------------------

TEST_F(OverviewMenus, GalleryRowsFollowTheLayoutsKinds) {
  // Three metric tiles are passed in, yet their row must not say "Added", because that kind can be
  // added without limit. Performance appears once and does say it.
  const auto rows = gallery_rows({"performance", "metric", "metric", "metric"});
  std::vector<std::string> shown;
  // A row is either a heading or a card, and a non-empty heading decides which. Headings get a "#
  // " prefix so that one list can check the grouping along with the cards.
  for (const GalleryRow& row : rows)
    shown.push_back(row.heading.empty() ? std::string(row.card.title) + (row.card.added ? " (Added)" : "") +
                                              " | " + row.card.size_line
                                        : "# " + row.heading);
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "# PORTFOLIO", "Performance (Added) | sizes: M \u00b7 L \u00b7 XL",
                       "Allocation | sizes: S \u00b7 T \u00b7 M \u00b7 L \u00b7 XL",
                       "Holdings | sizes: M \u00b7 L \u00b7 XL", "Metric tile | sizes: S",
                       "Risk & ratios | sizes: S \u00b7 M", "Income & events | sizes: S \u00b7 T \u00b7 M",
                       "Recent activity | sizes: S \u00b7 T \u00b7 M", "# MARKET & CONTEXT",
                       "Market snapshot | sizes: S \u00b7 T \u00b7 M", "Tags | sizes: S \u00b7 T \u00b7 M"}));
  EXPECT_EQ(gallery_badge_text(true), "Added");
  EXPECT_EQ(gallery_badge_text(false), "Add");
}

TEST_F(OverviewMenus, TheGalleryAddsAFourthMetricTileAndHonoursSuppressedToasts) {
  set_layout({widget("a", "metric"), widget("b", "metric"), widget("c", "metric"),
              widget("p", "performance", M, false)});
  s.layout.widget_gallery_open.set(true);
  EXPECT_EQ(gallery_input(s.layout.widget_gallery_open, s.layout.overview_layout).kinds.size(), 4u)
      << "hidden widgets count";
  // The last argument says the kind is already present, and with it set the call adds nothing.
  gallery_add_widget(s, "performance", "Performance", true);
  EXPECT_EQ(layout().size(), 4u);
  // Being present doesn't stop a metric tile, so the fourth one is added at the end. The gallery
  // closes, and the single toast found below shows that the refused Performance card raised none.
  gallery_add_widget(s, "metric", "Metric tile", false);
  EXPECT_EQ(layout_summary().back(), "w100:metric:S");
  EXPECT_FALSE(s.layout.widget_gallery_open.get_untracked());
  const auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Added Metric tile");

  // Opened again because the previous addition closed it; otherwise the check that it closes would
  // prove nothing.
  toast::set_suppressed(true);
  s.layout.widget_gallery_open.set(true);
  gallery_add_widget(s, "risk", "Risk & ratios", false);
  EXPECT_EQ(layout_summary().back(), "w101:risk:S");
  EXPECT_FALSE(s.layout.widget_gallery_open.get_untracked()) << "closes all the same";
  EXPECT_TRUE(testing::drain_toasts().empty());
}

// The header's tiles (seeded M's four, as the strip measures them) stay beside the total
// while they pair up there, and go below it where beside it one would sit alone, or where
// beside it the widest has no room: kept there, it asked for more width than the card had.
TEST(OverviewHeaderTiles, GoBelowTheTotalWhereThatSparesATileARowOfItsOwnOrGivesItRoom) {
  const std::vector<double> tiles{113, 234, 148, 113};
  struct Case {
    // The width the tiles would have next to the total, and the width they would have under it.
    double beside, below;
    bool go_below;
  };
  // Tiles fill rows in order. At 384, 113 + 234 = 347 and 148 + 113 = 261 both fit, so nobody sits
  // alone. At 283 the first pair no longer fits, nor does 234 + 148, which leaves two single
  // tiles. At 240 and 250 even 261 is too wide, so each tile is alone in both places and moving
  // gains nothing. In the last case the widest tile is 0.4 over 233.6 and still counts as fitting,
  // so a fraction of a pixel doesn't move the tiles.
  const Case cases[] = {
      {900, 1200, false},                     // one row beside
      {384, 723, false},                      // two and two beside (1000 px)
      {283, 622, true},                       // beside: the first two alone on their rows (900 px)
      {240, 250, false},                      // alone either way: the header stays low
      {120, 400, true},    {100, 240, true},  // beside, the widest (234) has no room
      {100, 200, true},                       // nor below, where it takes less width than beside the total
      {233.6, 260, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(header_tiles_below(tiles, c.beside, c.below), c.go_below) << c.beside << " / " << c.below;
  // The tile is exactly as wide as the room beside the total, and an exact fit counts as fitting.
  EXPECT_FALSE(header_tiles_below({300}, 300, 700)) << "one tile is never alone among others";
  EXPECT_TRUE(header_tiles_below({300}, 100, 400)) << "one without room beside goes below";
}

}  // namespace
}  // namespace vek::app::overview_grid
