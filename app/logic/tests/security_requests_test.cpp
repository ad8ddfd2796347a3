/*
 * Checks when opening a security starts its load and when it asks for fundamentals. The fixture
 * puts recorders in place of two read callbacks of an empty application state, then installs the
 * two effects; a test writes the open security, its overview or the current view into signals and
 * compares what was recorded. The recorders go in before the effects, so that whatever an effect
 * calls ends up in the fixture's lists.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/effects/security_requests.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::window {
namespace {

using state::View;

// Gives both forms of request a text of their own in one log: a lone symbol reads AAPL, a list
// [GOOG,MSFT]. Before the first symbol the text is just the bracket, size 1, so no comma goes in.
std::string describe(const state::FundamentalsRequest& r) {
  if (const auto* one = std::get_if<std::string>(&r)) return *one;
  std::string out = "[";
  for (const auto& s : std::get<std::vector<std::string>>(r)) out += (out.size() > 1 ? "," : "") + s;
  return out + "]";
}

struct SecurityFixture : ::testing::Test {
  void SetUp() override {
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    s.shared->callbacks.reads.request_fundamentals =
        std::make_shared<const std::function<void(const state::FundamentalsRequest&)>>(
            [this](const state::FundamentalsRequest& r) { requests.push_back(describe(r)); });
    s.shared->callbacks.reads.open_security =
        std::make_shared<const std::function<void(const state::RecentSecurity&)>>(
            [this](const state::RecentSecurity& r) { opened.push_back(r.symbol + "/" + r.name); });
    scope.run([&] {
      install_security_open_effect(s);
      install_security_research_effect(s);
    });
  }
  // Disposed while the vectors the recorders write to still exist: members are destroyed in
  // reverse order, so the vectors would go before the scope.
  void TearDown() override { scope.dispose(); }
  void select(const char* symbol, const char* name = "") {
    s.subject.open_security.set(state::RecentSecurity{symbol, name, {}});
  }
  void overview(const char* symbol, std::vector<const char*> related) {
    auto p = std::make_shared<core::CompanyOverview>();
    p->symbol = symbol;
    for (const char* r : related) p->related.push_back({r, "", {}, core::Currency::USD, {}});
    s.subject.security_profile.set(std::shared_ptr<const core::CompanyOverview>(p));
  }
  // Empties the log as it hands it over, so each check covers only the requests since the last
  // call; opened keeps growing.
  std::vector<std::string> taken() { return std::exchange(requests, {}); }

  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  std::vector<std::string> requests, opened;
};

// Five entries become two: msft and MSFT fold into one, AAPL is the security itself, and the empty
// one drops out.
TEST(RelatedSymbols, UpperCasedSortedOnceWithoutTheSecurityItself) {
  core::CompanyOverview p;
  p.symbol = "aapl";
  for (const char* r : {"msft", "GOOG", "AAPL", "MSFT", ""})
    p.related.push_back({r, "", {}, core::Currency::USD, {}});
  EXPECT_EQ(related_symbols(&p, "AAPL"), (std::vector<std::string>{"GOOG", "MSFT"}));
  EXPECT_TRUE(related_symbols(&p, "MSFT").empty()) << "another security's overview counts as none";
  EXPECT_TRUE(related_symbols(nullptr, "AAPL").empty());
}

// Each new security's load awaits its research (upper-cased), until the drain ends the wait;
// the same security opened again starts nothing; none open awaits nothing, and without a
// loader nothing is awaited (nothing would end the wait).
TEST_F(SecurityFixture, AnOpenedSecuritysResearchIsAwaitedOnlyWhileALoadIsOnItsWay) {
  const auto awaited = [&] { return s.loaded.security_research_awaited.get_untracked(); };
  EXPECT_EQ(awaited(), std::nullopt);
  select("acme", "Acme");
  EXPECT_EQ(opened, std::vector<std::string>{"acme/Acme"});
  EXPECT_EQ(awaited(), std::optional<std::string>("ACME"));
  // Without this the check after the second selection could not tell a new wait for ACME from the
  // old one.
  s.loaded.security_research_awaited.set(std::nullopt);  // as the research's arrival does
  select("acme", "Acme");
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(awaited(), std::nullopt) << "the same security waits for nothing";
  select("beta");
  EXPECT_EQ(awaited(), std::optional<std::string>("BETA"));
  s.subject.open_security.set(std::nullopt);
  EXPECT_EQ(awaited(), std::nullopt);
  s.shared->callbacks.reads.open_security = nullptr;
  select("gamma");
  EXPECT_EQ(awaited(), std::nullopt);
}

TEST_F(SecurityFixture, TheSymbolAndItsRelatedListAreAskedForOnlyWhenTheyChange) {
  s.nav.current_view.set(View::Security);
  select("aapl", "Apple");
  select("aapl", "Apple");
  EXPECT_EQ(taken(), std::vector<std::string>{"AAPL"});
  EXPECT_EQ(opened, std::vector<std::string>{"aapl/Apple"}) << "the same selection loads once";

  overview("MSFT", {"IBM"});
  EXPECT_EQ(taken(), std::vector<std::string>{}) << "the previous security's overview";
  overview("AAPL", {"msft", "GOOG", "AAPL", "MSFT", ""});
  EXPECT_EQ(taken(), std::vector<std::string>{"[GOOG,MSFT]"});
  // Upper-cased and sorted this is GOOG, MSFT again, so a new overview object alone causes no
  // request.
  overview("AAPL", {"goog", "msft"});
  EXPECT_EQ(taken(), std::vector<std::string>{}) << "the same peers in another order and case";

  select("aapl", "Apple Inc.");
  EXPECT_EQ(taken(), std::vector<std::string>{}) << "a new name alone asks for no fundamentals";
  EXPECT_EQ(opened.size(), 2u) << "but loads the security again";

  // Comes while AAPL is still open and asks for nothing; the next selection makes it match, and
  // symbol and list go out together, symbol first.
  overview("MSFT", {"ORCL"});
  select("MSFT", "Microsoft");
  EXPECT_EQ(taken(), (std::vector<std::string>{"MSFT", "[ORCL]"}));

  s.nav.current_view.set(View::Holdings);
  select("NVDA");
  EXPECT_EQ(opened.back(), "NVDA/") << "selected on another page: loaded";
  EXPECT_EQ(taken(), std::vector<std::string>{}) << "but no fundamentals";
  // The overview for MSFT is still set, so the return finds both symbol and list, and asks
  // although they equal the last requests.
  select("MSFT", "Microsoft");
  s.nav.current_view.set(View::Security);
  EXPECT_EQ(taken(), (std::vector<std::string>{"MSFT", "[ORCL]"})) << "coming back asks again";
}

}  // namespace
}  // namespace vek::app::window
