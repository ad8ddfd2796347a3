#pragma once
// The drag-reorder engine of the card grids: one drag at a time, the slot the dragged card
// is over, the other cards sliding out of the way, and on release the new order handed to
// the host with every card sliding from where it is drawn to its new slot. UI thread only;
// each operation has the state to itself while it runs, and host calls must not re-enter.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/animation/tween.h"
#include "app/logic/kit/sortable/geometry.h"
#include "app/logic/kit/sortable/host.h"
#include "reactive/reactive.h"

namespace vek::app::sortable {

using animation::Duration;
using animation::Instant;

// The motion key of the drop placeholder: no item id starts with NUL.
inline constexpr std::string_view kPlaceholderKey{"\0placeholder", 12};

// A press that may become a drag.
struct DragState {
  std::string id;
  std::vector<std::string> others;  // the committed order without the dragged id
  std::vector<Rect> slot_rects;     // of the proposed order
  std::vector<std::string> proposed_order;
  Rect origin_rect;                  // the dragged item's slot when the press started
  Point pointer_start, pointer_now;  // container coordinates
  Point pointer_window;
  size_t target_index = 0;  // the dragged id's position in the proposed order
  bool active = false;      // the press has moved far enough to be a drag
};

// Drawn at base + delta × (1 − p)^5 (ease-out quint) and lifted by
// from + (to − from) × (1 − (1 − q)²) (ease-out quad).
struct ItemMotion {
  Point base;
  Point delta;
  double lift_from = 0;
  double lift_to = 0;
  Instant move_start;
  Duration move_duration{0};
  Instant lift_start;
  Duration lift_duration{0};
};

struct ScrollRequest {
  double dx = 0;
  double dy = 0;
  uint64_t sequence = 0;
  friend bool operator==(const ScrollRequest&, const ScrollRequest&) = default;
};

// The scroll view around a grid, for scrolling while a card is dragged near its edges.
class ScrollHost {
 public:
  virtual ~ScrollHost() = default;
  // The visible span's top and bottom in window coordinates.
  virtual Point visible_span() const = 0;
};

struct SortableState : std::enable_shared_from_this<SortableState> {
  std::shared_ptr<SortableHost> host;
  std::shared_ptr<ItemViews> views;
  std::optional<DragState> drag;
  std::map<std::string, ItemMotion, std::less<>> motions;
  bool committing = false;        // the host's commit runs; reflow requests are ignored
  bool holds_frame = false;       // counts as one running animation of the frame clock
  reactive::Trigger frame_taken;  // a frame was asked for: the step follows the frames
  std::shared_ptr<ScrollHost> scroll_host;
  std::optional<reactive::Signal<ScrollRequest>> scroll_requests;
  uint64_t scroll_sequence = 0;
  reactive::Signal<uint64_t> changes;                        // bumped after every change
  reactive::Signal<std::optional<std::string>> dragging_id;  // set while a drag is active
  reactive::Effect frame_step;

  // A state dropped before its scope (the grid's view went first) gives its frame back too.
  ~SortableState();
};

// The state with its change counter and dragging-id signal, and its per-frame step, all
// owned by the current reactive scope; disposing that scope gives back a held frame.
std::shared_ptr<SortableState> new_sortable_state(std::shared_ptr<SortableHost> host,
                                                  std::shared_ptr<ItemViews> views);

// Registers the view that shows an item.
void set_item_origin(SortableState& state, const std::string& id, ViewRef view);
void set_scroll_host(SortableState& state, std::shared_ptr<ScrollHost> scroll_host,
                     reactive::Signal<ScrollRequest> requests);

// 260 ms and 160 ms times the speed factor while values animate; 0 otherwise.
Duration move_duration();
Duration lift_duration();

Point motion_offset(const ItemMotion& m, Instant now);
double motion_lift(const ItemMotion& m, Instant now);
bool motion_running(const ItemMotion& m, Instant now);

// A primary-button press over an item, pointer in container coordinates. Ignored during
// an active drag and for ids or slots the host does not have; replaces a pending press.
void begin_drag(SortableState& state, const std::string& id, Point pointer);

enum class DragMove : uint8_t { NoDrag, Press, Started, Continued };
// A pointer move over the container. A press becomes a drag once the pointer is 5 px or
// more (Manhattan) from where it went down.
DragMove drag_move(SortableState& state, Point pointer);

// Retargets an active drag to the slot nearest the dragged card, keeping the current slot
// unless another is more than 14 px nearer.
void move_dragged(SortableState& state);

// The release. Commits a changed order and reflows; an unchanged order slides every card
// home. False when there was no press (the event goes on).
bool end_drag(SortableState& state);

// Escape: a press is forgotten; a drag ends keeping the committed order, the dragged card
// and every displaced one sliding back to their slots. False when there was no press.
bool cancel_drag(SortableState& state);

// After the host's order or layout changed: every card slides from where it is drawn to
// its new slot, or snaps when motion is off, a card's width changed or `instant` says the
// cards were never seen at their old slots (a strip shown for the first time).
void animate_reflow(SortableState& state, bool instant = false);

// The state whose drag is active on this thread, for window-level keys that end it.
std::shared_ptr<SortableState> current_drag();

}  // namespace vek::app::sortable
