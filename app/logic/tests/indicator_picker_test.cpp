/*
 * Exercises the indicator catalog, its text filter, parameter checking, naming, list editing and
 * documentation as plain logic, with no panel drawn. Bodies that create signals run inside a
 * reactive scope, taken from the first fixture's run helper or from the UI context fixture, and
 * results are read back with get_untracked. The timed fixture has a fake scheduler whose queued
 * callbacks are fired by hand, so the order of those calls stands for passing time. Many
 * expectations lean on catalog order and on the numeric values of the kinds, so a reordered or
 * inserted kind has to be followed here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/glossary.h"
#include "app/logic/kit/components/math.h"
#include "app/logic/pages/chart/inspector.h"
#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/logic/pages/chart/inspector/catalog_list.h"
#include "app/logic/pages/chart/inspector/companion_picker.h"
#include "app/logic/pages/chart/inspector/indicator_docs.h"
#include "app/logic/pages/chart/inspector/indicator_picker.h"
#include "app/logic/pages/chart/inspector/parameter_fields.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app {
namespace {
namespace indicator_picker_test {

using core::IndicatorKind;
using core::IndicatorTarget;
using inspector::Indicators;
using reactive::create_signal;

class IndicatorPicker : public ::testing::Test {
 protected:
  // A child of the root, so that TearDown can dispose this test's reactive state without disposing
  // the root itself.
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }
  // Forwards the body into the fixture's scope, which ties the signals it creates to what TearDown
  // disposes.
  template <class F>
  void run(F&& f) {
    scope.run(std::forward<F>(f));
  }
  // Holds the root until SetUp replaces it, so TearDown works on the child and not on the root.
  reactive::Scope scope = reactive::Scope::root();
};

// Searches the catalog by kind and builds the instance with that entry's own default target. A
// kind without an entry gives a value-initialised instance instead of a failure, which a caller
// would notice as empty params.
core::IndicatorInstance defaults(IndicatorKind kind) {
  for (const auto& e : inspector::indicator_catalog())
    if (e.kind == kind) return inspector::default_indicator(kind, e.default_target);
  return {};
}

// Flattens the groups into one list, a heading with a colon followed by that group's
// abbreviations. One comparison then checks group order, entry order and that no empty heading is
// left: a Momentum group holding RSI becomes "Momentum:", "RSI".
std::vector<std::string> shown(const std::vector<inspector::CatalogGroupBlock>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) {
    out.emplace_back(std::string(inspector::group_name(g.group)) + ":");
    for (const auto& e : g.entries) out.emplace_back(e.abbreviation);
  }
  return out;
}

TEST_F(IndicatorPicker, TheCatalogHoldsEveryKindWithItsGroupTargetAndDefaults) {
  const auto catalog = inspector::indicator_catalog();
  ASSERT_EQ(catalog.size(), 12u);
  // Position equals the numeric value of the kind, so entry 4 has kind 4. The fixed indexes below
  // and the documentation loop from 0 to 11 rest on the same numbering.
  for (size_t i = 0; i < catalog.size(); ++i) EXPECT_EQ(static_cast<size_t>(catalog[i].kind), i);
  EXPECT_EQ(catalog[10].group, inspector::IndicatorGroup::Volatility);  // Drawdown
  EXPECT_EQ(catalog[11].group, inspector::IndicatorGroup::Momentum);    // Corr
  EXPECT_EQ(catalog[6].default_target, IndicatorTarget::Main);          // BB
  EXPECT_EQ(catalog[4].default_target, IndicatorTarget::Separate);      // RSI

  // For kinds without parameters the stored defaults and the field specifications must both be
  // empty, or the two would disagree about what can be edited.
  for (IndicatorKind k : {IndicatorKind::Vwap, IndicatorKind::Obv, IndicatorKind::Drawdown}) {
    EXPECT_TRUE(defaults(k).params.empty());
    EXPECT_TRUE(inspector::param_specs(k).empty());
  }
  const core::IndicatorInstance corr = defaults(IndicatorKind::RollingCorrelation);
  EXPECT_EQ(corr.params, (inspector::Params{{"window", "30"}}));
  // Two separately built defaults count as the same indicator, which is the condition under which
  // a second add is refused.
  EXPECT_TRUE(inspector::same_indicator(corr, defaults(IndicatorKind::RollingCorrelation)));
  EXPECT_FALSE(corr.style.color);
  EXPECT_EQ(corr.style.width, 1.5);
  EXPECT_TRUE(corr.style.visible);
  // The defaults hold a window and no companion, so the lookup falls back to the benchmark passed
  // in.
  EXPECT_EQ(inspector::companion_symbol(corr.params, "SPY"), "SPY");
}

TEST_F(IndicatorPicker, TheFilterNarrowsTheGroupedCatalog) {
  EXPECT_EQ(
      shown(inspector::catalog_groups("")),
      (std::vector<std::string>{"Trend:", "SMA", "EMA", "WMA", "VWAP", "Momentum:", "RSI", "MACD", "Corr",
                                "Volatility:", "BB", "ATR", "Drawdown", "Volume:", "VolMA", "OBV"}));
  // BB has no "vol" in its abbreviation, so the match looks at more than that text. Momentum has
  // no match and loses its heading as well.
  EXPECT_EQ(shown(inspector::catalog_groups("vol")),
            (std::vector<std::string>{"Trend:", "VWAP", "Volatility:", "BB", "ATR", "Drawdown",
                                      "Volume:", "VolMA", "OBV"}));
  // No match gives no groups at all, not a row of empty headings.
  EXPECT_TRUE(inspector::catalog_groups("zzz").empty());
  EXPECT_EQ(shown(inspector::catalog_groups("RSI")), shown(inspector::catalog_groups("rsi")));
  EXPECT_EQ(shown(inspector::catalog_groups("rsi")), (std::vector<std::string>{"Momentum:", "RSI"}));
  // Not trimmed: a leading blank must be in the text.
  EXPECT_TRUE(inspector::catalog_groups(" rsi").empty());
  // MACD's name starts with "Moving": no blank before it.
  EXPECT_EQ(shown(inspector::catalog_groups(" moving")),
            (std::vector<std::string>{"Trend:", "SMA", "EMA", "WMA", "Volume:", "VolMA"}));
}

// Supplies the scope and the fake scheduler; the test below relies on fire running one queued
// callback at a time, oldest first.
class IndicatorPickerTimed : public testing::UiContextTest {};

// A refused add highlights the row that is already there, and a timer clears it only if the row it
// was armed for is still the highlighted one. Two Sma refusals queue two timers for row 1; the
// first clears it. The Rsi refusal then highlights row 0 and queues a third, so the second timer
// finds 0 and leaves it, and the third clears it.
TEST_F(IndicatorPickerTimed, AnIdenticalAddHighlightsTheRowForItsOwnTime) {
  scope.run([&] {
    auto list = create_signal(Indicators{});
    auto highlighted = create_signal(std::optional<size_t>());
    auto docs = create_signal(state::kNoDocumentation);
    // The signals are shared handles, so what the context changes is seen through the local names.
    // The false is the disabled flag, switched on near the end.
    inspector::CatalogRowContext c{list, highlighted, docs, false, scheduler};

    // Both are new, so they are appended as rows 0 and 1 and no timer is armed.
    inspector::add_catalog_indicator(c, IndicatorKind::Rsi, IndicatorTarget::Separate);
    inspector::add_catalog_indicator(c, IndicatorKind::Sma, IndicatorTarget::Main);
    ASSERT_EQ(list.get_untracked().size(), 2u);
    EXPECT_TRUE(scheduler->pending.empty());
    // A different style is still the same indicator.
    list.update([](Indicators& l) { l[1].style.visible = false; });
    inspector::add_catalog_indicator(c, IndicatorKind::Sma, IndicatorTarget::Main);
    EXPECT_EQ(list.get_untracked().size(), 2u);
    EXPECT_EQ(highlighted.get_untracked(), 1u);
    ASSERT_EQ(scheduler->pending.size(), 1u);
    EXPECT_EQ(scheduler->pending[0].delay, std::chrono::milliseconds(700));
    // A third click inside the 0.7 s arms a second timer; the first still clears the row.
    inspector::add_catalog_indicator(c, IndicatorKind::Sma, IndicatorTarget::Main);
    ASSERT_EQ(scheduler->pending.size(), 2u);
    scheduler->fire();
    EXPECT_FALSE(highlighted.get_untracked());
    // A later refusal of another row outlives the earlier timer.
    inspector::add_catalog_indicator(c, IndicatorKind::Rsi, IndicatorTarget::Separate);
    EXPECT_EQ(highlighted.get_untracked(), 0u);
    scheduler->fire();  // the second Sma timer: holds 0, not 1
    EXPECT_EQ(highlighted.get_untracked(), 0u);
    scheduler->fire();
    EXPECT_FALSE(highlighted.get_untracked());

    // An RSI with an edited period is another indicator.
    list.update([](Indicators& l) { l[0].params["period"] = "21"; });
    inspector::add_catalog_indicator(c, IndicatorKind::Rsi, IndicatorTarget::Separate);
    ASSERT_EQ(list.get_untracked().size(), 3u);
    // The added row takes the catalog's 14; the 21 edited into the other row is not carried over.
    EXPECT_EQ(list.get_untracked()[2].params.at("period"), "14");

    // Disabled: the row adds nothing, the info button still opens the documentation.
    c.disabled = true;
    inspector::add_catalog_indicator(c, IndicatorKind::Ema, IndicatorTarget::Main);
    EXPECT_EQ(list.get_untracked().size(), 3u);
    inspector::open_documentation(docs, IndicatorKind::Macd);
    // The signal stores the kind as a number, 5 for Macd, which leaves room for the value that
    // means no documentation.
    EXPECT_EQ(docs.get_untracked(), 5);
  });
}

TEST_F(IndicatorPicker, ParameterTextsAreCheckedAndCommitted) {
  // One whole-number field and one decimal field, to go through both ways of parsing. The cases
  // keep pointers to these locals, so they must outlive the table.
  const inspector::IndicatorParamSpec window = inspector::param_specs(IndicatorKind::Sma)[0];
  const inspector::IndicatorParamSpec std_dev = inspector::param_specs(IndicatorKind::BollingerBands)[1];
  struct Case {
    const inspector::IndicatorParamSpec* spec;
    const char* typed;
    const char* result;  // the stored text, or the message
    bool ok;
  };
  // Whole numbers are stored normalised: "+007" becomes "7". Decimals keep their text, so "2.50"
  // stays "2.50". Text that does not parse gets the message about the kind of number, and text
  // that parses but lies outside the limits gets the range message: "1e1" is 10, above 5, and
  // "inf" and "NaN" parse as well. 4294967296 is 2 to the power 32 and gets the whole-number
  // message, not the range one.
  const Case cases[] = {
      {&window, " 50 ", "50", true},
      {&window, "+20", "20", true},
      {&window, "+007", "7", true},
      {&window, "-5", "Window must be a whole number", false},
      {&window, "2.5", "Window must be a whole number", false},
      {&window, "", "Window must be a whole number", false},
      {&window, "+", "Window must be a whole number", false},
      {&window, "4294967296", "Window must be a whole number", false},
      {&window, "1", "Window must be between 2 and 500", false},
      {&window, "501", "Window must be between 2 and 500", false},
      {&std_dev, "2.50", "2.50", true},
      {&std_dev, "0.5", "0.5", true},
      {&std_dev, "1e1", "Std dev must be between 0.5 and 5", false},
      {&std_dev, "inf", "Std dev must be between 0.5 and 5", false},
      {&std_dev, "NaN", "Std dev must be between 0.5 and 5", false},
      {&std_dev, "abc", "Std dev must be a number", false},
      {&std_dev, "0x2", "Std dev must be a number", false},
      {&std_dev, "", "Std dev must be a number", false},
  };
  for (const Case& c : cases) {
    const inspector::ParamCheck got = inspector::check_parameter(*c.spec, c.typed);
    if (c.ok) {
      // The alternative is asserted before it is read, because std::get on the wrong one throws
      // and would hide which text failed.
      ASSERT_TRUE(std::holds_alternative<std::string>(got)) << c.typed;
      EXPECT_EQ(std::get<std::string>(got), c.result) << c.typed;
    } else {
      ASSERT_TRUE(std::holds_alternative<inspector::ParamError>(got)) << c.typed;
      EXPECT_EQ(std::get<inspector::ParamError>(got).message, c.result) << c.typed;
    }
  }

  run([&] {
    // Both rows start with window 20 and the second is then set to 50, so that typing 50 into the
    // first makes a duplicate.
    auto list = create_signal(Indicators{defaults(IndicatorKind::Sma), defaults(IndicatorKind::Sma)});
    list.update([](Indicators& l) { l[1].params["window"] = "50"; });
    auto text = create_signal(std::string(" 30 "));
    auto error = create_signal(std::optional<std::string>());
    inspector::CommitContext c{window, text, list, 0, error};
    // A successful commit writes the trimmed text to the list and also back into the field.
    inspector::commit_parameter(c);
    EXPECT_EQ(list.get_untracked()[0].params.at("window"), "30");
    EXPECT_EQ(text.get_untracked(), "30");
    EXPECT_FALSE(error.get_untracked());
    // Identical to the other SMA: refused, both unchanged, the typed text kept.
    text.set("50");
    inspector::commit_parameter(c);
    EXPECT_EQ(error.get_untracked(), "an identical indicator already exists");
    EXPECT_EQ(list.get_untracked()[0].params.at("window"), "30");
    EXPECT_EQ(text.get_untracked(), "50");
    text.set("abc");
    inspector::commit_parameter(c);
    EXPECT_EQ(error.get_untracked(), "Window must be a whole number");
    // Removed elsewhere meanwhile.
    text.set("40");
    // The two rows sit at 0 and 1, so position 2 lies past the end; the commit must report that
    // without indexing the list or appending to it.
    c.position = 2;
    inspector::commit_parameter(c);
    EXPECT_EQ(error.get_untracked(), "indicator no longer exists");
    EXPECT_EQ(list.get_untracked().size(), 2u);
  });
}

// The one name the legend, the panel, the picker and the objects list all show.
TEST_F(IndicatorPicker, TheOneNameListsTheValuesInFieldOrder) {
  core::IndicatorInstance corr = defaults(IndicatorKind::RollingCorrelation);
  corr.params["against"] = "SPY";
  core::IndicatorInstance blank = defaults(IndicatorKind::Sma);
  blank.params["window"] = "  ";
  // RSI's own field is called period, so window is a key this kind has no field for, and it must
  // not reach the name.
  core::IndicatorInstance extra = defaults(IndicatorKind::Rsi);
  extra.params["window"] = "9";
  core::IndicatorInstance padded = defaults(IndicatorKind::BollingerBands);
  padded.params["num_std"] = " 2.5 ";
  struct Case {
    core::IndicatorInstance instance;
    const char* name;
  };
  // A name is the abbreviation plus the values in field order, trimmed. An empty or blank value is
  // replaced by the field's default, while the companion has none to show and is left out:
  // Corr(30) against Corr(30,SPY).
  const Case cases[] = {
      {defaults(IndicatorKind::Sma), "SMA(20)"},
      {defaults(IndicatorKind::Rsi), "RSI(14)"},
      {defaults(IndicatorKind::Macd), "MACD(12,26,9)"},  // fast, slow, signal: not key order
      {defaults(IndicatorKind::BollingerBands), "BB(20,2)"},
      {padded, "BB(20,2.5)"},
      {defaults(IndicatorKind::RollingCorrelation), "Corr(30)"},
      {corr, "Corr(30,SPY)"},
      {defaults(IndicatorKind::Vwap), "VWAP"},
      {blank, "SMA(20)"},  // computed with its default
      {core::IndicatorInstance{IndicatorKind::Macd, {}, {}, IndicatorTarget::Separate}, "MACD(12,26,9)"},
      {extra, "RSI(14)"},
  };
  for (const Case& c : cases) EXPECT_EQ(inspector::indicator_name(c.instance), c.name);
}

TEST_F(IndicatorPicker, RowsAndTheCompanionPickerEditTheListByPosition) {
  run([] {
    core::IndicatorInstance corr = defaults(IndicatorKind::RollingCorrelation);
    auto list = create_signal(Indicators{defaults(IndicatorKind::Sma), corr, defaults(IndicatorKind::Rsi)});
    EXPECT_TRUE(inspector::row_visible(list, 0));
    // Position 9 is past the three rows and reads as visible, so asking about a row that has just
    // gone does not fail.
    EXPECT_TRUE(inspector::row_visible(list, 9));
    inspector::toggle_edited_visibility(list, 0);
    EXPECT_FALSE(inspector::row_visible(list, 0));
    // A hidden row's swatch drops to alpha 90, while the visible one stays at 255.
    EXPECT_EQ(inspector::swatch_color(list.get_untracked()[0]).a, 90);
    EXPECT_EQ(inspector::swatch_color(list.get_untracked()[1]).a, 255);

    // The gear: one open editor at a time.
    auto rows = create_signal(inspector::ParamRows{});
    // Opening 2 while 0 is open moves the editor to 2; toggling 2 again closes it, and 0 does not
    // come back.
    inspector::toggle_param_row(rows, 0);
    inspector::toggle_param_row(rows, 2);
    EXPECT_EQ(inspector::open_param_row(rows.get_untracked()), 2u);
    inspector::toggle_param_row(rows, 2);
    EXPECT_FALSE(inspector::open_param_row(rows.get_untracked()));

    const std::vector<std::string> candidates{"AAPL", "SPY", "MSFT"};
    // The benchmark leads with its own label and is dropped from the candidates, so three
    // candidates that include it give three options, not four.
    const auto options = inspector::companion_options("SPY", candidates);
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0], (components::SelectOption{"SPY", "SPY (benchmark)"}));
    EXPECT_EQ(options[1].value, "AAPL");
    EXPECT_EQ(options[2].value, "MSFT");
    EXPECT_EQ(inspector::companion_options("SPY", {}).size(), 1u);
    // Closed, a value among no option shows the first option's label.
    EXPECT_EQ(components::current_label(options, "QQQ").label, "SPY (benchmark)");

    auto input = create_signal(std::string(" qqq "));
    // With the last argument false nothing is submitted, and the typed text is still there for the
    // next call. With true it is trimmed and upper-cased, stored, and the field emptied.
    EXPECT_FALSE(inspector::companion_ticker_submit(input, list, 1, false));
    EXPECT_TRUE(inspector::companion_ticker_submit(input, list, 1, true));
    EXPECT_EQ(list.get_untracked()[1].params.at("against"), "QQQ");
    EXPECT_EQ(input.get_untracked(), "");
    input.set("   ");
    // Blank text still counts as handled, but stores nothing and stays in the field.
    EXPECT_TRUE(inspector::companion_ticker_submit(input, list, 1, true));
    EXPECT_EQ(input.get_untracked(), "   ");
    // Gone meanwhile: the list stays, the field still empties.
    input.set("dia");
    EXPECT_TRUE(inspector::companion_ticker_submit(input, list, 7, true));
    EXPECT_EQ(input.get_untracked(), "");
    EXPECT_EQ(list.get_untracked()[1].params.at("against"), "QQQ");

    // The Active list's record follows all three inputs.
    auto labels = create_signal(std::vector<std::string>{"MSFT"});
    auto benchmark = create_signal(std::string("SPY"));
    const inspector::PickerInputs in = inspector::picker_inputs(list, labels, benchmark);
    EXPECT_EQ(in.indicators.size(), 3u);
    EXPECT_EQ(in.companion_labels, labels.get_untracked());
    EXPECT_EQ(in.benchmark, "SPY");
  });
}

TEST_F(IndicatorPicker, EveryDocumentationEntryIsCompleteAndItsTermsAndFormulasResolve) {
  // 12 is one past the last kind. The overload taking a number answers such values with a null
  // pointer, whereas the one taking a kind returns a reference.
  EXPECT_EQ(inspector::indicator_doc(uint8_t{12}), nullptr);
  EXPECT_EQ(inspector::indicator_doc(state::kNoDocumentation), nullptr);
  using Kind = components::RichSpan::Kind;
  // Shared by the concept and the later sections. Term runs must be found in the glossary and Math
  // runs must parse; other runs are only counted.
  const auto check_runs = [](std::span<const inspector::DocRun> runs, const std::string& where) {
    EXPECT_GE(runs.size(), 1u) << where;
    EXPECT_LE(runs.size(), 7u) << where;
    for (const inspector::DocRun& r : runs) {
      if (r.kind == Kind::Term) {
        EXPECT_NE(components::glossary_lookup(r.text), nullptr) << where << " " << r.text;
      }
      if (r.kind == Kind::Math) {
        EXPECT_TRUE(components::parse_formula(r.text)) << where << " " << r.text;
      }
    }
  };
  for (uint8_t k = 0; k < 12; ++k) {
    const inspector::IndicatorDoc* doc = inspector::indicator_doc(k);
    ASSERT_NE(doc, nullptr);
    const std::string where(doc->title);
    EXPECT_GE(doc->formula.size(), 2u) << where;
    EXPECT_LE(doc->formula.size(), 5u) << where;
    for (std::string_view line : doc->formula)
      EXPECT_TRUE(components::parse_formula(line)) << where << " " << line;
    check_runs(doc->concept_runs, where);
    for (const auto& section : inspector::later_sections(*doc)) check_runs(section.runs, where);
  }
  // Drawdown opens on an empty run: no word, so no gap before the term.
  const inspector::IndicatorDoc& dd = inspector::indicator_doc(IndicatorKind::Drawdown);
  ASSERT_GE(dd.concept_runs.size(), 2u);
  EXPECT_TRUE(components::split_words(dd.concept_runs[0].text).empty());
  EXPECT_EQ(dd.concept_runs[1].kind, Kind::Term);
  // Run counts per section, as the card lays them out (Ema and Bollinger Bands).
  const inspector::IndicatorDoc& ema = inspector::indicator_doc(IndicatorKind::Ema);
  EXPECT_EQ(ema.parameters.size(), 7u);
  EXPECT_EQ(ema.parameters[5].kind, Kind::Math);
  EXPECT_EQ(inspector::indicator_doc(IndicatorKind::BollingerBands).measures.size(), 5u);

  run([] {
    auto kind = create_signal(state::kNoDocumentation);
    auto open = create_signal(false);
    // The two signals follow each other both ways. Closing has to reset the kind, or asking for 5
    // again would set the value already held and could leave the card shut.
    inspector::install_docs_open_sync(kind, open);
    kind.set(5);
    EXPECT_TRUE(open.get_untracked());
    // Escape or the backdrop clear the flag, and with it the kind.
    open.set(false);
    EXPECT_EQ(kind.get_untracked(), state::kNoDocumentation);
    EXPECT_FALSE(open.get_untracked());
    // The same kind asked for again opens it again.
    kind.set(5);
    EXPECT_TRUE(open.get_untracked());
    // 0 is a real kind, not the empty value, so changing from 5 to 0 keeps the card open.
    kind.set(0);
    EXPECT_TRUE(open.get_untracked());
    inspector::close_documentation(kind);
    EXPECT_FALSE(open.get_untracked());
    EXPECT_EQ(kind.get_untracked(), state::kNoDocumentation);
  });
}

}  // namespace indicator_picker_test
}  // namespace
}  // namespace vek::app
