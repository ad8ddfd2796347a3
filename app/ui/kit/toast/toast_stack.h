#pragma once
// The toast layer: one card per shown toast (kind icon, title, body, action, close button),
// stacked oldest first at the window's top-right corner. Cards fade and slide in, hold
// while the pointer rests on them, and fade out while collapsing so the cards below move up.
// The timers and the list belong to app/logic/toast.

#include <QWidget>
#include <memory>

#include "app/logic/kit/toast/stack.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::notices {

// The card of one entry, wrapped in its presence box. A click on the card runs the action
// (when shown) and closes it; the close button only closes.
QWidget* toast_card(toast::EntryList entries, const toast::ToastEntry& entry,
                    std::shared_ptr<const toast::ActionHandler> handler);

// A column with one card per entry; a card whose id stays in the list keeps its view.
toolkit::View* toast_stack(toast::EntryList entries, std::shared_ptr<const toast::ActionHandler> handler);

// The stack over `window`'s page, 16 from its top and right edges, as wide as the window
// allows (220..380), hidden while there is no toast.
toolkit::View* install_toast_layer(QWidget* window, toast::EntryList entries,
                                   std::shared_ptr<const toast::ActionHandler> handler);

}  // namespace vek::app::ui::notices
