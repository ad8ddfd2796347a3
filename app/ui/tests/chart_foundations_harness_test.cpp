// The chart page's foundations over the real window: Vek started on the seeded M
// portfolio holds the stored workspaces, hands history requests through the window's slot,
// and the events store built from the window's transactions and notes leaves out every
// reinvested dividend's buy and files a note linked to a tag once under each member; an
// agent's range request moves the window to the performance page on that range.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/tests/vek_harness.h"

namespace vek::app::testing {
namespace {

namespace es = app::events_store;

TEST(ChartFoundationsEndToEnd, TheWindowFeedsTheEventsStoreAndTheHistorySlot) {
  Harness harness(Seed::M);
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] {
      return !s.chart.workspaces.get_untracked().empty() &&
             !s.portfolio.transaction_rows.get_untracked().empty() &&
             !s.subject.notes.get_untracked().empty();
    }));
    const auto current = s.chart.current_workspace.get_untracked();
    ASSERT_TRUE(current);
    EXPECT_TRUE(s.chart.workspaces.get_untracked().contains(*current));

    // A held ticker's history request goes through the window's own queue.
    const std::vector<state::HoldingRow> holdings = s.portfolio.holding_rows.get_untracked();
    auto held = std::find_if(holdings.begin(), holdings.end(),
                             [](const state::HoldingRow& row) { return !row.ticker.empty(); });
    ASSERT_NE(held, holdings.end());
    ASSERT_NE(s.shared->callbacks.history.history_fetch, nullptr);
    ASSERT_TRUE(*s.shared->callbacks.history.history_fetch);
    const core::Instant to = core::now_utc();
    (*s.shared->callbacks.history.history_fetch)({{held->security_id, held->ticker}},
                                                 to - std::chrono::hours(24 * 30), to);

    const std::vector<state::TransactionRow> rows = s.portfolio.transaction_rows.get_untracked();
    const std::vector<core::UserEvent> notes = s.subject.notes.get_untracked();
    es::StoreInputs in;
    in.transactions = &rows;
    in.notes = &notes;
    in.symbol_tags = s.subject.symbol_tags.get_untracked();
    in.tags = s.subject.tag_colors.get_untracked();
    const std::vector<core::Security> securities = s.portfolio.securities.get_untracked();
    in.securities = &securities;
    const es::EventsStore store = es::build(in);
    ASSERT_FALSE(store.per_security.empty());

    // No Buy shares a day and a security with a Dividend.
    size_t dividends = 0;
    for (const auto& [security, list] : store.per_security) {
      std::set<int64_t> dividend_days;
      for (const auto& m : list)
        if (m.kind == es::EventMarkerKind::Dividend) dividend_days.insert(m.ts);
      dividends += dividend_days.size();
      for (const auto& m : list) {
        EXPECT_EQ(m.security, security);
        if (m.kind == es::EventMarkerKind::Buy) {
          EXPECT_FALSE(dividend_days.contains(m.ts)) << security << " " << m.id;
        }
      }
    }
    EXPECT_GT(dividends, 0u);

    // A note linked to a tag is under each member once.
    size_t checked = 0;
    for (const core::UserEvent& note : notes) {
      for (const auto& link : note.effective_links()) {
        const auto* tag = link.as<core::NoteLinkTarget::Tag>();
        if (!tag || !in.symbol_tags) continue;
        for (const auto& [security, tags] : *in.symbol_tags) {
          if (!tags || std::find(tags->begin(), tags->end(), tag->id) == tags->end()) continue;
          auto filed = store.per_security.find(security.str());
          ASSERT_NE(filed, store.per_security.end()) << security.str();
          const auto& list = filed->second;
          EXPECT_EQ(std::count_if(list.begin(), list.end(),
                                  [&](const es::EventMarker& m) { return m.id == note.id.str(); }),
                    1)
              << note.id.str() << " under " << security.str();
          ++checked;
        }
      }
    }
    EXPECT_GT(checked, 0u) << "the seeded notes link some tag with members";

    // An agent's 3M range, posted as the agent bridge posts it: the window answers from the
    // performance page, whose range effect takes the request up once and clears it.
    const std::shared_ptr<services::WindowWiring> wiring = app.context().window;
    ASSERT_TRUE(wiring);
    auto answer = std::make_shared<std::optional<agent::AgentResult<agent::WindowState>>>();
    window::WindowReply reply(
        [answer](std::optional<agent::AgentResult<agent::WindowState>> got) { *answer = std::move(got); });
    wiring->mailbox.write([&](window::UiMailbox& m) {
      m.show_requests.push_back({agent::WindowRequest{agent::ShowPerformance{"3M"}}, std::move(reply)});
    });
    ASSERT_TRUE(app.wait_until([&] { return answer->has_value(); }));
    ASSERT_TRUE((*answer)->ok()) << (*answer)->error().message;
    EXPECT_EQ((*answer)->value().view, "performance");
    EXPECT_TRUE(app.wait_until([&] {
      return s.nav.current_view.get_untracked() == state::View::Performance &&
             !s.layout.performance_range_request.get_untracked();
    })) << "the page took the range up";
  });
  EXPECT_TRUE(ended.clean());
}

}  // namespace
}  // namespace vek::app::testing
