/*
 * Runs a grid's drag from press to drop and animates its cards. begin_drag records a press,
 * drag_move turns it into a drag past a small distance, move_dragged picks the nearest slot, and
 * end_drag commits the order or sends the cards back. Cards stay laid out in the committed order
 * meanwhile; the ItemMotion offsets in `motions` show the proposed one. While anything moves or a
 * drag is active the state holds one animation frame, and its effect runs frame_step on each frame
 * until all is at rest.
 */
#include "app/logic/kit/sortable/state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/animation/motion.h"

namespace vek::app::sortable {

namespace {
constexpr double kDragThreshold = 5;
constexpr double kHysteresis = 14;
constexpr double kTie = 0.000001;
// Offsets this short, in pixels, count as none, so they start no motion.
constexpr double kSettled = 0.01;
constexpr double kEdgeBand = 56;
constexpr double kMaxScrollPerFrame = 18;

// The grid's one published drag per thread.
thread_local std::weak_ptr<SortableState> published;

// Progress from 0 to 1. A start later than `now` gives 0, and a duration of zero or less gives 1
// before the division, so such a motion is already at its end.
double ratio(Instant start, Duration duration, Instant now) {
  if (duration <= Duration::zero()) return 1;
  const Duration elapsed = now < start ? Duration::zero() : now - start;
  return std::min(static_cast<double>(elapsed.count()) / static_cast<double>(duration.count()), 1.0);
}

// Finds the key's motion or adds one starting now. The reference points into `motions`, so it must
// not be used after its entry is erased.
ItemMotion& motion_for(SortableState& state, std::string_view key, Instant now) {
  auto it = state.motions.find(key);
  if (it == state.motions.end()) {
    ItemMotion fresh;
    fresh.move_start = fresh.lift_start = now;
    it = state.motions.emplace(std::string(key), fresh).first;
  }
  return it->second;
}

// The flag pairs each request_frame with one release_frame however often this is called. It is set
// before the notification, because the effect that wakes reads it to decide whether to follow
// frames.
void hold_frame(SortableState& state) {
  if (state.holds_frame) return;
  animation::request_frame();
  state.holds_frame = true;
  state.frame_taken.try_notify();
}

void give_back_frame(SortableState& state) {
  if (!state.holds_frame) return;
  state.holds_frame = false;
  animation::release_frame();
}

// Readers of `changes` re-run on this; the motions and the drag are written without notifying
// anyone.
void bump(const SortableState& state) {
  state.changes.try_update([](uint64_t& n) { ++n; });
}

void publish(SortableState& state) { published = state.weak_from_this(); }

// Clears the slot only when it still names this state, so a drag published later by another grid
// stays.
void unpublish(const SortableState& state) {
  if (published.lock().get() == &state) published.reset();
}

// Puts `id` before the item at `at`; `at` may equal the size, which appends. [b, c] with a at 1
// gives [b, a, c].
std::vector<std::string> with_inserted(const std::vector<std::string>& others, size_t at,
                                       const std::string& id) {
  std::vector<std::string> order = others;
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), id);
  return order;
}

// Scroll speed in −1..1 from how deep the pointer is in the edge bands.
double edge_speed(double y, double top, double bottom) {
  // With the top at 100, a pointer at 128 is halfway into the 56 px band and gives -0.5; beyond
  // the edge the speed stays at -1. Where a short span makes the bands overlap, the top one wins.
  if (y < top + kEdgeBand) return -std::min((top + kEdgeBand - y) / kEdgeBand, 1.0);
  if (y > bottom - kEdgeBand) return std::min((y - (bottom - kEdgeBand)) / kEdgeBand, 1.0);
  return 0;
}

// One animation frame: scrolls if the pointer rests near an edge, then decides whether another
// frame is needed.
void frame_step(SortableState& state) {
  if (state.drag && state.drag->active && state.scroll_host && state.scroll_requests) {
    const Point span = state.scroll_host->visible_span();
    const double s = edge_speed(state.drag->pointer_window.y, span.x, span.y);
    if (s != 0 && span.y > span.x) {
      // Multiplying by |s| squares the speed but keeps its sign, so scrolling starts gently: -0.5
      // asks for -4.5 px. The rising sequence number keeps equal requests distinct.
      state.scroll_requests->try_set(
          ScrollRequest{0, kMaxScrollPerFrame * s * std::fabs(s), ++state.scroll_sequence});
      // The pointer stays put in the window while the container slides beneath it, so its
      // container position and the target slot are worked out again without a pointer event.
      state.drag->pointer_now = state.drag->pointer_window - state.host->container_origin();
      move_dragged(state);
    }
  }
  const Instant now = animation::now();
  const bool moving = std::any_of(state.motions.begin(), state.motions.end(),
                                  [&](const auto& entry) { return motion_running(entry.second, now); });
  // An active drag keeps the frame even when no card moves, since edge scrolling must go on under
  // a still pointer.
  if (moving || (state.drag && state.drag->active)) {
    bump(state);
  } else {
    give_back_frame(state);
  }
}
}  // namespace

SortableState::~SortableState() { give_back_frame(*this); }

std::shared_ptr<SortableState> new_sortable_state(std::shared_ptr<SortableHost> host,
                                                  std::shared_ptr<ItemViews> views) {
  auto state = std::make_shared<SortableState>();
  state->host = std::move(host);
  // Without shared views the state gets an empty set, so set_item_origin can always dereference
  // it.
  state->views = views ? std::move(views) : std::make_shared<ItemViews>();
  state->changes = reactive::create_signal<uint64_t>(0);
  state->dragging_id = reactive::create_signal<std::optional<std::string>>(std::nullopt);
  state->frame_taken = reactive::create_trigger();
  // The state owns the effect, so a strong pointer inside it would keep the state alive for good.
  std::weak_ptr<SortableState> weak = state;
  // Only a held frame is followed: a grid at rest reading the counter would count as moving.
  state->frame_step = reactive::create_effect([weak, stepping = false]() mutable {
    const auto s = weak.lock();
    if (!s) return;
    // Tracked before the early return, so a grid at rest still wakes when hold_frame notifies.
    s->frame_taken.track();
    if (!s->holds_frame) {
      stepping = false;
      return;
    }
    animation::read_frame();
    // The run the request itself caused: the first step is the next frame's.
    if (!std::exchange(stepping, true)) return;
    frame_step(*s);
    // Once frame_step gives the frame back, the next hold must again skip the run its own request
    // causes.
    if (!s->holds_frame) stepping = false;
  });
  // A grid dropped mid-animation must not keep the frame clock running.
  reactive::on_cleanup([weak] {
    if (auto s = weak.lock()) {
      give_back_frame(*s);
      unpublish(*s);
    }
  });
  return state;
}

void set_item_origin(SortableState& state, const std::string& id, ViewRef view) {
  register_item(*state.views, id, std::move(view));
}

// Edge scrolling needs both the host and the request signal; frame_step skips it while either is
// unset.
void set_scroll_host(SortableState& state, std::shared_ptr<ScrollHost> scroll_host,
                     reactive::Signal<ScrollRequest> requests) {
  state.scroll_host = std::move(scroll_host);
  state.scroll_requests = requests;
}

// Zero when values must not animate. ratio then reports a finished motion, and animate_reflow
// snaps.
Duration move_duration() {
  const animation::MotionPrefs p = animation::motion_prefs();
  return animation::values_animate(p) ? Duration(animation::scaled_duration(260, p.scale)) : Duration::zero();
}

Duration lift_duration() {
  const animation::MotionPrefs p = animation::motion_prefs();
  return animation::values_animate(p) ? Duration(animation::scaled_duration(160, p.scale)) : Duration::zero();
}

// `base` is where the offset ends and `delta` what is left to cover, shrinking with the fifth
// power of the remaining time: halfway, a delta of 100 px is down to about 3.1.
Point motion_offset(const ItemMotion& m, Instant now) {
  const double p = ratio(m.move_start, m.move_duration, now);
  return m.base + m.delta * std::pow(1 - p, 5);
}

double motion_lift(const ItemMotion& m, Instant now) {
  // The lift eases out by a square: from 0 to 1 it has reached 0.75 at half time.
  const double q = ratio(m.lift_start, m.lift_duration, now);
  return std::clamp(m.lift_from + (m.lift_to - m.lift_from) * (1 - (1 - q) * (1 - q)), 0.0, 1.0);
}

bool motion_running(const ItemMotion& m, Instant now) {
  return ratio(m.move_start, m.move_duration, now) < 1 || ratio(m.lift_start, m.lift_duration, now) < 1;
}

// Records a press without moving anything. `pointer` is in container coordinates. An earlier press
// that never became a drag is replaced, but an active drag is kept.
void begin_drag(SortableState& state, const std::string& id, Point pointer) {
  if (state.drag && state.drag->active) return;
  std::vector<std::string> ids = state.host->ordered_ids();
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (at == ids.end()) return;
  const size_t j = static_cast<size_t>(at - ids.begin());
  std::vector<Rect> rects = state.host->slot_rects(ids);
  // The host may return fewer rectangles than ids; a card without a slot cannot be dragged.
  if (j >= rects.size()) return;
  const Point origin = state.host->container_origin();
  DragState drag;
  drag.id = id;
  drag.others = ids;
  // `others` keeps the committed order without the dragged card, so index l in it means inserting
  // before the l-th remaining card, and j puts the card back where it was.
  drag.others.erase(drag.others.begin() + static_cast<std::ptrdiff_t>(j));
  drag.origin_rect = rects[j];
  drag.slot_rects = std::move(rects);
  drag.proposed_order = std::move(ids);
  drag.pointer_start = drag.pointer_now = pointer;
  drag.pointer_window = pointer + origin;
  drag.target_index = j;
  state.drag = std::move(drag);
}

DragMove drag_move(SortableState& state, Point pointer) {
  if (!state.drag) return DragMove::NoDrag;
  DragState& drag = *state.drag;
  drag.pointer_now = pointer;
  DragMove result = DragMove::Continued;
  if (!drag.active) {
    const Point moved = pointer - drag.pointer_start;
    // The distance is the sum of both axes: a move of (3, 1) is still a press, (3, 2) starts the
    // drag.
    if (std::fabs(moved.x) + std::fabs(moved.y) < kDragThreshold) return DragMove::Press;
    drag.active = true;
    const Instant now = animation::now();
    ItemMotion& m = motion_for(state, drag.id, now);
    // Taken before the fields below are overwritten, so a card still settling from an earlier drop
    // rises from its present height.
    m.lift_from = motion_lift(m, now);
    m.lift_to = 1;
    m.lift_start = now;
    m.lift_duration = lift_duration();
    ItemMotion placeholder;
    placeholder.move_start = placeholder.lift_start = now;
    state.motions[std::string(kPlaceholderKey)] = placeholder;
    hold_frame(state);
    publish(state);
    result = DragMove::Started;
  }
  // The window position is kept for frame_step, which derives the container position from it after
  // a scroll.
  drag.pointer_window = state.host->container_origin() + drag.pointer_now;
  move_dragged(state);
  // Announced after move_dragged, so whoever reacts to the id finds the target and proposed order
  // already worked out.
  if (result == DragMove::Started) state.dragging_id.try_set(state.drag->id);
  bump(state);
  return result;
}

// Picks the insertion index whose slot centre lies nearest the dragged card's centre, then sends
// the other cards toward the resulting order. Called for pointer moves and after edge scrolling.
void move_dragged(SortableState& state) {
  if (!state.drag || !state.drag->active) return;
  DragState& drag = *state.drag;
  // Measured from the card's centre, not the pointer, so it does not matter where on the card the
  // press landed.
  const Point drawn = centre(drag.origin_rect) + (drag.pointer_now - drag.pointer_start);

  struct Candidate {
    std::vector<std::string> order;
    std::vector<Rect> rects;
    Rect slot;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(drag.others.size() + 1);
  double best = std::numeric_limits<double>::infinity();
  size_t best_index = 0;
  const auto from_target = [&](size_t l) {
    return l > drag.target_index ? l - drag.target_index : drag.target_index - l;
  };
  for (size_t l = 0; l <= drag.others.size(); ++l) {
    Candidate c;
    c.order = with_inserted(drag.others, l, drag.id);
    // The whole grid is laid out again for each index, because cards of different sizes shift and
    // wrap differently in each order.
    c.rects = state.host->slot_rects(c.order);
    c.slot = l < c.rects.size() ? c.rects[l] : drag.origin_rect;
    const double d = length(centre(c.slot) - drawn);
    // Equal distances go to the position nearest the current target.
    if (d < best - kTie || (std::fabs(d - best) <= kTie && from_target(l) < from_target(best_index))) {
      best = d;
      best_index = l;
    }
    candidates.push_back(std::move(c));
  }

  bool stays;
  if (drag.target_index < candidates.size()) {
    const double own = length(centre(candidates[drag.target_index].slot) - drawn);
    // A new slot must be more than 14 px nearer than the current one, or a card held between two
    // would flicker: 60 against 50 stays, 60 against 45 moves.
    stays = best_index == drag.target_index || own - best <= kHysteresis;
  } else {
    stays = best_index == drag.target_index;
  }
  if (stays) return;

  Candidate& chosen = candidates[best_index];
  drag.target_index = best_index;
  drag.proposed_order = std::move(chosen.order);
  drag.slot_rects = std::move(chosen.rects);

  const Instant now = animation::now();
  const Duration duration = move_duration();
  // Views remain at their committed places until the drop, so each offset is measured from there.
  const std::vector<std::string> committed = state.host->ordered_ids();
  const std::vector<Rect> committed_rects = state.host->slot_rects(committed);
  const size_t n = std::min(drag.proposed_order.size(), drag.slot_rects.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string& id = drag.proposed_order[i];
    const Rect& slot = drag.slot_rects[i];
    Rect was = slot;
    const auto at = std::find(committed.begin(), committed.end(), id);
    if (at != committed.end()) {
      const size_t k = static_cast<size_t>(at - committed.begin());
      if (k < committed_rects.size()) was = committed_rects[k];
    }
    // A card committed at x = 108 whose proposed slot is at 0 gets an offset of -108.
    const Point desired = min_corner(slot) - min_corner(was);
    // The dragged card's slot motion goes to the placeholder, as the card itself follows the
    // pointer.
    ItemMotion& m = motion_for(state, id == drag.id ? kPlaceholderKey : std::string_view(id), now);
    // A card already heading for this place keeps its motion; restarting it on each change of
    // target would delay its arrival.
    if (length(m.base - desired) <= kSettled) continue;
    // A card already moving turns smoothly toward its new place.
    const Point current = motion_offset(m, now);
    m.base = desired;
    // The offset starts exactly where it is now: caught at -40 on the way to -108, delta is 68 and
    // -108 + 68 = -40.
    m.delta = current - desired;
    m.move_start = now;
    m.move_duration = duration;
  }
  hold_frame(state);
}

// Ends a press or a drag; false only when there was neither. A mere press is dropped without a
// commit.
bool end_drag(SortableState& state) {
  if (!state.drag) return false;
  DragState drag = std::move(*state.drag);
  // Emptied before the host is called, so code run by commit_order no longer finds a drag.
  state.drag.reset();
  if (!drag.active) return true;

  const Instant now = animation::now();
  const Duration move = move_duration();
  ItemMotion& m = motion_for(state, drag.id, now);
  // Drawn where the pointer left it, it slides home.
  m.base = {};
  m.delta = drag.pointer_now - drag.pointer_start;
  m.move_start = now;
  m.move_duration = move;
  m.lift_from = motion_lift(m, now);
  m.lift_to = 0;
  m.lift_start = now;
  m.lift_duration = lift_duration();
  if (const auto it = state.motions.find(kPlaceholderKey); it != state.motions.end()) state.motions.erase(it);
  unpublish(state);

  if (state.host->ordered_ids() != drag.proposed_order) {
    // Keeps a reflow effect set off by the commit from animating too; the single reflow follows
    // below, once the flag is down.
    state.committing = true;
    state.host->commit_order(drag.proposed_order);
    state.committing = false;
    animate_reflow(state);
  } else {
    for (auto& [key, motion] : state.motions) {
      // The dragged card already has a zero base and is left on its way home; displaced cards turn
      // back to their committed places from wherever they are now.
      if (length(motion.base) <= kSettled) continue;
      motion.delta = motion_offset(motion, now);
      motion.base = {};
      motion.move_start = now;
      motion.move_duration = move;
    }
    hold_frame(state);
  }
  state.dragging_id.try_set(std::nullopt);
  bump(state);
  return true;
}

// Drops a press, or ends a drag without a commit. False when there was neither.
bool cancel_drag(SortableState& state) {
  if (!state.drag) return false;
  if (!state.drag->active) {
    state.drag.reset();
    return true;
  }
  // A release over an unchanged order is exactly the way back.
  state.drag->proposed_order = state.host->ordered_ids();
  return end_drag(state);
}

// Slides cards from where their views are laid out to the slots of the current order. It must run
// before the views move, since item_rect supplies the old places.
void animate_reflow(SortableState& state, bool instant) {
  if (state.committing) return;
  const std::vector<std::string> ids = state.host->ordered_ids();
  const std::vector<Rect> rects = state.host->slot_rects(ids);
  const Instant now = animation::now();
  const Duration duration = move_duration();

  struct Moved {
    const std::string* id;
    Rect was;
    Rect now;
  };
  std::vector<Moved> moved;
  const size_t n = std::min(ids.size(), rects.size());
  for (size_t i = 0; i < n; ++i) {
    // Ids without a view have no old place to slide from and are passed over. The pointers into
    // `ids` hold because the vector is not changed below.
    if (const auto was = state.host->item_rect(ids[i])) moved.push_back({&ids[i], *was, rects[i]});
  }
  // A card whose width changes (2 ↔ 4 columns) would slide oddly: everything snaps.
  const bool snap = instant || duration == Duration::zero() ||
                    std::any_of(moved.begin(), moved.end(),
                                [](const Moved& r) { return std::fabs(width(r.was) - width(r.now)) > 0.5; });
  bool any_moves = false;
  for (const Moved& r : moved) {
    ItemMotion& m = motion_for(state, *r.id, now);
    const Point current = motion_offset(m, now);
    m.base = {};
    if (snap) {
      m.delta = {};
    } else {
      // Old place plus current offset is where the card is seen. Dragged 100 px from a slot at 0
      // and dropped into one at 108, it starts at 0 - 108 + 100 = -8 and slides the last 8 px.
      m.delta = min_corner(r.was) - min_corner(r.now) + current;
      m.move_start = now;
      m.move_duration = duration;
    }
    any_moves = any_moves || length(m.delta) > kSettled;
  }
  // Forgets motions of cards no longer in the order; the placeholder is no card id and is spared.
  std::erase_if(state.motions, [&](const auto& entry) {
    return entry.first != kPlaceholderKey && std::find(ids.begin(), ids.end(), entry.first) == ids.end();
  });
  if (any_moves) hold_frame(state);
  bump(state);
}

// Null when this thread has no published drag or its state is gone.
std::shared_ptr<SortableState> current_drag() { return published.lock(); }

}  // namespace vek::app::sortable
