#pragma once
// The toasts: one card per shown toast (kind icon, title, body, action, close button),
// stacked oldest first at the top right of the page, in a lane of the window's flow. Cards
// fade and slide in, hold while the pointer rests on them, and fade out while collapsing so
// the cards below, and the page, move up. The timers and the list belong to app/logic/toast.

#include <QWidget>
#include <cstdint>
#include <memory>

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

// The toasts' lane in the window's flow above the page: the notices that stay until closed
// across it, the passing toasts in a column at its right (220..380 wide). The page makes room
// for them, so a toast covers no control of any page. Hidden while there is none.
toolkit::View* notice_strip(toast::EntryList entries, std::shared_ptr<const toast::ActionHandler> handler);

}  // namespace vek::app::ui::notices
