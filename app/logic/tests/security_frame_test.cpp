/*
 * Checks the reactive state behind the security page and its peer sets without drawing anything.
 * Tests set the signals of an empty AppState by hand, build the page state on top of it and read
 * the derived values back. Several also count the runs of an effect, to show that a recomputed but
 * equal value wakes no reader. The later tests cover the module list and layout, the lookup of a
 * symbol's peer set, its chips and select keys, and the effect that resets the editor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/pages/security/page_frame.h"
#include "app/logic/pages/security/research_bar.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/modules/module_grid.h"
#include "app/logic/window/peers/peer_set.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/default_prefs.h"
#include "app/logic/window/state/view_switch.h"

namespace vek::app::security {
namespace {

using state::PeerSetChoice;
using Kind = state::PeerSetChoice::Kind;

// Leaves the explicit id absent, so the page has to work the id out from the symbol.
state::RecentSecurity open_ref(const char* symbol) { return {symbol, "", std::nullopt}; }

state::PositionRow held_row(const char* id, const char* ticker) {
  state::PositionRow r;
  r.security_id = id;
  r.symbol = ticker;
  return r;
}

state::TransactionRow trade(const char* security, core::TransactionKind kind) {
  state::TransactionRow t;
  t.security_id = security;
  t.kind = kind;
  return t;
}

// A choice holds a kind, a tag id and a list of tickers. These helpers leave the part that does
// not belong to the kind empty, so their results can be compared whole with stored choices.
PeerSetChoice tag_set(const char* id) { return PeerSetChoice{Kind::Tag, id, {}}; }
PeerSetChoice own_set(std::vector<std::string> tickers) {
  return PeerSetChoice{Kind::AdHoc, "", std::move(tickers)};
}

class SecurityFrame : public testing::UiContextTest {
 protected:
  void SetUp() override {
    // The base class provides the scope that the next line uses, so its SetUp has to run first.
    UiContextTest::SetUp();
    scope.run([&] { s = state::AppState::create_empty(); });
  }
  // Builds the derived signals inside the test's scope, which owns them, and with a fixed date, so
  // no result depends on the day of the run. It reads from s, so s must exist before this is
  // called.
  PageState page() {
    return scope.run([&] { return make_page_state(s, core::Date(std::chrono::year(2026) / 3 / 5)); });
  }
  // Counts the runs of an effect that reads the signal.
  template <class T>
  std::shared_ptr<int> count_wakes(const reactive::Signal<T>& signal) {
    // The counter is shared with the effect, which goes on counting after this function has
    // returned.
    auto runs = std::make_shared<int>(0);
    scope.run([&] {
      // An effect runs once when it is created and subscribes through get, so a count of 1 means
      // that nothing has woken it since. Tests read the page's signals with get_untracked, which
      // subscribes nobody.
      reactive::create_effect([signal, runs] {
        (void)signal.get();
        ++*runs;
      });
    });
    return runs;
  }
  state::AppState s;
};

TEST_F(SecurityFrame, TheIdAndTheHeldFlagFollowTheSelectionPositionsAndTrades) {
  state::PortfolioSnapshot snap;
  // Gives AAPL an id that differs from its ticker. MSFT gets no row, so its trade is filed under
  // the symbol itself.
  snap.positions = {held_row("sec-aapl", "AAPL")};
  s.portfolio.portfolio_snapshot.set(snap);
  s.portfolio.transaction_rows.set({trade("sec-aapl", core::TransactionKind::Split),
                                    trade("sec-aapl", core::TransactionKind::Transfer),
                                    trade("MSFT", core::TransactionKind::Buy)});
  const PageState p = page();
  EXPECT_EQ(p.security_id.get_untracked(), std::nullopt) << "nothing selected";
  EXPECT_FALSE(p.has_trades.get_untracked());

  struct Case {
    const char* symbol;
    std::optional<std::string> id;
    bool has_trades;
  };
  // MSFT becomes its own id once trimmed, and that id matches the Buy above. A blank symbol gives
  // an empty id and not an absent one, since something is selected.
  const Case cases[] = {
      {"aapl", "sec-aapl", false},  // a split and a transfer do not count
      {" MSFT ", "MSFT", true},     // no row: the trimmed symbol upper-cased
      {"  ", "", false},
  };
  for (const Case& c : cases) {
    s.subject.open_security.set(open_ref(c.symbol));
    EXPECT_EQ(p.security_id.get_untracked(), c.id) << c.symbol;
    EXPECT_EQ(p.has_trades.get_untracked(), c.has_trades) << c.symbol;
  }
  s.subject.open_security.set(open_ref("aapl"));
  s.portfolio.transaction_rows.update([](state::TransactionRows& rows) {
    // The list is copied, extended and put back as a whole, so rows already handed out to readers
    // are not changed under them.
    std::vector<state::TransactionRow> more = rows;
    more.push_back(trade("sec-aapl", core::TransactionKind::Dividend));
    rows = std::move(more);
  });
  EXPECT_TRUE(p.has_trades.get_untracked()) << "one dividend is enough";

  // Another row list with the same answer wakes no reader of the id.
  const auto wakes = count_wakes(p.security_id);
  // The new row makes the id be computed again, but the answer is still sec-aapl, so the count
  // stays at the effect's first run.
  snap.positions.push_back(held_row("sec-vti", "VTI"));
  s.portfolio.portfolio_snapshot.set(snap);
  EXPECT_EQ(*wakes, 1);
}

TEST_F(SecurityFrame, EqualStatisticTextsWakeNoTile) {
  s.subject.open_security.set(open_ref("AAPL"));
  const PageState p = page();
  // The 17 entries are there although nothing has been loaded yet, so a tile can look its text up
  // from the start.
  EXPECT_EQ(p.stat_texts.get_untracked().size(), 17u) << "the first frame has every statistic";
  const auto wakes = count_wakes(p.stat_texts);
  // Replaces the unset value with an empty map, which is a new input that carries no new data.
  s.loaded.fundamentals_periods.set(
      std::make_shared<const std::map<std::string, std::vector<core::FundamentalPeriod>>>());
  s.loaded.security_research.set(std::make_shared<const state::SecurityResearch>());
  EXPECT_EQ(*wakes, 1) << "recomputed to the same map";
  core::CompanyOverview o;
  // The overview names the selected symbol, so its beta reaches the statistics. One text changes
  // and the map's readers wake once, from 1 to 2.
  o.symbol = "AAPL";
  o.beta = core::dec("1.25");
  auto research = std::make_shared<state::SecurityResearch>();
  research->overview = o;
  s.loaded.security_research.set(research);
  EXPECT_EQ(*wakes, 2);
  EXPECT_EQ(p.stat_texts.get_untracked().at("beta"), "1.25");
}

TEST_F(SecurityFrame, TheFilingsLimitGoesBackTo25WhenTheSymbolOrTheFilterChanges) {
  s.subject.open_security.set(open_ref("AAPL"));
  const PageState p = page();
  EXPECT_EQ(p.filings_limit.get_untracked(), kFilingsShown);
  struct Step {
    const char* what;
    std::optional<const char*> symbol;
    // The outer optional says whether the step touches the filter, the inner one is the filter
    // itself, where absent stands for every family.
    std::optional<std::optional<core::FilingFamily>> filter;
    uint32_t limit;
  };
  // The steps build on each other and their order matters. The lower-case aapl leaves the limit
  // alone because AAPL is still selected, and the repeated filter does so because the first step
  // already set Annual. The last step changes something because Annual is still in force.
  const Step steps[] = {
      {"the filter alone", std::nullopt, std::optional<core::FilingFamily>(core::FilingFamily::Annual), 25},
      {"the same symbol in lower case", "aapl", std::nullopt, 50},
      {"the same filter again", std::nullopt, std::optional<core::FilingFamily>(core::FilingFamily::Annual),
       50},
      {"another symbol", "MSFT", std::nullopt, 25},
      {"no selection", "", std::nullopt, 25},
      {"back to every family", std::nullopt, std::optional<core::FilingFamily>(), 25},
  };
  for (const Step& step : steps) {
    // Raised before each step, so a 25 afterwards proves a reset and a 50 proves that none took
    // place.
    p.filings_limit.set(50);
    if (step.symbol) {
      // Two stars reach the first character, so an empty string means that the selection is
      // cleared.
      if (**step.symbol)
        s.subject.open_security.set(open_ref(*step.symbol));
      else
        s.subject.open_security.set(std::nullopt);
    }
    if (step.filter) p.filings_filter.set(*step.filter);
    EXPECT_EQ(p.filings_limit.get_untracked(), step.limit) << step.what;
  }
  // A first look only remembers.
  std::optional<FilingsKey> remembered;
  // With nothing remembered the call stores the key and reports no change. The next call compares
  // with that stored AAPL, finds an empty symbol and reports a change.
  EXPECT_FALSE(filings_key_changed(remembered, {"AAPL", std::nullopt}));
  EXPECT_TRUE(filings_key_changed(remembered, {"", std::nullopt}));
}

TEST_F(SecurityFrame, TheCompactHeaderShowsAboveTheHeaderHeightPlus48) {
  struct Case {
    double height;
    double offset;
    bool shown;
  };
  // The threshold is strict: with a height of 300 the header stays hidden at 348 and shows at
  // 348.01. An unmeasured height hides it at any offset, whereas a height of 0 is a real
  // measurement with its threshold at 48.
  const Case cases[] = {
      {kUnmeasured, 1e9, false}, {300, 348, false}, {300, 348.01, true}, {300, 0, false}, {0, 48.5, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(compact_header_shown(c.offset, c.height), c.shown) << c.height << " " << c.offset;

  const PageState p = page();
  EXPECT_FALSE(p.compact_shown.get_untracked());
  // The offset arrives before the height on purpose: 400 lies past the later threshold, but there
  // is nothing to compare it with yet.
  track_scroll_offset(p.scroll_offset, 400);
  EXPECT_FALSE(p.compact_shown.get_untracked()) << "before the first layout of the header block";
  track_height(p.header_height, 300);
  EXPECT_TRUE(p.compact_shown.get_untracked());
  track_height(p.header_height, 300.4);
  EXPECT_EQ(p.header_height.get_untracked(), 300) << "0.4 px is jitter";
  // The comparison is with the stored 300 and not with the ignored 300.4. The step is therefore
  // 0.6 and gets through, while a step of 0.2 from the last report would not. Slow growth cannot
  // slip by unnoticed in small steps.
  track_height(p.header_height, 300.6);
  EXPECT_EQ(p.header_height.get_untracked(), 300.6);
  // The threshold is now 300.6 + 48 = 348.6, so 348 lies below it.
  track_scroll_offset(p.scroll_offset, 348);
  EXPECT_FALSE(p.compact_shown.get_untracked());
  const auto wakes = count_wakes(p.compact_shown);
  // Each of these offsets is below 348.6, so the flag is recomputed to false and its reader sleeps
  // on.
  for (double top : {340.0, 330.0, 200.0}) track_scroll_offset(p.scroll_offset, top);
  EXPECT_EQ(*wakes, 1) << "scrolling wakes the flag only when it crosses the threshold";
}

TEST_F(SecurityFrame, GoingBackElsewhereChangesNothing) {
  s.nav.security_history.set({open_ref("AAPL")});
  s.subject.open_security.set(open_ref("MSFT"));
  // AAPL waits in the history, so going back would have a target. Being on another view is what
  // makes the call return false and leave history, selection and view as they are.
  s.nav.current_view.set(state::View::Holdings);
  EXPECT_FALSE(window::security_back(s));
  EXPECT_EQ(s.nav.security_history.get_untracked().size(), 1u);
  EXPECT_EQ(s.subject.open_security.get_untracked()->symbol, "MSFT");
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);
}

TEST(SecurityFrameModules, TheTwelveModulesInThePagesOrderWithTheirSpans) {
  std::vector<std::string> ids;
  for (const PageModule& m : page_modules()) ids.emplace_back(m.id);
  std::vector<std::string> defaults;
  for (const auto& p : window::default_security_modules())
    if (p.id != "research") defaults.push_back(p.id);
  // Sorted copies compare the two lists as sets, while ids itself keeps the page's order for the
  // checks of the first and last module.
  std::vector<std::string> sorted_ids = ids, sorted_defaults = defaults;
  std::sort(sorted_ids.begin(), sorted_ids.end());
  std::sort(sorted_defaults.begin(), sorted_defaults.end());
  EXPECT_EQ(sorted_ids, sorted_defaults) << "every default module but the research one";

  // Each entry gives the module's span and whether its body stretches, which is the case for
  // valuation alone.
  const std::map<std::string, std::pair<int, bool>> layout = {
      {"chart", {12, false}},    {"financials", {8, false}}, {"growth_margins", {4, false}},
      {"valuation", {7, true}},  {"estimates", {7, false}},  {"filings", {5, false}},
      {"ownership", {6, false}}, {"peers", {12, false}},     {"notes", {6, false}},
      {"activity", {6, false}},  {"key_stats", {6, false}},  {"about", {6, false}},
  };
  for (const PageModule& m : page_modules()) {
    // at throws for an id that is missing from the table, so a module added to the page fails here
    // until its layout is listed.
    EXPECT_EQ(layout.at(std::string(m.id)), std::pair(int(m.span), m.stretch_body)) << m.id;
    // Becomes true when some catalog option has both the id and the title of the module; a
    // matching id with another label is not enough.
    bool titled = false;
    for (const auto& o : catalog::security_module_options().items)
      titled = titled || (o.id == m.id && o.label == m.title);
    EXPECT_TRUE(titled) << m.id << " keeps the catalog's title";
  }
  EXPECT_EQ(ids.front(), "chart");
  EXPECT_EQ(ids.back(), "about");

  // Only the modules with a body take a place, in the person's order.
  const std::vector<modules::ModuleSlot> slots = {{"about", 6}, {"growth_margins", 4}, {"key_stats", 6}};
  // The slots name about first, yet growth_margins leads the result: the order comes from the
  // stored modules and the slots only decide which of them appear.
  const modules::VisibleModules shown =
      modules::visible_modules(window::default_security_modules(), slots, 1400);
  EXPECT_EQ(shown.ids, (std::vector<std::string>{"growth_margins", "key_stats", "about"}));
}

// --- the peer set ------------------------------------------------------------------------

class SecurityPeerSets : public ::testing::Test {
 protected:
  // Together these are the tag inputs of peer_set_state. They start empty for each test, because
  // the framework makes a new fixture object every time.
  std::vector<core::Tag> tags;
  state::SymbolTagMap symbol_tags;
  state::TagColorMap colors;

  void add_tag(const char* id, const char* name) {
    core::Tag t;
    t.id = core::TagId(id);
    t.name = name;
    tags.push_back(t);
  }
  // Call it after add_tag, since the names and colours are taken from the tags present at that
  // moment. It replaces both maps as a whole, so the security tagged last is the only one with
  // tags.
  void tag_security(const char* security, std::vector<core::TagId> ids) {
    std::unordered_map<core::TagId, state::TagLook> looks;
    for (const core::Tag& t : tags) looks[t.id] = state::TagLook{t.name, core::TagColor{}};
    colors = std::make_shared<const std::unordered_map<core::TagId, state::TagLook>>(std::move(looks));
    auto map = std::make_shared<
        std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
    (*map)[core::SecurityId(security)] = std::make_shared<const std::vector<core::TagId>>(std::move(ids));
    symbol_tags = map;
  }
  // The two list arguments stay empty, so the symbol itself has to lead to the tags. That is why
  // they are filed under BRK.B in upper case, which brk.b reaches as well.
  std::optional<PeerSetState> state_of(const char* symbol, const PeerSets& sets) {
    return peer_set_state(SecurityRef{symbol, "", std::nullopt}, sets, {}, {}, symbol_tags, colors, tags);
  }
};

TEST_F(SecurityPeerSets, TheStateOfTheSelectedSymbol) {
  for (const char* id : {"t1", "t2", "t3", "t4", "t5"}) add_tag(id, (std::string("Tag ") + id).c_str());
  // The ids are out of order on purpose: t5 stands first here, while the state below begins with
  // t1.
  tag_security("BRK.B", {core::TagId("t5"), core::TagId("t1"), core::TagId("t3"), core::TagId("t2"),
                         core::TagId("t4")});
  EXPECT_EQ(peer_set_state(std::nullopt, {}, {}, {}, symbol_tags, colors, tags), std::nullopt);

  // MSFT has no entry of its own, so it gets the default choice and nothing of the one stored for
  // BRK.B.
  const std::optional<PeerSetState> related = state_of("MSFT", {{"BRK.B", tag_set("t1")}});
  ASSERT_TRUE(related);
  EXPECT_EQ(related->choice, PeerSetChoice{});
  EXPECT_FALSE(related->chosen_tag);
  EXPECT_TRUE(related->security_tags.empty());

  const std::optional<PeerSetState> brk = state_of("brk.b", {{"BRK.B", tag_set("t4")}});
  ASSERT_TRUE(brk);
  EXPECT_EQ(brk->symbol, "BRK.B");
  EXPECT_EQ(brk->choice, tag_set("t4"));
  ASSERT_EQ(brk->security_tags.size(), 3u) << "five tags, three kept";
  EXPECT_EQ(brk->security_tags.front(), TagChoice("t1", "Tag t1")) << "in the order the tag helper gives";
  EXPECT_EQ(brk->chosen_tag, TagChoice("t4", "Tag t4"));

  // No tag has this id. The stored choice keeps its kind and id, and only the resolved tag is
  // absent, so readers of chosen_tag must expect that even when the kind is Tag.
  const std::optional<PeerSetState> gone = state_of("BRK.B", {{"BRK.B", tag_set("deleted")}});
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->choice.kind, Kind::Tag);
  EXPECT_EQ(gone->choice.tag_id, "deleted");
  EXPECT_FALSE(gone->chosen_tag);

  EXPECT_TRUE(tag_choices({}).empty());
  // The full list is not cut to three as a security's own tags are.
  EXPECT_EQ(tag_choices(tags).size(), 5u);
}

TEST_F(SecurityPeerSets, ChipsOfferTheSecuritysTagsTheChosenTagAndTheOwnList) {
  // Marks the active chip with a star, so one comparison covers the order, the labels and the
  // active state.
  auto labels = [](const std::vector<PeerChip>& chips) {
    std::vector<std::string> out;
    for (const PeerChip& c : chips) out.push_back(c.label + (c.active ? "*" : ""));
    return out;
  };
  PeerSetState st;
  st.symbol = "AAPL";
  EXPECT_EQ(labels(peer_chips(st)), (std::vector<std::string>{"Related*"}));
  st.security_tags = {{"t1", "Mega caps"}, {"t2", "Semis"}};
  // t9 is not among the security's tags, so it gets a chip of its own at the end; without one the
  // active choice would not be visible.
  st.choice = tag_set("t9");
  st.chosen_tag = TagChoice("t9", "Watch");
  EXPECT_EQ(labels(peer_chips(st)), (std::vector<std::string>{"Related", "Mega caps", "Semis", "Watch*"}));
  // t2 already has a chip, which becomes active, and no second one is added for it.
  st.choice = tag_set("t2");
  st.chosen_tag = TagChoice("t2", "Semis");
  EXPECT_EQ(labels(peer_chips(st)), (std::vector<std::string>{"Related", "Mega caps", "Semis*"}));
  st.choice = own_set({"MSFT"});
  // The choice and the resolved tag are separate fields, so a switch away from a tag has to clear
  // both.
  st.chosen_tag.reset();
  EXPECT_EQ(labels(peer_chips(st)), (std::vector<std::string>{"Related", "Mega caps", "Semis", "Custom*"}));
  EXPECT_EQ(peer_chips(st).back().choice, own_set({"MSFT"})) << "the list goes with its chip";
}

TEST(SecurityPeerSetSelect, KeysOptionsAndTheAlwaysShownCaption) {
  EXPECT_EQ(peers::peer_set_key(PeerSetChoice{}), "related");
  // The prefix keeps tag ids apart from the two fixed keys, so a tag whose id is custom cannot be
  // mistaken for the own list.
  EXPECT_EQ(peers::peer_set_key(tag_set("7f3a")), "tag:7f3a");
  EXPECT_EQ(peers::peer_set_key(own_set({"A"})), "custom");
  const auto none = peers::peer_set_options({});
  EXPECT_EQ(none, (std::vector<components::SelectOption>{{"related", "Related"}, {"custom", "Custom"}}));
  const std::vector<std::pair<std::string, std::string>> tags = {{"t1", "Semis"}, {"t2", "Banks"}};
  const auto options = peers::peer_set_options(tags);
  // Two tags and the two fixed entries make four. The ASSERT comes before the indexing below,
  // where the first tag follows Related.
  ASSERT_EQ(options.size(), 4u);
  EXPECT_EQ(options[1], (components::SelectOption{"tag:t1", "Semis"}));
  EXPECT_EQ(peers::kPeerSetCaption, "+ set");

  // The select's choice, parsed by the one parser: a tag by its id, "custom" keeping a list.
  auto scope = reactive::Scope::root().child();
  auto value = scope.run([] { return reactive::create_signal(std::string()); });
  auto sets = scope.run([] {
    return reactive::create_signal(PeerSets{{"AAPL", own_set({"MSFT", "GOOG"})}});
  });
  components::store_peer_source(value, sets, "AAPL", "custom");
  EXPECT_EQ(sets.get_untracked().at("AAPL"), own_set({"MSFT", "GOOG"})) << "the list stays";
  components::store_peer_source(value, sets, "NVDA", "custom");
  EXPECT_EQ(sets.get_untracked().at("NVDA"), own_set({})) << "an empty list without one";
  // The order of these calls matters: the tag replaces the whole entry, tickers included, so the
  // next switch to custom finds no list to keep.
  components::store_peer_source(value, sets, "AAPL", "tag:t1");
  EXPECT_EQ(sets.get_untracked().at("AAPL"), tag_set("t1"));
  components::store_peer_source(value, sets, "AAPL", "custom");
  EXPECT_EQ(sets.get_untracked().at("AAPL"), own_set({})) << "a tag before it leaves no list";
  scope.dispose();
}

TEST(SecurityPeerSetReset, TheEditorResetsWhenTheSecurityOrItsChoiceChanges) {
  auto scope = reactive::Scope::root().child();
  reactive::Signal<std::optional<state::RecentSecurity>> selected;
  reactive::Signal<PeerSets> sets;
  reactive::Signal<bool> flag;
  reactive::Signal<std::string> text;
  // The signals are declared outside and created in here, so that the scope owns them and the test
  // can still set them. The reset effect is set up last, as it takes all four.
  scope.run([&] {
    selected = reactive::create_signal(std::optional<state::RecentSecurity>());
    sets = reactive::create_signal(PeerSets());
    flag = reactive::create_signal(true);
    text = reactive::create_signal(std::string("draft"));
    peers::reset_on_peer_set_change(selected, sets, flag, text);
  });
  // Puts both fields into their edited state, applies the change and returns true if both were
  // cleared. They are read straight after the change, so the effect has to run as part of the set.
  // Filling them again each time keeps one step's reset from passing for the next one's.
  auto reset_by = [&](auto change) {
    flag.set(true);
    text.set("draft");
    change();
    return !flag.get_untracked() && text.get_untracked().empty();
  };
  EXPECT_TRUE(flag.get_untracked()) << "nothing selected on the first run";
  EXPECT_TRUE(reset_by([&] { selected.set(open_ref("aapl")); })) << "a selection comes";
  // A missing entry and a stored default choice count as the same, so writing the default down
  // must not cost the person a draft.
  EXPECT_FALSE(reset_by([&] { sets.set({{"AAPL", PeerSetChoice{}}}); })) << "Related stored explicitly";
  EXPECT_TRUE(reset_by([&] { sets.set({{"AAPL", tag_set("t1")}}); }));
  // The kind stays Tag here, so the comparison has to include the tag's id.
  EXPECT_TRUE(reset_by([&] { sets.set({{"AAPL", tag_set("t2")}}); })) << "one tag for another";
  // AAPL's entry is unchanged, and only the entry of the open security counts. This step also
  // gives MSFT the same tag as AAPL for the next check.
  EXPECT_FALSE(reset_by([&] {
    sets.set({{"AAPL", tag_set("t2")}, {"MSFT", tag_set("t2")}});
  })) << "another symbol's choice";
  // Both securities now have t2 as their choice, so the symbol alone has to cause this reset.
  EXPECT_TRUE(reset_by([&] { selected.set(open_ref("MSFT")); })) << "another security, the same kind";
  EXPECT_TRUE(reset_by([&] { selected.set(std::nullopt); })) << "deselected";
  EXPECT_FALSE(reset_by([&] { selected.set(std::nullopt); })) << "none again";
  scope.dispose();
}

}  // namespace
}  // namespace vek::app::security
