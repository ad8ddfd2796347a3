/*
 * Shows a draggable strip of metric cards at four moments: at rest, just lifted, over another
 * slot, and dropped. sortable_sheet makes a fresh strip for each picture and drives its state
 * directly with begin_drag, drag_move and end_drag, in that order, before captioning it. No
 * pointer events are sent. Since strip() creates a new order signal per call, a drop in one
 * picture does not reorder the cards in another.
 */
#include "app/logic/kit/sortable/state.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/sortable/card_strip.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {

using core::theme::ThemeToken;
namespace logic = app::sortable;

// Feeds both the card's style and the pointer positions below, so a resized card takes the
// simulated pointer with it.
constexpr double kCardWidth = 96;
constexpr double kCardHeight = 56;

toolkit::View* metric_card(const std::string& title) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(card, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(kCardWidth);
    s.height = app::theme::Length::px(kCardHeight);
    s.set_padding(10, 8);
    s.radius = 10;
    s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    s.background = app::theme::color(ThemeToken::BgElevated);
    return s;
  });
  auto* label = new toolkit::TextLabel(QString::fromStdString(title));
  toolkit::bind(label, [] {
    app::theme::StyleRecord s;
    s.font_size = 12;
    s.color = app::theme::color(ThemeToken::TextPrimary);
    return s;
  });
  card->add(label);
  return card;
}

sortable::CardStrip* strip() {
  sortable::CardStripSpec spec;
  spec.order = reactive::create_signal(std::vector<std::string>{"Value", "Return", "Income", "Fees"});
  spec.card = metric_card;
  return new sortable::CardStrip(std::move(spec));
}

// Pointer positions in the strip: the middle of the first card, and of the third slot.
constexpr logic::Point kFirst{kCardWidth / 2, kCardHeight / 2};
// Slots step by 96 + 8 = 104 px, so the third has its middle at 48 + 2 * 104 = 256. The 8 has to
// agree with the strip's gap.
constexpr logic::Point kThird{kCardWidth / 2 + 2 * (kCardWidth + 8), kCardHeight / 2};

}  // namespace

void sortable_sheet(toolkit::View& page) {
  auto* states = section(QStringLiteral("Card strip, motion off"));
  auto* idle = strip();
  states->add(captioned(QStringLiteral("idle"), idle));

  auto* lifted = strip();
  logic::begin_drag(*lifted->state(), "Value", kFirst);
  logic::drag_move(*lifted->state(), kFirst + logic::Point{12, 0});
  states->add(captioned(QStringLiteral("lifted"), lifted));

  auto* over = strip();
  logic::begin_drag(*over->state(), "Value", kFirst);
  // 18 px short of the middle, 256 - 18 = 238, is still inside the third slot, which runs from 208
  // to 304.
  logic::drag_move(*over->state(), kThird + logic::Point{-18, 0});
  states->add(captioned(QStringLiteral("dragging over slot 2"), over));

  auto* dropped = strip();
  logic::begin_drag(*dropped->state(), "Value", kFirst);
  logic::drag_move(*dropped->state(), kThird);
  logic::end_drag(*dropped->state());
  states->add(captioned(QStringLiteral("dropped"), dropped));
  page.add(states);
}

}  // namespace vek::app::ui::gallery
