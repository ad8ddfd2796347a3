#pragma once
// A tag card of the tags page: the body (colour, name, pin, member line, value, day change
// and chips), the member section shown while the card is expanded, and the "Holdings" row
// that expands and collapses it. The list computes a card's figures only once it comes near
// the view; until then its body's place holds a bar. A click on the body opens the tag's page; a secondary
// press anywhere on the card opens the tag's menu at the pointer.

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/logic/pages/tags/handlers.h"
#include "app/logic/pages/tags/tag_list.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/tags/tag_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::tags {

// What every card of one list build shares.
struct TagCardContext {
  state::AppState s;
  app::tags::TagsPageState page;
  app::tags::TagEditLauncher edit;  // none: no "Pin" or "Unpin"
  double placeholder_height = 0;    // a collapsed card's, see `collapsed_card_height`
};

// How high a collapsed card's body and "Holdings" row are, measured from ones built for it:
// what a card waiting for its figures holds.
double collapsed_card_height(const app::tags::TagsPageState& page);

// What one card reads as the list goes on: its figures, none until the list computes them,
// and its members' rows, read only while the card is expanded.
struct TagCardFeed {
  reactive::Memo<std::shared_ptr<const app::tags::TagCardData>> data;
  std::function<std::vector<app::tags::MemberRow>()> member_rows;
};

// The card of the tag `id`. Its frame holds its place at once, as high as a collapsed card;
// its content is built once `feed` has its figures (or it is expanded), its body then follows
// them in place. Its
// width follows the page's list width; hidden amounts mask its value and day change in place.
// Every card of a list shares one `ctx`: a list holds a card for every tag.
ui::toolkit::View* tag_card(const core::TagId& id, TagCardFeed feed,
                            std::shared_ptr<const TagCardContext> ctx);

// The expanded card's members in the order given; a click on a row opens that security's
// drawer.
ui::toolkit::View* tag_card_member_section(const std::vector<app::tags::MemberRow>& rows,
                                           const state::AppState& s);
ui::toolkit::View* tag_card_member_row(const app::tags::MemberRow& row, const state::AppState& s);

}  // namespace vek::app::ui::tags
