// The Network section's values through the draft: starting values and their fallbacks, the
// interval select's text and value, Save writing only picks, and the background loop's
// cells following a saved choice without a restart.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/logic/kit/components/select.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/network.h"
#include "app/logic/support/config/config.h"
#include "app/logic/tests/settings_draft_fixture.h"
#include "app/logic/tests/settings_save.h"
#include "app/logic/window/effects/config_followers.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/config.h"

namespace vek::app::settings {
namespace {
namespace network_section_test {

// Text that fails to parse leaves the user layer unset, so a mistyped case would look like one
// that falls back to the defaults.
core::config::LayeredConfig user_layer(const std::string& toml) {
  core::config::LayeredConfig layers;
  if (auto u = core::config::parse_toml(toml); u.ok()) layers.user = *u;
  return layers;
}

// Returns the whole content unchanged, line ends included, so a test can compare the file exactly.
// A file that cannot be opened reads as an empty string.
std::string network_read_all(const std::filesystem::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace network_section_test
using namespace network_section_test;

// An interval of 0 or a text such as "fast" falls back to 300, while 120 and 7200 stay in effect
// and get an option of their own. Market hours count as round the clock when the trimmed text is
// exactly "24/7"; the row with "24/7 ET" shows the trading hours instead.
TEST(NetworkSection, StartingValuesFallBackAndAHandWrittenIntervalShowsTheFirstChoice) {
  struct Case {
    const char* toml;
    uint64_t interval;
    const char* interval_label;
    const char* hours_label;
  };
  const Case cases[] = {
      {"", 300, "5 minutes", "09:30 - 16:00 ET"},
      {"[network]\nsync_interval_secs = 0\n", 300, "5 minutes", "09:30 - 16:00 ET"},
      {"[network]\nsync_interval_secs = 120\n", 120, "2 minutes", "09:30 - 16:00 ET"},  // in effect, unlisted
      {"[network]\nsync_interval_secs = 7200\n", 7200, "2 hours", "09:30 - 16:00 ET"},
      {"[network]\nsync_interval_secs = \"fast\"\nmarket_hours = \"\"\n", 300, "5 minutes",
       "09:30 - 16:00 ET"},
      {"[network]\nsync_interval_secs = 3600\nmarket_hours = \"24/7\"\n", 3600, "1 hour",
       "Always (crypto/24h)"},
      // Padding written by hand still means round the clock, as the running sync reads it.
      {"[network]\nmarket_hours = \" 24/7 \"\n", 300, "5 minutes", "Always (crypto/24h)"},
      {"[network]\nmarket_hours = \"24/7 ET\"\n", 300, "5 minutes", "09:30 - 16:00 ET"},
  };
  for (const Case& c : cases) {
    const auto layers = user_layer(c.toml);
    EXPECT_EQ(starting_interval(layers), c.interval) << c.toml;
    // The options are built from the interval in effect. Built from another number, the list could
    // lack 120, and the label would then belong to a different choice.
    EXPECT_EQ(components::current_label(sync_interval_options(starting_interval(layers)),
                                        std::to_string(starting_interval(layers)))
                  .label,
              c.interval_label)
        << c.toml;
    EXPECT_EQ(components::current_label(market_hours_options(), starting_market_hours(layers)).label,
              c.hours_label)
        << c.toml;
  }
  // Joins the option values in list order, so one comparison covers both which values are offered
  // and where they stand.
  const auto values = [](uint64_t in_effect) {
    std::string out;
    for (const components::SelectOption& o : sync_interval_options(in_effect)) out += o.value + " ";
    return out;
  };
  EXPECT_EQ(values(300), "30 60 300 900 3600 ") << "a listed interval adds nothing";
  // The extra value is placed by number: 120 goes between 60 and 300, 10 first and 7200 last.
  // Sorting the texts would put "120" before "30".
  EXPECT_EQ(values(120), "30 60 120 300 900 3600 ") << "in its place";
  EXPECT_EQ(values(10), "10 30 60 300 900 3600 ");
  EXPECT_EQ(values(7200), "30 60 300 900 3600 7200 ");
  // 90 is no whole number of minutes and stays in seconds, while 60 becomes a minute, in the
  // singular.
  EXPECT_EQ(interval_label(90), "90 seconds");
  EXPECT_EQ(interval_label(60), "1 minute");
}

class NetworkDraft : public SettingsDraftFixture {
 protected:
  // The section's signals over the folder's user.toml, bound as the page binds them.
  void build(const std::string& toml) {
    // Has to come first, as the starting values below are read from live.
    load(toml);
    scope.run([&] {
      const uint64_t now = starting_interval(live.get_untracked());
      interval = reactive::create_signal(now);
      // The select works on text and the setting is a number, so there are two signals. The draft
      // is bound to the number alone; the link carries a pick from choice to interval and a
      // restored interval back to choice.
      choice = reactive::create_signal(std::to_string(now));
      bind_unsigned(draft, interval, now, kSyncIntervalKey);
      link_interval_choice(choice, interval);
      const std::string hours_now = starting_market_hours(live.get_untracked());
      hours = reactive::create_signal(hours_now);
      bind_text(draft, hours, hours_now, kMarketHoursKey);
    });
  }
  reactive::Signal<uint64_t> interval;
  reactive::Signal<std::string> choice;
  reactive::Signal<std::string> hours;
};

TEST_F(NetworkDraft, NothingPickedWritesNothingAndAHandWrittenIntervalStays) {
  build("[network]\nsync_interval_secs = 120\n");
  EXPECT_FALSE(has_unsaved_changes(draft));
  EXPECT_TRUE(save_into(draft, dir.path()).empty());
  // The file must match to the byte, so a save without a pick does not reformat it either.
  EXPECT_EQ(network_read_all(dir / "user.toml"), "[network]\nsync_interval_secs = 120\n");
  choice.set("abc");
  EXPECT_EQ(interval.get_untracked(), 120u) << "a text that is no number changes nothing";
  // A leading plus sign is accepted, so "+300" parses as 300; "abc" above left the interval at
  // 120.
  choice.set("+300");
  EXPECT_EQ(interval.get_untracked(), 300u);
}

TEST_F(NetworkDraft, APickIsWrittenOnSaveAndDiscardPutsTheIntervalBackIntoTheSelect) {
  build("");
  choice.set("60");
  EXPECT_EQ(interval.get_untracked(), 60u);
  // The file is empty, so discarding returns the interval from 60 to the fallback of 300. The link
  // then has to update the select's text as well, or it would go on showing 60.
  discard(draft, live);
  EXPECT_EQ(interval.get_untracked(), 300u);
  EXPECT_EQ(choice.get_untracked(), "300") << "the select shows the restored interval";
  EXPECT_FALSE(has_unsaved_changes(draft));

  choice.set("3600");
  hours.set("24/7");
  EXPECT_TRUE(save_into(draft, dir.path()).empty());
  const std::string text = network_read_all(dir / "user.toml");
  EXPECT_NE(text.find("sync_interval_secs = 3600"), std::string::npos) << text;
  EXPECT_NE(text.find("market_hours = \"24/7\""), std::string::npos) << text;
}

TEST_F(NetworkDraft, TheBackgroundLoopFollowsASavedChoiceWithoutARestart) {
  build("");
  // The test keeps its own share of the cells, so it can read them after the followers that write
  // to them go out of reach at the end of the block below.
  auto cells = std::make_shared<window::SyncLoopCells>();
  scope.run([&] {
    state::AppState s = state::AppState::create_empty();
    // The followers watch this config, which is why setting live further down reaches the cells.
    s.prefs.config = live;
    window::ConfigFollowers followers;
    followers.base_currency = std::make_shared<window::BaseCurrencyCell>();
    followers.sync_loop = cells;
    window::install_config_followers(s, followers);
  });
  EXPECT_EQ(cells->interval_secs.load(), 300u);
  choice.set("60");
  hours.set("24/7");
  EXPECT_FALSE(cells->round_the_clock.load()) << "nothing applies before Save";
  ASSERT_TRUE(save_into(draft, dir.path()).empty());
  // The config is loaded from the folder again, so the cells follow what was written to disk and
  // not the draft's signals.
  live.set(config::load_or_empty(dir.path()));  // what the window's Save does next
  EXPECT_EQ(cells->interval_secs.load(), 60u);
  EXPECT_TRUE(cells->round_the_clock.load());
}

}  // namespace
}  // namespace vek::app::settings
