// The chart inspector's event switches and drawing toggles: what each click hands to the
// apply callback.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/chart/shell/event_switches.h"

namespace vek::app::chart_shell {
namespace {

using core::EventVisibility;

// Records what a toggle hands to its callback, so a test can check both the value and, by the
// number of calls, whether anything was handed over. The function from fn() points back at this
// object, which must stay in place while the function is in use.
struct AppliedLayers {
  std::vector<std::pair<size_t, EventVisibility>> calls;
  ApplyVisibility fn() {
    return [this](size_t pane, const EventVisibility& v) { calls.emplace_back(pane, v); };
  }
};

TEST(EventSwitches, ShowEventsKeepsTheLayerChoices) {
  EventVisibility stored;
  // Two layers are set to different values, so a toggle that reset or levelled the layers would
  // not compare equal below.
  stored.dividends = false;
  stored.splits = true;
  AppliedLayers applied;
  toggle_show_events(2, stored, applied.fn());
  ASSERT_EQ(applied.calls.size(), 1u);
  EXPECT_EQ(applied.calls[0].first, 2u);
  EventVisibility off = stored;
  off.enabled = false;
  EXPECT_EQ(applied.calls[0].second, off) << "only the master switch flips";

  // The first result goes back in as the stored state, as the toggle works from the value it is
  // given.
  toggle_show_events(2, applied.calls[0].second, applied.fn());
  EXPECT_EQ(applied.calls[1].second, stored) << "turning it on again restores the layers";

  toggle_show_events(std::nullopt, stored, applied.fn());
  toggle_show_events(0, std::nullopt, applied.fn());
  EXPECT_EQ(applied.calls.size(), 2u) << "no pane, or no stored layers: nothing";
}

TEST(EventSwitches, LayerRowsReadAndFlipTheirOwnField) {
  const auto& rows = event_layers();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].label, "Trades");
  EXPECT_EQ(rows[3].label, "Splits");
  EXPECT_EQ(rows[3].description, "Share-count changes");
  EXPECT_EQ(rows[5].description, "SEC 10-K, 10-Q, 8-K and proxy filings");
  EXPECT_EQ(rows[0].swatch, core::theme::ThemeToken::TextPositive);
  EXPECT_EQ(rows[4].swatch, core::theme::ThemeToken::EventNote);

  AppliedLayers applied;
  const EventVisibility stored;
  for (size_t row = 0; row < rows.size(); ++row) {
    toggle_event_layer(4, stored, row, applied.fn());
    ASSERT_EQ(applied.calls.size(), row + 1);
    EventVisibility expected = stored;
    // Each row holds a pointer to the member it controls. Comparing the whole struct also catches
    // a row that changes some other flag along with its own.
    expected.*(rows[row].field) = !(stored.*(rows[row].field));
    EXPECT_EQ(applied.calls.back().second, expected) << rows[row].label;
    EXPECT_EQ(applied.calls.back().second.enabled, true);
  }
  toggle_event_layer(std::nullopt, stored, 0, applied.fn());
  // The table has six rows, 0 to 5, so 6 is the first index past its end.
  toggle_event_layer(4, stored, 6, applied.fn());
  toggle_event_layer(4, std::nullopt, 1, applied.fn());
  EXPECT_EQ(applied.calls.size(), rows.size()) << "no pane, a row past the table, no layers: nothing";
}

core::Drawing switch_drawing(const char* id, bool hidden) {
  core::Drawing d;
  d.id = core::DrawingId(std::string(id));
  d.hidden = hidden;
  return d;
}

TEST(EventSwitches, ADrawingToggleFlipsTheFirstMatchOnly) {
  // Two drawings share the id d2, the first hidden and the second shown, so flipping either one or
  // both gives a different list.
  std::vector<core::Drawing> drawings{switch_drawing("d1", false), switch_drawing("d2", true),
                                      switch_drawing("d2", false)};
  std::vector<std::pair<size_t, std::vector<core::Drawing>>> applied;
  const ApplyDrawings apply = [&](size_t pane, const std::vector<core::Drawing>& list) {
    applied.emplace_back(pane, list);
  };
  // Returns a copy, so a toggle changes the list it hands on and not the one kept here.
  const auto read = [&] { return drawings; };
  toggle_drawing_hidden(core::DrawingId(std::string("d2")), read, 1, apply);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].first, 1u);
  ASSERT_EQ(applied[0].second.size(), 3u) << "the whole list goes back";
  EXPECT_FALSE(applied[0].second[1].hidden);
  // This one was shown from the start; had the toggle reached it as well, it would now be hidden.
  EXPECT_FALSE(applied[0].second[2].hidden) << "a later drawing with the id stays";

  toggle_drawing_hidden(core::DrawingId(std::string("D1")), read, 1, apply);
  toggle_drawing_hidden(core::DrawingId(std::string("gone")), read, 1, apply);
  EXPECT_EQ(applied.size(), 1u) << "ids compare exactly; a deleted drawing changes nothing";
}

}  // namespace
}  // namespace vek::app::chart_shell
