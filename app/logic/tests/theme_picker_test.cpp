/*
 * Drives the theme picker from filter text to stored setting without opening a window. The first
 * tests feed theme lists straight to the grouping and margin functions. The fixture tests wire a
 * picker to an empty application state, send it keys, hovers, clicks and filter text, and watch
 * the highlighted row, the active theme and the name written to the user config. Previews wait in
 * a fake scheduler, so a moved highlight shows its theme when a test fires the pending timer. The
 * last test stands apart and follows startup notices into toasts and log entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/logic/kit/toast/keychain_toast.h"
#include "app/logic/support/config/preferences.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/effects/preference_effects.h"
#include "app/logic/window/frame/theme_picker.h"
#include "app/logic/window/state/app_state.h"
#include "data/config/config_store.h"

namespace vek::app::theme {
namespace {

using components::EventFlow;
using core::theme::Theme;
using core::theme::ThemeKind;

// Starts from the built-in default, so the themes made here share every colour and differ in name
// and kind alone. Checks therefore compare names.
Theme named(const char* name, ThemeKind kind) {
  Theme t = core::theme::built_in_default();
  t.name = name;
  t.kind = kind;
  return t;
}

// Listed out of kind order on purpose: the picker groups dark, light, then high contrast.
std::vector<Theme> offered() {
  // Within a kind this order survives grouping: Nord is fifth here but third among the dark
  // themes, so it becomes row 2 in `kRows`.
  return {named("Midnight", ThemeKind::Dark),       named("Paper", ThemeKind::Light),
          named("Solarized Dark", ThemeKind::Dark), named("Contrast", ThemeKind::HighContrast),
          named("Nord", ThemeKind::Dark),           named("Solarized Light", ThemeKind::Light),
          named("Dracula", ThemeKind::Dark)};
}
// The rows as shown with no filter.
const std::vector<std::string> kRows = {"Midnight", "Solarized Dark",  "Nord",    "Dracula",
                                        "Paper",    "Solarized Light", "Contrast"};

std::vector<std::string> names(const std::vector<Theme>& themes) {
  std::vector<std::string> out;
  for (const auto& t : themes) out.push_back(t.name);
  return out;
}

// The picker, the preference effects and the counting effect all act on the same `s.prefs.theme`
// signal, so one change of theme can be seen as a highlight, a count and a stored name.
struct ThemePickerFixture : ::testing::Test {
  void SetUp() override {
    std::filesystem::create_directories(folder());
    home.env.set("VEK_CONFIG_DIR", folder().string());
    scope = reactive::Scope::root().child();
    // Signals and effects are created inside this scope so that the dispose in TearDown ends them
    // together and nothing reacts across tests.
    scope.run([&] {
      s = state::AppState::create_empty();
      preview = reactive::create_signal(false);
      s.prefs.theme.set(named("Midnight", ThemeKind::Dark));
      window::install_preference_effects(s, {folder(), toasts}, {});
      p = build_theme_picker({s.prefs.theme, s.prefs.theme_picker_open, preview, offered(), scheduler});
      // Counts how often the active theme is set. Tracking without reading the value is enough to
      // make the effect run again.
      reactive::create_effect([this] {
        s.prefs.theme.track();
        ++theme_sets;
      });
    });
    // An effect runs once on creation, so the count is already above zero here and has to be reset
    // before a test relies on it.
    theme_sets = 0;
    // Called for its side effect: it removes whatever the setup stored, so the first check in a
    // test sees that test's writes.
    written();
  }
  void TearDown() override { scope.dispose(); }

  std::filesystem::path folder() const { return home.home() / "config"; }
  // The name `ui.theme` was written with since the last call; empty when nothing was written.
  std::string written() {
    // Reading consumes the file: the layers are read first, then user.toml is removed, so a second
    // call reports later writes and not the same one again. A config that cannot be read gives
    // "?", which keeps a failure apart from the empty string for no write.
    const auto file = folder() / "user.toml";
    if (!std::filesystem::exists(file)) return "";
    auto layers = data::config::read_layers(folder());
    std::filesystem::remove(file);
    return layers.ok() ? config::ui_config_from_config(*layers).theme : "?";
  }
  void open_with(const char* active) {
    // The theme has to be active before the picker opens, because opening takes it as the theme to
    // highlight and to restore. The count is reset in between, so `theme_sets` covers what the
    // picker does and not this set.
    s.prefs.theme.set(named(active, ThemeKind::Dark));
    theme_sets = 0;
    s.prefs.theme_picker_open.set(true);
  }
  void press(PickerKey key, int times = 1) {
    // Each press must stop the event, so this helper suits the keys the picker handles;
    // `PickerKey::Other` is sent directly instead.
    for (int i = 0; i < times; ++i) EXPECT_EQ(picker_key(p, key), EventFlow::Stop);
  }
  void fire_all() {
    // Runs until the scheduler reports nothing left, which also covers a timer added while another
    // one fires.
    while (scheduler->fire()) {}
  }
  std::string active() const { return s.prefs.theme.get_untracked().name; }
  size_t highlight() const { return p.highlight.get_untracked(); }

  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  reactive::Signal<bool> preview;
  ThemePicker p;
  std::shared_ptr<app::testing::FakeScheduler> scheduler = std::make_shared<app::testing::FakeScheduler>();
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  // Built from `clock`, which must stay declared above it: members are initialised in declaration
  // order.
  std::shared_ptr<toast::ToastSink> toasts = std::make_shared<toast::ToastSink>(nullptr, clock);
  int theme_sets = 0;
};

TEST(ThemeGroups, FilterKeepsNamesHoldingTheLettersInOrderWithSmartCase) {
  struct Case {
    const char* filter;
    std::vector<std::string> rows;
    std::vector<std::string_view> headings;
  };
  // The letters need not be adjacent: "sdk" takes the S, the d and the final k of "Solarized
  // Dark", while "Solarized Light" has no k. A filter in lower case matches either case.
  const Case cases[] = {
      {"", kRows, {"DARK", "LIGHT", "HIGH CONTRAST"}},
      {"sdk", {"Solarized Dark"}, {"DARK"}},
      {"sol", {"Solarized Dark", "Solarized Light"}, {"DARK", "LIGHT"}},
      {"SOL", {}, {}},  // an upper-case letter makes the match exact in case
      {"Sol", {"Solarized Dark", "Solarized Light"}, {"DARK", "LIGHT"}},
      {"sOl", {}, {}},
      {"PAPER", {}, {}},
      {"paper", {"Paper"}, {"LIGHT"}},
      {"ct", {"Contrast"}, {"HIGH CONTRAST"}},
      {"zzz", {}, {}},
  };
  for (const auto& c : cases) {
    const auto groups = group_themes(offered(), c.filter);
    EXPECT_EQ(names(flatten_groups(groups)), c.rows) << c.filter;
    std::vector<std::string_view> headings;
    for (const auto& g : groups) headings.push_back(group_heading(g.kind));
    // A kind without a match must vanish with its heading, which the flattened rows alone would
    // not show.
    EXPECT_EQ(headings, c.headings) << c.filter;
  }
}

TEST(ThemeGroups, SearchKeepsKindOrderInputOrderAndCaseRules) {
  const std::vector<Theme> themes = {named("Daylight", ThemeKind::Light),
                                     named("Ink", ThemeKind::Dark),
                                     named("Paper", ThemeKind::Light),
                                     named("Night Ink", ThemeKind::Dark),
                                     named("One Dark Vek", ThemeKind::Dark),
                                     named("High Contrast", ThemeKind::HighContrast),
                                     named("Ink", ThemeKind::Dark),
                                     named("\u00c9t\u00e9", ThemeKind::Light),
                                     named("", ThemeKind::Dark)};
  struct Case {
    const char* query;
    std::vector<std::string> rows;
    std::vector<std::string_view> headings;
  };
  // Order matters as well as presence: "vd" finds nothing because the V of "One Dark Vek" comes
  // after its d. "Hc" fails on "High Contrast" since the capital makes the c exact too, and that
  // name holds just a capital C.
  const Case cases[] = {
      {"ink", {"Ink", "Night Ink", "Ink"}, {"DARK"}},  // duplicates both stay, in input order
      {"a", {"One Dark Vek", "Daylight", "Paper", "High Contrast"}, {"DARK", "LIGHT", "HIGH CONTRAST"}},
      {"odv", {"One Dark Vek"}, {"DARK"}},
      {"dark", {"One Dark Vek"}, {"DARK"}},
      {"vd", {}, {}},
      {"Dark Vek", {"One Dark Vek"}, {"DARK"}},
      {"Dark vek", {}, {}},
      {"hc", {"High Contrast"}, {"HIGH CONTRAST"}},
      {"HC", {"High Contrast"}, {"HIGH CONTRAST"}},
      {"Hc", {}, {}},
      {"ink ", {}, {}},  // nothing is trimmed
      {"One Dark Vek and more", {}, {}},
      {"q", {}, {}},
      {"\u00e9t\u00e9", {}, {}},  // accented letters compare exactly
      {"\u00c9t\u00e9", {"\u00c9t\u00e9"}, {"LIGHT"}},
      {"\u00c9T", {}, {}},
  };
  for (const Case& c : cases) {
    const auto groups = group_themes(themes, c.query);
    EXPECT_EQ(names(flatten_groups(groups)), c.rows) << c.query;
    std::vector<std::string_view> headings;
    for (const auto& g : groups) headings.push_back(group_heading(g.kind));
    EXPECT_EQ(headings, c.headings) << c.query;
  }
  // The unnamed theme matches none of the queries above, so the full count shows that an empty
  // query keeps it.
  EXPECT_EQ(flatten_groups(group_themes(themes, "")).size(), themes.size()) << "an empty name with no query";
}

TEST(ThemeGroups, TopMarginFollowsTheBackdropWithAFloor) {
  // The margin is 18 % of the height: 1000 gives 180 and 800 gives 144. A height of 200 would give
  // 36, so the floor of 48 applies.
  EXPECT_DOUBLE_EQ(picker_top_margin(1000), 180);
  EXPECT_DOUBLE_EQ(picker_top_margin(200), 48);
  EXPECT_DOUBLE_EQ(picker_top_margin(800), 144);  // before the first measurement
}

TEST_F(ThemePickerFixture, BackdropHeightMovesOnlyByMoreThanAPixel) {
  EXPECT_DOUBLE_EQ(picker_panel_style(p.backdrop_height.get_untracked()).margin.top.value_or(0), 144);
  // Half a pixel away from the starting 800, so the stored height stays as it was and nothing that
  // depends on it has to be laid out again.
  backdrop_resized(p, 800.5);
  EXPECT_DOUBLE_EQ(p.backdrop_height.get_untracked(), 800);
  backdrop_resized(p, 1000);
  EXPECT_DOUBLE_EQ(picker_panel_style(p.backdrop_height.get_untracked()).margin.top.value_or(0), 180);
  backdrop_resized(p, 200);
  EXPECT_DOUBLE_EQ(picker_panel_style(p.backdrop_height.get_untracked()).margin.top.value_or(0), 48);
}

TEST_F(ThemePickerFixture, OpeningHighlightsTheActiveThemeOrTheFirstRow) {
  open_with("Nord");
  EXPECT_EQ(highlight(), 2u);
  EXPECT_TRUE(preview.get_untracked());
  EXPECT_EQ(p.opening_theme.get_untracked().name, "Nord");
  fire_all();
  EXPECT_EQ(theme_sets, 0) << "the active theme is not set again";
  // Closes the picker so that the next `open_with` is a real change of the open flag from false to
  // true.
  press(PickerKey::Escape);

  p.filter_text.set("left over");
  open_with("Not Offered");
  EXPECT_EQ(p.filter_text.get_untracked(), "") << "opening clears the filter";
  EXPECT_EQ(highlight(), 0u);
  fire_all();
  EXPECT_EQ(active(), "Not Offered") << "nothing moved, so nothing is previewed";
}

TEST_F(ThemePickerFixture, AFilterKeepsTheRawPositionAndClearingItBringsItBack) {
  open_with("Midnight");
  press(PickerKey::Down, 4);
  EXPECT_EQ(highlight(), 4u);
  fire_all();
  EXPECT_EQ(active(), "Paper");

  p.filter_text.set("sol");
  // The raw position stays 4 while the shown highlight is clamped to the list: two rows are left,
  // so it becomes 1. The preview follows the clamped value, which is why the active theme changes
  // without a key press.
  EXPECT_EQ(highlight(), 1u) << "the last of the two rows left";
  fire_all();
  EXPECT_EQ(active(), "Solarized Light");
  p.filter_text.set("");
  EXPECT_EQ(highlight(), 4u);
  fire_all();
  EXPECT_EQ(active(), "Paper");
}

TEST_F(ThemePickerFixture, ArrowsStopAtTheEnds) {
  open_with("Midnight");
  press(PickerKey::Up);
  EXPECT_EQ(p.raw_highlight.get_untracked(), 0u);
  // Twenty presses from row 0 end on row 6. The raw position is checked too, since surplus presses
  // piling up there would have to be undone before Up moved the highlight.
  press(PickerKey::Down, 20);
  EXPECT_EQ(highlight(), kRows.size() - 1);
  EXPECT_EQ(p.raw_highlight.get_untracked(), kRows.size() - 1);

  // An empty list leaves the position alone, and the key stops there all the same.
  p.filter_text.set("zzz");
  press(PickerKey::Down);
  EXPECT_EQ(p.raw_highlight.get_untracked(), kRows.size() - 1);
  EXPECT_EQ(picker_key(p, PickerKey::Other), EventFlow::Continue);
}

TEST_F(ThemePickerFixture, ARunOfArrowsPreviewsOnlyItsEnd) {
  open_with("Midnight");
  press(PickerKey::Down, 5);
  // Each press replaces the timer of the one before, so five moves leave a single preview, for row
  // 5.
  ASSERT_EQ(scheduler->pending.size(), 1u);
  EXPECT_EQ(scheduler->pending[0].delay, kPreviewDelay);
  EXPECT_EQ(theme_sets, 0) << "the preview waits for the timer";
  fire_all();
  EXPECT_EQ(theme_sets, 1);
  EXPECT_EQ(active(), kRows[5]);
  EXPECT_TRUE(is_opening_theme(p, named("Midnight", ThemeKind::Dark)))
      << "the mark stays on the opening theme";
  EXPECT_FALSE(is_opening_theme(p, named(kRows[5].c_str(), ThemeKind::Light)));
  EXPECT_EQ(written(), "") << "previews are not stored";
}

TEST_F(ThemePickerFixture, EscapeRestoresTheOpeningThemeAndStoresNothing) {
  open_with("Nord");
  // Opening with Nord changed the active theme from Midnight, and that may have been stored; this
  // clears it so that the final check concerns the picker alone.
  written();
  press(PickerKey::Down);
  fire_all();
  press(PickerKey::Down);
  fire_all();
  EXPECT_EQ(active(), "Paper");
  press(PickerKey::Down);  // a preview still pending when the picker closes
  press(PickerKey::Escape);
  // The move to row 5 was still waiting when Escape closed the picker. Firing now proves that a
  // late timer cannot replace the restored theme.
  fire_all();
  EXPECT_EQ(active(), "Nord");
  EXPECT_FALSE(s.prefs.theme_picker_open.get_untracked());
  EXPECT_FALSE(preview.get_untracked());
  EXPECT_EQ(written(), "");
}

TEST_F(ThemePickerFixture, EnterStoresTheHighlightedThemeOnce) {
  open_with("Midnight");
  written();
  press(PickerKey::Down);
  fire_all();
  press(PickerKey::Down);  // not previewed yet: Enter applies it
  // Row 1 has been previewed and row 2 is still waiting. Enter must take the highlighted row,
  // Nord, and not the theme that happens to show.
  press(PickerKey::Enter);
  EXPECT_EQ(active(), "Nord");
  EXPECT_EQ(written(), "Nord");
  fire_all();
  EXPECT_EQ(written(), "") << "the late preview timer writes nothing more";
  EXPECT_FALSE(s.prefs.theme_picker_open.get_untracked());

  // Enter on an empty list keeps what shows.
  s.prefs.theme_picker_open.set(true);
  p.filter_text.set("zzz");
  press(PickerKey::Enter);
  EXPECT_EQ(active(), "Nord");
  EXPECT_EQ(written(), "");
}

TEST_F(ThemePickerFixture, AClickKeepsTheRowAndHoverPreviewsIt) {
  open_with("Midnight");
  row_entered(p, 3);
  fire_all();
  EXPECT_EQ(active(), "Dracula");
  // No timer is fired after the click: unlike hovering, it applies and stores row 6 at once.
  row_clicked(p, 6);
  EXPECT_EQ(active(), "Contrast");
  EXPECT_EQ(written(), "Contrast");
}

TEST_F(ThemePickerFixture, AThemeOfTheActiveNameIsNotAppliedAgain) {
  Theme own = named("Nord", ThemeKind::Dark);
  own.series_fill_alpha = 99;  // the active one differs in all but its name
  s.prefs.theme.set(own);
  theme_sets = 0;
  // Opened by the flag and not through `open_with`, which would replace `own` with a plain Nord
  // and lose the alpha of 99.
  s.prefs.theme_picker_open.set(true);
  press(PickerKey::Enter);
  EXPECT_EQ(theme_sets, 0);
  EXPECT_EQ(s.prefs.theme.get_untracked().series_fill_alpha, 99);
}

// Each notice about the data at rest becomes a warning toast that stays until closed, and
// a line of the activity log.
TEST(KeychainToast, TheNoticesBecomeWarningsThatStayAndAreLogged) {
  // Empties the toast queue first, as toasts left by earlier code would upset the counts below.
  app::testing::drain_toasts();
  app::testing::FakeScheduler scheduler;
  std::vector<activity::ActivityEntry> logged;
  const toast::NoticeLog log = [&](activity::ActivityEntry e) { logged.push_back(std::move(e)); };
  toast::raise_keychain_toast_later(scheduler, {}, log);
  EXPECT_TRUE(scheduler.pending.empty()) << "no notice, no toast";

  const std::string folder = "/home/someone/.local/share/vek/keyring";
  const std::vector<toast::KeychainNotice> notices = {
      toast::plaintext_left_notice("/home/someone/.local/share/vek", data::at_rest::Leftover::Session),
      toast::key_file_notice(folder),
      toast::unencrypted_notice(std::string(600, 'x')),
  };
  toast::raise_keychain_toast_later(scheduler, notices, log);
  // The three notices share one timer, so a single `fire` raises them all.
  ASSERT_EQ(scheduler.pending.size(), 1u);
  EXPECT_EQ(scheduler.pending[0].delay, std::chrono::milliseconds(1200));
  EXPECT_TRUE(app::testing::drain_toasts().empty()) << "nothing before the delay";
  scheduler.fire();
  const auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 3u);
  const std::vector<std::string> titles = {"Your database was left unencrypted",
                                           "Your encryption key is stored in a file",
                                           "Your database is not encrypted"};
  // The sizes are asserted and not merely expected, because the loop uses one index for toasts,
  // titles and log entries.
  ASSERT_EQ(logged.size(), 3u) << "each notice is a line of the window's log";
  for (size_t i = 0; i < toasts.size(); ++i) {
    SCOPED_TRACE(titles[i]);
    EXPECT_EQ(toasts[i].kind, toast::ToastKind::Warning);
    EXPECT_EQ(toasts[i].title, titles[i]);
    EXPECT_TRUE(toasts[i].until_dismissed);
    ASSERT_TRUE(toasts[i].body.has_value());
    EXPECT_LE(toasts[i].body->size(), toast::kLongBodyChars + 3);
    EXPECT_TRUE(logged[i].message.starts_with(titles[i] + ". ")) << logged[i].message;
  }
  // Read whole: where the key is and what to back up, what the plain file is and when it is encrypted.
  EXPECT_EQ(*toasts[1].body, notices[1].body);
  EXPECT_NE(toasts[1].body->find(folder), std::string::npos);
  EXPECT_NE(toasts[1].body->find("vek.db.age"), std::string::npos);
  EXPECT_EQ(*toasts[0].body, notices[0].body);
  EXPECT_NE(toasts[0].body->find("will encrypt it when you quit this time"), std::string::npos);
}

}  // namespace
}  // namespace vek::app::theme
