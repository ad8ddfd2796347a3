/*
 * Pins the built-in preference lists and overview layouts, and the rules for merging saved
 * preferences into them. The lists are checked by size, order and flags, so adding, moving or
 * hiding an entry means changing the numbers here as well. The merge tests use those same lists as
 * the registered side, then a small made-up one where each flag can be followed. The last tests
 * cover how preference texts and repeated widget options are read, including what unknown text
 * falls back to.
 */
#include <gtest/gtest.h>

#include "app/logic/window/state/default_prefs.h"

namespace vek::app::window {
namespace {

using data::config::MetricPref;

// Adds the flag itself, since a bool counts as 0 or 1 in a sum.
size_t count_visible(const std::vector<MetricPref>& list) {
  size_t n = 0;
  for (const auto& m : list) n += m.visible;
  return n;
}

TEST(DefaultLists, SizesAndWhatStartsShown) {
  struct Case {
    const char* what;
    std::vector<MetricPref> list;
    size_t size;
    size_t visible;
    const char* first;
    const char* last;
  };
  // For the overview KPIs, 26 and 4 mean that entries 0 to 3 are shown and the other 22 are
  // hidden. The loop checks each position, so a hidden entry among the first four fails even if
  // the total still fits.
  const Case cases[] = {
      {"overview KPIs", default_overview_metric_prefs(), 26, 4, "cash", "calmar"},
      {"performance panel", default_performance_metric_prefs(), 19, 6, "total_return", "end_value"},
      {"security header", default_security_header_stats(), 17, 4, "mkt_cap", "day_range"},
      {"security modules", default_security_modules(), 13, 13, "chart", "about"},
      {"tag detail modules", default_tag_detail_modules(), 9, 9, "earnings", "notes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Must stop the test on a mismatch, because front() and back() on an empty list are undefined.
    ASSERT_EQ(c.list.size(), c.size);
    EXPECT_EQ(count_visible(c.list), c.visible);
    EXPECT_EQ(c.list.front().id, c.first);
    EXPECT_EQ(c.list.back().id, c.last);
    // The shown ones come first.
    for (size_t i = 0; i < c.list.size(); ++i) EXPECT_EQ(c.list[i].visible, i < c.visible) << c.list[i].id;
  }
  // Folded is not hidden: all 13 modules are visible and these five start collapsed. They are
  // gathered in list order, so the comparison pins their order too.
  std::vector<std::string> folded;
  for (const auto& m : default_security_modules())
    if (m.collapsed) folded.push_back(m.id);
  EXPECT_EQ(folded, (std::vector<std::string>{"estimates", "ownership", "activity", "key_stats", "about"}));
  EXPECT_EQ(default_financials_metrics(), (std::vector<std::string>{"revenue", "net_income", "eps_diluted"}));
}

TEST(ReconcilePrefs, TheFourMergeCases) {
  // Only unknown ids: the registered list as it is.
  const std::vector<MetricPref> unknown{{"gone", true, true}, {"also_gone", false, false}};
  // With no saved id left, the registered flags stay as they are. Treating this as an ordinary
  // merge would append every metric hidden and leave the overview empty.
  EXPECT_EQ(reconcile_metric_prefs(unknown, default_overview_metric_prefs()),
            default_overview_metric_prefs());

  // A saved metric first with its own flags, the rest appended hidden.
  const std::vector<MetricPref> xirr{{"xirr", true, true}};
  auto merged = reconcile_metric_prefs(xirr, default_overview_metric_prefs());
  ASSERT_EQ(merged.size(), 26u);
  EXPECT_EQ(merged[0], (MetricPref{"xirr", true, true}));
  // Starts at 1 to pass over the saved metric. Cash is shown by default, yet it is hidden here,
  // because a metric missing from a saved list is not switched on by itself.
  for (size_t i = 1; i < merged.size(); ++i) EXPECT_FALSE(merged[i].visible) << merged[i].id;
  EXPECT_EQ(merged[1].id, "cash");

  // A saved module first, the missing modules keep both registered flags.
  const std::vector<MetricPref> notes{{"notes", true, true}};
  auto modules = reconcile_module_prefs(notes, default_security_modules());
  ASSERT_EQ(modules.size(), 13u);
  EXPECT_EQ(modules[0], (MetricPref{"notes", true, true}));
  EXPECT_EQ(count_visible(modules), 13u);
  std::vector<std::string> folded;
  for (size_t i = 1; i < modules.size(); ++i)
    if (modules[i].collapsed) folded.push_back(modules[i].id);
  EXPECT_EQ(folded, (std::vector<std::string>{"estimates", "ownership", "activity", "key_stats", "about"}));

  // Nothing registered: nothing, whatever was saved.
  EXPECT_TRUE(reconcile_metric_prefs(xirr, {}).empty());
  EXPECT_TRUE(reconcile_module_prefs(notes, {}).empty());

  // Saved order wins, repeats stay, unknown ids go.
  const std::vector<MetricPref> registered{{"a", true, false}, {"b", true, true}, {"c", false, false}};
  const std::vector<MetricPref> saved{{"c", true, false}, {"x", true, false}, {"c", false, true}};
  // The unknown x is dropped and both c entries stay with their own flags. Then a and b follow in
  // registered order: each is set to hidden, but b keeps its collapsed flag.
  EXPECT_EQ(reconcile_metric_prefs(saved, registered),
            (std::vector<MetricPref>{
                {"c", true, false}, {"c", false, true}, {"a", false, false}, {"b", false, true}}));
  // The same input differs in one point for modules: a and b come back visible, as registered.
  EXPECT_EQ(reconcile_module_prefs(saved, registered),
            (std::vector<MetricPref>{
                {"c", true, false}, {"c", false, true}, {"a", true, false}, {"b", true, true}}));
}

TEST(OverviewLayouts, PresetsByExactName) {
  // Flattens each widget to "id:kind", so one comparison covers order, ids and kinds.
  auto kinds = [](const std::vector<data::config::WidgetPref>& l) {
    std::vector<std::string> out;
    for (const auto& w : l) out.push_back(w.id + ":" + w.kind);
    return out;
  };
  const auto def = default_overview_layout("Default");
  EXPECT_EQ(kinds(def), (std::vector<std::string>{"w1:performance", "w2:allocation", "w3:market",
                                                  "w4:holdings", "w5:tags", "w6:income", "w7:activity"}));
  // Names match by exact case: "research" is not "Research" and gets the default layout, as does
  // an empty name.
  EXPECT_EQ(kinds(default_overview_layout("research")), kinds(def));
  EXPECT_EQ(kinds(default_overview_layout("")), kinds(def));
  EXPECT_EQ(default_overview_layout("Focus").size(), 4u);

  const auto research = default_overview_layout("Research");
  ASSERT_EQ(research.size(), 6u);
  const auto& r1 = research[0];
  EXPECT_EQ(r1.size, data::config::WidgetSize::L);
  EXPECT_TRUE(r1.visible);
  ASSERT_EQ(r1.options.size(), 3u);
  EXPECT_EQ(r1.options.begin()->first, "benchmark");  // kept sorted by name
  EXPECT_EQ(r1.options.at("benchmark").kind, core::json::Value::Kind::Bool);
  EXPECT_TRUE(r1.options.at("benchmark").boolean);
  EXPECT_EQ(r1.options.at("range").text, "1Y");
  // The horizon is kept as the text "90", not as a number, so code that reads it has to expect a
  // string.
  EXPECT_EQ(research[5].options.at("horizon").kind, core::json::Value::Kind::String);
  EXPECT_EQ(research[5].options.at("horizon").text, "90");
  for (const auto& w : def) EXPECT_TRUE(w.options.empty()) << w.id;
}

TEST(WidgetPref, ALaterOptionReplacesAnEarlierOne) {
  core::json::Value a, b;
  a.kind = b.kind = core::json::Value::Kind::String;
  a.text = "first";
  b.text = "second";
  // The same name twice, to show that the second value overwrites the first; an insert that skips
  // existing keys would keep "first".
  const std::pair<std::string_view, core::json::Value> options[] = {{"mode", a}, {"mode", b}};
  auto w = widget_pref("x", "holdings", data::config::WidgetSize::XL, options);
  ASSERT_EQ(w.options.size(), 1u);
  EXPECT_EQ(w.options.at("mode").text, "second");
  EXPECT_TRUE(w.visible);
}

TEST(PreferenceTexts, LotMethodAndDrawerRange) {
  struct Lot {
    const char* text;
    core::LotMethod method;
  };
  // Case is ignored but spaces are not trimmed, so " lifo" is unknown text and falls back to Fifo,
  // like "average" and the empty text.
  const Lot lots[] = {
      {"LIFO", core::LotMethod::Lifo},
      {"Lifo", core::LotMethod::Lifo},
      {"lifo", core::LotMethod::Lifo},
      {" lifo", core::LotMethod::Fifo},
      {"specific_id", core::LotMethod::SpecificId},
      {"SpecificId", core::LotMethod::SpecificId},
      {"fifo", core::LotMethod::Fifo},
      {"", core::LotMethod::Fifo},
      {"average", core::LotMethod::Fifo},
  };
  for (const auto& l : lots) EXPECT_EQ(parse_lot_method(l.text), l.method) << l.text;
  struct Range {
    const char* text;
    DrawerRange range;
  };
  // The fallback here is one year: "10Y" is no known range, and " MAX" fails on its leading space.
  const Range ranges[] = {
      {"max", DrawerRange::Max},  {"5y", DrawerRange::FiveYears}, {"1Y", DrawerRange::OneYear},
      {"", DrawerRange::OneYear}, {" MAX", DrawerRange::OneYear}, {"10Y", DrawerRange::OneYear},
  };
  for (const auto& r : ranges) EXPECT_EQ(parse_drawer_range(r.text), r.range) << r.text;
}

}  // namespace
}  // namespace vek::app::window
