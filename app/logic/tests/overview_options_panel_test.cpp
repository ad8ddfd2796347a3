// The widget options popover without a display: where its panel goes, when a new height
// counts, what it shows for a target, and what its controls read and write (selects,
// toggles, multiple choices, configuration choices, the metric chooser's list, the
// accounts and the symbols options).
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/pages/overview_grid/options.h"
#include "app/logic/pages/overview_grid/options_panel.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/support/config/config.h"
#include "app/logic/tests/overview_fixture.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/catalog/catalog.h"
#include "core/config/readers.h"

namespace vek::app::overview_grid {
namespace {

using catalog::CardOptionKind;
using core::json::Value;
using state::WindowPoint;

// Every row follows from a panel 300 wide kept 10 from the page's edges. The page origin is
// subtracted from the pointer, then 300 from the x, so the panel's right edge lies at the pointer.
// The left and top margins win when both sides cannot be kept.
TEST(OverviewOptionsPlacement, ThePanelHangsLeftOfThePointerInsideThePage) {
  struct Case {
    const char* what;
    WindowPoint at;
    Point origin;
    Point size;
    // Zero stands for a panel that has not been measured yet; its top is then limited only by the
    // page's bottom margin.
    double measured;
    OptionsPlacement expected;
  };
  // Expected values read left, top, height cap. For the gear, 900 - 200 - 300 = 400 and 120 - 60 =
  // 60; the cap is the page less both margins, 700 - 20 = 680. Near the left edge 450 - 200 - 300
  // = -50 is raised to 10; near the right edge 900 is lowered to 1000 - 300 - 10 = 690. A panel
  // 400 high may start no lower than 700 - 400 - 10 = 290. The cap does not drop below 120, so on
  // a page 100 high a measured 500 counts as 120 and the top ends at 10.
  const Case cases[] = {
      {"the gear's corner", {900, 120}, {200, 60}, {1000, 700}, 0, {400, 60, 680}},
      {"near the left edge", {450, 120}, {200, 60}, {1000, 700}, 0, {10, 60, 680}},
      {"near the right edge", {1400, 120}, {200, 60}, {1000, 700}, 0, {690, 60, 680}},
      {"above the top", {900, 30}, {200, 60}, {1000, 700}, 0, {400, 10, 680}},
      {"400 high, 60 above the bottom", {900, 700}, {200, 60}, {1000, 700}, 400, {400, 290, 680}},
      {"a low page, not measured yet", {900, 500}, {200, 60}, {1000, 100}, 0, {400, 90, 120}},
      {"a low page, measured 80", {900, 500}, {200, 60}, {1000, 100}, 80, {400, 10, 120}},
      {"a low page, measured taller than the cap", {900, 500}, {200, 60}, {1000, 100}, 500, {400, 10, 120}},
      {"a page narrower than the panel", {900, 120}, {0, 0}, {200, 700}, 0, {10, 120, 680}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(options_popover_placement(c.at, c.origin, c.size, c.measured), c.expected) << c.what;
  }
  // The scroll area under the title: the page less 54, never below 80.
  EXPECT_EQ(gallery_max_height_style(100).max_height, theme::Length::px(80));
  // 700 - 54 = 646 is used as it is, while the page of 100 above would leave 46 and is raised to
  // 80.
  EXPECT_EQ(gallery_max_height_style(700).max_height, theme::Length::px(646));
}

// The height is the third argument less the second. The half-pixel threshold keeps small
// differences between measurements from rerunning whatever depends on the stored height.
TEST(OverviewOptionsPlacement, OnlyAMoveOfMoreThanHalfAPixelIsANewHeight) {
  reactive::Scope scope = reactive::Scope::root().child();
  auto height = scope.run([] { return reactive::create_signal(100.0); });
  int runs = 0;
  scope.run([&] {
    // The effect stands in for the placement code. It runs once on creation and again each time
    // the signal is set.
    reactive::create_effect([&] {
      height.track();
      ++runs;
    });
  });
  // 120.4 - 20 = 100.4 is only 0.4 away from the stored 100, so the signal is not set and the
  // effect stays quiet.
  EXPECT_FALSE(track_popover_height(height, 20, 120.4));
  EXPECT_EQ(height.get_untracked(), 100.0);
  // 100.6 is 0.6 away, past the threshold, and is stored.
  EXPECT_TRUE(track_popover_height(height, 20, 120.6));
  EXPECT_DOUBLE_EQ(height.get_untracked(), 100.6);
  EXPECT_EQ(runs, 2) << "the placement runs again on the stored height alone";
  // Disposing the scope takes the signal with it, as happens when a popover closes before a late
  // measurement arrives. A height of 10 is far from 100.6, so the refusal below comes from the
  // disposal and not from the threshold.
  scope.dispose();
  EXPECT_FALSE(track_popover_height(height, 0, 10)) << "a popover taken down stores nothing";
}

class OverviewOptionsContent : public testing::OverviewStateTest {};

TEST_F(OverviewOptionsContent, ARiskWidgetShowsItsSixOptionsUnderItsTitle) {
  // The kind sparkles is not in the catalog; that widget is there for the last check of this test.
  set_layout(
      {testing::widget("m", "metric"), testing::widget("r", "risk"), testing::widget("z", "sparkles")});
  const auto content = options_popover_content(s, state::WidgetOptionsTarget{"r", {900, 120}});
  // ASSERT, because the optional is dereferenced from here on.
  ASSERT_TRUE(content);
  EXPECT_EQ(content->widget.id, "r");
  EXPECT_EQ(options_popover_title(*content->card), "Risk & ratios options");
  // Comparing the kinds as a sequence pins their order as well as their number. The heading counts
  // as one of the six.
  std::vector<CardOptionKind> kinds;
  for (const auto& o : content->card->options) kinds.push_back(o.kind);
  EXPECT_EQ(kinds, (std::vector<CardOptionKind>{CardOptionKind::Select, CardOptionKind::MultiSelect,
                                                CardOptionKind::Heading, CardOptionKind::Number,
                                                CardOptionKind::ConfigSelect, CardOptionKind::Number}));
  EXPECT_EQ(options_popover_title(*catalog::card_by_id("performance")), "Performance options");

  // The three ways to have nothing to show: no target at all, a target whose widget is no longer
  // in the layout, and a widget whose kind has no catalog card.
  EXPECT_FALSE(options_popover_content(s, std::nullopt));
  EXPECT_FALSE(options_popover_content(s, state::WidgetOptionsTarget{"gone", {}})) << "removed meanwhile";
  EXPECT_FALSE(options_popover_content(s, state::WidgetOptionsTarget{"z", {}})) << "a kind no build knows";
}

// --- what the controls read and write ---------------------------------------------------

TEST(OverviewOptionReads, AToggleIsOnOnlyForAJsonTrue) {
  // The JSON values are built by hand; kind decides which member counts, so it has to be set
  // together with the value.
  Value yes;
  yes.kind = Value::Kind::Bool;
  yes.boolean = true;
  Value no = yes;
  no.boolean = false;
  // An integer 1 checks that reading a toggle does not convert other types to a boolean.
  Value one;
  one.kind = Value::Kind::Int;
  one.int_value = 1;
  const WidgetOptions options = {{"a", yes}, {"b", no}, {"c", ops::text_value("true")}, {"d", one}};
  EXPECT_TRUE(options::toggle_value(options, "a"));
  EXPECT_FALSE(options::toggle_value(options, "b"));
  EXPECT_FALSE(options::toggle_value(options, "c")) << "the string \"true\" reads off";
  EXPECT_FALSE(options::toggle_value(options, "d"));
  // An absent key reads as off, so a caller need not check for it first.
  EXPECT_FALSE(options::toggle_value(options, "missing"));
}

// A stored id the chooser does not know is shown unchanged, so the trigger still tells the user
// what is stored.
TEST(OverviewOptionReads, TheMetricChoosersTriggerNamesTheMetricOrShowsTheId) {
  // The count is exact, so adding or removing a metric in the chooser means changing it here too.
  EXPECT_EQ(options::metric_chooser_options().size(), 26u);
  const std::pair<const char*, const char*> cases[] = {{"total_return", "Time-Weighted"},
                                                       {"cvar_95", "CVaR (95%, 1d)"},
                                                       {"moon_phase", "moon_phase"},
                                                       {"", ""}};
  for (const auto& [id, shown] : cases) EXPECT_EQ(options::metric_trigger_text(id), shown) << id;
}

// Keeps the order in which the filter returns its options, since the tests below check ranking as
// well as membership.
std::vector<std::string> labels_for(std::string_view query) {
  std::vector<std::string> out;
  for (const components::SelectOption& o :
       components::filter_options(options::metric_chooser_options(), query))
    out.push_back(o.label);
  return out;
}

TEST(OverviewOptionReads, TheMetricListFiltersOnLabels) {
  // Labels that start with the query come first; Unrealized G/L only has re inside and follows
  // them.
  EXPECT_EQ(labels_for("re"), (std::vector<std::string>{"Return on Cost", "Realized G/L", "Unrealized G/L"}));
  const std::vector<std::string> c = labels_for("C");
  // The iterator range below reaches four elements in, so fewer results must end the test here.
  ASSERT_GE(c.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(c.begin(), c.begin() + 4),
            (std::vector<std::string>{"Cash Holdings", "Cost Basis", "CVaR (95%, 1d)", "Calmar Ratio"}));
  // Past the four prefix matches the ranking is left open; the remaining labels only have to
  // contain the letter.
  for (const std::string& label : c) EXPECT_NE(label.find_first_of("cC"), std::string::npos) << label;
  EXPECT_EQ(c.size(), 11u) << "every label holding a c in either case";
  // Cash Holdings matches through the sh inside Cash, so it ranks below the label that begins with
  // Sh.
  EXPECT_EQ(labels_for("sh"), (std::vector<std::string>{"Sharpe Ratio", "Cash Holdings"}));
  // Sharpe does not contain shp as one run, but it has the letters in that order. Only the first
  // result is pinned, so other loose matches may follow.
  const std::vector<std::string> fuzzy = labels_for("shp");
  ASSERT_FALSE(fuzzy.empty());
  EXPECT_EQ(fuzzy.front(), "Sharpe Ratio");
  EXPECT_FALSE(
      components::search_enter_choice(components::filter_options(options::metric_chooser_options(), "qqqq")))
      << "Enter with nothing matching chooses nothing";
}

// GoogleTest builds a new fixture object for each test, so each one gets its own directory and its
// own user.toml.
class OverviewConfigChoice : public ::testing::Test {
 protected:
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }
  // Opening the stream truncates the old file, and the temporary closes at the end of the
  // statement, so a load right after it sees the full new text.
  void put_user_toml(std::string_view text) const { std::ofstream(dir / "user.toml") << text; }
  // Returns the raw text, so that tests can check what a write left in place as well as what it
  // changed. A file that cannot be opened gives an empty string.
  std::string user_toml() const {
    std::ifstream in(dir / "user.toml");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Goes through the real file and loader on each call, so a row covers parsing as well as the
  // choice of value.
  std::string current(std::string_view toml) {
    put_user_toml(toml);
    return options::config_choice_value(config::load_or_empty(dir.path()),
                                        *catalog::card_option("risk", "var_confidence"));
  }

  testing::TempDir dir;
  reactive::Scope scope;
};

TEST_F(OverviewConfigChoice, TheConfidenceShownIsTheOneInEffect) {
  const std::vector<components::SelectOption> choices =
      options::select_choices(*catalog::card_option("risk", "var_confidence"));
  // A number within a tiny distance of a choice counts as that choice, so 0.9900000000001 shows
  // 99%. A readable number that matches none, such as 0.97, shows 90% and not the 95% used for
  // missing or unreadable values.
  const std::pair<const char*, const char*> cases[] = {
      {"[performance]\nvar_confidence = 0.95\n", "95%"},
      {"[performance]\nvar_confidence = 0.9900000000001\n", "99%"},
      {"[performance]\nvar_confidence = 0.97\n", "90%"},
      // Unset or unreadable, the card computes with 95 %, and the select says so.
      {"[performance]\nvar_confidence = \"high\"\n", "95%"},
      {"", "95%"},
  };
  // The value is turned into its label through the select's own choices, so the check is on what
  // the user reads.
  for (const auto& [toml, shown] : cases)
    EXPECT_EQ(components::current_label(choices, current(toml)).label, shown) << toml;

  // A hand-made spec with text choices, to cover the branch where the stored value is not a
  // number. Its key lies in another table of the same file.
  catalog::CardOptionSpec text_spec;
  text_spec.kind = CardOptionKind::ConfigSelect;
  text_spec.config_key = "ui.density";
  text_spec.choices = {{"compact", "Compact"}, {"cozy", "Cozy"}};
  put_user_toml("[ui]\ndensity = \"roomy\"\n");
  EXPECT_EQ(options::config_choice_value(config::load_or_empty(dir.path()), text_spec), "roomy")
      << "a stored text stands even when no choice has it";
}

TEST_F(OverviewConfigChoice, AChoiceIsWrittenAndPublishedOrToastedWhenTheFileIsBroken) {
  testing::drain_toasts();
  // The second key shows that writing one setting leaves its neighbours in the table alone.
  put_user_toml("[performance]\nrisk_free_rate = 0.04\n");
  // The flag marks the setting as a number, so the chosen text is written to the file as 0.99
  // without quotes. The config signal holds the loaded settings that a successful write replaces.
  const options::ConfigChoiceField field = scope.run([&] {
    return options::ConfigChoiceField{"performance.var_confidence", true,
                                      reactive::create_signal(std::string("0.90")),
                                      reactive::create_signal(config::load_or_empty(dir.path())), dir.path()};
  });
  options::write_config_choice(field, "0.99");
  EXPECT_EQ(field.value.get_untracked(), "0.99");
  // The published config already holds the new number, so code reading the signal need not load
  // the file again.
  EXPECT_EQ(*core::config::get_f64(field.config.get_untracked(), "performance.var_confidence").get(), 0.99);
  EXPECT_NE(user_toml().find("var_confidence = 0.99"), std::string::npos) << user_toml();
  EXPECT_NE(user_toml().find("risk_free_rate = 0.04"), std::string::npos);

  // The text cannot be parsed as the number this field needs, so the file keeps 0.99. This is not
  // reported as a failed save: no toast follows.
  options::write_config_choice(field, "ninety");
  EXPECT_NE(user_toml().find("var_confidence = 0.99"), std::string::npos) << "a value that is no number";
  EXPECT_TRUE(testing::drain_toasts().empty());

  // A table header without its closing bracket is not valid TOML, so the existing settings cannot
  // be read for the update.
  const std::string broken = "[performance\n";
  put_user_toml(broken);
  options::write_config_choice(field, "0.95");
  EXPECT_EQ(field.value.get_untracked(), "0.95") << "the select keeps the choice";
  // The write gives up without replacing the text, so whatever the user had in the file is still
  // there to repair.
  EXPECT_EQ(user_toml(), broken);
  const auto toasts = testing::drain_toasts();
  // One failed write gives exactly one toast; ASSERT guards the indexing below.
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Error);
  EXPECT_EQ(toasts[0].title, "Couldn't save setting");
  EXPECT_EQ(toasts[0].body, "The change couldn't be written to your settings file.");
}

// --- lists written through ---------------------------------------------------------------

class OverviewOptionLists : public testing::OverviewStateTest {
 protected:
  // Each call makes a new signal in the fixture's scope, so a case does not start with the ticks
  // of the one before.
  reactive::Signal<std::vector<std::string>> selection(std::vector<std::string> start = {}) {
    return scope.run([&] { return reactive::create_signal(std::move(start)); });
  }
  // Looks at the first widget only; tests that need the second read layout()[1] themselves. The
  // options are copied out so that the iterator does not point into a temporary. "(none)" keeps an
  // absent key apart from a stored empty list.
  std::string stored(std::string_view key) const {
    const auto options = layout().at(0).options;
    auto found = options.find(std::string(key));
    return found == options.end() ? "(none)" : testing::json_text(found->second);
  }
};

TEST_F(OverviewOptionLists, MultipleChoicesAndAccountsKeepTheOrderTicked) {
  set_layout({testing::widget("r", "risk"), testing::widget("a", "allocation")});
  // The writer is bound to widget r and the key stats, and can be called again for each tick.
  const ops::ListWriter stats = ops::set_widget_option_list(s, "r", "stats");
  struct Case {
    std::vector<const char*> ticks;
    const char* stored;
  };
  // Ticking appends and ticking again removes: beta, sharpe, beta goes through [beta], [beta,
  // sharpe] and ends as [sharpe].
  const Case cases[] = {
      {{"sharpe", "sharpe"}, "[]"},
      {{"beta", "sharpe"}, R"(["beta","sharpe"])"},
      {{"beta", "sharpe", "beta"}, R"(["sharpe"])"},
  };
  for (const Case& c : cases) {
    // The layout still holds the previous case's list, but a tick writes the whole selection, so
    // the first one replaces it.
    const auto chosen = selection();
    for (const char* v : c.ticks) options::toggle_in_list(chosen, v, stats);
    EXPECT_EQ(stored("stats"), c.stored);
    // Reading the saves also empties them, so each case counts only its own.
    EXPECT_EQ(saved("overview.layout").size(), c.ticks.size()) << "every tick saves the layout";
  }

  // Account B has a display name with spaces around it and an institution; the trimmed display
  // name wins. A has only a nickname, which is used instead. The choices keep the order given, B
  // before A.
  std::vector<core::Account> accounts(2);
  accounts[0].id = core::AccountId("B");
  accounts[0].institution = "Broker";
  accounts[0].display_name = "  Taxable  ";
  accounts[1].id = core::AccountId("A");
  accounts[1].nickname = "Bank";
  EXPECT_EQ(options::account_choices({}, accounts),
            (std::vector<components::SelectOption>{{"B", "Taxable"}, {"A", "Bank"}}));
  // Accounts in the snapshot replace the other list and are not merged with it: only S is offered,
  // although B and A are still passed in.
  state::PortfolioSnapshot snapshot;
  snapshot.accounts.resize(1);
  snapshot.accounts[0].account_id = "S";
  snapshot.accounts[0].display_name = "Snapshot named";
  EXPECT_EQ(options::account_choices(snapshot, accounts),
            (std::vector<components::SelectOption>{{"S", "Snapshot named"}}))
      << "the window's snapshot names the accounts when it has them";
  const ops::ListWriter picked = ops::set_widget_option_list(s, "a", "accounts");
  const auto chosen = selection();
  // An empty selection means all accounts, so the mark belongs to the All row, not to the single
  // accounts.
  EXPECT_EQ(empty_selection_mark(chosen.get_untracked()), "\u2713") << "no key shows All accounts ticked";
  options::toggle_in_list(chosen, "B", picked);
  options::toggle_in_list(chosen, "A", picked);
  // B was ticked first and stays first; the list is not sorted by id or by row.
  EXPECT_EQ(testing::json_text(layout()[1].options.at("accounts")), R"(["B","A"])");
  options::toggle_in_list(chosen, "B", picked);
  EXPECT_EQ(testing::json_text(layout()[1].options.at("accounts")), R"(["A"])");
  // Unticking the last account stores an empty list and keeps the key, and the mark for All
  // returns.
  options::toggle_in_list(chosen, "A", picked);
  EXPECT_EQ(testing::json_text(layout()[1].options.at("accounts")), "[]");
  EXPECT_EQ(empty_selection_mark(chosen.get_untracked()), "\u2713");
  // The mark depends only on whether the selection is empty. An id left from an account that no
  // longer exists still counts as a selection.
  options::toggle_in_list(chosen, "gone", picked);
  EXPECT_EQ(empty_selection_mark(chosen.get_untracked()), "") << "an id with no row keeps All unticked";
  // Clearing removes even an id that has no row to untick, and writes the empty list through.
  options::clear_list(chosen, picked);
  EXPECT_EQ(testing::json_text(layout()[1].options.at("accounts")), "[]");
}

TEST_F(OverviewOptionLists, ChosenSymbolRowsMoveAndRemoveAndAlwaysStore) {
  set_layout({testing::widget("m", "market")});
  const ops::ListWriter store = ops::set_widget_option_list(s, "m", "symbols");
  using Action =
      void (*)(std::string_view, reactive::Signal<std::vector<std::string>>, const ops::ListWriter&);
  struct Case {
    const char* what;
    std::vector<std::string> start;
    // The three operations share one signature, so a plain function pointer lets one table drive
    // them all.
    Action action;
    const char* symbol;
    const char* stored;
  };
  // Moves swap with the neighbour: ^TNX going up trades places with ^VIX, and going down with SPY.
  // At either end, or for a symbol not in the list, the order stays as it was, but the list is
  // still written.
  const Case cases[] = {
      {"up", {"^VIX", "^TNX", "SPY"}, &ops::move_symbol_up, "^TNX", R"(["^TNX","^VIX","SPY"])"},
      {"down", {"^VIX", "^TNX", "SPY"}, &ops::move_symbol_down, "^TNX", R"(["^VIX","SPY","^TNX"])"},
      {"remove", {"^VIX", "^TNX", "SPY"}, &ops::remove_symbol_from_option, "^TNX", R"(["^VIX","SPY"])"},
      {"up on the first", {"^VIX", "SPY"}, &ops::move_symbol_up, "^VIX", R"(["^VIX","SPY"])"},
      {"down on the last", {"^VIX", "SPY"}, &ops::move_symbol_down, "SPY", R"(["^VIX","SPY"])"},
      {"the last one removed", {"SPY"}, &ops::remove_symbol_from_option, "SPY", "[]"},
      {"a stale row", {"SPY"}, &ops::move_symbol_up, "QQQ", R"(["SPY"])"},
      {"a stale removal", {"SPY"}, &ops::remove_symbol_from_option, "QQQ", R"(["SPY"])"},
  };
  for (const Case& c : cases) {
    const auto list = selection(c.start);
    // Both the signal and the writer are passed, so the operation can update the rows on screen
    // and the layout together.
    c.action(c.symbol, list, store);
    EXPECT_EQ(stored("symbols"), c.stored) << c.what;
    EXPECT_EQ(saved("overview.layout").size(), 1u) << c.what << ": stored even when nothing moved";
  }
}

// --- the symbols option's search --------------------------------------------------------

core::Security security(const char* ticker, const char* name) {
  // The ticker doubles as the id, so AAPL and aapl are two separate securities that only the
  // symbol search brings together.
  core::Security sec;
  sec.id = core::SecurityId(ticker);
  sec.ticker = ticker;
  sec.name = name;
  return sec;
}

std::vector<std::string> symbols_of(const std::vector<options::SymbolHit>& hits) {
  return options::hit_symbols(hits);
}

std::vector<options::SymbolHit> hits_among(const std::vector<core::Security>& securities,
                                           std::string_view query) {
  // The empty snapshot leaves the given securities as the only source of hits.
  return options::known_symbol_hits(options::known_symbols({}, securities), query);
}

TEST(OverviewSymbolSearch, KnownSecuritiesAnswerTickerPrefixesFirstAtMostEight) {
  // The last entry repeats AAPL in lower case, to show that duplicates are found without regard to
  // case and that the first one is kept.
  std::vector<core::Security> known = {security("AAPL", "Apple Inc."), security("MSFT", "Microsoft"),
                                       security("AMZN", "Amazon.com"), security("BAC", "Bank of America"),
                                       security("aapl", "Apple again")};
  // The query is trimmed to a. AAPL and AMZN start with it, BAC does not and comes after them, and
  // MSFT has no a in its ticker or name.
  EXPECT_EQ(symbols_of(hits_among(known, " a ")), (std::vector<std::string>{"AAPL", "AMZN", "BAC"}))
      << "prefixes, then names, each symbol once";
  // The name match need not be at the start: soft is found at the end of Microsoft.
  EXPECT_EQ(symbols_of(hits_among(known, "soft")), (std::vector<std::string>{"MSFT"}));
  EXPECT_TRUE(hits_among(known, "   ").empty());
  std::vector<core::Security> many;
  // All twelve tickers, X0 to X11, match x, so only the limit can shorten the result.
  for (int i = 0; i < 12; ++i) many.push_back(security(("X" + std::to_string(i)).c_str(), "Fund"));
  EXPECT_EQ(hits_among(many, "x").size(), options::kMaxSymbolHits);

  using options::SymbolResults;
  // A blank query wins over the hit count: three hits with no query still show nothing, and blank
  // input is not reported as having no matches.
  EXPECT_EQ(options::symbol_results("", 3), SymbolResults::Nothing);
  EXPECT_EQ(options::symbol_results("  ", 0), SymbolResults::Nothing);
  EXPECT_EQ(options::symbol_results("brk.b", 0), SymbolResults::NoMatches);
  EXPECT_EQ(options::symbol_results("a", 8), SymbolResults::Rows);
}

TEST(OverviewSymbolSearch, SuggestionsShowWhileTheQueryIsBlankLessTheChosen) {
  std::vector<std::string> offered;
  // The two chosen symbols drop out and the others keep their fixed order.
  for (const auto& s : options::symbol_suggestions(" ", {"SPY", "^VIX"})) offered.emplace_back(s.symbol);
  EXPECT_EQ(offered, (std::vector<std::string>{"QQQ", "IWM", "DIA", "^TNX", "BTC-USD", "GLD"}));
  EXPECT_EQ(options::symbol_suggestions("", {}).front().label, "SPY \u2014 S&P 500");
  // Any real query hides the suggestions, even s, which begins SPY; the search results take their
  // place.
  EXPECT_TRUE(options::symbol_suggestions("s", {}).empty());

  state::PortfolioSnapshot snapshot;
  // The second position is left without a symbol on purpose.
  snapshot.positions.resize(2);
  snapshot.positions[0].symbol = "MSFT";
  snapshot.positions[0].name = "Microsoft";
  // Positions come before the other securities, so MSFT leads although it was not in the list
  // passed in.
  const std::vector<options::SymbolHit> known =
      options::known_symbols(snapshot, {security("AAPL", "Apple Inc.")});
  EXPECT_EQ(symbols_of(known), (std::vector<std::string>{"MSFT", "AAPL"}))
      << "a position without a symbol is left out";
  // Lookups here are exact, unlike the search, which ignores case. A symbol with no entry gives an
  // empty text.
  const options::SymbolNames names = options::symbol_names(known);
  EXPECT_EQ(options::symbol_name_text(names, "MSFT"), "Microsoft");
  EXPECT_EQ(options::symbol_name_text(names, "AAPL"), "Apple Inc.");
  EXPECT_EQ(options::symbol_name_text(names, "aapl"), "") << "byte-wise keys";
}

TEST(OverviewSymbolSearch, TheHitSignalFollowsTheQueryAndTheKnownSecurities) {
  reactive::Scope scope = reactive::Scope::root().child();
  const state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  auto query = scope.run([] { return reactive::create_signal(std::string()); });
  // The hits are derived from two inputs, so the test changes each one alone and reads the result
  // straight after.
  auto hits = scope.run([&] { return options::symbol_hits(s, query); });
  EXPECT_TRUE(hits.get_untracked().empty());
  // The query is still blank here, so the new securities alone produce no hits until it is set.
  s.portfolio.securities.set({security("SPY", "SPDR S&P 500"), security("SPYG", "Growth")});
  query.set("sp");
  EXPECT_EQ(symbols_of(hits.get_untracked()), (std::vector<std::string>{"SPY", "SPYG"}));
  // Only the securities change; the unchanged query is matched again and SPYG disappears.
  s.portfolio.securities.set({security("SPY", "SPDR S&P 500")});
  EXPECT_EQ(symbols_of(hits.get_untracked()), (std::vector<std::string>{"SPY"}));
  query.set(" ");
  EXPECT_TRUE(hits.get_untracked().empty());
  // The state and both signals were created in this scope, so it is disposed only after the last
  // read.
  scope.dispose();
}

}  // namespace
}  // namespace vek::app::overview_grid
