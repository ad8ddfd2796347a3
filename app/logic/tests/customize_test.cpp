// The card catalog's lookups and lists, the layout resolution over a saved list's faults,
// and the customising pieces: list edits, card list actions, the module and chooser menus
// on the window's context menu, the sortable grid's committed order and the widget
// options anchor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/tests/overview_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/catalog/surface_lists.h"
#include "app/logic/window/customize/helpers.h"
#include "app/logic/window/state/default_prefs.h"

namespace vek::app::customize {
namespace {

using data::config::MetricPref;
using data::config::WidgetPref;
using data::config::WidgetSize;
using testing::widget;

// --- catalog ------------------------------------------------------------------------------

TEST(CardCatalog, LookupsCompareTheWholeId) {
  // The rejected ids are near misses: another case, a space on either side, nothing at all, and a
  // surface key. A lookup that folded case or trimmed its input would fail here.
  EXPECT_NE(catalog::card_by_id("metric"), nullptr);
  for (const char* id : {"Metric", "metric ", " metric", "", "overview.widgets"})
    EXPECT_EQ(catalog::card_by_id(id), nullptr) << "'" << id << "'";
  EXPECT_TRUE(catalog::default_card_options("Metric").empty());
}

// The risk and income cards are pinned by name, then the whole catalog is checked against one
// rule, so a card added later is covered without touching this test.
TEST(CardCatalog, OptionDefaultsHoldOnlyWhatTheCardStores) {
  const auto risk = catalog::default_card_options("risk");
  std::vector<std::string> keys;
  for (const auto& [key, value] : risk) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"period", "stats"}))
      << "the configuration-backed options stay out";
  // The value is copied out, so it does not depend on the map the call returned. A missing key
  // makes at() throw, which fails the test before the two checks on the value.
  const auto horizon = catalog::default_card_options("income").at("horizon");
  // The default is the string "60", not the number 60, so the kind is checked along with the text.
  EXPECT_EQ(horizon.kind, core::json::Value::Kind::String);
  EXPECT_EQ(horizon.text, "60");
  // Every option a card stores in the widget has a default; headings and configuration
  // options have none.
  for (const catalog::CardSpec& card : catalog::cards()) {
    const auto defaults = catalog::default_card_options(card.id);
    for (const catalog::CardOptionSpec& o : card.options) {
      // The rule names the kinds that are excluded, so an option of any other kind, a newly added
      // one included, is expected to have a default.
      const bool in_widget = o.kind != catalog::CardOptionKind::Heading &&
                             o.kind != catalog::CardOptionKind::Number &&
                             o.kind != catalog::CardOptionKind::ConfigSelect;
      // The count is compared with 0 as well as 1, so a default given to a heading or a
      // configuration option fails just like a missing one.
      EXPECT_EQ(defaults.count(std::string(o.key)), in_widget ? 1u : 0u) << card.id << "." << o.key;
    }
  }
}

TEST(CardCatalog, EveryCardHasItsOwnPictureOnTheTwentyFourGrid) {
  // These are views into the catalog's icon text, not copies, so the text has to stay alive while
  // the loop runs.
  std::vector<std::string_view> seen;
  for (const catalog::CardSpec& card : catalog::cards()) {
    SCOPED_TRACE(std::string(card.id));
    EXPECT_EQ(card.icon.substr(0, 4), "<svg");
    // The closing tag is six characters long and has to be the very end of the text; even a
    // trailing newline fails.
    EXPECT_EQ(card.icon.substr(card.icon.size() - 6), "</svg>");
    EXPECT_NE(card.icon.find(R"(viewBox="0 0 24 24")"), std::string_view::npos);
    EXPECT_NE(card.icon.find("currentColor"), std::string_view::npos);
    // The count is taken before this card's icon is added, so a card never matches itself. The
    // whole text is compared, and two icons that differ in one character pass.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), card.icon), 0);
    seen.push_back(card.icon);
  }
}

// Row i of the table is held against entry i of the built catalog, so the order of the surfaces is
// part of what is checked. Each surface is compared three ways: with the table, with its own
// builder where it has one, and with its default list.
TEST(CardCatalog, SurfacesAndTheirDefaultLists) {
  struct Case {
    const char* key;
    catalog::CatalogSurface (*alone)();  // null: built inside the whole catalog only
    size_t items;
    // How many of the items start visible. The hidden ones are still in the default list, so
    // overview.metrics has 26 entries of which 4 are shown.
    size_t shown;
    std::vector<std::string> collapsed;
  };
  const Case cases[] = {
      {"overview.metrics", catalog::holdings_metric_options, 26, 4, {}},
      {"performance.metrics", catalog::performance_metric_options, 19, 6, {}},
      {"security.modules",
       catalog::security_module_options,
       13,
       13,
       {"estimates", "ownership", "activity", "key_stats", "about"}},
      {"security.header", catalog::key_stat_options, 17, 4, {}},
      {"tag_detail.modules", nullptr, 9, 9, {}},
  };
  const auto all = catalog::build_catalog();
  // A hard stop, because the loop below uses the catalog's index on the table and a longer catalog
  // would read past its end.
  ASSERT_EQ(all.size(), std::size(cases));
  for (size_t i = 0; i < all.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.key);
    const catalog::CatalogSurface& surface = all[i];
    EXPECT_EQ(surface.key, c.key);
    ASSERT_EQ(surface.items.size(), c.items);
    // A surface built alone and the same one inside the whole catalog have to agree. Only the
    // labels of the items are compared here; the ids are checked below against the default list.
    if (c.alone) {
      const catalog::CatalogSurface alone = c.alone();
      EXPECT_EQ(alone.key, surface.key);
      EXPECT_EQ(alone.title, surface.title);
      EXPECT_EQ(alone.pref_key, surface.pref_key);
      ASSERT_EQ(alone.items.size(), surface.items.size());
      for (size_t k = 0; k < alone.items.size(); ++k) EXPECT_EQ(alone.items[k].label, surface.items[k].label);
    }
    // The default list holds every item once, in the catalog's order.
    const auto defaults = catalog::default_items(c.key);
    // Both of these have to stop the test: the optional is dereferenced next, and the loop uses
    // one index for both lists.
    ASSERT_TRUE(defaults);
    ASSERT_EQ(defaults->size(), surface.items.size());
    size_t shown = 0;
    std::vector<std::string> collapsed;
    for (size_t k = 0; k < defaults->size(); ++k) {
      EXPECT_EQ((*defaults)[k].id, surface.items[k].id);
      // The flag adds 1 when visible and 0 when hidden.
      shown += (*defaults)[k].visible;
      // Ids are gathered in list order, so the expected vectors in the table must follow the
      // catalog's order too.
      if ((*defaults)[k].collapsed) collapsed.push_back((*defaults)[k].id);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(collapsed, c.collapsed);
  }
  // The overview's widget list is a surface of the agent bridge only.
  EXPECT_FALSE(catalog::default_items("overview.widgets"));
  // Surface keys are compared with their case, as card ids are.
  EXPECT_FALSE(catalog::default_items("Overview.metrics"));
}

// Two figures of one surface never share a name: "Total G/L" beside "Total Gain" would read as
// one figure with two values ("G/L" says gain).
TEST(CardCatalog, NoTwoFiguresOfASurfaceReadAsOneName) {
  // Reduces a label to how it reads: every "G/L" becomes "Gain" and the rest goes to lower case,
  // so "Total G/L" and "Total Gain" both end as "total gain" and collide. It works on its own copy
  // of the label.
  const auto read_as = [](std::string label) {
    // The search goes on from the place just replaced. "Gain" holds no "G/L", so each round
    // removes one match and the loop ends.
    for (size_t at = label.find("G/L"); at != std::string::npos; at = label.find("G/L", at))
      label.replace(at, 3, "Gain");
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes outside ASCII.
    std::transform(label.begin(), label.end(), label.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return label;
  };
  for (const catalog::CatalogSurface& surface : catalog::build_catalog()) {
    // A new map for each surface: the same name on two different surfaces is allowed.
    std::map<std::string, std::string> seen;
    for (const catalog::CatalogOption& o : surface.items) {
      // On a clash emplace keeps the earlier entry, so the iterator still points at the first id
      // with that name and the message can give both.
      const auto [it, fresh] = seen.emplace(read_as(o.label), o.id);
      EXPECT_TRUE(fresh) << surface.key << ": " << o.id << " reads as " << it->second;
    }
  }
}

// --- layout resolution --------------------------------------------------------------------

WidgetPref with_options(WidgetPref w, std::map<std::string, core::json::Value> options) {
  // Replaces the whole option map instead of merging into it, so the widget starts with exactly
  // the options the test lists.
  w.options = std::move(options);
  return w;
}

// Fills in the decimal text beside the integer, so 3 becomes an Int with int_value 3 and text "3".
core::json::Value number(int64_t n) {
  core::json::Value v;
  v.kind = core::json::Value::Kind::Int;
  v.int_value = n;
  v.text = std::to_string(n);
  return v;
}

core::json::Value text(const char* s) {
  core::json::Value v;
  v.kind = core::json::Value::Kind::String;
  v.text = s;
  return v;
}

// "id:kind:size", "(hidden)" after hidden ones.
std::vector<std::string> summary(const std::vector<WidgetPref>& list) {
  // Indexed by the numeric value of WidgetSize, so the names must keep the enum's order, and a
  // size added after XL needs a name here before it can be summarised.
  static const char* kSizes[] = {"S", "T", "M", "L", "XL"};
  std::vector<std::string> out;
  for (const auto& w : list)
    out.push_back(w.id + ":" + w.kind + ":" + kSizes[static_cast<int>(w.size)] +
                  (w.visible ? "" : "(hidden)"));
  return out;
}

TEST(LayoutResolution, TheSavedListsFaults) {
  using enum WidgetSize;
  // Taken from the preset itself, so a change to the default layout does not break the rows that
  // fall back to it.
  const auto fallback = summary(window::default_overview_layout("Default"));
  struct Case {
    const char* what;
    std::vector<WidgetPref> saved;
    std::vector<std::string> resolved;  // empty: the "Default" preset
  };
  // The renaming rows pin one rule. The first entry with an id keeps it; a repeated or empty id
  // becomes "w" and a number one above the largest found after an id's first letter, but at least
  // 100. So w7 leads to w100 and then w101, a250 leads to w251, and w+150 leads to w151. The size
  // rows show a size the kind does not take falling to S, whether it was T or L.
  const Case cases[] = {
      {"empty", {}, {}},
      {"only unknown kinds", {widget("a1", "ticker"), widget("a2", "Performance")}, {}},
      {"an unknown kind among known ones", {widget("a1", "ticker"), widget("a2", "metric")}, {"a2:metric:S"}},
      {"two performance cards: the first stays",
       {widget("p1", "performance", M), widget("p2", "performance", L)},
       {"p1:performance:M"}},
      {"two metric cards both stay",
       {widget("m1", "metric"), widget("m2", "metric")},
       {"m1:metric:S", "m2:metric:S"}},
      {"risk at T falls to S", {widget("r", "risk", T)}, {"r:risk:S"}},
      {"risk at M stays", {widget("r", "risk", M)}, {"r:risk:M"}},
      {"metric at L falls to S", {widget("m", "metric", L)}, {"m:metric:S"}},
      {"ids w7, empty, w7",
       {widget("w7", "metric"), widget("", "metric"), widget("w7", "metric")},
       {"w7:metric:S", "w100:metric:S", "w101:metric:S"}},
      {"a250 and x used",
       {widget("a250", "metric"), widget("x", "market"), widget("x", "metric")},
       {"a250:metric:S", "x:market:S", "w251:metric:S"}},
      {"w+5 counts as 5",
       {widget("w+5", "metric"), widget("w+5", "metric")},
       {"w+5:metric:S", "w100:metric:S"}},
      {"w+150 counts as 150",
       {widget("w+150", "metric"), widget("w+150", "metric")},
       {"w+150:metric:S", "w151:metric:S"}},
      {"w-5, 5w and w5x give no number",
       {widget("w-5", "metric"), widget("5w", "metric"), widget("w5x", "metric"), widget("w5x", "metric")},
       {"w-5:metric:S", "5w:metric:S", "w5x:metric:S", "w100:metric:S"}},
      {"a dropped entry's id is free again",
       {widget("k", "performance"), widget("k", "performance"), widget("k", "holdings")},
       {"k:performance:M", "w100:holdings:M"}},
      {"a hidden entry stays hidden",
       {widget("h", "tags", S, false), widget("v", "metric")},
       {"h:tags:S(hidden)", "v:metric:S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = catalog::resolve_layout(c.saved);
    // An empty expectation stands for the preset, so no row can ask for an empty layout. The loop
    // after it checks the completed options on fallback results as well.
    EXPECT_EQ(summary(out), c.resolved.empty() ? fallback : c.resolved);
    for (const WidgetPref& w : out)
      for (const auto& [key, value] : catalog::default_card_options(w.kind))
        EXPECT_TRUE(w.options.count(key)) << w.id << " lacks " << key;
  }
}

// Two widgets cover the merge: one with a single saved option that needs its partner filled in,
// and one with a saved value of an unexpected type and a key of its own.
TEST(LayoutResolution, OptionsAreCompletedButNeverOverwritten) {
  const auto out = catalog::resolve_layout(
      {with_options(widget("t", "tags"), {{"sort", text("name")}}),
       with_options(widget("u", "metric"), {{"spark", number(3)}, {"mine", text("kept")}})});
  ASSERT_EQ(out.size(), 2u);
  // The comparison is on JSON text, where a string keeps its quotes. That tells the string "name"
  // from a bare value, and the number 3 below from the string "3".
  EXPECT_EQ(testing::json_text(out[0].options.at("sort")), "\"name\"");
  EXPECT_EQ(testing::json_text(out[0].options.at("show")), "\"change\"");
  // One saved option plus one filled in: completing adds the missing "show" and nothing else.
  EXPECT_EQ(out[0].options.size(), 2u);
  EXPECT_EQ(testing::json_text(out[1].options.at("spark")), "3") << "a saved value of another type stays";
  EXPECT_EQ(testing::json_text(out[1].options.at("mine")), "\"kept\"")
      << "a key the card does not know stays";
  EXPECT_EQ(testing::json_text(out[1].options.at("metric")), "\"total_gl\"");
}

// --- list edits and card list actions ---------------------------------------------------

std::vector<MetricPref> prefs(std::initializer_list<MetricPref> list) { return list; }

// Writes a list as one string, the hidden mark before the fold mark: a visible A, a hidden B and a
// collapsed C give "A,B-,C_", and an entry that is both ends in "-_". Order, visibility and fold
// are then all checked by one comparison.
std::string ids(const std::vector<MetricPref>& list) {
  std::string out;
  for (const auto& p : list) {
    if (!out.empty()) out += ",";
    out += p.id;
    if (!p.visible) out += "-";
    if (p.collapsed) out += "_";
  }
  return out;
}

TEST(ListEdits, TogglesAndMoves) {
  struct Case {
    const char* what;
    std::vector<MetricPref> start;
    // A plain function pointer, which works because the lambdas in the table capture nothing. An
    // edit that needs outside data would not convert.
    void (*edit)(std::vector<MetricPref>&);
    const char* after;  // "-" after a hidden id, "_" after a collapsed one
  };
  // Starts as "A,B-,C". A move trades places with the nearest shown neighbour, not the adjacent
  // slot: C moved by -1 swaps with A and leaves B in the middle. Hiding changes an entry where it
  // stands, while showing takes it out and appends it, so B shown again comes after C.
  const auto abc = prefs({{"A", true, false}, {"B", false, false}, {"C", true, false}});
  const Case cases[] = {
      {"C up over the hidden B", abc, [](auto& l) { move_item(l, "C", -1); }, "C,B-,A"},
      {"A left at the front", abc, [](auto& l) { move_item(l, "A", -1); }, "A,B-,C"},
      {"C right at the end", abc, [](auto& l) { move_item(l, "C", +1); }, "A,B-,C"},
      {"a hidden id does not move", abc, [](auto& l) { move_item(l, "B", +1); }, "A,B-,C"},
      {"an unknown id does not move", abc, [](auto& l) { move_item(l, "Z", -1); }, "A,B-,C"},
      {"hiding keeps the place", abc, [](auto& l) { toggle_item(l, "A"); }, "A-,B-,C"},
      {"showing moves to the end", abc, [](auto& l) { toggle_item(l, "B"); }, "A,C,B"},
      {"an unknown id is not toggled", abc, [](auto& l) { toggle_item(l, "Z"); }, "A,B-,C"},
      {"the only shown one hidden and shown again", prefs({{"A", false, false}, {"B", true, true}}),
       [](auto& l) {
         // The first toggle hides B where it is and the second shows it at the end, which is where
         // it already was. Its fold survives both.
         toggle_item(l, "B");
         toggle_item(l, "B");
       },
       "A-,B_"},
      {"a hidden collapsed one keeps its fold", prefs({{"A", false, true}, {"B", true, false}}),
       [](auto& l) { toggle_item(l, "A"); }, "B,A_"},
  };
  for (const Case& c : cases) {
    // A copy, since most rows start from the same list and the edits work in place.
    auto list = c.start;
    c.edit(list);
    EXPECT_EQ(ids(list), c.after) << c.what;
  }
}

TEST(ListEdits, TheGridsNewOrderKeepsHiddenEntriesInPlace) {
  const auto list = prefs({{"A", true, false}, {"B", false, false}, {"C", true, false}, {"D", true, true}});
  EXPECT_EQ(shown_ids(list), (std::vector<std::string>{"A", "C", "D"}));
  // The shown entries fill the shown slots in the new order. Slots 0, 2 and 3 belong to A, C and
  // D, so the order D, A, C puts D in 0, A in 2 and C in 3, and B never leaves slot 1.
  EXPECT_EQ(ids(reordered(list, {"D", "A", "C"})), "D_,B-,A,C");
  // Only the slots of ids that are both named and present take part: A and C trade slots 0 and 2,
  // D keeps slot 3, and the id the list lacks is ignored.
  EXPECT_EQ(ids(reordered(list, {"C", "A", "gone"})), "C,B-,A,D_") << "unnamed entries stay";
}

class CardListActions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The signal and the tests' effects are made inside this child scope, which TearDown disposes,
    // so none of them carries over into the next test.
    scope = reactive::Scope::root().child();
    list = scope.run([] {
      return reactive::create_signal(prefs({{"A", true, false}, {"B", false, false}, {"C", true, false}}));
    });
    // Stands in for the saver and notes each call as text, so a later edit of the list cannot
    // alter what was recorded. It writes into the fixture, which therefore has to outlive every
    // action.
    persist = std::make_shared<const std::function<void(const std::vector<MetricPref>&)>>(
        [this](const std::vector<MetricPref>& l) { persisted.push_back(ids(l)); });
  }
  void TearDown() override { scope.dispose(); }

  reactive::Scope scope;
  PrefList list;
  Persist persist;
  std::vector<std::string> persisted;
};

// Runs each action once or twice against a list that starts as "A,B-,C" and checks two things side
// by side: what was handed to the persister and how often the signal told its readers.
TEST_F(CardListActions, EachPersistsTheListAsItStandsEvenWhenNothingChanged) {
  int notified = 0;
  scope.run([&] {
    reactive::create_effect([&] {
      list.track();
      ++notified;
    });
  });
  // Creating the effect has already run it once. Clearing the count here leaves only the
  // notifications caused by the actions.
  notified = 0;
  move_earlier(list, "C", persist);
  move_earlier(list, "C", persist);  // first already
  move_later(list, "A", persist);    // last already
  toggle_hidden(list, "Z", persist);
  toggle_collapsed(list, "C", persist);
  toggle_hidden(list, "B", persist);
  reorder_visible(list, {"B", "A", "C"}, persist);
  // The four equal entries are one real move and three actions that change nothing. Then C is
  // folded, B is shown and so goes to the end, and the last reorder puts B, A, C in the order
  // given; C keeps its fold throughout.
  EXPECT_EQ(persisted, (std::vector<std::string>{"C,B-,A", "C,B-,A", "C,B-,A", "C,B-,A", "C_,B-,A", "C_,A,B",
                                                 "B,A,C_"}));
  EXPECT_EQ(notified, 7) << "one notification per action";
  EXPECT_EQ(visible_ids(list), (std::vector<std::string>{"B", "A", "C"}));

  reset_to_defaults(prefs({{"A", true, true}, {"B", true, false}, {"C", false, false}}), list, persist);
  EXPECT_EQ(persisted.back(), "A_,B,C-");
  move_earlier(list, "C", nullptr);  // no persist action bound: the list still changes
  // Seven actions and the reset make eight; the move without a persister adds none.
  EXPECT_EQ(persisted.size(), 8u);
}

// --- menus ----------------------------------------------------------------------------------

class ModuleMenus : public testing::OverviewStateTest {
 protected:
  // The base fixture is set up first because the context is built from the state it prepares. The
  // result is dereferenced unchecked, which relies on "security.modules" being a known surface.
  void SetUp() override {
    OverviewStateTest::SetUp();
    ctx = *surface_grid_context(s, "security.modules", true, {scheduler, page});
  }
  // Flattens the open menu to strings: a separator becomes a dash and a detail follows its label
  // after a space, so a checked row reads "Price Chart ✓".
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& e : s.overlays.context_menu_items.get_untracked())
      out.push_back(e.separator ? "—" : e.label + (e.detail ? " " + *e.detail : ""));
    return out;
  }
  // Finds the first entry with this exact label, leaving the detail out, so "Notes" matches
  // whether or not it is checked. It returns a copy, which stays valid when the menu is replaced.
  state::ContextMenuItem entry(const std::string& label) const {
    for (const auto& e : s.overlays.context_menu_items.get_untracked())
      if (e.label == label) return e;
    ADD_FAILURE() << "no entry " << label;
    state::ContextMenuItem none;
    // An action that does nothing, so choose() can still call it after a miss and the test fails
    // with a message instead of a null dereference.
    none.action = std::make_shared<const std::function<void()>>([] {});
    return none;
  }
  // The copied entry lives until the call returns, so an action may replace the very menu it was
  // chosen from.
  void choose(const std::string& label) { (*entry(label).action)(); }
  // False for a hidden id and for one the list lacks alike.
  bool shown(const std::string& id) const {
    for (const auto& p : s.layout.security_modules.get_untracked())
      if (p.id == id) return p.visible;
    return false;
  }

  std::shared_ptr<testing::FakeScheduler> scheduler = std::make_shared<testing::FakeScheduler>();
  // Only its lifetime matters to these tests: dropping it plays the page going away, and its value
  // is never read.
  std::shared_ptr<int> page = std::make_shared<int>(0);
  ModuleGridContext ctx;
};

TEST_F(ModuleMenus, TheItemMenuOffersWhatTheItemAllows) {
  const auto modules = catalog::default_items("security.modules").value();
  // The context works on the window's own signal, not a copy, which is why the checks below can
  // read the results from the layout.
  ASSERT_TRUE(ctx.list == s.layout.security_modules);

  // The first item, so the menu has no "Move up"; the last one below has no "Move down".
  show_module_menu(ctx, std::string("chart"), 40, 60);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Collapse", "Hide Price Chart", "Move down", "—", "Modules",
                                                "—", "Reset to defaults"}));
  EXPECT_EQ(s.overlays.context_menu_position.get_untracked(), (state::WindowPoint{40, 60}));
  EXPECT_TRUE(entry("Modules").keep_open) << "the chooser opens in the same menu";

  show_module_menu(ctx, std::string("about"), 1, 2);  // last, collapsed by default
  EXPECT_EQ(labels(), (std::vector<std::string>{"Expand", "Hide About", "Move up", "—", "Modules", "—",
                                                "Reset to defaults"}));
  choose("Expand");
  choose("Move up");
  auto now = s.layout.security_modules.get_untracked();
  EXPECT_EQ(now[now.size() - 2].id, "about");
  EXPECT_FALSE(now[now.size() - 2].collapsed);

  // Without an id: the chooser and the reset only.
  show_module_menu(ctx, std::nullopt, 5, 5);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Modules", "—", "Reset to defaults"}));
  choose("Reset to defaults");
  // Equal to the whole default list, so the reset has undone both the unfolding and the move made
  // above.
  EXPECT_EQ(s.layout.security_modules.get_untracked(), modules);

  // A hidden id offers no move; its Hide shows it again at the end.
  toggle_hidden(ctx.list, "peers", nullptr);
  show_module_menu(ctx, std::string("peers"), 5, 5);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Collapse", "Hide Peer Comparison", "—", "Modules", "—",
                                                "Reset to defaults"}));
  choose("Hide Peer Comparison");
  EXPECT_EQ(s.layout.security_modules.get_untracked().back().id, "peers");
  EXPECT_TRUE(s.layout.security_modules.get_untracked().back().visible);

  // An id the surface does not know: no move, and its name reads "Metric".
  show_module_menu(ctx, std::string("gone"), 5, 5);
  EXPECT_EQ(labels(),
            (std::vector<std::string>{"Collapse", "Hide Metric", "—", "Modules", "—", "Reset to defaults"}));
  EXPECT_TRUE(scheduler->pending.empty()) << "none of these waits for the next turn";
}

TEST_F(ModuleMenus, AMetricStripMovesSidewaysAndNeverCollapses) {
  // The false here, against true in the fixture, is what gives left and right in place of up and
  // down and drops the collapse entry.
  auto strip = *surface_grid_context(s, "overview.metrics", false, {scheduler, page});
  show_module_menu(strip, std::string("unrealized"), 0, 0);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Hide Unrealized G/L", "Move left", "Move right", "—",
                                                "Metrics", "—", "Reset to defaults"}));
  choose("Move left");
  EXPECT_EQ(metric_saves.size(), 1u) << "the overview's saver hears of it";
  // One step brings it to the front of the list the saver received, so the save is made after the
  // move and not before.
  EXPECT_EQ(metric_saves.back().front().id, "unrealized");
  EXPECT_FALSE(surface_grid_context(s, "overview.widgets", false, {scheduler, page}));
}

TEST_F(ModuleMenus, TheChooserTogglesOnTheNextTurnAndStaysOpenWithFreshChecks) {
  show_module_menu(ctx, std::nullopt, 10, 10);
  choose("Modules");
  // The menu still shows its old entries; choosing has only queued the work, and the scheduler's
  // fire() plays the next turn.
  EXPECT_EQ(labels().front(), "Modules") << "nothing happens before the next turn";
  ASSERT_TRUE(scheduler->fire());
  auto rows = labels();
  // One row for each item of the surface, with no separator and no reset among them.
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows.front(), "Price Chart ✓");
  EXPECT_TRUE(entry("Notes").keep_open);

  choose("Notes");
  EXPECT_EQ(labels()[9], "Notes ✓") << "the toggle waits for the next turn";
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(labels()[9], "Notes");
  EXPECT_FALSE(shown("notes"));
  choose("Notes");
  ASSERT_TRUE(scheduler->fire());
  // The row is still at index 9 although the item now sits last in the list: the chooser's rows
  // keep the catalog's order, not the list's.
  EXPECT_EQ(labels()[9], "Notes ✓");
  EXPECT_EQ(s.layout.security_modules.get_untracked().back().id, "notes") << "shown again at the end";
  EXPECT_EQ(s.overlays.context_menu_position.get_untracked(), (state::WindowPoint{10, 10}));

  // A toggle row of an item the saved list lacks changes nothing.
  s.layout.security_modules.set(prefs({{"chart", true, false}}));
  // The rows come from the catalog, so "About" is offered even though the list now holds only the
  // chart.
  show_toggle_menu(ctx);
  choose("About");
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(ids(s.layout.security_modules.get_untracked()), "chart");

  // The page gone before the turn: nothing runs.
  choose("Price Chart");
  // The turn is queued already and still fires, but its work checks that the page is alive. Had
  // the toggle run, the list would read "chart-".
  page.reset();
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(ids(s.layout.security_modules.get_untracked()), "chart");
}

TEST_F(ModuleMenus, SurfaceItemsNameTheWindowsListsAndSavers) {
  EXPECT_FALSE(catalog::items_for_surface(s, "overview.widgets"));
  EXPECT_FALSE(catalog::items_for_surface(s, "security.modules "));
  const auto metrics = catalog::items_for_surface(s, "overview.metrics");
  ASSERT_TRUE(metrics);
  // Compares the signals themselves, so this is the window's own list and not another one with
  // equal contents.
  EXPECT_TRUE(metrics->items == s.layout.overview_metric_prefs);
  EXPECT_EQ(metrics->defaults, window::default_overview_metric_prefs());
  EXPECT_EQ(metrics->save, s.shared->callbacks.list_savers.save_overview_metric_prefs);
  EXPECT_TRUE(catalog::items_for_surface(s, "tag_detail.modules")->items == s.layout.tag_detail_modules);
}

// --- widget options anchor ----------------------------------------------------------------

TEST_F(ModuleMenus, TheGearHangsTheOptionsBelowItself) {
  EXPECT_NE(overview_grid::gear_icon_svg().find(R"(viewBox="0 0 24 24")"), std::string_view::npos);

  overview_grid::open_widget_options(s, "w1", 300, 120);
  // The anchor sits 6 below the point given, 120 becoming 126 and 40 becoming 46, while the
  // horizontal position passes through unchanged, fractions included.
  EXPECT_EQ(s.layout.widget_options_target.get_untracked(), (state::WidgetOptionsTarget{"w1", {300, 126}}));
  overview_grid::open_widget_options(s, "w2", 600.5, 40);
  EXPECT_EQ(s.layout.widget_options_target.get_untracked(), (state::WidgetOptionsTarget{"w2", {600.5, 46}}));
  // Ends at 2: one run when the effect is created and one for setting an equal value, which is
  // therefore not filtered out.
  int told = 0;
  scope.run([&] {
    reactive::create_effect([&] {
      s.layout.widget_options_target.track();
      ++told;
    });
  });
  overview_grid::open_widget_options(s, "w2", 600.5, 40);
  EXPECT_EQ(s.layout.widget_options_target.get_untracked(), (state::WidgetOptionsTarget{"w2", {600.5, 46}}));
  EXPECT_EQ(told, 2) << "the same gear twice sets the same value again";
}

TEST_F(ModuleMenus, TheOverviewGridsDeferredEntriesActOnTheNextTurn) {
  overview_grid::widget_options_deferred(s, {scheduler, page}, "w3", 120, 80);
  EXPECT_FALSE(s.layout.widget_options_target.get_untracked());
  ASSERT_TRUE(scheduler->fire());
  // The point is used as given, 80 staying 80; the offset of 6 belongs to the direct opening from
  // the gear.
  EXPECT_EQ(s.layout.widget_options_target.get_untracked(), (state::WidgetOptionsTarget{"w3", {120, 80}}));

  int rebuilt = 0;
  // The callback captures the counter by reference, so the turn has to fire before this test
  // returns.
  overview_grid::metric_toggle_deferred(s, {scheduler, page}, "cash", [&] { ++rebuilt; });
  EXPECT_TRUE(s.layout.overview_metric_prefs.get_untracked().front().visible);
  ASSERT_TRUE(scheduler->fire());
  // Reading front() again finds the same item because hiding does not move it.
  EXPECT_FALSE(s.layout.overview_metric_prefs.get_untracked().front().visible) << "hidden in place";
  EXPECT_EQ(rebuilt, 1);
  ASSERT_EQ(metric_saves.size(), 1u);
  // The saved list equals the one after the toggle, so the saver gets the new state.
  EXPECT_EQ(metric_saves[0], s.layout.overview_metric_prefs.get_untracked());
}

// --- looks ----------------------------------------------------------------------------------

TEST(CustomizeLooks, HeadingAndSkeleton) {
  const auto heading = heading_style(core::theme::Color{1, 2, 3, 255});
  EXPECT_EQ(heading.padding.top, 24);
  EXPECT_EQ(heading.padding.bottom, 8);
  EXPECT_EQ(heading.color, (core::theme::Color{1, 2, 3, 255}));
  // The font size is optional and is dereferenced here, so the style has to set it.
  EXPECT_FLOAT_EQ(*heading.font_size, 15.0f);  // the built-in theme's subtitle at scale 1
  const auto bar = skeleton_style(18);
  EXPECT_EQ(bar.height, theme::Length::px(18));
  EXPECT_EQ(bar.width, theme::Length::percent(100));
  // Without shrinking, the bar keeps its 18 pixels even where a flex container runs short of room.
  EXPECT_EQ(bar.flex_shrink, 0);
  EXPECT_EQ(bar.radius, 6);
}

}  // namespace
}  // namespace vek::app::customize
