// Texts of stored values: account types, local times, and module names an agent asks for.
#include <gtest/gtest.h>

#include <ctime>

#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/display/display_text.h"

namespace vek::app::window {
namespace {

TEST(DisplayText, StoredTimesShowInTheMachinesZone) {
  testing::EnvGuard env;
  const struct {
    const char* tz;
    const char* stored;
    const char* shown;
  } cases[] = {
      {"UTC-1", "2024-03-05T14:30:00Z", "Mar 5, 2024 15:30"},  // one hour ahead of UTC
      {"UTC+5", "2024-03-05T02:10:59.9+00:00", "Mar 4, 2024 21:10"},
      {"UTC0", "2024-03-05 14:30:00-02:00", "Mar 5, 2024 16:30"},
      {"UTC0", "yesterday", "yesterday"},
      {"UTC0", "2024-03-05", "2024-03-05"},
  };
  for (const auto& c : cases) {
    // The C library takes up a changed TZ when tzset() runs, so the call has to follow each
    // change, including the final unset.
    env.set("TZ", c.tz);
    ::tzset();
    EXPECT_EQ(format_local_timestamp(c.stored), c.shown) << c.tz << " " << c.stored;
  }
  env.set("TZ", std::nullopt);
  ::tzset();
}

// Case, spaces and punctuation do not matter for a match. An unknown or empty name gives no
// module, not a default one.
TEST(DisplayText, AgentModuleNamesResolveThroughTheirAliases) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"Peer Comparison", "peers"},
      {"peer-comparison", "peers"},
      {"Key Statistics!", "key_stats"},
      {"__Growth & Margins__", "growth_margins"},
      {"profile", "about"},
      {"Price chart", "chart"},
      {"financials", "financials"},
      {"Ownership / short interest", "ownership"},
      {"weather", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [requested, want] : cases)
    EXPECT_EQ(resolve_security_module(requested), want) << requested;
}

TEST(DisplayText, OnlyARealWebHostIsShown) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"www.vek.invalid", std::nullopt}, {"releases.vek.invalid", std::nullopt},
      {"invalid", std::nullopt},         {"", std::nullopt},
      {"vek.example", "vek.example"},    {"www.invalidation.example", "www.invalidation.example"},
  };
  for (const auto& [host, shown] : cases) EXPECT_EQ(shown_web_host(host), shown) << host;
}

}  // namespace
}  // namespace vek::app::window
