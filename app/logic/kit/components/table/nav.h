#pragma once
// Keyboard navigation of tables and lists. Each navigable view builds one NavHandle; the
// main window keeps one slot for it, filled while the view's page is current. The key
// dispatcher calls the slot's handlers for the keymap's list actions; nothing here listens
// to keys.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/logic/kit/components/table/selection.h"
#include "app/logic/kit/state/view.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"

namespace vek::app::components::table {

// A shared handler: copies of a handle share the callables.
template <class F>
using Handler = std::shared_ptr<const std::function<F>>;

template <class F, class Fn>
Handler<F> share_handler(Fn&& fn) {
  return std::make_shared<const std::function<F>>(std::forward<Fn>(fn));
}

struct NavHandle {
  Handler<void(ptrdiff_t)> move_by;
  Handler<void()> first;
  Handler<void()> last;
  Handler<void()> open;
  Handler<void(double)> page;  // a signed fraction of a page
  Handler<void()> clear;
  uint64_t owner = 0;                    // which view built the handle; never reused within a run
  Handler<void()> open_chart;            // optional
  Handler<void()> focus_filter;          // optional
  Handler<void()> context_menu;          // optional: the selected row's menu, opened by key
  Handler<void(ptrdiff_t)> move_across;  // optional: a grid's Left (-1) and Right (+1)
};

// The main window's slot for the active list's handle.
using NavSlot = reactive::Signal<std::optional<NavHandle>>;

// A fresh owner token from the process-wide counter.
uint64_t next_owner_token();

struct NavRegistration {
  NavSlot slot;
  uint64_t owner = 0;
};

// Registers `handle` while `current_view` shows `owner_view`: an effect, run now and on
// every page change, puts a copy in the slot on that page and, on any other, empties the
// slot only when it still holds this handle. Attach release_nav with the result as the
// view's clean-up.
NavRegistration keyboard_nav(NavSlot slot, NavHandle handle, reactive::Signal<state::View> current_view,
                             state::View owner_view);

// Empties the slot when it holds the handle of `owner`; another owner's handle stays.
void release_nav(const NavRegistration& registration);

// Handlers over a selection signal and a row count read afresh on every call. `page_rows`
// gives the rows per page at the time of the call.
NavHandle selection_nav(reactive::Signal<Selection> selected, std::function<size_t()> row_count,
                        std::function<size_t()> page_rows, Handler<void()> open, Handler<void()> open_chart,
                        Handler<void()> focus_filter);

// A plain list's handle: pages of kDefaultPageRows; `open` gets the selected index as it
// stands (the list checks it).
NavHandle list_nav(reactive::Signal<Selection> selected, std::function<size_t()> row_count,
                   std::function<void(size_t)> open);

// `handle` with `walked` run after each move of its selection (a step, a page, the first or
// the last row), so a panel showing the selected row follows the keys.
NavHandle with_walk(NavHandle handle, std::function<void()> walked);

// Calls the handler a list action maps to on the slot's handle. False when the action is no
// list action, the slot is empty, or the handle lacks the optional handler (the dispatcher
// then does its own: closing the drawer, focusing its filter). ListClearFocus clears only;
// closing an open drawer first is the dispatcher's.
bool dispatch_list_action(const NavSlot& slot, core::keymap::KeymapAction::Kind action);

}  // namespace vek::app::components::table
