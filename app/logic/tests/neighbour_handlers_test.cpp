#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/colour_row.h"
#include "app/logic/pages/notes/link_picker_rows.h"
#include "app/logic/pages/onboarding/personalize.h"
#include "app/logic/pages/palette/row_handlers.h"
#include "app/logic/pages/security/peer_chips.h"

namespace vek::app {
namespace {
namespace neighbour_handlers_test {

using components::EventFlow;
using reactive::create_signal;

class NeighbourHandlers : public ::testing::Test {
 protected:
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }
  reactive::Scope scope = reactive::Scope::root();
};

TEST_F(NeighbourHandlers, PaletteRowsChooseAndHighlight) {
  scope.run([] {
    struct Case {
      const char* label;
      std::optional<std::string> id;
      const char* key;
      const char* hover;
    };
    const Case cases[] = {
        {"brk.b", std::nullopt, "BRK.B", "BRK.B"},
        {"caf\u00e9", std::nullopt, "CAF\u00e9", "CAF\u00c9"},
        {"Open Chart", std::string("chart.open"), "chart.open", "OPEN CHART"},
    };
    auto chosen = create_signal(std::optional<std::pair<std::string, std::string>>());
    for (const Case& c : cases) {
      EXPECT_EQ(palette::result_row_click(chosen, c.label, c.id), EventFlow::Stop);
      EXPECT_EQ(chosen.get_untracked(), std::make_pair(std::string(c.key), std::string(c.label)));
      EXPECT_EQ(palette::hover_text(c.label), c.hover);
    }
    // Entering writes both signals every time.
    auto index = create_signal(std::optional<size_t>());
    auto text = create_signal(std::string());
    int writes = 0;
    reactive::create_effect([&] {
      (void)index.get();
      (void)text.get();
      ++writes;
    });
    EXPECT_EQ(palette::row_enter(index, text, 2, "CAF\u00c9"), EventFlow::Continue);
    palette::row_enter(index, text, 2, "CAF\u00c9");
    EXPECT_EQ(index.get_untracked(), 2u);
    EXPECT_EQ(writes, 5);
  });
}

TEST_F(NeighbourHandlers, AutoClearsTheColourChoice) {
  scope.run([] {
    auto choice = create_signal(uint8_t{3});
    EXPECT_EQ(components::choose_auto_colour(choice), EventFlow::Stop);
    EXPECT_EQ(choice.get_untracked(), 255);
    components::choose_auto_colour(choice);
    EXPECT_EQ(choice.get_untracked(), 255);
  });
}

TEST_F(NeighbourHandlers, CustomPeerRemovalComparesExactlyAndAlwaysNotifies) {
  scope.run([] {
    using state::PeerSetChoice;
    std::map<std::string, PeerSetChoice> start;
    start["AAPL"] = {PeerSetChoice::Kind::AdHoc, "", {"MSFT", "AAPL", "MSFT"}};
    start["TSLA"] = {PeerSetChoice::Kind::Tag, "t-1", {}};
    auto sets = create_signal(start);
    int notified = 0;
    reactive::create_effect([&] {
      (void)sets.get();
      ++notified;
    });
    struct Case {
      const char* subject;
      const char* ticker;
      std::vector<std::string> aapl_after;
    };
    const Case cases[] = {
        {"AAPL", "MSFT", {"AAPL"}},
        {"AAPL", "msft", {"AAPL"}},
        {"TSLA", "AAPL", {"AAPL"}},
        {"NOPE", "AAPL", {"AAPL"}},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(security::remove_custom_peer(sets, c.subject, c.ticker), EventFlow::Stop);
      EXPECT_EQ(sets.get_untracked().at("AAPL").tickers, c.aapl_after) << c.subject << " " << c.ticker;
    }
    EXPECT_EQ(sets.get_untracked().at("TSLA"), start.at("TSLA"));
    EXPECT_EQ(notified, 5) << "every click notifies";
  });
}

TEST_F(NeighbourHandlers, LinkPickerRowsAndThemeCards) {
  scope.run([] {
    std::vector<std::string> calls;
    auto target = core::NoteLinkTarget::tag(core::TagId("t-9"));
    EXPECT_EQ(notes::link_row_click(
                  target, [&](core::NoteLinkTarget t) { calls.push_back("choose " + t.entity_id()); },
                  [&] { calls.push_back("close"); }),
              EventFlow::Stop);
    EXPECT_EQ(calls, (std::vector<std::string>{"choose t-9", "close"}));

    auto highlighted = create_signal(size_t{0});
    int writes = 0;
    reactive::create_effect([&] {
      (void)highlighted.get();
      ++writes;
    });
    EXPECT_EQ(notes::link_row_hover(highlighted, 1), EventFlow::Continue);
    notes::link_row_hover(highlighted, 1);
    EXPECT_EQ(highlighted.get_untracked(), 1u);
    EXPECT_EQ(writes, 2) << "moving within the highlighted row writes nothing";

    auto theme = create_signal(core::theme::built_in_default());
    core::theme::Theme card = core::theme::built_in_default();
    card.name = "Card";
    EXPECT_EQ(onboarding::choose_theme_card(theme, card), EventFlow::Stop);
    EXPECT_EQ(theme.get_untracked().name, "Card");
  });
}

}  // namespace neighbour_handlers_test
}  // namespace
}  // namespace vek::app
