/*
 * Connects the list on screen to keyboard actions through one shared slot that holds at most one
 * handle of callbacks. A list builds its handle with selection_nav or list_nav, may wrap it in
 * with_walk, and registers it with keyboard_nav, which fills the slot while the list's view is
 * current. dispatch_list_action then runs the callback that matches a key action. Each handle
 * carries an owner number, and the slot is emptied only by the owner it currently holds, so one
 * list cannot remove another's handle.
 */
#include "app/logic/kit/components/table/nav.h"

#include <atomic>
#include <utility>

namespace vek::app::components::table {

namespace {

std::atomic<uint64_t> owner_counter{0};

// Reads untracked, so the effect in keyboard_nav does not come to depend on the slot it writes.
bool holds_owner(const NavSlot& slot, uint64_t owner) {
  return slot.with_untracked([&](const std::optional<NavHandle>& h) { return h && h->owner == owner; });
}

template <class F, class... Args>
bool call_if(const Handler<F>& h, Args&&... args) {
  // Either the shared pointer or the function inside it may be empty; both count as not handled.
  if (!h || !*h) return false;
  (*h)(std::forward<Args>(args)...);
  return true;
}

}  // namespace

// Numbers start at 1. Relaxed order is enough, since only uniqueness matters and no other data is
// published with the number.
uint64_t next_owner_token() { return owner_counter.fetch_add(1, std::memory_order_relaxed) + 1; }

NavRegistration keyboard_nav(NavSlot slot, NavHandle handle, reactive::Signal<state::View> current_view,
                             state::View owner_view) {
  // Copied before the capture below moves the handle away.
  const uint64_t owner = handle.owner;
  reactive::create_effect([slot, handle = std::move(handle), current_view, owner_view] {
    if (current_view.get() == owner_view) {
      slot.set(handle);
    } else if (holds_owner(slot, handle.owner)) {
      // On a switch between views the new view's effect may run first: if owner 2 has already
      // filled the slot, owner 1 finds a number not its own and leaves it.
      slot.set(std::nullopt);
    }
  });
  return {slot, owner};
}

void release_nav(const NavRegistration& registration) {
  // Must come before holds_owner, which reads the slot.
  if (!registration.slot.is_alive()) return;
  if (holds_owner(registration.slot, registration.owner)) registration.slot.set(std::nullopt);
}

NavHandle selection_nav(reactive::Signal<Selection> selected, std::function<size_t()> row_count,
                        std::function<size_t()> page_rows, Handler<void()> open, Handler<void()> open_chart,
                        Handler<void()> focus_filter) {
  NavHandle h;
  // The row count is asked at each key press, so a list that grew or shrank since the handle was
  // built is walked at its present length.
  h.move_by = share_handler<void(ptrdiff_t)>([selected, row_count](ptrdiff_t step) {
    selected.set(moved_selection(selected.get_untracked(), step, row_count()));
  });
  h.first = share_handler<void()>([selected, row_count] { selected.set(first_selection(row_count())); });
  h.last = share_handler<void()>([selected, row_count] { selected.set(last_selection(row_count())); });
  h.open = std::move(open);
  h.page =
      share_handler<void(double)>([selected, row_count, page_rows = std::move(page_rows)](double fraction) {
        selected.set(paged_selection(selected.get_untracked(), fraction, page_rows(), row_count()));
      });
  h.clear = share_handler<void()>([selected] { selected.set(std::nullopt); });
  h.owner = next_owner_token();
  h.open_chart = std::move(open_chart);
  h.focus_filter = std::move(focus_filter);
  return h;
}

NavHandle list_nav(reactive::Signal<Selection> selected, std::function<size_t()> row_count,
                   std::function<void(size_t)> open) {
  auto open_selected = share_handler<void()>([selected, open = std::move(open)] {
    // With nothing selected this does nothing, yet the handler exists, so dispatch still reports
    // the key as handled.
    if (auto i = selected.get_untracked(); i && open) open(*i);
  });
  return selection_nav(
      selected, std::move(row_count), [] { return kDefaultPageRows; }, std::move(open_selected), nullptr,
      nullptr);
}

// Runs `walked` after each move, so it sees the new selection. It must hold a function, as it is
// called unchecked. Opening and clearing stay unwrapped, and the owner number is kept.
NavHandle with_walk(NavHandle handle, std::function<void()> walked) {
  auto then = std::make_shared<const std::function<void()>>(std::move(walked));
  auto step = [then](const Handler<void()>& move) {
    return share_handler<void()>([move, then] {
      if (move && *move) (*move)();
      (*then)();
    });
  };
  handle.first = step(handle.first);
  handle.last = step(handle.last);
  handle.move_by = share_handler<void(ptrdiff_t)>([move = handle.move_by, then](ptrdiff_t by) {
    if (move && *move) (*move)(by);
    (*then)();
  });
  handle.page = share_handler<void(double)>([move = handle.page, then](double fraction) {
    if (move && *move) (*move)(fraction);
    (*then)();
  });
  if (handle.move_across)
    handle.move_across = share_handler<void(ptrdiff_t)>([move = handle.move_across, then](ptrdiff_t by) {
      // Only the inner function needs a check here. An absent move_across stays absent, so left
      // and right remain unhandled.
      if (*move) (*move)(by);
      (*then)();
    });
  return handle;
}

bool dispatch_list_action(const NavSlot& slot, core::keymap::KeymapAction::Kind action) {
  using Kind = core::keymap::KeymapAction::Kind;
  // A copy, so a handler that replaces the slot does not pull the handle from under itself.
  const std::optional<NavHandle> handle = slot.get_untracked();
  if (!handle) return false;
  switch (action) {
    case Kind::ListRowDown: return call_if(handle->move_by, ptrdiff_t{1});
    case Kind::ListRowUp: return call_if(handle->move_by, ptrdiff_t{-1});
    case Kind::ListRowTop: return call_if(handle->first);
    case Kind::ListRowBottom: return call_if(handle->last);
    case Kind::ListRowOpen: return call_if(handle->open);
    case Kind::ListRowOpenChart: return call_if(handle->open_chart);
    case Kind::ListRowContextMenu: return call_if(handle->context_menu);
    case Kind::ListRowLeft: return call_if(handle->move_across, ptrdiff_t{-1});
    case Kind::ListRowRight: return call_if(handle->move_across, ptrdiff_t{1});
    // Pages are signed fractions: 1.0 is a full page down, -0.5 half a page up.
    case Kind::ListPageDown: return call_if(handle->page, 1.0);
    case Kind::ListPageUp: return call_if(handle->page, -1.0);
    case Kind::ListHalfPageDown: return call_if(handle->page, 0.5);
    case Kind::ListHalfPageUp: return call_if(handle->page, -0.5);
    case Kind::ListClearFocus: return call_if(handle->clear);
    case Kind::FilterFocus: return call_if(handle->focus_filter);
    default: return false;
  }
}

}  // namespace vek::app::components::table
