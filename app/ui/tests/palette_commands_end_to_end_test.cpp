// The palette's commands as a new user meets them: the real `vek` on the generated S
// portfolio, commands run through the dispatcher as the palette runs a chosen entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"
#include "data/config/config_store.h"
#include "reactive/reactive.h"

namespace vek::app::testing {
namespace {

namespace k = palette::command;

// Each step builds on the one before: the security is opened from Overview, so going back has to
// land there, and the currency changes last.
TEST(PaletteCommandsEndToEnd, OpenAHoldingGoBackAndChangeTheBaseCurrency) {
  Harness harness(Seed::S);
  const Ended end = harness.run([](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_EQ(s.nav.current_view.get_untracked(), state::View::Overview);
    // A palette state of the test's own. The commands act on the window through `s`, so the
    // palette need not be open.
    const palette::PaletteState pal = palette::make_palette_state();
    const palette::DispatchContext ctx{s, pal, std::nullopt, data::SystemClock::shared(), nullptr};

    // A copy of the rows, so `held` stays valid when later commands change the portfolio.
    const auto rows = s.portfolio.holding_rows.get_untracked();
    ASSERT_FALSE(rows.empty());
    const state::HoldingRow& held = rows.front();
    // A holding without a ticker goes by its security id: an empty ticker with id "abc" gives the
    // symbol "abc". The name falls back to that symbol in turn.
    const std::string symbol = held.ticker.empty() ? held.security_id : held.ticker;
    palette::dispatch(ctx, k::OpenSecurity{symbol, held.name.value_or(symbol), held.security_id});
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Security; }));
    EXPECT_EQ(s.subject.open_security.get_untracked()->symbol, symbol);
    EXPECT_EQ(s.nav.security_return_view.get_untracked(), state::View::Overview);

    palette::dispatch(ctx, k::NavigateBack{});
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Overview; }));

    const std::string total_before = s.portfolio.total_value_text.get_untracked();
    palette::dispatch(ctx, k::SetBaseCurrency{core::Currency::EUR});
    EXPECT_TRUE(
        app.wait_until([&] { return s.portfolio.base_currency.get_untracked() == core::Currency::EUR; }));
    // The file is written by the window's config writer, off the window's thread.
    std::string stored;
    // Opens the file afresh on each poll. A file that is missing or not yet rewritten just fails
    // the search and is tried again, and `stored` keeps the last text read for the failure
    // message.
    EXPECT_TRUE(app.wait_until([&] {
      std::ifstream in(data::config::config_folder() / "user.toml");
      std::stringstream text;
      text << in.rdbuf();
      stored = text.str();
      return stored.find("base_currency = \"EUR\"") != std::string::npos;
    })) << stored;
    // Compares the text with the earlier one instead of a fixed amount, so the test does not
    // depend on an exchange rate.
    EXPECT_TRUE(app.wait_until([&] { return s.portfolio.total_value_text.get_untracked() != total_before; }))
        << "the totals still read " << total_before;
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace
}  // namespace vek::app::testing
