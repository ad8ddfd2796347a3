/*
 * Checks the logic of the settings sections through signals and plain values, without drawing the
 * page. One group covers pure functions: the font and speed options, the starting texts of the
 * risk fields and the source of the keymap. The other installs links between signals, changes one
 * end, and checks the value at the other end and often the number of notifications. Setting a
 * signal notifies even when the value is equal, so the counts show which handlers compare before
 * they write. Effects live in reactive scopes that have to be disposed before the next test or
 * table case.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/settings/appearance.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/frame.h"
#include "app/logic/pages/settings/keyboard.h"
#include "app/logic/pages/settings/live_sync.h"
#include "app/logic/pages/settings/risk_inputs.h"
#include "app/logic/pages/settings/rows.h"
#include "app/logic/support/panic_hook.h"
#include "core/config/config.h"
#include "core/theme/theme.h"

namespace vek::app::settings {
namespace {

using core::config::ConfigValue;
using core::config::LayeredConfig;

// Gives each test a fresh child scope and helpers that create signals and counters in it.
// Disposing the scope in TearDown ends every effect the test installed there.
class SectionLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
  }
  void TearDown() override { scope.dispose(); }
  template <class T>
  reactive::Signal<T> signal(T initial) {
    // Signals belong to the scope they are created in, so creation goes through run() instead of
    // happening bare in the test body.
    return scope.run([&] { return reactive::create_signal(std::move(initial)); });
  }
  // How often the signal notifies from now on.
  template <class T>
  std::shared_ptr<int> count_notifications(reactive::Signal<T> s) {
    // The effect runs once when it is created, which brings the count from -1 to 0. After that
    // each notification adds one.
    auto n = std::make_shared<int>(-1);
    scope.run([&] {
      reactive::create_effect([s, n] {
        s.track();
        ++*n;
      });
    });
    return n;
  }
  reactive::Scope scope;
};

// Starts from the built-in theme so that every other field is filled, and changes only the name
// and the base size. The size tells apart two themes that share a name.
core::theme::Theme sections_theme_named(std::string name, double size = 13) {
  core::theme::Theme t = core::theme::built_in_default();
  t.name = std::move(name);
  t.fonts.size_base = size;
  return t;
}

// A name needs at least one ASCII letter and may hold no byte outside a plain set. "1234" fails on
// the first rule; "Crème", the tab and the leading dot fail on the second. The resulting list
// drops repeats and is sorted by bytes, behind two fixed options that stay in front.
TEST(AppearanceFamilies, OnlyPlainAsciiNamesWithALetterAreOfferedInByteOrderAfterTheTwoFixedOptions) {
  struct Case {
    std::string name;
    bool offered;
  };
  const std::vector<Case> cases = {
      {".Hidden", false},
      {"PT Sans", true},
      {"Font_2 (Bold)", true},
      {"Noto Sans CJK 日本", false},
      {"Crème", false},
      {"1234", false},
      {"", false},
      {"A&B's+Co,-./", true},
      {"Tab\tName", false},
      {"DejaVu Sans", true},
  };
  std::vector<std::string> installed;
  for (const Case& c : cases) {
    EXPECT_EQ(is_offered_family(c.name), c.offered) << c.name;
    installed.push_back(c.name);
  }
  // "PT Sans" is now installed twice but may appear once in the options.
  installed.push_back("PT Sans");  // a repeat
  installed.push_back("abc");      // lower case sorts after upper case bytes
  const std::vector<components::SelectOption> options = font_family_options(installed);
  std::vector<std::string> values;
  for (const auto& o : options) values.push_back(o.value);
  EXPECT_EQ(values, (std::vector<std::string>{"", "@theme-default", "A&B's+Co,-./", "DejaVu Sans",
                                              "Font_2 (Bold)", "PT Sans", "abc"}));
  EXPECT_EQ(options[0].label, "System default");
  EXPECT_EQ(options[1].label, "Theme default");
}

// Labels that begin with the search text come first, and those that merely contain it follow. Each
// group keeps the list's sorted order: "sa" gives Sahara and Sans Mono, then DejaVu Sans and Open
// Sans. "Source Serif" holds no "sa" and drops out.
TEST(AppearanceFamilies, ATwoLetterSearchPutsLabelsBeginningWithItFirstInListOrder) {
  const std::vector<std::string> installed = {"Sans Mono", "Open Sans", "Sahara", "DejaVu Sans",
                                              "Source Serif"};
  const auto options = font_family_options(installed);
  std::vector<std::string> labels;
  for (const auto& o : components::filter_options(options, "sa")) labels.push_back(o.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Sahara", "Sans Mono", "DejaVu Sans", "Open Sans"}));
}

// 0.75 lies 0.25 from both 0.5 and 1, so the smaller is taken. 0.8 is nearer to 1. Scales beyond
// the ends go to the end option, so 3.0 shows as "2" and 0.1 as "0.5".
TEST(AppearanceSpeed, TheNearestOptionShowsAndHalfwayTakesTheSmaller) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0.75, "0.5"}, {1.25, "1"}, {1.7, "1.5"}, {3.0, "2"}, {1.0, "1"}, {0.1, "0.5"}, {2.0, "2"}, {0.8, "1"}};
  for (const auto& [scale, option] : cases) EXPECT_EQ(nearest_speed(scale), option) << scale;
  EXPECT_EQ(components::current_label(speed_options(), nearest_speed(0.75)).label, "0.5×");
  EXPECT_EQ(components::current_label(speed_options(), nearest_speed(3.0)).label, "2.0×");
}

TEST_F(SectionLogic, ASpeedPickWritesTheScaleOnlyWhenItDiffers) {
  core::config::MotionConfig m;
  // 0.8 is not an option itself and shows as 1.0×. The first pick is therefore a real change from
  // a scale the select cannot display exactly.
  m.scale = 0.8;
  auto motion = signal(m);
  auto notified = count_notifications(motion);
  apply_motion_speed("0.5", motion);
  EXPECT_EQ(motion.get_untracked().scale, 0.5);
  EXPECT_EQ(*notified, 1);
  apply_motion_speed("0.5", motion);
  EXPECT_EQ(*notified, 1) << "the same pick again writes nothing";
  // This direct update is the second notification. The two picks after it have to add none, so the
  // count stays at 2 until "2" is applied.
  motion.update([](core::config::MotionConfig& c) { c.scale = 1.0; });
  apply_motion_speed("1", motion);
  EXPECT_EQ(*notified, 2) << "1.0× on 1.0 writes nothing";
  apply_motion_speed("fast", motion);
  EXPECT_EQ(*notified, 2) << "not a number counts as 1.0";
  apply_motion_speed("2", motion);
  EXPECT_EQ(motion.get_untracked().scale, 2.0);
}

// The select and the live theme are linked in both directions, as are the two font families, while
// the motion switches only write outwards. The two-way links must not echo: one pick gives exactly
// one notification of the live theme.
TEST_F(SectionLogic, TheThemeSelectAndTheLiveThemeFollowEachOther) {
  // Two themes share the name "Light Vek", with sizes 12 and 15, so the size shows which one a
  // pick by name finds.
  const std::vector<core::theme::Theme> themes = {sections_theme_named("One Dark Vek"),
                                                  sections_theme_named("Light Vek", 12),
                                                  sections_theme_named("Light Vek", 15)};
  auto live = signal(sections_theme_named("One Dark Vek"));
  auto chosen = signal(std::string("One Dark Vek"));
  auto notified = count_notifications(live);
  AppearanceLinks links;
  links.theme_choice = chosen;
  links.themes = themes;
  links.live_theme = live;
  links.family_choice = signal(std::string("@theme-default"));
  links.live_family = signal(std::string("@theme-default"));
  links.motion_enabled = signal(true);
  links.flash_enabled = signal(true);
  links.transitions_enabled = signal(false);
  links.live_motion = signal(core::config::MotionConfig{});
  scope.run([&] { install_appearance_links(links); });
  EXPECT_EQ(*notified, 0) << "building the links changes nothing";

  chosen.set("Light Vek");
  EXPECT_EQ(live.get_untracked().name, "Light Vek");
  EXPECT_EQ(live.get_untracked().fonts.size_base, 12) << "the first theme of the name";
  EXPECT_EQ(*notified, 1);
  // A name that no theme carries leaves the live theme in place and does not notify, instead of
  // falling back to another theme.
  chosen.set("No Such Theme");
  EXPECT_EQ(live.get_untracked().name, "Light Vek");
  EXPECT_EQ(*notified, 1);

  live.set(sections_theme_named("One Dark Vek"));
  EXPECT_EQ(chosen.get_untracked(), "One Dark Vek") << "a change made elsewhere moves the select";

  links.family_choice.set("PT Sans");
  EXPECT_EQ(links.live_family.get_untracked(), "PT Sans");
  links.live_family.set("");
  EXPECT_EQ(links.family_choice.get_untracked(), "");

  // Counting starts only here, so that the changes made above do not enter the figure.
  auto motion_notified = count_notifications(links.live_motion);
  links.flash_enabled.set(false);
  EXPECT_FALSE(links.live_motion.get_untracked().flash.enabled);
  links.flash_enabled.set(true);
  EXPECT_TRUE(links.live_motion.get_untracked().flash.enabled);
  EXPECT_EQ(*motion_notified, 2) << "each flip notifies once";
  // The live motion is switched off directly, yet the switch keeps its true. A change from outside
  // does not travel back to it.
  links.live_motion.update([](core::config::MotionConfig& c) { c.enabled = false; });
  EXPECT_TRUE(links.motion_enabled.get_untracked()) << "the switches are one-way";
}

TEST_F(SectionLogic, TheRelaysFeedTheirTargets) {
  // A leading plus is accepted, while a minus, a unit, a lone plus or no digits at all leave the
  // target at 60, where it started. The last two cases sit at the 64-bit limit:
  // 18446744073709551615 is the largest value that fits, and one more is refused instead of
  // wrapping round.
  const std::vector<std::pair<std::string, uint64_t>> intervals = {
      {"300", 300},
      {"+300", 300},
      {"-300", 60},
      {"5m", 60},
      {"", 60},
      {"+", 60},
      {"18446744073709551616", 60},
      {"18446744073709551615", 18446744073709551615ULL}};
  for (const auto& [text, expected] : intervals) {
    // Each case gets its own child scope, so its effect is gone before the next case begins.
    const reactive::Scope page = scope.child();
    auto value = signal<uint64_t>(60);
    auto t = signal(std::string("60"));
    page.run([&] { reactive::create_effect([t, value] { relay_sync_interval_text(t, value); }); });
    t.set(text);
    EXPECT_EQ(value.get_untracked(), expected) << '"' << text << '"';
    page.dispose();
  }

  std::vector<bool> calls;
  auto on = signal(false);
  scope.run([&] {
    install_encryption_relay(
        on, std::make_shared<const std::function<void(bool)>>([&](bool v) { calls.push_back(v); }));
  });
  EXPECT_TRUE(calls.empty()) << "the first run only remembers";
  // This set notifies although the value stays false. The relay compares with the value it
  // remembers, so the handler is not called.
  on.set(false);
  EXPECT_TRUE(calls.empty()) << "the value it holds already";
  on.set(true);
  on.set(false);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));

  auto record = signal(std::optional<std::string>("a"));
  auto flag = signal(false);
  scope.run([&] { reactive::create_effect([record, flag] { track_has_value(record, flag); }); });
  EXPECT_TRUE(flag.get_untracked());
  auto flag_notified = count_notifications(flag);
  // The flag was already true and stays true, yet it is written again. Whatever listens to it
  // hears of each new record, even an equal one.
  record.set(std::string("a"));
  EXPECT_EQ(*flag_notified, 1) << "an equal record notifies again";
  record.set(std::nullopt);
  EXPECT_FALSE(flag.get_untracked());
}

// Puts the parsed text into the user layer only and leaves the defaults empty. A parse error fails
// the test and yields empty layers, so the result is never dereferenced after a failure.
LayeredConfig sections_user_layer(std::string_view toml) {
  LayeredConfig c;
  auto parsed = core::config::parse_toml(toml);
  EXPECT_TRUE(parsed.ok());
  if (parsed.ok()) c.user = *parsed;
  return c;
}

TEST(RiskInputs, StartingTextsFollowTheFileOrTheDefaults) {
  struct Case {
    std::string toml;
    std::string rate, confidence, confidence_label, sortino, drift, drift_label, scheme, equity;
  };
  // The rates print with four decimals (0.045 becomes "0.0450"), the threshold and targets with
  // two (0.1 becomes "0.10" and 0.123 becomes "0.12"). An unset Sortino target or class target
  // stays blank, whereas an unset rate shows its default. In the third case the threshold 0.03 is
  // well formed in itself but falls back with its malformed record. The fourth has the same 0.03
  // alone, and it is used.
  const std::vector<Case> cases = {
      {"", "0.0000", "0.95", "95%", "", "0.02", "2%", "asset_class", ""},
      {"[performance]\nrisk_free_rate = 0.045\nvar_confidence = 0.975\nsortino_target = 0.08\n"
       "[allocation]\ntarget_drift_threshold = 0.1\ndefault_scheme = \"sector\"\n[allocation.targets]\n"
       "equity = 0.123\n",
       "0.0450", "0.975", "97.5%", "0.0800", "0.10", "10%", "sector", "0.12"},
      {"[performance]\nrisk_free_rate = \"four\"\nvar_confidence = true\n[allocation]\n"
       "target_drift_threshold = 0.03\ndefault_scheme = \"\"\n[allocation.targets]\nequity = \"lots\"\n",
       // A malformed record is read as its defaults by the drift banner too: 2 % is in effect.
       "0.0000", "0.95", "95%", "", "0.02", "2%", "asset_class", ""},
      {"[allocation]\ntarget_drift_threshold = 0.03\n", "0.0000", "0.95", "95%", "", "0.03", "3%",
       "asset_class", ""},
      // Held within 0.5..0.999 as the risk figures hold it, and shown as that.
      {"[performance]\nvar_confidence = 1.5\n", "0.0000", "0.999", "99.9%", "", "0.02", "2%", "asset_class",
       ""},
  };
  for (const Case& c : cases) {
    const LayeredConfig layers = sections_user_layer(c.toml);
    EXPECT_EQ(risk_free_rate_text(layers), c.rate) << c.toml;
    EXPECT_EQ(var_confidence_text(layers), c.confidence) << c.toml;
    // The options are built from the same layers as the chosen text, so a value from the file,
    // such as the clamped 0.999, also has to show its proper percentage.
    EXPECT_EQ(components::current_label(confidence_options(layers), var_confidence_text(layers)).label,
              c.confidence_label);
    EXPECT_EQ(sortino_target_text(layers), c.sortino) << c.toml;
    EXPECT_EQ(drift_threshold_text(layers), c.drift) << c.toml;
    EXPECT_EQ(components::current_label(drift_threshold_options(layers), drift_threshold_text(layers)).label,
              c.drift_label);
    EXPECT_EQ(scheme_text(layers), c.scheme) << c.toml;
    // Index 0 is the equity class and index 2, below, is fixed income, so these checks depend on
    // the order of target_classes().
    EXPECT_EQ(target_text(layers, target_classes()[0]), c.equity) << c.toml;
  }
  EXPECT_EQ(center_summary_text({}), "value_change");
  EXPECT_TRUE(filter_persist_on({}));
  EXPECT_FALSE(filter_clear_on({}));
  EXPECT_EQ(target_classes()[2].key(), "allocation.targets.fixed_income");
  EXPECT_EQ(classifications_path_text(classifications_path(std::nullopt)), "(config dir unavailable)");
  EXPECT_EQ(classifications_path(std::filesystem::path("/c")),
            std::filesystem::path("/c/classifications.toml"));
}

// Stands in for the platform's opener. Both ways of handing something over raise the same counter
// and report success, so a count of zero proves that neither was used.
class SectionsCountingOpener final : public platform::Opener {
 public:
  Result<Unit, platform::OpenError> open(const platform::OpenTarget&) override {
    ++calls;
    return Unit{};
  }
  Result<Unit, platform::OpenError> reveal(const std::filesystem::path&) override {
    ++calls;
    return Unit{};
  }
  int calls = 0;
};

TEST_F(SectionLogic, WithoutAConfigFolderTheClassificationsButtonHandsNothingToTheOpener) {
  auto opener = std::make_shared<SectionsCountingOpener>();
  // The suppression flag outlives this test, so its earlier value is kept and put back afterwards.
  const bool was = toast::suppressed();
  toast::set_suppressed(true);
  open_classifications_file(opener, std::nullopt, "(config dir unavailable)");
  toast::set_suppressed(was);
  EXPECT_EQ(opener->calls, 0);
}

// Follows one flip along the whole chain: the switch changes the list of keymap names, the list is
// previewed in the live configuration, and the draft compares it with the saved list. Each case
// flips the switch away from its first state and back again.
TEST_F(SectionLogic, TheVimSwitchDrivesTheKeymapListThroughTheDraft) {
  struct Case {
    std::vector<std::string> configured;
    bool shows_on;
    std::vector<std::string> after_flip, after_second_flip;
  };
  // Switching off removes every "vim", and switching on appends a single one at the end. {"vim",
  // "vim"} therefore goes to {} and comes back as {"vim"}, which is not what was saved. The match
  // is exact: "Vim" counts as another keymap, so the switch starts off and "Vim" survives both
  // flips.
  const std::vector<Case> cases = {
      {{"vim", "vim"}, true, {}, {"vim"}},
      {{"mine", "vim"}, true, {"mine"}, {"mine", "vim"}},
      {{"Vim"}, false, {"Vim", "vim"}, {"Vim"}},
      {{}, false, {"vim"}, {}},
  };
  for (const Case& c : cases) {
    const reactive::Scope page = scope.child();
    SettingsDraft draft;
    reactive::Signal<LayeredConfig> live;
    reactive::Signal<std::vector<std::string>> layers;
    reactive::Signal<bool> vim;
    page.run([&] {
      draft = create_draft();
      LayeredConfig config;
      core::config::ConfigArray names;
      for (const std::string& n : c.configured) names.emplace_back(n);
      core::config::set_dotted(config.user, "keymap", ConfigValue(names));
      live = reactive::create_signal(config);
      const std::vector<std::string> initial = configured_keymaps(config);
      layers = reactive::create_signal(initial);
      // The list read from the configuration serves both as the signal's first value and as the
      // draft's saved value. They have to agree, or the page would open with unsaved changes.
      bind_live_texts(draft, live, layers, initial, kKeymapKey);
      // The switch starts from the list before the two are linked, so installing the link finds
      // them in agreement and does not edit the list.
      vim = reactive::create_signal(holds_vim(layers.get_untracked()));
      install_vim_flag(vim, layers);
    });
    EXPECT_EQ(vim.get_untracked(), c.shows_on);
    EXPECT_FALSE(has_unsaved_changes(draft)) << "building the page records the saved list";
    vim.set(!c.shows_on);
    EXPECT_EQ(layers.get_untracked(), c.after_flip);
    EXPECT_EQ(configured_keymaps(live.get_untracked()), c.after_flip) << "previewed for the running keymap";
    vim.set(c.shows_on);
    EXPECT_EQ(layers.get_untracked(), c.after_second_flip);
    // Left out for the case with the doubled "vim", whose second flip does not restore the saved
    // list.
    if (c.after_second_flip == c.configured) {
      EXPECT_FALSE(has_unsaved_changes(draft)) << "on and off again leaves nothing to save";
    }
    page.dispose();
  }
}

// The local list is empty and still decides the source: holding the key counts, not having names
// in it. With no layer holding the key, the answer is Default.
TEST(KeyboardBadge, AKeymapInBothFilesIsLocal) {
  LayeredConfig both;
  core::config::set_dotted(both.user, "keymap", ConfigValue(core::config::ConfigArray{ConfigValue("vim")}));
  core::config::set_dotted(both.local, "keymap", ConfigValue(core::config::ConfigArray{}));
  EXPECT_EQ(value_source(both, kKeymapKey), ValueSource::Local);
  EXPECT_EQ(value_source(LayeredConfig{}, kKeymapKey), ValueSource::Default);
  EXPECT_EQ(builtin_keymap_names(), (std::vector<std::string>{"default", "vim"}));
}

}  // namespace
}  // namespace vek::app::settings
