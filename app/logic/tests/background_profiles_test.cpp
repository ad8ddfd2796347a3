// The sector-profile refresh: which held securities are due, twenty a cycle, the
// placeholder for securities Yahoo cannot be asked about, the session renewal, and the
// country that becomes the region.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/logic/services/background/sector_profiles.h"
#include "app/logic/tests/background_fixture.h"
#include "app/logic/tests/background_yahoo_fake.h"
#include "log/log.h"

namespace vek::app::background {
namespace {

using namespace std::chrono_literals;
using testing::PhaseFixture;

// Runs refresh_sector_profiles against a fake Yahoo service and reads the outcome back from the
// sector_profiles and securities tables, the activity lines and the log. SetUp gives the loop the
// fake's profile client after the base fixture's own setup, so requests and session seeds can be
// counted. A test puts securities in place first, sometimes with an aged profile, and then runs
// the refresh on the shared cycle. The ticker map of that cycle separates securities that can be
// asked about from those that are held but unquoted.
struct Profiles : PhaseFixture {
  void SetUp() override {
    PhaseFixture::SetUp();
    loop().profile_client = yahoo.profile_client();
  }
  core::Instant now() const { return wall_now(*bg->state); }
  // Adds the security and also enters it in the cycle's ticker map. Calling add_active alone
  // leaves the map without it, which is how tests get a held security that was not quoted this
  // cycle.
  void held(const std::string& id, const std::string& ticker) {
    add_active(id, ticker);
    cycle.quote_ticker_map[ticker] = id;
  }
  void cached(const std::string& id, const char* coverage, core::Instant at) {
    exec(
        "INSERT INTO sector_profiles (security_id, fetched_at, coverage, payload_json) VALUES (?, ?, ?, "
        "'{}')",
        {id, core::format_rfc3339_offset(at), coverage});
  }
  std::vector<std::string> rows() {
    return lines("SELECT security_id, coverage, fetched_at FROM sector_profiles ORDER BY security_id");
  }
  testing::FakeYahooServices yahoo;
  Cycle cycle;
};

TEST_F(Profiles, WhichHeldSecuritiesAreDue) {
  // One instant serves both for ageing the rows and for the query, so the one-second margins below
  // cannot drift.
  const core::Instant t = now();
  struct Case {
    const char* id;
    const char* coverage;  // nullptr: no cached profile
    std::chrono::seconds age;
    bool due;
  };
  // Each coverage is tried on both sides of its limit. An unknown profile is still good at 5h59
  // and due at 6 hours and one second; a full one is good at 6 days 23 hours and due one second
  // past 7 days. Partial shares the week with full.
  const Case cases[] = {
      {"NEW", nullptr, 0s, true},
      {"UNKNOWN-5H59", "unknown", 5h + 59min, false},
      {"UNKNOWN-6H01", "unknown", 6h + 1s, true},
      {"FULL-6D23H", "full", 6 * 24h + 23h, false},
      {"FULL-7D01", "full", 7 * 24h + 1s, true},
      {"PARTIAL-7D01", "partial", 7 * 24h + 1s, true},
  };
  for (const Case& c : cases) {
    add_active(c.id, c.id);
    if (c.coverage) cached(c.id, c.coverage, t - c.age);
  }
  // A chart-only row without a profile. It is missing from the cases, so the comparison fails if
  // the query lists it.
  exec(
      "INSERT INTO securities (id, ticker, name, security_type, currency, kind) VALUES ('CHART', 'CHART', "
      "'x', "
      "'stock', 'USD', 'chart_only')");
  auto due = stale_sector_profile_ids(*repo, t);
  ASSERT_TRUE(due.ok());
  // Both lists are sorted because the order of the due ids is not part of what is checked.
  std::sort(due->begin(), due->end());
  std::vector<std::string> want;
  for (const Case& c : cases)
    if (c.due) want.push_back(c.id);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(*due, want);
}

TEST_F(Profiles, TwentyACycleTheRestInTheNext) {
  for (int i = 0; i < 25; ++i) {
    // Padding gives T00 to T24, five more than one cycle takes.
    const std::string t = "T" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    held(t, t);
  }
  refresh_sector_profiles(loop(), cycle);
  EXPECT_EQ(yahoo.asked(testing::kProfilePrefix).size(), 20u);
  EXPECT_EQ(rows().size(), 20u);
  EXPECT_EQ(activity(), (std::vector<std::string>{"Refreshed sector profiles for 20 security(ies)"}));

  // Five minutes leave the first twenty profiles far from due, so this cycle takes only the other
  // five. The fake's list of requests keeps growing: 20 + 5 = 25, and the third run adds none.
  clock->advance(5min);
  refresh_sector_profiles(loop(), cycle);
  EXPECT_EQ(yahoo.asked(testing::kProfilePrefix).size(), 25u);
  EXPECT_EQ(rows().size(), 25u);
  refresh_sector_profiles(loop(), cycle);
  EXPECT_EQ(yahoo.asked(testing::kProfilePrefix).size(), 25u) << "nothing is due any more";
  EXPECT_EQ(yahoo.seeds(), 1) << "one session for all of them";
}

TEST_F(Profiles, SecuritiesYahooCannotBeAskedAboutGetThePlaceholder) {
  add_active("GONE", "GONE");  // held, but not quoted this cycle
  // Quoted this cycle, yet no request goes out for this ticker. It and GONE end with the same
  // unknown row by different routes, and only this one counts in the activity line.
  held("BRKB", "BRK/B");
  log::Capture logs;
  refresh_sector_profiles(loop(), cycle);
  EXPECT_TRUE(yahoo.asked(testing::kProfilePrefix).empty());
  EXPECT_EQ(yahoo.seeds(), 0);
  const std::string at = core::format_rfc3339_offset(now());
  EXPECT_EQ(rows(), (std::vector<std::string>{"BRKB|unknown|" + at, "GONE|unknown|" + at}));
  EXPECT_EQ(activity(), (std::vector<std::string>{"Refreshed sector profiles for 1 security(ies)"}))
      << "the unquoted one is not counted";
}

TEST_F(Profiles, AnAnswerThatPlacesNothingKeepsTheProfileStored) {
  const core::Instant t = now();
  held("VTI", "VTI");
  add_active("GONE", "GONE");  // held, but not quoted this cycle
  for (const char* id : {"VTI", "GONE"}) {
    // Eight days is past the week a full profile lasts, so both are due. The marker written next
    // tells a kept payload from the '{}' that cached stores.
    cached(id, "full", t - 8 * 24h);
    exec("UPDATE sector_profiles SET payload_json = '{\"kept\":1}' WHERE security_id = ?", {id});
  }
  yahoo.profile("VTI", {testing::status_answer(404)});
  refresh_sector_profiles(loop(), cycle);
  ASSERT_EQ(yahoo.asked(testing::kProfilePrefix), std::vector<std::string>{"VTI"});
  // Asked and answered: not due again for a week, the profile as it was.
  const std::string at = core::format_rfc3339_offset(t);
  EXPECT_EQ(lines("SELECT security_id, coverage, payload_json, fetched_at FROM sector_profiles ORDER BY "
                  "security_id"),
            (std::vector<std::string>{"GONE|full|{\"kept\":1}|" + at, "VTI|full|{\"kept\":1}|" + at}));
}

TEST_F(Profiles, ARefusedSessionIsRenewedOnce) {
  held("VTI", "VTI");
  held("QQQ", "QQQ");
  // VTI's answers are used in order: refused, then a profile on the retry. QQQ is refused both
  // times. The seeds add up to one opening session plus one renewal for each ticker, 3 in all.
  yahoo.profile(
      "VTI", {testing::status_answer(403), data::testing::answer_text(testing::stock_profile("Technology"))});
  yahoo.profile("QQQ", {testing::status_answer(401)});
  log::Capture logs;
  refresh_sector_profiles(loop(), cycle);
  auto asked = yahoo.asked(testing::kProfilePrefix);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "VTI"), 2);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "QQQ"), 2);
  EXPECT_EQ(yahoo.seeds(), 3) << "a new session after each first refusal, none after the second";
  // A ticker refused twice leaves no row, not even a placeholder.
  EXPECT_EQ(lines("SELECT security_id, coverage FROM sector_profiles"), std::vector<std::string>{"VTI|full"});
  size_t failed = 0;
  for (const auto& r : logs.records()) {
    if (r.message != "sector profile fetch failed") continue;
    ++failed;
    EXPECT_EQ(r.fields, (std::vector<std::pair<std::string, std::string>>{
                            {"ticker", "QQQ"}, {"error", "yahoo profile auth failed twice for QQQ"}}));
  }
  EXPECT_EQ(failed, 1u) << "the refusal VTI got over is not logged";
}

TEST_F(Profiles, TheCountryBecomesTheRegionOfEveryRowOfTheTicker) {
  held("SHOP", "SHOP");
  // This row has a lower-case ticker and no entry in the cycle's map. It still gets Canada from
  // the answer for SHOP, which shows that the update ignores letter case and replaces a region
  // already set.
  add_active("SHOP-2", "shop");
  exec("UPDATE securities SET region = 'United States' WHERE id = 'SHOP-2'");
  held("MSFT", "MSFT");
  exec("UPDATE securities SET region = 'Elsewhere' WHERE id = 'MSFT'");
  yahoo.profile("SHOP", {data::testing::answer_text(testing::stock_profile("Technology", "Canada"))});
  refresh_sector_profiles(loop(), cycle);
  EXPECT_EQ(lines("SELECT id, region FROM securities ORDER BY id"),
            (std::vector<std::string>{"MSFT|Elsewhere", "SHOP|Canada", "SHOP-2|Canada"}));
}

TEST_F(Profiles, OnlyErrorsEndWithADebugLine) {
  for (const char* t : {"A", "B", "C"}) {
    held(t, t);
    // A 500 is an error, unlike the 404 above: it leaves no row behind and counts towards the
    // errors field, which reads 3 here.
    yahoo.profile(t, {testing::status_answer(500)});
  }
  log::Capture logs;
  refresh_sector_profiles(loop(), cycle);
  EXPECT_TRUE(activity().empty());
  EXPECT_TRUE(rows().empty());
  size_t ended = 0;
  for (const auto& r : logs.records()) {
    if (r.message != "sector profile refresh cycle ended with errors") continue;
    ++ended;
    EXPECT_EQ(r.level, log::Level::Debug);
    EXPECT_EQ(r.fields, (std::vector<std::pair<std::string, std::string>>{{"errors", "3"}}));
  }
  // One line for the cycle, not one for each failed ticker.
  EXPECT_EQ(ended, 1u);
}

}  // namespace
}  // namespace vek::app::background
