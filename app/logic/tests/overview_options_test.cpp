// The overview cards' option table and what the option panels write beyond the widget's
// own options: number settings in user.toml, the symbol entry's keys, select labels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/overview_grid/options.h"
#include "app/logic/support/config/config.h"
#include "app/logic/tests/overview_fixture.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/catalog/catalog.h"
#include "core/config/readers.h"

namespace vek::app::overview_grid::options {
namespace {

using catalog::CardOptionKind;
using components::EventFlow;
using core::json::Value;

// Pins the overview cards' option catalogue to fixed expectations, then drives the number-setting
// and symbol-entry handlers through live signals and a temporary directory. A number test writes
// user.toml, builds a field whose config signal is loaded from it, commits, and compares the
// signals, the file and the toasts. Without a writer attached the file is already changed when the
// commit returns; with the held queues, the posted work has to run before the answers do. Toasts
// are collected outside the fixture, so the number tests drain them first to start from an empty
// list. The symbol tests send key presses to an entry and read back its highlight and chosen list.
std::string keys_of(std::string_view kind) {
  std::string out;
  for (const auto& o : catalog::card_by_id(kind)->options)
    out += (out.empty() ? "" : " ") + std::string(o.key);
  return out;
}

// Both position and content are compared, so moving a card or an option in the catalogue fails
// here just as adding one does. The keys are joined with single spaces into one string, which
// makes a failure show the whole panel at once.
TEST(OverviewOptionTable, EveryKindsOptionsInPanelOrder) {
  const std::pair<const char*, const char*> expected[] = {
      {"performance", "mode range style benchmark"},
      {"allocation", "dim chart accounts legend excash"},
      {"holdings", "mode"},
      {"metric", "metric spark"},
      {"risk", "period stats _risk_constants_heading risk_free_rate var_confidence sortino_target"},
      {"income", "horizon types"},
      {"activity", "types"},
      {"market", "symbols spark"},
      {"tags", "sort show"},
  };
  // This has to stop the test on a mismatch: the loop indexes the catalogue by the expected
  // table's length, and a shorter catalogue would be read past its end.
  ASSERT_EQ(catalog::cards().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(catalog::cards()[i].id, expected[i].first);
    EXPECT_EQ(keys_of(expected[i].first), expected[i].second);
  }
}

// What each option kind promises: a default of the right form in the widget for the kinds
// stored there (and only for those), a choice value as a Select's default, a
// configuration key for those kept in user.toml.
TEST(OverviewOptionTable, DefaultsMatchTheKindsOfEveryOption) {
  // Two switches handle an option. The first deals with kinds that have no default in the widget
  // and moves on to the next option; the second checks the form of the default for the kinds that
  // do.
  for (const catalog::CardSpec& card : catalog::cards()) {
    const auto defaults = catalog::default_card_options(card.id);
    std::set<std::string> stored;
    for (const catalog::CardOptionSpec& o : card.options) {
      const std::string where = std::string(card.id) + "." + std::string(o.key);
      EXPECT_FALSE(o.label.empty()) << where;
      const auto d = defaults.find(std::string(o.key));
      // The continue statements act on the option loop, not on the switch, so headings and
      // configuration-backed options never enter the stored set. The remaining kinds break out and
      // go on to the lookup of their default.
      switch (o.kind) {
        case CardOptionKind::Heading:
          EXPECT_TRUE(o.key.starts_with("_")) << where;
          EXPECT_EQ(d, defaults.end()) << where;
          continue;
        case CardOptionKind::Number:
        case CardOptionKind::ConfigSelect:
          EXPECT_TRUE(o.config_key.starts_with("performance.")) << where;
          EXPECT_EQ(d, defaults.end()) << where << " lives in the configuration";
          continue;
        default: break;
      }
      stored.insert(std::string(o.key));
      // A missing default has to end the test here, since the iterator is dereferenced next.
      ASSERT_NE(d, defaults.end()) << where;
      const Value& v = d->second;
      switch (o.kind) {
        case CardOptionKind::Select: {
          ASSERT_EQ(v.kind, Value::Kind::String) << where;
          // With no choices to search, the membership check would fail for whatever the default
          // is, so just the string form is checked.
          if (o.choices.empty()) break;  // the metric chooser
          bool listed = false;
          for (const auto& c : o.choices) listed = listed || c.value == v.text;
          EXPECT_TRUE(listed) << where << " = " << v.text;
          break;
        }
        case CardOptionKind::Toggle: EXPECT_EQ(v.kind, Value::Kind::Bool) << where; break;
        case CardOptionKind::MultiSelect:
          ASSERT_EQ(v.kind, Value::Kind::Array) << where;
          // An empty default selection passes, as the loop then has nothing to reject; a value
          // outside the choices fails and is named in the message.
          for (const Value& item : v.items) {
            bool listed = false;
            for (const auto& c : o.choices) listed = listed || c.value == item.text;
            EXPECT_TRUE(listed) << where << " holds " << item.text;
          }
          break;
        // No choice list is consulted for these two kinds, so the array form is all that is
        // checked.
        case CardOptionKind::Symbols:
        case CardOptionKind::Accounts: EXPECT_EQ(v.kind, Value::Kind::Array) << where; break;
        default: break;
      }
    }
    // The loop above has shown that stored options have defaults; comparing the key sets adds the
    // other direction, a default that no option accounts for. Sets hide repeats, so a key listed
    // twice would show up in the panel order test instead.
    std::set<std::string> default_keys;
    for (const auto& [key, value] : defaults) default_keys.insert(key);
    EXPECT_EQ(stored, default_keys) << card.id;
  }
}

TEST(OverviewOptionTable, TheRiskCardsConstantsAndTheMetricChooser) {
  const auto* rate = catalog::card_option("risk", "risk_free_rate");
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->kind, CardOptionKind::Number);
  EXPECT_EQ(rate->config_key, "performance.risk_free_rate");
  EXPECT_EQ(rate->placeholder, "0.0000") << "the rate in effect while none is set";
  EXPECT_EQ(rate->decimals, 4);
  // This flag decides what a blank entry means. The commit tests below pass the same values by
  // hand: a blank risk-free rate is refused, while a blank Sortino target removes its key.
  EXPECT_FALSE(rate->clearable);
  const auto* target = catalog::card_option("risk", "sortino_target");
  EXPECT_TRUE(target->clearable);
  EXPECT_EQ(target->placeholder, "risk-free rate");
  const auto* confidence = catalog::card_option("risk", "var_confidence");
  EXPECT_EQ(confidence->kind, CardOptionKind::ConfigSelect);
  EXPECT_TRUE(confidence->numeric);
  EXPECT_EQ(confidence->choices.size(), 3u);
  EXPECT_EQ(catalog::card_option("risk", "_risk_constants_heading")->label,
            "Constants (shared with Settings > Performance)");
  EXPECT_EQ(catalog::card_option("risk", "stats")->choices.size(), 10u);
  const auto* metric = catalog::card_option("metric", "metric");
  EXPECT_EQ(metric->kind, CardOptionKind::Select);
  EXPECT_TRUE(metric->choices.empty()) << "the chooser lists the overview metrics";
  // The enumerator's number itself is fixed here, so adding or moving a kind ahead of Accounts
  // changes the result even though code using the names still compiles.
  EXPECT_EQ(static_cast<int>(catalog::card_option("allocation", "accounts")->kind), 7);
  // Lookups are case-sensitive for both the card id and the option key, and a miss gives a null
  // pointer.
  EXPECT_EQ(catalog::card_option("Risk", "period"), nullptr);
  EXPECT_EQ(catalog::card_option("risk", "Period"), nullptr);
}

// --- number settings ----------------------------------------------------------------------

class OverviewNumberSetting : public ::testing::Test {
 protected:
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }

  // Returns the raw text so tests can compare the file exactly, including key order and line
  // breaks. If the file doesn't exist the result is an empty string.
  std::string user_toml() const {
    std::ifstream in(dir / "user.toml");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call reads it. Opening it this way also discards the previous content.
  void put_user_toml(std::string_view text) const { std::ofstream(dir / "user.toml") << text; }

  // The config signal is loaded from disk while the field is built, so put_user_toml has to come
  // first for the window's copy to hold the file's values. The accepted text is not derived from
  // the file; the caller has to pass one that agrees with it. The label follows the clearable
  // flag, not the key, and the toast texts depend on it.
  NumberSettingField field(std::string_view key, bool clearable, std::string text, std::string accepted) {
    return scope.run([&] {
      return NumberSettingField{std::string(key),
                                clearable ? "Sortino target" : "Risk-free rate",
                                reactive::create_signal(std::move(text)),
                                reactive::create_signal(config::load_or_empty(dir.path())),
                                reactive::create_signal(std::move(accepted)),
                                4,
                                clearable,
                                dir.path()};
    });
  }

  // A risk-free rate field whose writes and answers wait in `posted` and `answers`, as the
  // window's config writer holds them, until `run` lets them go.
  NumberSettingField held_field() {
    // Starts with 0.05 typed but not committed, over an accepted value of 0.0400. Both lambdas
    // push into the fixture's own queues, so a commit leaves work there for the test to release.
    NumberSettingField f = field("performance.risk_free_rate", false, "0.05", "0.0400");
    f.post = [this](std::function<void()> work) { posted.push_back(std::move(work)); };
    f.answer = [this](std::function<void()> work) { answers.push_back(std::move(work)); };
    return f;
  }
  // Takes the whole batch out and leaves the queue empty before running anything. Work that queues
  // more work therefore can't disturb the loop, and what it adds waits for the next call.
  static void run(std::vector<std::function<void()>>& queue) {
    for (auto& work : std::exchange(queue, {})) work();
  }

  testing::TempDir dir;
  reactive::Scope scope;
  std::vector<std::function<void()>> posted, answers;
};

TEST_F(OverviewNumberSetting, CommitsOnlyFiniteNumbersAndOtherwiseKeepsWhatIsStored) {
  testing::drain_toasts();
  const std::string before = "[performance]\nrisk_free_rate = 0.04\nsortino_target = 0.02\n";
  struct Case {
    const char* typed;
    bool clearable;
    const char* shown;  // the field afterwards
    std::optional<double> stored;
    const char* toast_title;  // nullptr: none
    const char* toast_body;
  };
  // Blanks around the entry and one leading plus are accepted, so " +1.5e-2 " is read as 0.015 and
  // shown with four decimals as 0.0150. Refused entries put 0.0400 back: 1e999 is too large for a
  // double, nan and inf are not finite, and 0x10 is not taken as hexadecimal. The toast quotes the
  // trimmed text, so " inf" appears without its blank.
  const Case cases[] = {
      {"0.05", false, "0.0500", 0.05, nullptr, nullptr},
      {" +1.5e-2 ", false, "0.0150", 0.015, nullptr, nullptr},
      {"-0.25", false, "-0.2500", -0.25, nullptr, nullptr},
      {"abc", false, "0.0400", 0.04, "Invalid value",
       "\u201c"
       "abc"
       "\u201d isn't a number."},
      {"nan", false, "0.0400", 0.04, "Invalid value",
       "\u201c"
       "nan"
       "\u201d isn't a number."},
      {" inf", false, "0.0400", 0.04, "Invalid value",
       "\u201c"
       "inf"
       "\u201d isn't a number."},
      {"1e999", false, "0.0400", 0.04, "Invalid value",
       "\u201c"
       "1e999"
       "\u201d isn't a number."},
      {"0x10", false, "0.0400", 0.04, "Invalid value",
       "\u201c"
       "0x10"
       "\u201d isn't a number."},
      {"+-1", false, "0.0400", 0.04, "Invalid value",
       "\u201c"
       "+-1"
       "\u201d isn't a number."},
      {"  ", false, "0.0400", 0.04, "Invalid value", "Risk-free rate can't be blank."},
  };
  for (const Case& c : cases) {
    // Restored on each pass and before the field is built, so a value committed by one row can't
    // become the starting point of the next.
    put_user_toml(before);
    const NumberSettingField f = field("performance.risk_free_rate", c.clearable, c.typed, "0.0400");
    commit_number_setting(f);
    EXPECT_EQ(f.text.get_untracked(), c.shown) << c.typed;
    EXPECT_EQ(f.accepted.get_untracked(), c.shown) << c.typed;
    const auto on_disk =
        core::config::get_f64(config::load_or_empty(dir.path()), "performance.risk_free_rate");
    EXPECT_EQ(on_disk.get() ? std::optional<double>(*on_disk.get()) : std::nullopt, c.stored) << c.typed;
    const auto published = core::config::get_f64(f.config.get_untracked(), "performance.risk_free_rate");
    // This reads the signal, not the file, to show that both hold the same number. The
    // dereferences rely on each row having a stored value, which refused entries have too: they
    // keep 0.04.
    EXPECT_EQ(*published.get(), *c.stored) << c.typed << ": the window sees what is stored";
    EXPECT_NE(user_toml().find("sortino_target = 0.02"), std::string::npos) << "the other keys stay";
    const auto toasts = testing::drain_toasts();
    if (c.toast_title) {
      ASSERT_EQ(toasts.size(), 1u) << c.typed;
      EXPECT_EQ(toasts[0].kind, toast::ToastKind::Error);
      EXPECT_EQ(toasts[0].title, c.toast_title);
      EXPECT_EQ(toasts[0].body, c.toast_body);
      // Comparing the full text is stricter than comparing the value, as it also rules out a
      // rewrite that merely reformats the file.
      EXPECT_EQ(user_toml(), before) << c.typed << ": the file is untouched";
    } else {
      EXPECT_TRUE(toasts.empty()) << c.typed;
    }
  }
}

TEST_F(OverviewNumberSetting, ClearingRemovesTheKeyWhenAllowed) {
  testing::drain_toasts();
  put_user_toml("[performance]\nrisk_free_rate = 0.04\nsortino_target = 0.02\n");
  const NumberSettingField target = field("performance.sortino_target", true, "", "0.0200");
  commit_number_setting(target);
  // The exact text shows that one key was removed while the table header and the neighbouring key
  // stayed.
  EXPECT_EQ(user_toml(), "[performance]\nrisk_free_rate = 0.04\n");
  EXPECT_EQ(target.text.get_untracked(), "");
  EXPECT_EQ(target.accepted.get_untracked(), "");
  EXPECT_TRUE(core::config::get_f64(target.config.get_untracked(), "performance.sortino_target").missing());

  // The text is still blank and the key is already gone. Draining afterwards covers both commits,
  // so neither may raise a toast.
  commit_number_setting(target);
  EXPECT_TRUE(testing::drain_toasts().empty()) << "clearing an absent key succeeds";
  EXPECT_EQ(user_toml(), "[performance]\nrisk_free_rate = 0.04\n");
}

TEST_F(OverviewNumberSetting, AFailedWriteOrClearKeepsThePreviousValue) {
  testing::drain_toasts();
  // The missing closing bracket makes this invalid TOML, which makes saving and clearing both fail
  // without any change to file permissions.
  const std::string broken = "[performance\nrisk_free_rate = 0.04\n";
  put_user_toml(broken);
  const NumberSettingField rate = field("performance.risk_free_rate", false, "0.05", "0.0400");
  commit_number_setting(rate);
  EXPECT_EQ(rate.text.get_untracked(), "0.0400");
  const NumberSettingField target = field("performance.sortino_target", true, "", "0.0200");
  commit_number_setting(target);
  EXPECT_EQ(target.text.get_untracked(), "0.0200");
  EXPECT_EQ(target.accepted.get_untracked(), "0.0200");
  // The unreadable text has to survive exactly; saving over it with a fresh document would lose
  // whatever else the user had written there.
  EXPECT_EQ(user_toml(), broken);
  const auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0].title, "Couldn't save setting");
  EXPECT_EQ(toasts[0].body, "Risk-free rate kept its previous value.");
  EXPECT_EQ(toasts[1].title, "Couldn't clear setting");
  EXPECT_EQ(toasts[1].body, "Sortino target kept its previous value.");
}

// With the window's config writer the field and the window show the value at once, the file
// is written where the writer runs, in order, and each outcome lands back on the field: two
// failed commits in a row leave what the file holds.
TEST_F(OverviewNumberSetting, WritesRunWhereTheWriterRunsThemAndTheirOutcomesLandInOrder) {
  testing::drain_toasts();
  put_user_toml("[performance]\nrisk_free_rate = 0.04\n");
  NumberSettingField f = held_field();
  // Reads the window's configuration, which may run ahead of the file while writes are queued. It
  // dereferences the result, so the key must be present when it is called.
  const auto live = [&] {
    return *core::config::get_f64(f.config.get_untracked(), "performance.risk_free_rate").get();
  };

  commit_number_setting(f);
  EXPECT_EQ(f.text.get_untracked(), "0.0500");
  EXPECT_EQ(live(), 0.05) << "the window has it at once";
  f.text.set("0.06");
  commit_number_setting(f);
  EXPECT_EQ(user_toml(), "[performance]\nrisk_free_rate = 0.04\n")
      << "nothing written on the window's thread";
  // Two commits have been made, yet the accepted text still names the value from before them. It
  // moves when the answers run, unlike the shown text and the window's configuration, which
  // changed at the commit.
  EXPECT_EQ(f.accepted.get_untracked(), "0.0400");
  // The queued writes for 0.05 and 0.06 run in commit order, so the file ends at 0.06. In the
  // reverse order the older value would win.
  run(posted);
  EXPECT_NE(user_toml().find("risk_free_rate = 0.06"), std::string::npos) << "the last wins: " << user_toml();
  run(answers);
  EXPECT_EQ(f.accepted.get_untracked(), "0.0600");
  EXPECT_TRUE(testing::drain_toasts().empty());

  const std::string broken = "[performance\nrisk_free_rate = 0.04\n";
  put_user_toml(broken);
  // Both commits put their value in the window before either write fails. If the second failure
  // merely went back one step, the window would end on 0.07, which never reached the file; the
  // expected result is 0.06, the last value written.
  for (const char* typed : {"0.07", "0.08"}) {
    f.text.set(typed);
    commit_number_setting(f);
  }
  run(posted);
  run(answers);
  EXPECT_EQ(f.text.get_untracked(), "0.0600");
  EXPECT_EQ(live(), 0.06) << "the window is back on what was last written";
  const auto toasts = testing::drain_toasts();
  // Each failed commit reports its own toast; the two are not merged into one.
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0].title, "Couldn't save setting");
  EXPECT_EQ(toasts[1].body, "Risk-free rate kept its previous value.");
}

// A bad entry typed while the last commit's write is on the way puts that commit's value
// back, which the window already holds, not the one the file held before.
TEST_F(OverviewNumberSetting, ABadEntryBeforeTheWritesAnswerKeepsTheValueJustCommitted) {
  testing::drain_toasts();
  put_user_toml("[performance]\nrisk_free_rate = 0.04\n");
  const NumberSettingField f = held_field();
  commit_number_setting(f);
  // The write of 0.05 is still queued and the accepted text is still 0.0400, so falling back to
  // the accepted text would show a value older than the one the window already uses. The expected
  // text is 0.0500.
  f.text.set("abc");
  commit_number_setting(f);
  EXPECT_EQ(f.text.get_untracked(), "0.0500");
  run(posted);
  run(answers);
  EXPECT_EQ(f.text.get_untracked(), "0.0500");
  EXPECT_EQ(f.accepted.get_untracked(), "0.0500");
  EXPECT_NE(user_toml().find("risk_free_rate = 0.05"), std::string::npos) << user_toml();
  const auto toasts = testing::drain_toasts();
  // The single toast belongs to the refused entry; the delayed write of 0.05 succeeds silently.
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Invalid value");
}

TEST_F(OverviewNumberSetting, EnterAndLeavingTheFieldCommit) {
  testing::drain_toasts();
  // No user.toml is written beforehand, so the field starts from an empty configuration with a
  // blank accepted value, and the first commit has to create the file.
  const NumberSettingField f = field("performance.risk_free_rate", false, "0.03", "");
  keymap::KeyPress press;
  press.key = std::string("3");
  EXPECT_EQ(number_field_enter(press, f), EventFlow::Continue);
  EXPECT_EQ(f.accepted.get_untracked(), "") << "typing commits nothing";
  press.key = keymap::ToolkitKey::Enter;
  // Releasing Enter passes through without committing, so one press and release gives one commit,
  // made on the way down.
  press.kind = keymap::KeyEventKind::Up;
  EXPECT_EQ(number_field_enter(press, f), EventFlow::Continue);
  press.kind = keymap::KeyEventKind::Down;
  EXPECT_EQ(number_field_enter(press, f), EventFlow::Stop);
  EXPECT_EQ(f.accepted.get_untracked(), "0.0300");
  f.text.set("0.031");
  // Leaving the field commits like Enter does but lets the event carry on, whereas Enter stops it.
  EXPECT_EQ(number_field_blur(f), EventFlow::Continue);
  EXPECT_EQ(f.text.get_untracked(), "0.0310");
  // Reloading from disk shows that the blur was saved, not just displayed. The number is formatted
  // with the given four decimals, and an absent key gives an empty text.
  EXPECT_EQ(number_field_text(config::load_or_empty(dir.path()), "performance.risk_free_rate", 4), "0.0310");
  EXPECT_EQ(number_field_text(config::load_or_empty(dir.path()), "performance.sortino_target", 4), "");
  EXPECT_TRUE(testing::drain_toasts().empty());
}

// --- the symbol entry's keys ----------------------------------------------------------------

class OverviewSymbolKeys : public testing::OverviewStateTest {
 protected:
  // Suggestions are named H0, H1 and so on, so a chosen name tells which index was taken. The
  // entry targets the symbols option of widget m, which the Enter test puts in the layout first.
  ops::SymbolEntry entry(size_t hits, std::string query = "") {
    std::vector<std::string> symbols;
    for (size_t i = 0; i < hits; ++i) symbols.push_back("H" + std::to_string(i));
    return scope.run([&] {
      return ops::SymbolEntry{ops::set_widget_option_list(s, "m", "symbols"),
                              reactive::create_signal(std::vector<std::string>{}),
                              reactive::create_signal(std::move(query)), reactive::create_signal(size_t{0}),
                              reactive::create_signal(std::move(symbols))};
    });
  }
  static keymap::KeyPress key(keymap::ToolkitKey k) {
    keymap::KeyPress p;
    p.key = k;
    return p;
  }
};

TEST_F(OverviewSymbolKeys, ArrowsWrapThroughTheFirstSixSuggestions) {
  using keymap::ToolkitKey;
  // With nine suggestions, six take part, so index 5 is the last: down from 5 goes to 0 and up
  // from 0 goes to 5. Wrapping over all nine would give 6 and 8.
  const ops::SymbolEntry nine = entry(9);
  struct Step {
    ToolkitKey key;
    size_t from;
    size_t to;
  };
  for (const Step& step : {Step{ToolkitKey::ArrowDown, 5, 0}, Step{ToolkitKey::ArrowDown, 2, 3},
                           Step{ToolkitKey::ArrowUp, 0, 5}, Step{ToolkitKey::ArrowUp, 4, 3}}) {
    nine.highlighted.set(step.from);
    EXPECT_EQ(symbol_entry_keys(key(step.key), nine), EventFlow::Stop);
    EXPECT_EQ(nine.highlighted.get_untracked(), step.to) << step.from;
  }
  // Fewer than six suggestions wrap at their own count: with two, down from index 1 returns to 0.
  const ops::SymbolEntry two = entry(2);
  two.highlighted.set(1);
  symbol_entry_keys(key(ToolkitKey::ArrowDown), two);
  EXPECT_EQ(two.highlighted.get_untracked(), 0u);

  // The arrow is still consumed with an empty list, but the highlight must stay at 0; wrapping by
  // a plain remainder would divide by zero here.
  const ops::SymbolEntry none = entry(0);
  EXPECT_EQ(symbol_entry_keys(key(ToolkitKey::ArrowUp), none), EventFlow::Stop);
  EXPECT_EQ(none.highlighted.get_untracked(), 0u) << "nothing to move through";
  EXPECT_EQ(symbol_entry_keys(key(ToolkitKey::Escape), none), EventFlow::Continue);
  keymap::KeyPress letter;
  letter.key = std::string("a");
  EXPECT_EQ(symbol_entry_keys(letter, none), EventFlow::Continue);
}

TEST_F(OverviewSymbolKeys, EnterAddsTheHighlightedSuggestionOrAValidTypedSymbol) {
  set_layout({testing::widget("m", "market")});
  struct Case {
    size_t hits;
    size_t highlighted;
    const char* typed;
    std::vector<std::string> chosen;
  };
  // A highlighted suggestion wins over the typed text, so the first row adds H1 and not the query.
  // Typed text is trimmed, put in upper case and then checked: dots, carets, equals signs and
  // hyphens pass, while an inner blank, a slash, an empty text or eleven letters add nothing.
  const Case cases[] = {
      {3, 1, "ignored", {"H1"}},
      {0, 0, "brk.b", {"BRK.B"}},
      {0, 0, " ^vix ", {"^VIX"}},
      {0, 0, "es=f", {"ES=F"}},
      {0, 0, "btc-usd", {"BTC-USD"}},
      // A highlight left past the suggestions takes the typed text.
      {2, 4, "qqq", {"QQQ"}},
      {0, 0, "abcdefghijk", {}},
      {0, 0, "brk b", {}},
      {0, 0, "brk/b", {}},
      {0, 0, "", {}},
  };
  for (const Case& c : cases) {
    // A new entry for each row starts with an empty chosen list, so symbols added by earlier rows
    // can't show up in the comparison.
    const ops::SymbolEntry e = entry(c.hits, c.typed);
    e.highlighted.set(c.highlighted);
    // Enter is consumed even when the text is refused and nothing is added.
    EXPECT_EQ(symbol_entry_keys(key(keymap::ToolkitKey::Enter), e), EventFlow::Stop) << c.typed;
    EXPECT_EQ(e.chosen.get_untracked(), c.chosen) << c.typed;
  }
  // The two calls sit on both sides of the length limit: eleven letters fail and ten pass.
  EXPECT_FALSE(is_typed_symbol("ABCDEFGHIJK"));
  EXPECT_TRUE(is_typed_symbol("ABCDEFGHIJ"));
}

}  // namespace
}  // namespace vek::app::overview_grid::options
