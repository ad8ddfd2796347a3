/*
 * Calls the click and hover handlers of the note link picker's rows directly, without drawing
 * anything, and checks their callbacks, the signal they write and whether the event goes on.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/colour_row.h"
#include "app/logic/pages/notes/link_picker_rows.h"
#include "app/logic/pages/onboarding/personalize.h"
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

// A click reports the chosen target before it closes the picker, and stops the event there; a
// hover lets it continue.
TEST_F(NeighbourHandlers, LinkPickerRows) {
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
    // Counts runs: one on creation, one when the first hover moves the highlight from 0 to 1. The
    // second hover on row 1 must add none, so the total is 2.
    reactive::create_effect([&] {
      (void)highlighted.get();
      ++writes;
    });
    EXPECT_EQ(notes::link_row_hover(highlighted, 1), EventFlow::Continue);
    notes::link_row_hover(highlighted, 1);
    EXPECT_EQ(highlighted.get_untracked(), 1u);
    EXPECT_EQ(writes, 2) << "moving within the highlighted row writes nothing";
  });
}

}  // namespace neighbour_handlers_test
}  // namespace
}  // namespace vek::app
