/*
 * Builds the gallery sheet of toast cards, each frozen in one state. The entries are made by hand
 * with entry instead of being pushed as live toasts, and stack_of turns a list of them into cards
 * at the command bar's slot size. notices_sheet puts the four kinds in one block and the action
 * cases in a column beside it. An entry must be fully prepared before it goes to stack_of, which
 * takes the list by value and builds the cards at once.
 */
#include <QLayout>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/logic/kit/toast/card_styles.h"
#include "app/logic/kit/toast/stack.h"
#include "app/ui/kit/toast/toast_stack.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace notices_parts {

using app::toast::Toast;
using app::toast::ToastAction;
using app::toast::ToastEntry;
using app::toast::ToastKind;

// The entry gets a child of whichever scope is current, so call this while the sheet's scope is
// running. An absent body stays nullopt instead of becoming an empty text.
ToastEntry entry(uint64_t id, ToastKind kind, const char* title, std::optional<const char*> body,
                 ToastAction action = ToastAction::None) {
  const reactive::Scope scope = reactive::Scope::current().child();
  Toast t{app::toast::clip_text(title, app::toast::kTitleChars),
          body ? std::optional(app::toast::clip_text(*body, app::toast::kBodyChars)) : std::nullopt, id,
          action, kind};
  // The signal is created inside the child scope, so it belongs to the scope the entry carries.
  // The time point starts at the clock's epoch and the flag at false; both are behind shared
  // pointers, so copies of the entry see the same values.
  return {std::move(t), std::make_shared<std::chrono::steady_clock::time_point>(),
          std::make_shared<bool>(false), scope.run([] { return reactive::create_signal(true); }), scope};
}

// The cards one below the other, each in a slot as the command bar of a 1280 wide window
// leaves it (360 by 48): the card shows there one at a time, grown down for a long text.
toolkit::View* stack_of(std::vector<ToastEntry> list,
                        std::shared_ptr<const app::toast::ActionHandler> handler) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord column;
  column.row_gap = 8;
  holder->set_layer(0, column);
  // One signal holds the whole list and every card of the stack gets it, along with its own entry.
  // The handler is passed on as it is, null included.
  const auto entries = reactive::create_signal(list);
  for (const ToastEntry& e : list) {
    auto* slot = new toolkit::View(toolkit::Axis::Row);
    app::theme::StyleRecord room;
    room.width = app::theme::Length::px(360);
    room.min_height = app::theme::Length::px(48);
    room.align_items = app::theme::AlignItems::Center;
    room.padding.left = app::toast::kSlotGap;
    slot->set_layer(0, room);
    auto* card = notices::slot_card(entries, e, handler);
    auto* box = new toolkit::View(toolkit::Axis::Row);
    app::theme::StyleRecord fill;
    // The box takes what the slot's left padding leaves of the 360 px. Its height is only a
    // minimum, so a long body such as that of entry 4 can make card and slot taller.
    fill.flex_grow = 1;
    fill.min_height = app::theme::Length::px(app::toast::kSlotCardHeight);
    box->set_layer(0, fill);
    box->add(card);
    slot->add(box);
    holder->add(slot);
  }
  return holder;
}

}  // namespace notices_parts
}  // namespace

void notices_sheet(toolkit::View& page) {
  using namespace notices_parts;
  // Does nothing when called, but it is not null: a card given a null handler hides its action
  // label, as the last sample shows.
  auto handler = std::make_shared<const app::toast::ActionHandler>([](ToastAction) {});

  auto* kinds = section(QStringLiteral("Toast kinds"));
  auto* kr = flow(30, 14, app::theme::AlignItems::Start);
  kr->add(captioned(
      QStringLiteral("info, success, warning, error (one at a time in the command bar's slot)"),
      stack_of(
          {entry(1, ToastKind::Info, "Copied to clipboard", std::nullopt),
           entry(2, ToastKind::Success, "Export complete", "Saved 214 transactions to transactions.csv"),
           entry(3, ToastKind::Warning, "Couldn't save setting", "Your change may not survive a restart."),
           entry(4, ToastKind::Error, "Price refresh failed",
                 "The quote service did not answer within 8 seconds. Prices shown are from the last "
                 "successful refresh and may be out of date; the next refresh tries again.")},
          nullptr)));

  auto hovered = entry(7, ToastKind::Info, "Update available", "Version 2.4.1 is ready to install.",
                       ToastAction::OpenUpdate);
  // Runs before the entry is copied into the stack, so the card is built from an entry already
  // under the pointer.
  app::toast::on_pointer_enter(hovered);
  auto* hovered_stack = stack_of({hovered}, handler);
  // The close button is found by object name anywhere below the stack, and its hover is pinned
  // because no real pointer rests on it.
  for (auto* close : hovered_stack->findChildren<toolkit::View*>(QStringLiteral("toast-close")))
    close->pin_states(toolkit::ViewStates{.hovered = true});
  auto* actions = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord col;
  col.row_gap = 14;
  actions->set_layer(0, col);
  actions->add(captioned(
      QStringLiteral("with an action (click opens the review)"),
      stack_of({entry(5, ToastKind::Success, "Import complete",
                      "42 transactions imported from statement-2025-12.ofx", ToastAction::OpenReview)},
               handler)));
  actions->add(captioned(
      QStringLiteral("hovered, pointer on the close button (held until 2.5 s after leave)"), hovered_stack));
  // A setting the palette changed, with its own Undo (no window handler needed).
  ToastEntry undo = entry(8, ToastKind::Success, "Base currency set to PHP", "It was USD \u00b7 US dollar.",
                          ToastAction::Undo);
  // Set before the entry is copied into the list. The function is empty but present, which gives
  // this card a working action although its handler is null.
  undo.toast.undo = std::make_shared<const std::function<void()>>([] {});
  actions->add(captioned(QStringLiteral("a setting changed, with its Undo"), stack_of({undo}, nullptr)));
  actions->add(captioned(QStringLiteral("action without a handler: label hidden"),
                         stack_of({entry(6, ToastKind::Warning, "Imported with warnings",
                                         "3 rows were skipped.", ToastAction::OpenReview)},
                                  nullptr)));
  kr->add(actions);
  kinds->add(kr);
  page.add(kinds);
}

}  // namespace vek::app::ui::gallery
