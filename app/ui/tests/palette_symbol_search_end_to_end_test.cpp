// The palette's symbol search as a new user meets it: the real `vek` on the generated S
// portfolio with the market-data service on loopback. A ticker query lists the held
// security at once, the one remote hit joins after the typing pause, and offline the list
// says it shows local results only.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/pages/palette/rank.h"
#include "app/logic/pages/palette/rows.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/pages/palette/view_view.h"
#include "app/ui/tests/held_gate.h"
#include "app/ui/tests/palette_keys.h"
#include "app/ui/window/main_window.h"
#include "data/net/environment.h"
#include "data/search/index.h"
#include "data/tests/fake_http_server.h"

namespace vek::app::testing {
namespace {

using data::testing::FakeAnswer;
using data::testing::FakeHttpServer;
using data::testing::SeenRequest;

// The tests look for this ticker to tell the remote hit from local rows, so no seeded security may
// carry it.
constexpr std::string_view kRemoteTicker = "XZZREMOTE";

// A search reply with a single quote, its ticker spliced between two raw string pieces so that it
// matches the constant above.
FakeAnswer pss_search_answer() {
  return data::testing::answer_text(
      std::string(R"({"quotes":[{"symbol":")") + std::string(kRemoteTicker) +
      R"(","longname":"Remote Holdings Inc.","exchange":"NMS","quoteType":"EQUITY",)"
      R"("index":"quotes","score":1,"typeDisp":"Equity","isYahooFinance":true}]})");
}

// The symbol rows of the published list, in order.
std::vector<std::string> pss_symbols(const palette::PaletteSession& session) {
  // Repeats are kept, so callers can count a ticker and notice a security listed twice.
  std::vector<std::string> out;
  for (const palette::PaletteRow& r : session.results.get_untracked()->rows)
    if (const auto* sym = std::get_if<palette::row::Symbol>(&r)) out.push_back(sym->symbol.symbol);
  return out;
}

// The first holding with a ticker; empty when none has one.
std::string pss_held_ticker(const state::AppState& s) {
  for (const state::HoldingRow& row : s.portfolio.holding_rows.get_untracked())
    if (!row.ticker.empty()) return row.ticker;
  return {};
}

// Compares the whole text of a message row; a part of the message does not match.
bool pss_has_message(const palette::PaletteSession& session, std::string_view text) {
  for (const palette::PaletteRow& r : session.results.get_untracked()->rows)
    if (const auto* m = std::get_if<palette::row::Message>(&r); m && m->text == text) return true;
  return false;
}

TEST(PaletteSymbolSearchEndToEnd, HeldFirstAtOnceTheRemoteHitAfterThePauseAndOfflineSaysSo) {
  FakeHttpServer server;
  // Atomic, because the server's handler writes these while the test body reads them.
  std::atomic<int> searches{0};
  std::atomic<int64_t> searched_at{0};
  // Only search requests are counted and timed. Other paths get a 404 and leave the counters
  // alone.
  server.otherwise([&](const SeenRequest& r) {
    if (!r.path.starts_with("/v1/finance/search")) {
      FakeAnswer a = data::testing::answer_text("{}");
      a.status = 404;
      return a;
    }
    ++searches;
    // Stamped before the answer is returned, so the time is set by the time the remote row can
    // appear. It is stored as a raw tick count and turned back into a time point below.
    searched_at = std::chrono::steady_clock::now().time_since_epoch().count();
    return pss_search_answer();
  });
  HarnessOptions options;
  options.seed = Seed::S;
  options.env = {{"VEK_LOG", "warn"}};
  options.platform = [port = server.port()](startup::Platform& p) {
    p.run_background = false;
    p.net_environment = [port] { return loopback_services(port); };
  };
  // Declared after the server, so it is destroyed first and the app never outlives the service it
  // calls.
  Harness harness(std::move(options));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const ui::palette::PaletteWindow window = ui::palette::find_palette(&app.window());
    ASSERT_TRUE(window.session());
    const palette::PaletteSession& session = *window.session();
    const std::string held = pss_held_ticker(s);
    ASSERT_FALSE(held.empty());

    s.nav.palette_open.set(true);
    // Taken before the query is set, so the measured gap covers the whole typing pause.
    const auto typed = std::chrono::steady_clock::now();
    s.nav.palette_query.set("@" + held);
    // Read with no wait: these rows must come from the local index within the `set` call, before a
    // remote answer can join.
    const std::vector<std::string> at_once = pss_symbols(session);
    ASSERT_FALSE(at_once.empty()) << "the local index answers at once";
    EXPECT_EQ(at_once.front(), held);
    EXPECT_EQ(std::count(at_once.begin(), at_once.end(), std::string(kRemoteTicker)), 0);

    ASSERT_TRUE(app.wait_until([&] {
      const auto now = pss_symbols(session);
      return std::find(now.begin(), now.end(), std::string(kRemoteTicker)) != now.end();
    }));
    const auto asked =
        std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(searched_at.load()));
    // A lower bound only, so a slow machine does not fail it. A request 150 ms after typing would
    // fail, one after 900 ms passes.
    EXPECT_GE(asked - typed, std::chrono::milliseconds(200)) << "sent after the typing pause";
    const std::vector<std::string> joined = pss_symbols(session);
    EXPECT_EQ(joined.front(), held) << "local rows stay first";
    // The remote hit is merged in once, and the one query led to one request.
    EXPECT_EQ(std::count(joined.begin(), joined.end(), std::string(kRemoteTicker)), 1);
    EXPECT_EQ(searches.load(), 1);

    // Offline: the list says so, and keeps the local rows.
    s.status.network_state.set(2);
    // The first three characters of the ticker: "ABCD" gives "@ABC", and a shorter ticker is used
    // whole. The network state is set first, so this query is already answered as offline.
    s.nav.palette_query.set("@" + held.substr(0, 3));
    EXPECT_TRUE(pss_has_message(session, "Search unavailable offline \u2014 showing local results"));
    const std::vector<std::string> offline = pss_symbols(session);
    EXPECT_FALSE(offline.empty());
    EXPECT_EQ(searches.load(), 1);
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// A first start's index: empty, and its seed held after the first snapshot until the gate
// opens.
void pss_hold_the_seed(startup::Platform& p, const std::shared_ptr<HeldGate>& gate) {
  // The capture copies the current task function before the assignment replaces it, so `real` is
  // the former one and the wrapper does not call itself.
  p.startup_tasks = [gate, real = p.startup_tasks](const services::StartupTaskContext& task) {
    // The context arrives as const, so a copy is changed and passed on.
    services::StartupTaskContext held = task;
    // The index may be absent. When present it is emptied and committed before the real tasks
    // start, so they find nothing in it.
    if (held.symbol_index) {
      held.symbol_index->clear();
      (void)held.symbol_index->commit();
    }
    // The original callback goes first, so the window gets its snapshot; the wait then holds back
    // whatever the startup task does next.
    held.after_first_snapshot = [gate, then = task.after_first_snapshot] {
      if (then) then();
      gate->wait();
    };
    if (real) real(held);
  };
}

TEST(PaletteSymbolSearchEndToEnd, AHeldTickerIsFoundAndOpensWhileTheIndexIsStillSeeded) {
  // Shared, because the startup task keeps using the gate from inside the platform's functions.
  auto seed_gate = std::make_shared<HeldGate>();
  HarnessOptions options;
  options.seed = Seed::S;
  options.env = {{"VEK_LOG", "warn"}};
  options.platform = [seed_gate](startup::Platform& p) {
    p.run_background = false;
    pss_hold_the_seed(p, seed_gate);
  };
  Harness harness(std::move(options));
  const Ended end = harness.run([&](Running& app) {
    // Tied to this lambda's scope, so a failed ASSERT that returns early ends it too and the
    // startup task is not left waiting at the gate.
    const GateOpenAtEnd let_go{*seed_gate};
    const state::AppState& s = app.state();
    // Waits for loaded data and holdings instead of the end of startup, which is awaited only once
    // the gate is released.
    ASSERT_TRUE(app.wait_until([&] {
      return s.status.startup_state.get_untracked().phase == state::StartupState::Phase::DataLoaded &&
             !s.portfolio.holding_rows.get_untracked().empty();
    }));
    const std::string held = pss_held_ticker(s);
    ASSERT_FALSE(held.empty());

    // Ctrl+K and the ticker typed by keys: listed from what the window holds, and the list
    // says the index is still at work.
    QLineEdit* editor = palette_listing(app, held);
    ASSERT_NE(editor, nullptr) << held << " is listed while the index is empty";
    const palette::PaletteSession& session = *ui::palette::find_palette(&app.window()).session();
    EXPECT_TRUE(pss_has_message(session, palette::kIndexingMessage));
    EXPECT_FALSE(pss_has_message(session, "No matches. Fewer words, or filter with > @ # /"));
    const std::vector<std::string> listed = pss_symbols(session);
    // Listed exactly once, although the index has nothing to offer yet.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), held), 1);

    // Enter with no arrow key before it, so the held security has to be the row highlighted by
    // default.
    QTest::keyClick(editor, Qt::Key_Return);
    // The page alone would not prove the point; the open security must be the one typed.
    ASSERT_TRUE(app.wait_until([&] {
      const auto open = s.subject.open_security.get_untracked();
      return s.nav.current_view.get_untracked() == state::View::Security && open && open->symbol == held;
    }));

    // Seeded: the indexing line goes.
    seed_gate->release();
    // Startup can finish now that the gate is open, and the seeded index is what the next query
    // meets.
    ASSERT_TRUE(app.wait_for_startup());
    s.nav.palette_open.set(true);
    s.nav.palette_query.set(held);
    // Rows must exist before `front` is read below.
    ASSERT_TRUE(app.wait_until([&] { return !pss_symbols(session).empty(); }));
    EXPECT_FALSE(pss_has_message(session, palette::kIndexingMessage));
    EXPECT_EQ(pss_symbols(session).front(), held);
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

}  // namespace
}  // namespace vek::app::testing
