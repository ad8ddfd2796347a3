#pragma once
// The toasts: one card per shown toast (kind icon, title, body, action, close button). The
// passing ones show one at a time in a slot of free room over the window; the notices that
// stay until closed, in a strip above the page. Cards fade in and out and hold while the
// pointer rests on them or the keyboard's focus is on them. The timers and the list belong
// to app/logic/toast.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/logic/kit/toast/stack.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::notices {

// The card of one entry, wrapped in its presence box. A click on the card runs the action
// (when shown) and closes it; the close button only closes.
QWidget* toast_card(toast::EntryList entries, const toast::ToastEntry& entry,
                    std::shared_ptr<const toast::ActionHandler> handler);

// Which entries a column shows: every one, the passing toasts, or the notices that stay
// until closed.
enum class CardSet : uint8_t { All, Passing, Staying };

// A column with one card per entry of the set; a card whose id stays in the list keeps its view.
toolkit::View* toast_stack(toast::EntryList entries, std::shared_ptr<const toast::ActionHandler> handler,
                           CardSet set = CardSet::All);

// The notices that stay until closed, in the window's flow above the page, across it; hidden
// while there is none.
toolkit::View* notice_strip(toast::EntryList entries, std::shared_ptr<const toast::ActionHandler> handler);

// The compact card of a passing toast: title and body on as many lines as they take, the
// action and the key that runs it beside the title, the close button.
QWidget* slot_card(toast::EntryList entries, const toast::ToastEntry& entry,
                   std::shared_ptr<const toast::ActionHandler> handler);

// Where the passing toasts show: the command bar's free rooms, which no control occupies and
// whose size no toast changes, and what may lie over them.
struct SlotRooms {
  QWidget* slot = nullptr;  // right of the search field
  QWidget* left = nullptr;  // left of it, after the bar's buttons; none: the slot alone
  // Panels over the bar's right part while shown (the drawers): a card never lies under one.
  std::vector<QPointer<QWidget>> covers;
};

// The passing toasts in those rooms: an overlay of `window` at `z` holding the front toast's
// card (toast::front_toast), placed by toast::toast_card_place (grown over the page for a long
// text), hidden while there is none. It takes no focus and no press beside the card; a card
// that reaches over the page (dropped under the bar, or grown down from it) takes only its ×
// and its action, and the pointer's other presses and wheel reach what lies under it.
toolkit::View* toast_slot_layer(QWidget* window, SlotRooms rooms, toast::EntryList entries,
                                std::shared_ptr<const toast::ActionHandler> handler, int z);

}  // namespace vek::app::ui::notices
