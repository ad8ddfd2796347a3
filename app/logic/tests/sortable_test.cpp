/*
 * Checks the sortable card grid from slot geometry to the finished drag, with fake views and a
 * test clock in place of a window. A press recorded by begin_drag becomes a drag once drag_move
 * has gone five pixels; from then on the proposed order, the slot motions and the placeholder
 * follow the pointer, and end_drag or on_pointer_up commits the order through the host or lets the
 * card slide home. Ticks advance the slides, and the tests count requested frames because one kept
 * too long leaves the clock running. Pointer positions are relative to the container, while views
 * report window positions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/sortable/card_grid.h"
#include "app/logic/kit/sortable/listeners.h"
#include "app/logic/kit/sortable/order.h"
#include "app/logic/kit/sortable/state.h"
#include "app/logic/kit/sortable/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "reactive/hold.h"

namespace vek::app::sortable {
namespace {

using namespace std::chrono_literals;
using animation::MotionPrefs;

struct FakeView final : LaidOutView {
  explicit FakeView(Rect r) : rect(r) {}
  Rect layout_rect() const override { return rect; }
  Rect rect;
};

std::shared_ptr<FakeView> view_at(double x, double y, double w, double h) {
  return std::make_shared<FakeView>(Rect{x, y, x + w, y + h});
}

// A strip of cards laid out by its own host, its container at (100, 50) in the window.
class CardStripTest : public testing::UiContextTest {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    container = view_at(100, 50, 400, 40);
    views->container = container;
    // The host reads order through a callback, so a test changes the grid's order by assigning the
    // member. A commit is recorded first and then moved into order; swapping the two lines would
    // record a list already moved from.
    host = std::make_shared<CardGridHost>([this] { return order; },
                                          [this](std::vector<std::string> ids) {
                                            commits.push_back(ids);
                                            order = std::move(ids);
                                          },
                                          views, CardGridLayout::Row);
    // Created inside the scope, so that disposing the scope also ends what the state set up there.
    scope.run([&] { state = new_sortable_state(host, views); });
    // Cards are 100 wide and 8 apart, so less the container's 100 their slots start at 0, 108 and
    // 216, with centres at 50, 158 and 266. The pointer positions in the tests come from these
    // numbers.
    for (size_t i = 0; i < order.size(); ++i)
      set_item_origin(*state, order[i], view_at(100 + 108.0 * i, 50, 100, 40));
  }
  void run_out() {
    // Ticks until tick() returns false. The limit of 1,000 lets an animation that does not end
    // fail a test instead of hanging it.
    for (int i = 0; i < 1000 && tick(); ++i) {}
  }

  std::vector<std::string> order{"a", "b", "c"};
  std::vector<std::vector<std::string>> commits;
  std::shared_ptr<ItemViews> views = std::make_shared<ItemViews>();
  std::shared_ptr<FakeView> container;
  std::shared_ptr<CardGridHost> host;
  std::shared_ptr<SortableState> state;
};

TEST(SortableGeometry, CardStripSlots) {
  auto views = std::make_shared<ItemViews>();
  views->container = view_at(0, 0, 500, 40);
  // All views share the origin 0, 0: slot_rects takes their sizes alone and works out the places
  // itself.
  for (const auto& [id, w] : std::vector<std::pair<std::string, double>>{
           {"a", 200}, {"b", 200}, {"c", 200}, {"n", 50}, {"wide", 900}})
    register_item(*views, id, view_at(0, 0, w, 40));
  const CardGridHost wrap(nullptr, nullptr, views, CardGridLayout::Wrap);
  // Two cards take 200 + 8 + 200 = 408 of the 500 px and a third would reach 616, so it goes to
  // the next row, at 40 + 8 = 48.
  EXPECT_EQ(wrap.slot_rects({"a", "b", "c"}),
            (std::vector<Rect>{{0, 0, 200, 40}, {208, 0, 408, 40}, {0, 48, 200, 88}}));
  EXPECT_EQ(wrap.slot_rects({"wide", "a"}), (std::vector<Rect>{{0, 0, 900, 40}, {0, 48, 200, 88}}))
      << "the first card of a row never wraps";
  EXPECT_EQ(wrap.slot_rects({"a", "wide", "n"}),
            (std::vector<Rect>{{0, 0, 200, 40}, {0, 48, 900, 88}, {0, 96, 50, 136}}));
  // An id without a view counts as a card of no size but still has the gap of 8 after it, so a
  // starts at 8.
  EXPECT_EQ(wrap.slot_rects({"ghost", "a"}), (std::vector<Rect>{{0, 0, 0, 0}, {8, 0, 208, 40}}));

  const CardGridHost row(nullptr, nullptr, views, CardGridLayout::Row);
  EXPECT_EQ(row.slot_rects({"a", "n", "wide"}),
            (std::vector<Rect>{{0, 0, 200, 40}, {208, 0, 258, 40}, {266, 0, 1166, 40}}));
  EXPECT_FALSE(row.item_rect("ghost"));

  views->container.reset();  // no container view: everything wraps at 0.5 px
  EXPECT_EQ(wrap.slot_rects({"a", "b"}), (std::vector<Rect>{{0, 0, 200, 40}, {0, 48, 200, 88}}));
  EXPECT_EQ(wrap.container_origin(), (Point{0, 0}));
}

// Cards that need more than one row spread evenly over as few rows as the width allows, the
// first rows no emptier than the next: a person reads two and two, not three and one alone,
// and three and two, not two and three.
TEST(SortableGeometry, WrappedCardsShareTheirRowsEvenly) {
  struct Case {
    const char* what;
    std::vector<double> widths;
    double container;
    std::vector<size_t> per_row;
  };
  // Each card costs its width plus a gap of 8 to the one before it. 424 is just enough for four
  // cards of 100 (400 + 24); the header's four need 580 + 24 = 604 and miss 600 by 4, so they go
  // two and two.
  const std::vector<Case> cases = {
      {"four that fit three to a row", {100, 100, 100, 100}, 320, {2, 2}},
      {"five", {100, 100, 100, 100, 100}, 420, {3, 2}},
      {"all in one row", {100, 100, 100, 100}, 424, {4}},
      {"the header's tiles", {106, 226, 142, 106}, 600, {2, 2}},
      {"the header's five tiles: the first row as full", {106, 226, 142, 106, 110}, 600, {3, 2}},
      {"unequal four", {226, 106, 106, 142}, 480, {2, 2}},
      {"a wide one keeps its row", {100, 100, 900, 100}, 320, {2, 1, 1}},
      {"three that only fit one by one", {200, 200, 200}, 300, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto views = std::make_shared<ItemViews>();
    views->container = view_at(0, 0, c.container, 40);
    std::vector<std::string> ids;
    for (size_t i = 0; i < c.widths.size(); ++i) {
      ids.push_back("c" + std::to_string(i));
      register_item(*views, ids.back(), view_at(0, 0, c.widths[i], 40));
    }
    const auto rects = CardGridHost(nullptr, nullptr, views, CardGridLayout::Wrap).slot_rects(ids);
    // Cards with the same top are one row. The map sorts by that top, so per_row lists the rows
    // downwards.
    std::map<double, size_t> rows;
    for (const Rect& r : rects) {
      ++rows[r.y0];
      // Allows half a pixel of tolerance. A card at x 0 may pass the width, because a card too
      // wide for the container still needs a row.
      EXPECT_TRUE(r.x1 <= c.container + 0.5 || r.x0 == 0) << "only a card wider than the row passes it";
    }
    std::vector<size_t> per_row;
    for (const auto& [y, n] : rows) per_row.push_back(n);
    EXPECT_EQ(per_row, c.per_row);
  }
}

TEST(SortableGeometry, OverviewCellsAndViewRects) {
  EXPECT_EQ(overview_columns(1179), 2);
  EXPECT_EQ(overview_columns(1180), 4);
  // The cells are 12 apart and 88 high. At 1179 there are two columns of (1179 - 12) / 2 = 583.5,
  // so the second starts at 595.5. At 1180 four columns of (1180 - 36) / 4 = 286 put the second at
  // 298, and a cell two rows high is 88 + 12 + 88 = 188.
  EXPECT_EQ(overview_cell_rect({0, 1, 1, 1}, 1179), (Rect{595.5, 0, 1179, 88}));
  EXPECT_EQ(overview_cell_rect({1, 1, 1, 2}, 1180), (Rect{298, 100, 584, 288}));
  EXPECT_EQ(overview_cell_rect({0, 0, 4, 1}, 1180), (Rect{0, 0, 1180, 88}));
  // (0 - 12) / 2 would be -6; the width is held at 0, and the second column still starts after the
  // gap.
  EXPECT_EQ(overview_cell_rect({0, 1, 1, 1}, 0), (Rect{12, 0, 12, 88})) << "columns never go negative";

  EXPECT_EQ(view_rect({10, 20}, {30, 40}), (Rect{10, 20, 40, 60}));
  EXPECT_EQ(view_rect({10, 20}, {-30, -40}), (Rect{-20, -20, 10, 20}));
}

TEST(SortableOrder, NamedItemsExchangePlacesAndOthersStay) {
  // The result gives, for each place, the index of the item that goes there. a, b and c hold the
  // places 0, 2 and 4, which are filled with c (4), a (0) and b (2); x and y stay at 1 and 3. An
  // id that is not in the list, like zz below, is passed over.
  EXPECT_EQ(reordered_positions({"a", "x", "b", "y", "c"}, {"c", "a", "b"}),
            (std::vector<size_t>{4, 1, 0, 3, 2}));
  EXPECT_EQ(reordered_positions({"a", "b"}, {"zz", "b", "a"}), (std::vector<size_t>{1, 0}));

  struct Item {
    std::string id;
    int data;
  };
  auto scope = reactive::Scope::root().child();
  scope.run([&] {
    auto items = reactive::create_signal(std::vector<Item>{{"a", 1}, {"x", 2}, {"b", 3}, {"y", 4}, {"c", 5}});
    std::vector<std::vector<std::string>> changes;
    const std::function<void(const std::vector<Item>&)> on_change = [&](const std::vector<Item>& list) {
      std::vector<std::string> ids;
      for (const auto& i : list) ids.push_back(i.id + std::to_string(i.data));
      changes.push_back(ids);
    };
    apply_order(items, {"c", "a", "b"}, on_change);
    EXPECT_EQ(changes, (std::vector<std::vector<std::string>>{{"c5", "x2", "a1", "y4", "b3"}}));
    // Applying the same order again finds nothing to move, so on_change is not called and no
    // second entry appears.
    apply_order(items, {"c", "a", "b"}, on_change);  // already in that order
    EXPECT_EQ(changes.size(), 1u);
  });
  scope.dispose();
}

TEST_F(CardStripTest, FiveManhattanPixelsStartADrag) {
  begin_drag(*state, "a", {50, 20});
  // The distance is |dx| + |dy| from the press: (54, 20) is 4 away and stays a press, while (53,
  // 22) is 3 + 2 = 5 and starts the drag, though in a straight line it is less than 4 away.
  EXPECT_EQ(drag_move(*state, {54, 20}), DragMove::Press);
  EXPECT_FALSE(state->dragging_id.get_untracked());
  EXPECT_EQ(placeholder_style(*state).display, theme::Display::None) << "a press alone draws nothing";
  EXPECT_EQ(drag_move(*state, {53, 22}), DragMove::Started);
  EXPECT_EQ(state->dragging_id.get_untracked(), "a");
  EXPECT_EQ(current_drag(), state);
  EXPECT_EQ(drag_move(*state, {60, 22}), DragMove::Continued);
  EXPECT_EQ(active(), 1u);
  EXPECT_FALSE(placeholder_style(*state).display.has_value());

  begin_drag(*state, "b", {150, 20});  // a press during an active drag is ignored
  EXPECT_EQ(state->drag->id, "a");
}

TEST_F(CardStripTest, APressOnACardRecordsADragOnlyWhenItsSwitchAllowsIt) {
  using components::CardPointerEvent;
  using components::PointerButton;
  using components::PointerPhase;
  const CardPointerEvent primary{PointerPhase::Down, PointerButton::Primary, 5, 6};
  const CardPointerEvent secondary{PointerPhase::Down, PointerButton::Secondary, 5, 6};
  const CardPointerEvent release{PointerPhase::Up, PointerButton::Primary, 5, 6};
  const Point card{208, 50}, grid{100, 50};

  EXPECT_EQ(begin_drag_on_pointer_down(*state, "b", false, primary, card, grid), EventFlow::Continue);
  EXPECT_FALSE(state->drag) << "the drag switch is off";
  begin_drag_on_pointer_down(*state, "b", true, secondary, card, grid);
  begin_drag_on_pointer_down(*state, "b", true, release, card, grid);
  EXPECT_FALSE(state->drag) << "only a primary press starts one";

  EXPECT_EQ(begin_drag_on_pointer_down(*state, "b", true, primary, card, grid), EventFlow::Continue)
      << "the card's other handlers still see the press";
  ASSERT_TRUE(state->drag);
  EXPECT_EQ(state->drag->id, "b");
  EXPECT_EQ(state->drag->pointer_start, (Point{113, 6})) << "card origin less the grid's, plus the press";
  EXPECT_FALSE(state->drag->active) << "a press alone moves nothing";

  begin_drag_on_pointer_down(*state, "c", true, primary, Point{316, 50}, std::nullopt);
  EXPECT_EQ(state->drag->pointer_start, (Point{321, 56})) << "a grid without a view counts as 0, 0";

  EXPECT_EQ(release_press_on_pointer_up(*state), EventFlow::Continue);
  EXPECT_FALSE(state->drag) << "a release without a drag clears the pending press";
  EXPECT_TRUE(commits.empty());
}

TEST_F(CardStripTest, UnknownIdsAndMissingSlotsIgnoreThePress) {
  // ghost is not among the host's ids, so no drag is recorded and a later move reports NoDrag.
  begin_drag(*state, "ghost", {5, 5});
  EXPECT_FALSE(state->drag);
  EXPECT_EQ(drag_move(*state, {50, 50}), DragMove::NoDrag);
}

TEST_F(CardStripTest, HysteresisKeepsTheSlotUntilAnotherIsFourteenPixelsNearer) {
  // Pressed at the card's centre, so the pointer's x is also the centre of the dragged card.
  begin_drag(*state, "a", {50, 20});
  // Slot 1's centre is at 158. The dragged centre 59 px right: slot 1 is 10 px nearer
  // than slot 0 (own 59, best 49). Stays.
  drag_move(*state, {109, 20});
  EXPECT_EQ(state->drag->target_index, 0u);
  EXPECT_EQ(state->drag->proposed_order, (std::vector<std::string>{"a", "b", "c"}));
  // 61.5 px right: 15 px nearer. Moves.
  drag_move(*state, {111.5, 20});
  EXPECT_EQ(state->drag->target_index, 1u);
  EXPECT_EQ(state->drag->proposed_order, (std::vector<std::string>{"b", "a", "c"}));
  // b slides left by one slot; the placeholder follows to slot 1.
  EXPECT_EQ(state->motions.at("b").base, (Point{-108, 0}));
  EXPECT_EQ(state->motions.at(std::string(kPlaceholderKey)).base, (Point{108, 0}));
}

TEST_F(CardStripTest, EqualDistancesGoToThePositionNearestTheTarget) {
  // Slot 2, where c started, will be 266 - 104 = 162 away, so the 14 px do not hold the card
  // there. Of the two equal slots, 1 is nearer than 0 to the target so far, which is 2.
  begin_drag(*state, "c", {266, 20});
  // The drawn centre at x = 104: slots 0 (centre 50) and 1 (centre 158) are both 54 away.
  drag_move(*state, {104, 20});
  EXPECT_EQ(state->drag->target_index, 1u);
  EXPECT_EQ(state->drag->proposed_order, (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(CardStripTest, DropFromSlotZeroToTwoCommitsAndSlidesEveryCard) {
  begin_drag(*state, "a", {50, 20});
  drag_move(*state, {150, 20});
  drag_move(*state, {266, 20});
  ASSERT_TRUE(tick(100ms));  // lifted, the others half way to their new slots
  EXPECT_EQ(state->drag->proposed_order, (std::vector<std::string>{"b", "c", "a"}));
  // Where b and c are drawn just before the drop: slot plus current translation. After the drop
  // the base is 0 and the delta carries the whole rest, so new slot plus delta must give the same
  // x.
  const double b_drawn = 108 + *item_offset({}, *state, "b").translate_x;
  const double c_drawn = 216 + *item_offset({}, *state, "c").translate_x;
  EXPECT_EQ(on_pointer_up(*state), EventFlow::Stop);
  EXPECT_EQ(commits, (std::vector<std::vector<std::string>>{{"b", "c", "a"}}));
  EXPECT_FALSE(state->drag);
  EXPECT_FALSE(state->dragging_id.get_untracked());
  EXPECT_FALSE(current_drag());
  EXPECT_FALSE(state->motions.contains(std::string(kPlaceholderKey)));

  // Each card slides from where it is drawn to its new slot (b to 0, c to 108), no jump.
  const ItemMotion& b = state->motions.at("b");
  const ItemMotion& c = state->motions.at("c");
  EXPECT_DOUBLE_EQ(0 + b.delta.x, b_drawn);
  EXPECT_DOUBLE_EQ(108 + c.delta.x, c_drawn);
  EXPECT_GT(b.delta.x, 1);
  for (const ItemMotion* m : {&b, &c}) {
    EXPECT_EQ(m->base, (Point{0, 0}));
    EXPECT_EQ(m->move_duration, 260ms);
  }
  EXPECT_EQ(motion_offset(state->motions.at("a"), animation::now()), (Point{0, 0}))
      << "the dropped card is drawn at its new slot already";

  const theme::StyleRecord lifted = item_offset({}, *state, "a");
  EXPECT_EQ(lifted.z_index, 150) << "still lifted right after the drop";
  // The lifted look needs time to go back, so z index, shadow and scale are checked again once no
  // frame is asked for any more.
  run_out();
  EXPECT_EQ(active(), 0u);
  EXPECT_FALSE(pending());
  const theme::StyleRecord settled = item_offset({}, *state, "a");
  EXPECT_FALSE(settled.z_index.has_value());
  EXPECT_FALSE(settled.shadow.has_value());
  EXPECT_FALSE(settled.scale.has_value());
  EXPECT_EQ(settled.translate_x, 0);
}

TEST_F(CardStripTest, ReleaseOverItsOwnSlotSlidesHomeWithoutCommitting) {
  begin_drag(*state, "b", {158, 20});
  // At 230 the centre is 36 from slot 2 and 72 from slot 1, enough to take slot 2. At 160 it is 2
  // from slot 1 again, so the proposed order is back to the first one.
  drag_move(*state, {230, 20});  // slot 2 for a moment
  drag_move(*state, {160, 24});  // and back over its own slot
  EXPECT_EQ(state->drag->proposed_order, (std::vector<std::string>{"a", "b", "c"}));
  end_drag(*state);
  EXPECT_TRUE(commits.empty());
  EXPECT_EQ(state->motions.at("b").delta, (Point{2, 4})) << "from the release point back home";
  EXPECT_EQ(state->motions.at("c").base, (Point{0, 0})) << "the displaced card returns";
  run_out();
  EXPECT_EQ(active(), 0u);
}

TEST_F(CardStripTest, APressReleasedOnLeaveNeverBecomesADrag) {
  begin_drag(*state, "a", {50, 20});
  // A leave or a release drops a press that has not become a drag, but must not end an active
  // drag, as the last lines of the test show.
  EXPECT_EQ(release_press_on_leave(*state), EventFlow::Continue);
  EXPECT_EQ(on_pointer_move(*state, {200, 20}).flow, EventFlow::Continue);
  EXPECT_FALSE(state->dragging_id.get_untracked());

  begin_drag(*state, "a", {50, 20});
  EXPECT_EQ(release_press_on_pointer_up(*state), EventFlow::Continue);
  EXPECT_FALSE(state->drag);
  EXPECT_EQ(on_pointer_up(*state), EventFlow::Continue) << "no drag: the pointer-up goes on";

  begin_drag(*state, "a", {50, 20});
  const PointerMoveOutcome started = on_pointer_move(*state, {60, 20});
  EXPECT_EQ(started.flow, EventFlow::Stop);
  // Capture is asked for on the move that starts the drag; the move after it goes on without
  // asking again.
  EXPECT_TRUE(started.capture_pointer);
  EXPECT_FALSE(on_pointer_move(*state, {70, 20}).capture_pointer);
  release_press_on_leave(*state);  // the pointer may leave while dragging
  release_press_on_pointer_up(*state);
  ASSERT_TRUE(state->drag);
  EXPECT_TRUE(state->drag->active);
}

TEST_F(CardStripTest, DurationsFollowTheMotionPreference) {
  struct Case {
    MotionPrefs prefs;
    Duration move, lift;
  };
  // The scale multiplies 260 ms for moves and 160 ms for the lift: 2.5 gives 650 and 400. A scale
  // of 9 gives 1040 and 640, four times the base, so it is held at 4. The last two cases get 0 ms
  // although their scale is 1.
  const Case cases[] = {
      {{1, true, true, false, false}, 260ms, 160ms},  {{2.5, true, true, false, false}, 650ms, 400ms},
      {{9, true, true, false, false}, 1040ms, 640ms}, {{1, false, true, true, false}, 0ms, 0ms},
      {{1, true, true, true, true}, 0ms, 0ms},
  };
  for (const auto& c : cases) {
    motion.set(c.prefs);
    EXPECT_EQ(move_duration(), c.move) << c.prefs.scale;
    EXPECT_EQ(lift_duration(), c.lift) << c.prefs.scale;
  }
}

// The strip's slots at twice the width, as when a grid switches between 2 and 4 columns
// while its views still have their old size.
class WiderSlots final : public SortableHost {
 public:
  explicit WiderSlots(std::shared_ptr<SortableHost> inner) : inner_(std::move(inner)) {}
  std::vector<std::string> ordered_ids() const override { return inner_->ordered_ids(); }
  std::vector<Rect> slot_rects(const std::vector<std::string>& ids) const override {
    std::vector<Rect> rects = inner_->slot_rects(ids);
    // width(r) is worked out before x1 changes, so a slot of 100 becomes 200. The left edges stay
    // where they are.
    for (Rect& r : rects) r.x1 += width(r);
    return rects;
  }
  void commit_order(std::vector<std::string> ids) override { inner_->commit_order(std::move(ids)); }
  Point container_origin() const override { return inner_->container_origin(); }
  std::optional<Rect> item_rect(const std::string& id) const override { return inner_->item_rect(id); }

 private:
  std::shared_ptr<SortableHost> inner_;
};

TEST_F(CardStripTest, ReflowSnapsWhenCardsChangeWidth) {
  order = {"c", "b", "a"};
  state->host = std::make_shared<WiderSlots>(host);
  // c's view still stands at 216 while its slot is now at 0, but the slot is 200 wide and the view
  // 100, so the card is placed at once and asks for no frame.
  animate_reflow(*state);
  for (const char* id : {"a", "b", "c"}) EXPECT_EQ(state->motions.at(id).delta, (Point{0, 0})) << id;
  EXPECT_EQ(active(), 0u);

  state->host = host;
  animate_reflow(*state);  // same widths again: the cards slide
  EXPECT_EQ(state->motions.at("c").delta, (Point{216, 0}));
  EXPECT_EQ(active(), 1u);

  order = {"c", "b"};  // an item gone: its motion goes too
  animate_reflow(*state);
  EXPECT_FALSE(state->motions.contains("a"));
}

TEST_F(CardStripTest, AnOrderChangeReflowsOnlyWhileEnabled) {
  auto ids = scope.run([&] { return reactive::create_signal(order); });
  auto enabled = scope.run([] { return reactive::create_signal(false); });
  scope.run([&] {
    // The callback tracks the ids signal, so setting it runs the reflow again. enabled is followed
    // too: switching it on is enough to start the slide, without another change of order.
    reflow_on_order_change(
        state, [ids] { ids.track(); }, enabled);
  });
  order = {"c", "b", "a"};
  ids.set(order);
  EXPECT_FALSE(state->motions.contains("c")) << "switched off: the cards stay";
  enabled.set(true);
  ASSERT_TRUE(state->motions.contains("c")) << "switched on: the new order slides in";
  EXPECT_EQ(state->motions.at("c").delta, (Point{216, 0}));
}

class ScrollSpan final : public ScrollHost {
 public:
  Point visible_span() const override { return {0, 600}; }
};

TEST_F(CardStripTest, DraggingNearAnEdgeScrollsWithTheSquareOfTheDepth) {
  reactive::Signal<ScrollRequest> requests;
  scope.run([&] { requests = reactive::create_signal(ScrollRequest{}); });
  set_scroll_host(*state, std::make_shared<ScrollSpan>(), requests);
  begin_drag(*state, "a", {50, 20});
  // The container is at y 50, so 522 here is 572 in the window.
  drag_move(*state, {50, 600 - 28 - 50});  // 28 px inside the bottom band, in window y
  ASSERT_TRUE(tick());
  // 28 px is half the depth of the band: 18 × (1/2)² = 4.5, with 18 as the full speed. Beyond the
  // edge the depth counts as the whole band, so 750 and -30 in the window give 18 and -18.
  EXPECT_DOUBLE_EQ(requests.get_untracked().dy, 4.5);
  EXPECT_EQ(requests.get_untracked().sequence, 1u);
  drag_move(*state, {50, 700});  // beyond the edge
  ASSERT_TRUE(tick());
  EXPECT_DOUBLE_EQ(requests.get_untracked().dy, 18);
  drag_move(*state, {50, -80});  // above the top
  ASSERT_TRUE(tick());
  EXPECT_DOUBLE_EQ(requests.get_untracked().dy, -18);
  // sequence goes up by one with each request, so three scrolling ticks give 3 and requests with
  // an equal dy can still be told apart.
  EXPECT_EQ(requests.get_untracked().sequence, 3u);
}

TEST_F(CardStripTest, DroppingTheGridMidAnimationGivesItsFrameBack) {
  begin_drag(*state, "a", {50, 20});
  drag_move(*state, {80, 20});
  EXPECT_EQ(active(), 1u);
  scope.dispose();
  EXPECT_EQ(active(), 0u);
  scope = reactive::Scope::root().child();
}

TEST_F(CardStripTest, AGridWhoseStateGoesBeforeItsScopeGivesItsFrameBack) {
  order = {"c", "b", "a"};
  animate_reflow(*state);
  ASSERT_EQ(active(), 1u);
  // The scope has to give the frame back even after the test has let go of the state.
  state.reset();  // the grid's view, which owned the state, went first
  scope.dispose();
  EXPECT_EQ(active(), 0u) << "a frame held for good keeps the clock ticking";
  scope = reactive::Scope::root().child();
}

TEST_F(CardStripTest, AGridAtRestOrOnAHiddenPageLeavesTheClockStanding) {
  // A frame is asked for on behalf of something else, so the clock ticks while the grid has
  // nothing to move. release_frame pairs with this request; without it active() would be 2 below.
  animation::request_frame();  // another animation's request
  ASSERT_TRUE(tick());
  EXPECT_FALSE(pending()) << "a grid at rest follows no frames, so the tick moved nothing";
  animation::release_frame();

  order = {"c", "b", "a"};
  animate_reflow(*state);
  ASSERT_EQ(active(), 1u);
  ASSERT_TRUE(tick());
  EXPECT_TRUE(pending()) << "the slide follows the frames";
  reactive::hold(scope, true);  // its page is left mid-slide
  ASSERT_TRUE(tick());
  EXPECT_FALSE(pending()) << "it ticked every 16 ms while the page was hidden";
  EXPECT_TRUE(scheduler->pending.empty());

  // One second is longer than the slide's 260 ms, so when the page is shown again the slide is
  // already over and its frame is given back at once, without a tick.
  clock->advance(1s);
  reactive::hold(scope, false);  // shown after the slide's end
  EXPECT_EQ(active(), 0u);
  run_out();
  EXPECT_FALSE(pending());
  EXPECT_EQ(item_offset({}, *state, "a").translate_x.value_or(0), 0) << "the cards are at their slots";
}

TEST_F(CardStripTest, OverviewGridKeepsRoomForCardsPushedBelowItsEnd) {
  // a and b share the first row; c fills the second. Moving b behind c pushes it to a third.
  auto wrap_views = std::make_shared<ItemViews>();
  // 216 px hold a and b side by side (100 + 8 + 100 = 208). After the move a, c and b each need a
  // row: 0 to 40, 48 to 88 and 96 to 136. The last gives the 136 expected below, beyond the
  // container's 88.
  wrap_views->container = view_at(0, 0, 216, 88);
  register_item(*wrap_views, "a", view_at(0, 0, 100, 40));
  register_item(*wrap_views, "b", view_at(108, 0, 100, 40));
  register_item(*wrap_views, "c", view_at(0, 48, 208, 40));
  auto wrap = std::make_shared<CardGridHost>([this] { return order; },
                                             [this](std::vector<std::string> ids) { order = std::move(ids); },
                                             wrap_views, CardGridLayout::Wrap);
  std::shared_ptr<SortableState> grid;
  scope.run([&] { grid = new_sortable_state(wrap, wrap_views); });
  // The grid keeps room down to the lowest slot of an active drag.
  const auto lowest_slot = [&] {
    double bottom = 0;
    for (const Rect& r : grid->drag->slot_rects) bottom = std::max(bottom, r.y1);
    return bottom;
  };

  begin_drag(*grid, "b", {158, 20});
  ASSERT_TRUE(grid->drag);
  EXPECT_FALSE(grid->drag->active) << "a press moves nothing";
  drag_move(*grid, {50, 116});
  ASSERT_TRUE(grid->drag && grid->drag->active);
  ASSERT_EQ(grid->drag->proposed_order, (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_DOUBLE_EQ(lowest_slot(), 136);
  end_drag(*grid);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b"}));
}

TEST(SortableGridStyles, CardFramesAndTilesFollowPlacementDragAndTheTheme) {
  // A thread of its own: the theme signal installed here goes with it.
  std::thread([] {
    using core::theme::ThemeToken;
    reactive::Scope scope = reactive::Scope::root().child();
    // An ASSERT that fails inside this lambda returns from it alone, so the scope is still
    // disposed and the thread joined.
    scope.run([] {
      std::vector<std::string> order{"a", "b"};
      auto views = std::make_shared<ItemViews>();
      views->container = view_at(0, 0, 400, 40);
      register_item(*views, "a", view_at(0, 0, 100, 40));
      register_item(*views, "b", view_at(108, 0, 100, 40));
      // No commit callback is given: the drag below ends over its own slot, which commits nothing.
      auto host = std::make_shared<CardGridHost>([&] { return order; }, nullptr, views, CardGridLayout::Row);
      auto state = new_sortable_state(host, views);

      core::theme::Theme plain = core::theme::built_in_default();
      // With BgPrimary taken out of the theme, the tile's background below has to come out as the
      // fallback grey.
      plain.tokens.erase(ThemeToken::BgPrimary);
      auto active_theme = reactive::create_signal(plain);
      theme::install_theme_signal(active_theme);
      const core::theme::Color elevated = theme::color(ThemeToken::BgElevated);
      const core::theme::Color focus = theme::color(ThemeToken::BorderFocus);

      auto placements = reactive::create_signal(std::map<std::string, GridCell>{{"a", GridCell{1, 2, 2, 1}}});
      const theme::StyleRecord placed = item_style(*state, "a", placements, true);
      // The cell is row 1, column 2, two columns wide and one row high, counted from 0, so the
      // grid lines are 3 and 2.
      EXPECT_EQ(placed.grid_column, (theme::GridSpan{3, 2})) << "lines count from 1";
      EXPECT_EQ(placed.grid_row, (theme::GridSpan{2, 1}));
      EXPECT_EQ(placed.border_left.color, theme::color(ThemeToken::BorderStrong));
      ASSERT_TRUE(placed.hover);
      EXPECT_EQ(placed.hover->border_top.color, focus);
      const theme::StyleRecord flowing = item_style(*state, "b", placements, false);
      EXPECT_FALSE(flowing.grid_column) << "no placement: the next free cell";
      EXPECT_FALSE(flowing.grid_row);
      EXPECT_EQ(flowing.border_left.color, theme::color(ThemeToken::BorderSubtle));
      EXPECT_FALSE(flowing.hover);

      auto interactive = reactive::create_signal(false);
      const theme::StyleRecord tile = grid_item_style(*state, "a", interactive);
      EXPECT_EQ(tile.background, theme::kFallbackGrey) << "the theme's own entry, no fallback chain";
      EXPECT_FALSE(tile.cursor);
      interactive.set(true);
      EXPECT_EQ(grid_item_style(*state, "a", interactive).cursor, theme::Cursor::Pointer);
      core::theme::Theme with_primary = plain;
      with_primary.tokens[ThemeToken::BgPrimary] = core::theme::Color{1, 2, 3, 255};
      active_theme.set(with_primary);
      EXPECT_EQ(grid_item_style(*state, "a", interactive).background, (core::theme::Color{1, 2, 3, 255}));

      begin_drag(*state, "b", {158, 20});
      // 12 px to the right passes the five that start a drag but keeps b nearest to its own slot.
      drag_move(*state, {170, 20});
      const theme::StyleRecord dragged = item_style(*state, "b", placements, false);
      EXPECT_EQ(dragged.background, elevated);
      EXPECT_EQ(dragged.border_bottom.color, focus);
      EXPECT_EQ(dragged.translate_x, 12) << "drawn where the pointer took it";
      EXPECT_EQ(grid_item_style(*state, "b", interactive).border_right.color, focus);
      EXPECT_EQ(metric_card_style({}, *state, "b").border_top.color, focus);
      EXPECT_NE(item_style(*state, "a", placements, true).background, elevated);
      end_drag(*state);
      EXPECT_EQ(item_style(*state, "b", placements, false).background, theme::color(ThemeToken::BgSurface));
    });
    scope.dispose();
  }).join();
}

}  // namespace
}  // namespace vek::app::sortable
