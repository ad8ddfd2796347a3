/*
 * Checks how a settings draft tracks each bound key as a saved value and an edited one, while live
 * bindings also preview the edit in the page's configuration signal. A test creates a control's
 * signal, binds it with its starting value, changes it, and then looks at the draft, the user
 * layer of `live` and user.toml on disk. Saving turns written edits into saved values; discarding
 * sends saved values back to the controls and the preview. Bindings last as long as the scope they
 * were made in, while the draft outlives them, which is what the tests of rebuilt sections rely
 * on. The closing tests cover the number grammar without a draft.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/risk_inputs.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/settings_save.h"
#include "app/logic/tests/temp_dir.h"
#include "core/config/config.h"
#include "data/config/config_store.h"
#include "log/log.h"

namespace vek::app::settings {
namespace {

using core::config::ConfigValue;
using core::config::LayeredConfig;
using reactive::Signal;

// A draft and a live configuration in a scope of the test's, as one settings page holds them.
class DraftTest : public ::testing::Test {
 protected:
  // Both signals are made inside the test's scope, so TearDown ends them with their bindings.
  // `live` starts with empty layers and is not read from `dir`; a test that needs a stored value
  // puts it there itself.
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
    scope.run([&] {
      draft = create_draft();
      live = reactive::create_signal(LayeredConfig{});
    });
  }
  void TearDown() override { scope.dispose(); }

  // The signal belongs to the test's scope and not to a page's, so it can still be read after the
  // page is disposed. A text has to be passed as std::string, since a bare literal would make a
  // signal of const char*.
  template <class T>
  Signal<T> field(T initial) {
    return scope.run([&] { return reactive::create_signal(std::move(initial)); });
  }
  // A section page of its own, disposed as a rebuilt section's is.
  reactive::Scope page() { return scope.child(); }

  // Gives nothing for a key without a saved value, which is a different state from a key saved as
  // an empty or zero value.
  std::optional<ConfigValue> saved(const std::string& key) const { return edited_value(draft.saved, key); }
  std::optional<ConfigValue> edit(const std::string& key) const { return edited_value(draft.edits, key); }
  // Looks in the user layer alone, where previews are written, so a value from another layer does
  // not count. The pointer leads into the configuration `live` holds; use previewed_value for a
  // copy that must outlast the next change.
  const ConfigValue* previewed(std::string_view key) const {
    return live.with_untracked([&](const LayeredConfig& c) { return core::config::get_dotted(c.user, key); });
  }
  std::optional<ConfigValue> previewed_value(std::string_view key) const {
    const ConfigValue* v = previewed(key);
    return v ? std::optional<ConfigValue>(*v) : std::nullopt;
  }
  // Reads the folder again on each call, so it shows what a save really wrote and not what the
  // draft believes. The value is copied out because the layers end with the call.
  std::optional<ConfigValue> on_disk(std::string_view key) const {
    auto layers = data::config::read_layers(dir.path());
    EXPECT_TRUE(layers.ok());
    if (!layers.ok()) return std::nullopt;
    const ConfigValue* v = core::config::get_dotted(layers->user, key);
    return v ? std::optional<ConfigValue>(*v) : std::nullopt;
  }

  testing::TempDir dir;
  reactive::Scope scope;
  SettingsDraft draft;
  Signal<LayeredConfig> live;
};

TEST_F(DraftTest, BindingAndSavingUntouchedWritesNothingAndChangingBackIsClean) {
  auto on = field(true);
  auto name = field(std::string("Brokerage"));
  scope.run([&] {
    bind_switch(draft, on, true, "notifications.export");
    bind_text(draft, name, "Brokerage", "general.name");
  });
  // Binding records the starting value on both sides, saved and edited. The two are equal, so the
  // draft is clean, and each of the two bindings has raised the revision by one.
  EXPECT_EQ(saved("notifications.export"), ConfigValue(true));
  EXPECT_EQ(edit("notifications.export"), ConfigValue(true));
  EXPECT_FALSE(has_unsaved_changes(draft));
  EXPECT_EQ(draft.revision.get_untracked(), 2u);

  EXPECT_TRUE(save_into(draft, dir.path()).empty());
  // A clean draft must not even create the file, or opening and saving a page would pin fallbacks
  // as if they had been chosen.
  EXPECT_FALSE(std::filesystem::exists(dir / "user.toml"));

  on.set(false);
  EXPECT_TRUE(has_unsaved_changes(draft));
  on.set(true);
  // "Broker" makes the draft dirty for a moment; typing the last letters back makes it clean,
  // because the values are compared and not the number of edits.
  name.set("Broker");
  name.set("Brokerage");
  EXPECT_FALSE(has_unsaved_changes(draft));
  EXPECT_TRUE(save_into(draft, dir.path()).empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "user.toml"));
}

// Opening a section binds every control to the value it starts from, often a fallback for a
// key no file holds; the window goes on reading its own fallback until the person changes it.
TEST_F(DraftTest, BindingAndDiscardingUntouchedControlsLeaveTheLiveConfigurationAsItWas) {
  // The currency is the one key that `live` holds; the other four controls are bound to values
  // that stand nowhere in it.
  live.update([](LayeredConfig& c) {
    core::config::set_dotted(c.user, "general.base_currency", ConfigValue("EUR"));
  });
  const LayeredConfig before = live.get_untracked();
  auto grid = field(false);
  auto currency = field(std::string("EUR"));
  auto width = field(std::string("1.5"));
  auto keymaps = field(std::vector<std::string>{"default"});
  auto target = field(std::string("0.10"));
  scope.run([&] {
    bind_live_switch(draft, live, grid, false, "charts.show_grid");
    bind_live_text(draft, live, currency, "EUR", "general.base_currency");
    bind_live_number(draft, live, width, "1.5", "charts.drawings.default_width", 1, 1.5);
    bind_live_texts(draft, live, keymaps, {"default"}, "keymap");
    bind_live_optional_number(draft, live, target, "0.10", "allocation.targets.cash", 2);
  });
  // Comparing the whole configuration catches a binding that writes its fallback under any key,
  // not just the five bound here.
  EXPECT_EQ(live.get_untracked(), before);
  discard(draft, live);
  EXPECT_EQ(live.get_untracked(), before);

  // A change previews; changing back to the starting value previews that value, and a
  // discard puts the starting value back.
  grid.set(true);
  EXPECT_EQ(previewed_value("charts.show_grid"), ConfigValue(true));
  discard(draft, live);
  EXPECT_EQ(grid.get_untracked(), false);
  // The key now stays in the user layer as false, although it was absent at the start: the binding
  // gave it a saved value, and a discard after a change writes that value.
  EXPECT_EQ(previewed_value("charts.show_grid"), ConfigValue(false));
}

TEST_F(DraftTest, ValuesCompareByKindAndContent) {
  // Works on the draft directly, with no control bound, so the comparison is tested apart from
  // reading any text.
  remember_saved(draft, "charts.ratio", ConfigValue(1.5));
  remember_saved(draft, "charts.count", ConfigValue(1));
  record_edit(draft, "charts.ratio", ConfigValue(std::stod("1.50")));
  EXPECT_FALSE(has_unsaved_changes(draft)) << "the same number";
  record_edit(draft, "charts.count", ConfigValue(1.0));
  EXPECT_TRUE(has_unsaved_changes(draft)) << "an integer and a float differ";
  record_edit(draft, "charts.count", ConfigValue(1));
  EXPECT_FALSE(has_unsaved_changes(draft));
  record_edit(draft, "charts.unbound", ConfigValue(std::string("x")));
  EXPECT_TRUE(has_unsaved_changes(draft)) << "an edit without a saved value";
}

TEST_F(DraftTest, TheTrackedFormFollowsEditsAndTheUntrackedDoesNot) {
  auto on = field(true);
  scope.run([&] { bind_switch(draft, on, true, "notifications.export"); });
  int tracked_runs = 0, untracked_runs = 0;
  bool dirty = false;
  scope.run([&] {
    reactive::create_effect([&] {
      // An effect runs once when it is created, so the tracked one needs a second run to show that
      // it followed the edit. The untracked one must stay at its first run.
      ++tracked_runs;
      dirty = has_unsaved_changes_tracked(draft);
    });
    reactive::create_effect([&] {
      ++untracked_runs;
      (void)has_unsaved_changes(draft);
    });
  });
  on.set(false);
  EXPECT_TRUE(dirty);
  // A lower bound, since one edit may rightly run the effect more than once.
  EXPECT_GE(tracked_runs, 2);
  EXPECT_EQ(untracked_runs, 1);
}

TEST_F(DraftTest, AnInitialTextThatIsNoNumberHasNoSavedValueSoAnyNumberCountsAsChanged) {
  auto size = field(std::string("abc"));
  scope.run([&] { bind_integer_text(draft, size, "abc", "search.prefix_cache_size"); });
  // With neither a saved value nor an edit there is nothing to compare, so the draft is clean even
  // though the field shows text.
  EXPECT_EQ(saved("search.prefix_cache_size"), std::nullopt);
  EXPECT_EQ(edit("search.prefix_cache_size"), std::nullopt);
  EXPECT_FALSE(has_unsaved_changes(draft));

  size.set("5");
  EXPECT_EQ(edit("search.prefix_cache_size"), ConfigValue(5));
  EXPECT_TRUE(has_unsaved_changes(draft));
  // Not a number again: the edit goes, so Save writes no part of what was typed, as the
  // field's line says; a blank is no number either, white space around one is.
  size.set("5x");
  // Without the removal, the 5 recorded one keystroke earlier would be saved while the field reads
  // "5x".
  EXPECT_EQ(edit("search.prefix_cache_size"), std::nullopt);
  EXPECT_FALSE(has_unsaved_changes(draft));
  // The line depends on whether a value is saved: here there is none, so Save leaves the setting
  // alone, and after the save below it names the 5 it keeps.
  EXPECT_EQ(number_text_refusal(draft, "search.prefix_cache_size", NumberText::Whole, "5x"),
            "It is not a whole number; Save leaves this setting as it is");
  EXPECT_EQ(number_text_refusal(draft, "search.prefix_cache_size", NumberText::Whole, ""),
            "It needs a whole number; Save leaves this setting as it is");
  // The field trims before it parses: parse_whole_number itself refuses white space, as the
  // grammar table further down shows.
  size.set(" 7 ");
  EXPECT_EQ(edit("search.prefix_cache_size"), ConfigValue(7));
  EXPECT_EQ(number_text_refusal(draft, "search.prefix_cache_size", NumberText::Whole, " 7 "), std::nullopt);
  size.set("5");
  EXPECT_TRUE(save_into(draft, dir.path()).empty());
  // The save also makes 5 the saved value, which is why the draft is clean next and why a later
  // refusal can say what is kept.
  EXPECT_EQ(on_disk("search.prefix_cache_size"), ConfigValue(5));
  EXPECT_FALSE(has_unsaved_changes(draft));
  size.set("50,0");
  EXPECT_FALSE(has_unsaved_changes(draft)) << "the 50 typed on the way is not kept";
  EXPECT_EQ(number_text_refusal(draft, "search.prefix_cache_size", NumberText::Whole, "50,0"),
            "It is not a whole number; Save keeps 5");
  // Back to the saved value, so the discard below has no change of this field to deal with.
  size.set("5");

  // With nothing saved to go back to, Discard leaves the field as typed and forgets the edit.
  auto other = field(std::string("abc"));
  scope.run([&] { bind_integer_text(draft, other, "abc", "search.prefix_cache_ttl_sec"); });
  other.set("5");
  discard(draft, live);
  EXPECT_EQ(other.get_untracked(), "5");
  EXPECT_FALSE(has_unsaved_changes(draft));
}

// A cleared field is the default; a text that does not read is no value: the edit goes
// back to what is saved, as the line under the field says ("1,5" once saved the default in
// its place, and typing it left "1" recorded).
TEST_F(DraftTest, TheFallbackFormTakesItsFallbackOnlyForAClearedField) {
  auto confidence = field(std::string("0.90"));
  scope.run(
      [&] { bind_live_number(draft, live, confidence, "0.90", "performance.var_confidence", 2, 0.95); });
  // The saved value is the 0.90 the field starts from. The fallback of 0.95 is a separate
  // argument, and the cases below tell the two apart.
  EXPECT_EQ(saved("performance.var_confidence"), ConfigValue(0.90));
  EXPECT_EQ(previewed("performance.var_confidence"), nullptr) << "binding alone previews nothing";
  const auto refusal = [&](const std::string& text) {
    return number_text_refusal(draft, "performance.var_confidence", NumberText::Decimal, text, 2);
  };

  struct Case {
    const char* text;
    std::optional<double> recorded;  // none: no edit, Save keeps the saved value
    double previewed;
    std::optional<std::string> line;
  };
  // Blank text records the fallback 0.95. Text that does not read records nothing and previews the
  // saved 0.90 again. White space after a number does no harm, while "inf" and "NaN" are refused
  // like any other word.
  const std::vector<Case> cases = {
      {"", 0.95, 0.95, std::nullopt},
      {"  ", 0.95, 0.95, std::nullopt},
      {"0.5 ", 0.5, 0.5, std::nullopt},
      {"abc", std::nullopt, 0.90, "It is not a number; Save keeps 0.90"},
      {"1,5", std::nullopt, 0.90, "It is not a number; Save keeps 0.90"},
      {"inf", std::nullopt, 0.90, "It is not a number; Save keeps 0.90"},
      {"NaN", std::nullopt, 0.90, "It is not a number; Save keeps 0.90"},
  };
  for (const Case& c : cases) {
    // Puts an edit and a preview of 0.8 in place before each case, so a refused text has something
    // to take back. A preview left at 0.8 would then fail the check below.
    confidence.set("0.8");
    confidence.set(c.text);
    EXPECT_EQ(edit("performance.var_confidence"),
              c.recorded ? std::optional<ConfigValue>(ConfigValue(*c.recorded)) : std::nullopt)
        << c.text;
    EXPECT_EQ(previewed_value("performance.var_confidence"), ConfigValue(c.previewed)) << c.text;
    EXPECT_EQ(refusal(c.text), c.line) << c.text;
  }
  EXPECT_FALSE(has_unsaved_changes(draft)) << "a refused text leaves nothing to save";
  // Exponents are read too: 1e-2 is recorded as the number 0.01, not as its text.
  confidence.set("1e-2");
  EXPECT_EQ(edit("performance.var_confidence"), ConfigValue(0.01));

  // Discard writes the saved value back into the field, shown with its decimals, and the
  // live configuration.
  discard(draft, live);
  // The number 0.9 comes back as "0.90" because the binding was given two decimals.
  EXPECT_EQ(confidence.get_untracked(), "0.90");
  EXPECT_EQ(previewed_value("performance.var_confidence"), ConfigValue(0.90));
  EXPECT_FALSE(has_unsaved_changes(draft));
}

// A select's discard writes the saved value back as the select writes it, so the trigger
// reads the value in effect and not the first choice: 0.999 at two places read "1.00".
TEST_F(DraftTest, DiscardShowsASelectsNumberAsItsChoicesWriteIt) {
  struct Case {
    std::string_view key;
    double stored;
    const char* shown;
  };
  // The values need different numbers of decimals: 0.999 and 0.025 would be changed by rounding to
  // two places, while 0.1 has to come back as "0.10" to match its choice.
  const Case cases[] = {{kVarConfidenceKey, 0.999, "0.999"},
                        {kVarConfidenceKey, 0.975, "0.975"},
                        {kVarConfidenceKey, 0.95, "0.95"},
                        {kDriftThresholdKey, 0.025, "0.025"},
                        {kDriftThresholdKey, 0.1, "0.10"}};
  for (const Case& c : cases) {
    // A fresh settings window each time: the saved values are the ones it opens with.
    scope.run([&] { draft = create_draft(); });
    reactive::Scope section = page();
    live.update([&](LayeredConfig& l) { core::config::set_dotted(l.user, c.key, c.stored); });
    // The text and the choices are both taken from this one snapshot, as a section being built
    // would take them, so the starting text is one of the choices.
    const LayeredConfig at_open = live.get_untracked();
    const bool confidence = c.key == kVarConfidenceKey;
    const std::string text = confidence ? var_confidence_text(at_open) : drift_threshold_text(at_open);
    const std::vector<SelectOption> options =
        confidence ? confidence_options(at_open) : drift_threshold_options(at_open);
    ASSERT_EQ(text, c.shown) << c.key << " " << c.stored;
    auto value = section.run([&] { return reactive::create_signal(text); });
    // This form of binding is given the choices themselves and no count of decimals, so a discard
    // can write the number in the spelling the select knows.
    section.run(
        [&] { bind_live_number_choice(draft, live, value, text, c.key, options, confidence ? 0.95 : 0.02); });
    // Picks a choice other than the current one: the first, or the last when the first is current.
    // Setting the same text again would leave nothing to discard.
    value.set(options.front().value == text ? options.back().value : options.front().value);
    discard(draft, live);
    EXPECT_EQ(value.get_untracked(), c.shown) << c.key << " " << c.stored;
    // A text that matched no choice would show the first one, so this proves the select finds the
    // value that was put back.
    EXPECT_EQ(components::current_label(options, value.get_untracked()).value, c.shown);
    EXPECT_EQ(previewed_value(c.key), ConfigValue(c.stored));
    // Ends this round's bindings before the next round writes to `live`, since a standing section
    // follows outside writes to its key.
    section.dispose();
  }
}

TEST_F(DraftTest, DiscardTakesBackThePreviewOfAKeyThatHadNoSavedValue) {
  // Puts cash into the live table but not equity, so the discard has one key to restore and one to
  // remove from the same table.
  live.update([](LayeredConfig& c) { core::config::set_dotted(c.user, "allocation.targets.cash", 0.1); });
  auto equity = field(std::string());
  auto cash = field(std::string("0.10"));
  scope.run([&] {
    // An empty starting text means no target is set, so equity gets no saved value; cash gets 0.1.
    bind_live_optional_number(draft, live, equity, "", "allocation.targets.equity", 2);
    bind_live_optional_number(draft, live, cash, "0.10", "allocation.targets.cash", 2);
  });
  equity.set("0.6");
  cash.set("0.2");
  EXPECT_EQ(previewed_value("allocation.targets.equity"), ConfigValue(0.6));
  discard(draft, live);
  // With no saved value to return to, the key is taken out of the user layer altogether. Leaving
  // 0.6 there would keep a target in force that the draft no longer holds.
  EXPECT_EQ(previewed("allocation.targets.equity"), nullptr);
  EXPECT_EQ(previewed_value("allocation.targets.cash"), ConfigValue(0.1))
      << "the table and its other keys stay";
  EXPECT_EQ(equity.get_untracked(), "0.6") << "the field keeps its text";
  EXPECT_FALSE(has_unsaved_changes(draft));
}

// Blank or bad text takes the edit back: nothing saved, so the target is no longer in force.
TEST_F(DraftTest, TheOptionalFormTrimsAndTakesItsEditBackForBlankOrBadText) {
  auto target = field(std::string(""));
  scope.run([&] { bind_live_optional_number(draft, live, target, "", "allocation.targets.cash", 2); });
  EXPECT_EQ(saved("allocation.targets.cash"), std::nullopt);
  EXPECT_EQ(previewed("allocation.targets.cash"), nullptr);

  // White space around the number is trimmed, and what is recorded and previewed is the number
  // 0.5.
  target.set(" 0.5 ");
  EXPECT_EQ(edit("allocation.targets.cash"), ConfigValue(0.5));
  EXPECT_EQ(previewed_value("allocation.targets.cash"), ConfigValue(0.5));
  for (const char* text : {"", "   ", "six", "inf", "-Infinity", "nan"}) {
    // Sets a valid target first each time, so the blank or bad text has both an edit and a preview
    // to remove. Unlike in the fallback form, blank here means no target and does not stand for a
    // default.
    target.set("0.5");
    target.set(text);
    EXPECT_EQ(edit("allocation.targets.cash"), std::nullopt) << text;
    EXPECT_EQ(previewed("allocation.targets.cash"), nullptr) << text;
  }
  EXPECT_FALSE(has_unsaved_changes(draft));

  // With a saved target, a bad text previews the saved one again and Save keeps it.
  auto saved_target = field(std::string("0.10"));
  scope.run(
      [&] { bind_live_optional_number(draft, live, saved_target, "0.10", "allocation.targets.bond", 2); });
  // From 0.3 to "0,3": the edit goes, and the preview returns to the saved 0.1 and not to the 0.3
  // typed before.
  saved_target.set("0.3");
  saved_target.set("0,3");
  EXPECT_EQ(edit("allocation.targets.bond"), std::nullopt);
  EXPECT_EQ(previewed_value("allocation.targets.bond"), ConfigValue(0.1));
  EXPECT_EQ(number_text_refusal(draft, "allocation.targets.bond", NumberText::OptionalDecimal, "0,3", 2),
            "It is not a number; Save keeps 0.10");
}

TEST_F(DraftTest, TwoChangedKeysWithTheSecondFailingSaveTheFirstAndStayDirty) {
  auto first = field(std::string("200"));
  scope.run([&] { bind_integer_text(draft, first, "200", "search.prefix_cache_size"); });
  first.set("250");
  // A key with no segment the store can write, changed as a control would.
  record_edit(draft, ".", ConfigValue(1));

  // Starts capturing before the save, since the warning is logged during it.
  log::Capture logs;
  const std::vector<std::string> failures = save_into(draft, dir.path());
  // One key that fails neither stops the other from being written nor takes it back. The line
  // returned for it is the key, a colon and the store's message.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], ".: empty config path: .");
  EXPECT_EQ(on_disk("search.prefix_cache_size"), ConfigValue(250));
  EXPECT_EQ(saved("search.prefix_cache_size"), ConfigValue(250));
  // The search key is now saved as 250, so what keeps the draft dirty is the edit of "." that
  // could not be written.
  EXPECT_TRUE(has_unsaved_changes(draft));
  ASSERT_EQ(logs.count("failed to persist setting"), 1u);
  for (const log::Record& r : logs.records()) {
    // Other code may log during the save as well, so records with another message are passed over.
    if (r.message != "failed to persist setting") continue;
    EXPECT_EQ(r.level, log::Level::Warn);
    EXPECT_EQ(r.target, "vek::views::settings::draft");
    EXPECT_EQ(r.fields.at(0), (std::pair<std::string, std::string>{"path", "."}));
  }
}

TEST_F(DraftTest, ASaveIntoAnUnwritableFolderReportsEveryKeyAndKeepsThemChanged) {
  // Makes the write fail for all keys by the state of the folder alone, with no key at fault
  // itself.
  std::filesystem::create_directories(dir / "user.toml");  // a folder where the file goes
  auto on = field(true);
  auto size = field(std::string("200"));
  scope.run([&] {
    bind_switch(draft, on, true, "notifications.export");
    bind_integer_text(draft, size, "200", "search.prefix_cache_size");
  });
  on.set(false);
  size.set("300");
  const std::vector<std::string> failures = save_into(draft, dir.path());
  ASSERT_EQ(failures.size(), 2u);
  // Checks that each line begins with its key and leaves the rest open, since that text is the
  // reason the write failed.
  EXPECT_EQ(failures[0].rfind("notifications.export: ", 0), 0u) << failures[0];
  EXPECT_EQ(failures[1].rfind("search.prefix_cache_size: ", 0), 0u) << failures[1];
  // The saved value does not move on a failed write. Had it become false, the draft would look
  // clean and the change would be lost without notice.
  EXPECT_EQ(saved("notifications.export"), ConfigValue(true));
  EXPECT_TRUE(has_unsaved_changes(draft));
}

TEST_F(DraftTest, ARebindingAfterAPreviewKeepsTheFirstSavedValueAndThePendingEdit) {
  auto on = field(true);
  reactive::Scope first = page();
  first.run([&] { bind_live_switch(draft, live, on, true, "notifications.price_refresh"); });
  on.set(false);
  EXPECT_EQ(previewed_value("notifications.price_refresh"), ConfigValue(false));
  // Ends the first section's binding; the saved value, the edit and the preview stay, since they
  // belong to the draft and to `live`.
  first.dispose();

  // The section is built again from the live configuration, which the preview changed.
  reactive::Scope second = page();
  auto rebuilt = field(true);
  // Reads the preview and not the saved value, as a rebuilt section would, so the new control
  // starts from false.
  const bool from_live =
      std::get<bool>(previewed_value("notifications.price_refresh").value_or(ConfigValue(true)).v);
  rebuilt.set(from_live);
  // The starting value given here is the previewed false. If the binding took it as saved, the
  // pending change would vanish and a discard could no longer return to true.
  second.run([&] { bind_live_switch(draft, live, rebuilt, from_live, "notifications.price_refresh"); });
  EXPECT_EQ(saved("notifications.price_refresh"), ConfigValue(true));
  EXPECT_FALSE(rebuilt.get_untracked());
  EXPECT_TRUE(has_unsaved_changes(draft));

  discard(draft, live);
  // The discard reaches the new control, so the second binding has taken the place of the first
  // under this key.
  EXPECT_TRUE(rebuilt.get_untracked());
  EXPECT_EQ(previewed_value("notifications.price_refresh"), ConfigValue(true));
  EXPECT_FALSE(has_unsaved_changes(draft));
  second.dispose();
}

TEST_F(DraftTest, APendingEditReappearsInARebuiltField) {
  reactive::Scope first = page();
  auto size = field(std::string("200"));
  first.run([&] { bind_integer_text(draft, size, "200", "search.prefix_cache_size"); });
  size.set("250");
  first.dispose();

  auto rebuilt = field(std::string("200"));
  // The rebuilt field starts from "200" again, and the binding puts the pending 250 into it. Were
  // the start recorded instead, leaving a section and coming back would drop the edit.
  scope.run([&] { bind_integer_text(draft, rebuilt, "200", "search.prefix_cache_size"); });
  EXPECT_EQ(rebuilt.get_untracked(), "250");
  EXPECT_EQ(saved("search.prefix_cache_size"), ConfigValue(200));
  // The first binding and the edit account for the two; binding again with an edit pending raises
  // nothing.
  EXPECT_EQ(draft.revision.get_untracked(), 2u);
}

TEST_F(DraftTest, DiscardCallsEachCommitterWithTheSavedValue) {
  auto columns = field(std::vector<std::string>{"symbol", "value"});
  auto on = field(true);
  auto interval = field(uint64_t{300});
  scope.run([&] {
    bind_texts(draft, columns, {"symbol", "value"}, "holdings.columns");
    bind_switch(draft, on, true, "notifications.export");
    bind_unsigned(draft, interval, 300, "network.sync_interval_secs");
  });
  std::vector<std::string> called;
  // Wraps each committer to note its key and then call the one it replaces. `inner` keeps the
  // earlier committer alive, because registering under the same key puts the new one in its place;
  // without that call the controls would not change back.
  for (auto& [key, committer] : *draft.committers) {
    auto inner = committer;
    register_committer(draft, key, [&called, key = key, inner](const ConfigValue& v) {
      called.push_back(key);
      (*inner)(v);
    });
  }
  // Nothing changed: nothing to put back.
  discard(draft, live);
  // A discard calls committers for changed keys and not for all that are bound.
  EXPECT_TRUE(called.empty());
  EXPECT_EQ(columns.get_untracked(), (std::vector<std::string>{"symbol", "value"}));

  called.clear();
  columns.set({"value"});
  on.set(false);
  interval.set(60);
  discard(draft, live);
  // Checks how many were called and not in which order, which nothing here depends on.
  EXPECT_EQ(called.size(), 3u);
  EXPECT_EQ(columns.get_untracked(), (std::vector<std::string>{"symbol", "value"}));
  EXPECT_TRUE(on.get_untracked());
  EXPECT_EQ(interval.get_untracked(), 300u);
  EXPECT_FALSE(has_unsaved_changes(draft));
  // A value of another kind leaves the control as it is.
  (*draft.committers->at("holdings.columns"))(ConfigValue("symbol"));
  EXPECT_EQ(columns.get_untracked(), (std::vector<std::string>{"symbol", "value"}));
}

TEST_F(DraftTest, AnUnsignedValueNoConfigurationIntegerHoldsIsLoggedAndNotRecorded) {
  auto interval = field(uint64_t{300});
  scope.run([&] { bind_unsigned(draft, interval, 300, "network.sync_interval_secs"); });
  log::Capture logs;
  // The largest unsigned 64-bit value is above what a signed 64-bit integer holds, and
  // configuration integers are signed.
  interval.set(std::numeric_limits<uint64_t>::max());
  // The last value that could be recorded stays as the edit, so a save would not write a wrapped
  // or negative number.
  EXPECT_EQ(edit("network.sync_interval_secs"), ConfigValue(300));
  ASSERT_EQ(logs.count("failed to serialize setting"), 1u);
  const log::Record r = logs.records().back();
  EXPECT_EQ(r.level, log::Level::Warn);
  EXPECT_EQ(r.fields, (std::vector<std::pair<std::string, std::string>>{
                          {"path", "network.sync_interval_secs"}, {"error", "u64 value was too large"}}));
  // The largest signed value is still accepted, so the limit lies exactly at 9223372036854775807.
  interval.set(uint64_t{9223372036854775807u});
  EXPECT_EQ(edit("network.sync_interval_secs"), ConfigValue(int64_t{9223372036854775807}));
}

TEST_F(DraftTest, LiveListsAndTextsPreviewEveryChangeWhereUserTomlWouldHoldIt) {
  live.update([](LayeredConfig& c) {
    core::config::set_dotted(c.user, "general.base_currency", ConfigValue("USD"));
  });
  auto currency = field(std::string("USD"));
  auto keymaps = field(std::vector<std::string>{"default"});
  scope.run([&] {
    bind_live_text(draft, live, currency, "USD", "general.base_currency");
    bind_live_texts(draft, live, keymaps, {"default"}, "keymap");
  });
  currency.set("EUR");
  keymaps.set({"default", "vim"});
  // Looks through the merged layers, as the rest of the window would, and finds the preview inside
  // the [general] table and not under a flat dotted name.
  EXPECT_EQ(live.get_untracked().merged().at("general").as_table()->at("base_currency"), ConfigValue("EUR"));
  // A list is previewed and recorded whole: both entries are there, not just the one added.
  EXPECT_EQ(previewed_value("keymap"), ConfigValue(core::config::ConfigArray{"default", "vim"}));
  EXPECT_EQ(edit("keymap"), ConfigValue(core::config::ConfigArray{"default", "vim"}));
}

// A key written outside the page while the page holds an edit of it (the palette sets the
// base currency at once and writes user.toml): the page takes that value as saved and shows
// it, so a Discard keeps it, where it put back the value the page was opened with and the
// window read euros while the file, and the agent, said pence.
TEST_F(DraftTest, AValueWrittenOutsideThePageIsSavedAndADiscardKeepsIt) {
  const std::string key = "general.base_currency";
  // Changes `live` alone and leaves the draft untouched, which is how a write from outside the
  // page looks to it.
  const auto write_outside = [&](const char* code) {
    live.update([&](LayeredConfig& c) { core::config::set_dotted(c.user, key, ConfigValue(code)); });
  };
  write_outside("EUR");
  auto currency = field(std::string("EUR"));
  scope.run([&] { bind_live_text(draft, live, currency, "EUR", key); });
  // This change also reaches `live`, but as the page's own preview: the saved value stays EUR and
  // the draft becomes dirty.
  currency.set("CAD");
  EXPECT_EQ(previewed_value(key), ConfigValue("CAD"));
  EXPECT_TRUE(has_unsaved_changes(draft));

  write_outside("GBX");
  EXPECT_EQ(currency.get_untracked(), "GBX");
  // GBX replaces both sides, the saved EUR and the pending CAD, so the draft is clean and the
  // person's unsaved choice gives way to the newer write.
  EXPECT_EQ(saved(key), ConfigValue("GBX"));
  EXPECT_FALSE(has_unsaved_changes(draft));
  discard(draft, live);
  EXPECT_EQ(previewed_value(key), ConfigValue("GBX"));
  EXPECT_EQ(currency.get_untracked(), "GBX");

  // The page's own edits after it preview as before, and a Discard goes back to it.
  currency.set("USD");
  EXPECT_EQ(previewed_value(key), ConfigValue("USD"));
  EXPECT_TRUE(has_unsaved_changes(draft));
  discard(draft, live);
  // The way back leads to GBX, the value taken from outside, and no longer to the EUR the field
  // was bound with.
  EXPECT_EQ(previewed_value(key), ConfigValue("GBX"));
  EXPECT_EQ(currency.get_untracked(), "GBX");
  EXPECT_FALSE(has_unsaved_changes(draft));
}

// The keys a section binds follow outside writes while the section stands, each its own: a
// write to one key moves that key alone, a section gone follows nothing more, and the
// section built again follows again.
TEST_F(DraftTest, OutsideWritesReachTheBoundKeyWhileItsSectionStands) {
  const auto write_outside = [&](const std::string& key, const char* value) {
    live.update([&](LayeredConfig& c) { core::config::set_dotted(c.user, key, ConfigValue(value)); });
  };
  auto currency = field(std::string("USD"));
  auto theme = field(std::string("Dark"));
  reactive::Scope first = page();
  first.run([&] {
    bind_live_text(draft, live, currency, "USD", "general.base_currency");
    bind_live_text(draft, live, theme, "Dark", "ui.theme");
  });
  write_outside("general.base_currency", "EUR");
  EXPECT_EQ(currency.get_untracked(), "EUR");
  EXPECT_EQ(saved("general.base_currency"), ConfigValue("EUR"));
  // The theme's key is not in `live` at all, so a write to the currency must not be taken for a
  // change or a removal of the theme.
  EXPECT_EQ(theme.get_untracked(), "Dark");
  EXPECT_EQ(saved("ui.theme"), ConfigValue("Dark"));

  // From here on the draft keeps EUR while `live` moves to GBP, which sets up the difference the
  // rebuilt section meets.
  first.dispose();
  write_outside("general.base_currency", "GBP");
  EXPECT_EQ(saved("general.base_currency"), ConfigValue("EUR")) << "no section binds it";

  auto again = field(std::string("GBP"));
  reactive::Scope second = page();
  // The starting "GBP" loses to the draft's EUR, since the draft already knows this key; following
  // outside writes begins again from this point.
  second.run([&] { bind_live_text(draft, live, again, "GBP", "general.base_currency"); });
  EXPECT_EQ(again.get_untracked(), "EUR") << "the draft's value, as any rebuilt section shows it";
  write_outside("general.base_currency", "CHF");
  EXPECT_EQ(again.get_untracked(), "CHF");
  EXPECT_EQ(saved("general.base_currency"), ConfigValue("CHF"));
  second.dispose();
}

// One table for the number grammar of the integer, fallback and optional forms.
TEST(SettingsNumberGrammar, WholeNumbersAndDecimals) {
  struct Whole {
    const char* text;
    std::optional<int64_t> value;
  };
  // A sign is allowed once and needs a digit after it. White space, a decimal point and trailing
  // letters are refused, not skipped. Both ends of the signed 64-bit range are read, and one step
  // beyond either gives no value instead of wrapping.
  const Whole whole[] = {
      {"+5", 5},
      {"-0", 0},
      {"-5", -5},
      {"+7", 7},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1 2", std::nullopt},
      {"5.0", std::nullopt},
      {"5x", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"", std::nullopt},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"-9223372036854775809", std::nullopt},
  };
  // The text is quoted in the message so that the empty case and those with spaces can be told
  // apart when they fail.
  for (const Whole& c : whole) EXPECT_EQ(parse_whole_number(c.text), c.value) << '"' << c.text << '"';

  struct Number {
    const char* text;
    std::optional<double> value;
  };
  // A digit is needed on at least one side of the point, so "5." and "-.5" read but "." does not,
  // and an exponent needs its own digits. Hexadecimal, infinity and NaN are refused, although C's
  // strtod reads them. A number too large, 1e400, gives no value, while one too small, 1e-400,
  // becomes 0.
  const Number numbers[] = {
      {"1e-2", 0.01},
      {"0.5", 0.5},
      {"+0.5", 0.5},
      {"-.5", -0.5},
      {"5.", 5.0},
      {"1E+3", 1000},
      {"12", 12},
      {" 0.5", std::nullopt},
      {"0.5 ", std::nullopt},
      {".", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"-Infinity", std::nullopt},
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"1e400", std::nullopt},
      {"1e-400", 0.0},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const Number& c : numbers) EXPECT_EQ(parse_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(SettingsNumberGrammar, FixedDecimalsAndUnsignedValues) {
  EXPECT_EQ(fixed_decimals(0.95, 2), "0.95");
  EXPECT_EQ(fixed_decimals(0.02, 4), "0.0200");
  EXPECT_EQ(fixed_decimals(1.5, 1), "1.5");
  EXPECT_EQ(fixed_decimals(12, 0), "12");
  // A negative zero loses its sign, so a field never shows "-0.00".
  EXPECT_EQ(fixed_decimals(-0.0, 2), "0.00");
  // All 301 digits of 1e300 are written out, with neither an exponent nor a cut at some fixed
  // length.
  EXPECT_EQ(fixed_decimals(1e300, 0).size(), 301u);

  EXPECT_EQ(unsigned_value(0).value(), ConfigValue(0));
  EXPECT_EQ(unsigned_value(9223372036854775807u).value(), ConfigValue(int64_t{9223372036854775807}));
  // One above the largest signed value is the first to be refused. The error carries the same
  // message that the unsigned binding logs.
  const auto too_large = unsigned_value(9223372036854775808u);
  ASSERT_FALSE(too_large.ok());
  EXPECT_EQ(too_large.error().message, "u64 value was too large");
}

}  // namespace
}  // namespace vek::app::settings
