// The welcome page, the tour's step cards and the final page.

#include <QByteArray>

#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/pages/onboarding/icons.h"
#include "app/ui/pages/onboarding/overlay_view.h"

namespace vek::app::ui::onboarding {

namespace {
using app::components::EventFlow;
using app::theme::Length;
using app::theme::StyleRecord;

// Takes the card's full width, so that spacers in the rows inside have room to push their
// neighbours to the edges.
toolkit::View* column() {
  return toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = Length::percent(100);
    return s;
  });
}

toolkit::View* icon(std::string_view svg, std::function<StyleRecord()> style) {
  // The length is passed along because a string_view promises no terminating zero; QByteArray
  // makes its own copy of the bytes.
  auto* v = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  toolkit::bind(v, std::move(style));
  return v;
}

toolkit::View* surface_tile(std::string_view svg, std::string_view label) {
  // The label may be as wide as the tile: a long one ("Performance") would not fit inside
  // the side padding.
  auto* tile = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s = app::theme::tour_tile_style();
    s.padding.left = 0;
    s.padding.right = 0;
    return s;
  });
  tile->add(icon(svg, app::theme::tour_icon_small_style));
  tile->add(toolkit::label(label, [] {
    StyleRecord s = app::theme::caption_secondary_style();
    s.margin.top = 6;
    return s;
  }));
  return tile;
}
}  // namespace

QWidget* welcome_page(const logic::OnboardingContext& c) {
  auto* col = column();
  col->add(eyebrow("WELCOME"));
  col->add(toolkit::label("Welcome to Vek", within(c, 560, logic::title_style)));
  col->add(toolkit::label(logic::kWelcomeBody, within(c, 560, logic::body_style)));
  auto* tiles = toolkit::box(toolkit::Axis::Flow,
                             [] { return app::theme::tour_row_style(app::theme::TourRow::Actions); });
  tiles->setObjectName(QStringLiteral("onboarding-tiles"));
  // Paired with kWelcomeTiles by index: a tile added or moved there needs its icon at the same
  // position here, since the loop's bound comes from the labels.
  const std::string_view svgs[] = {icons::kOverview, icons::kHoldings, icons::kPerformance,
                                   icons::kCharts,   icons::kTags,     icons::kResearch};
  for (size_t i = 0; i < logic::kWelcomeTiles.size(); ++i)
    tiles->add(surface_tile(svgs[i], logic::kWelcomeTiles[i]));
  col->add(tiles);
  col->add(footer(c, logic::OnboardingPage::Welcome, "Get started", nullptr));
  // The same 560 is given to within() above, so the texts wrap for the card that holds them.
  return card_frame(c.overlay_size, col, 560);
}

QWidget* final_page(const logic::OnboardingContext& c) {
  auto* col = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = Length::percent(100);
    s.align_items = app::theme::AlignItems::Center;
    return s;
  });
  col->add(icon(icons::kPerformance, app::theme::tour_icon_large_style));
  col->add(title("You're all set"));
  // Starts empty; the binding below supplies the text and rewrites it when the keymap or the
  // configuration changes, without rebuilding the card.
  auto* body = toolkit::label("", within(c, 460, logic::body_style));
  body->setObjectName(QStringLiteral("onboarding-final-body"));
  toolkit::bind_text(body, [keymap = c.keymap, config = c.app_config] {
    return logic::tour_finish_text(keymap.get().get(), logic::guides_address(config.get()));
  });
  col->add(body);
  auto* row = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.width = Length::percent(100);
    s.margin.top = 22;
    return s;
  });
  // Takes the free space on the left, so Finish ends up at the right edge. The row is built here
  // and not by footer(), as this page has neither Skip tour nor Back.
  row->add(toolkit::grow_spacer());
  components::ButtonSpec finish;
  finish.label = std::string("Finish");
  finish.variant = components::ButtonVariant::Primary;
  finish.on_click = std::make_shared<const std::function<void()>>([c] { logic::finish(c); });
  auto* b = components::button(std::move(finish));
  b->setObjectName(QStringLiteral("onboarding-finish"));
  row->add(b);
  col->add(row);
  return card_frame(c.overlay_size, col, 460);
}

// Builds the card for any tour step. The eyebrow, hints and dots are settled once, since a change
// of page builds a new card; the title and body stay bound to their signals.
QWidget* tour_page(const logic::OnboardingContext& c, logic::OnboardingPage step) {
  auto* col = column();
  auto* header = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.width = Length::percent(100);
    s.align_items = app::theme::AlignItems::Center;
    return s;
  });
  // Only the eyebrow and the hint are taken from this reading, made with no keymap and without
  // subscribing to the snapshot. The title and body are asked for again below with the live
  // keymap.
  const logic::StepTexts fixed =
      logic::step_texts(step, nullptr, c.snapshot.with_untracked(state::has_history));
  header->add(eyebrow(fixed.eyebrow));
  header->add(toolkit::grow_spacer());
  auto* dots = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.column_gap = 6;
    s.row_gap = 6;
    return s;
  });
  const size_t at = logic::tour_position(step);
  for (size_t i = 0; i < logic::kTourOrder.size(); ++i) {
    // One dot for each entry of the tour's order, with the current one styled apart: at position 2
    // it is the third dot.
    auto* dot = toolkit::box(toolkit::Axis::Row,
                             [current = i == at] { return app::theme::tour_step_dot_style(current); });
    dots->add(dot);
  }
  header->add(dots);
  col->add(header);
  auto* t = toolkit::label("", within(c, 400, logic::title_style));
  t->setObjectName(QStringLiteral("onboarding-tour-title"));
  // Tracks the keymap and whether the snapshot has history, so a rebinding or newly arrived data
  // changes the wording in place.
  toolkit::bind_text(t, [keymap = c.keymap, snapshot = c.snapshot, step] {
    return logic::step_texts(step, keymap.get().get(), snapshot.with(state::has_history)).title;
  });
  col->add(t);
  auto* b = toolkit::label("", within(c, 400, logic::body_style));
  b->setObjectName(QStringLiteral("onboarding-tour-body"));
  toolkit::bind_text(b, [keymap = c.keymap, snapshot = c.snapshot, step] {
    return logic::step_texts(step, keymap.get().get(), snapshot.with(state::has_history)).body;
  });
  col->add(b);
  col->add(fixed.hint ? toolkit::label(*fixed.hint, within(c, 400, logic::hint_style)) : new toolkit::View);
  // Read once without tracking: holdings that arrive while the card is up don't remove the hint
  // until the card is built again.
  const bool empty = c.holdings.get_untracked().empty();
  col->add(logic::shows_empty_hint(step, empty)
               ? toolkit::label(logic::kEmptyPortfolioHint, within(c, 400, logic::hint_style))
               : new toolkit::View);
  QWidget* extra = nullptr;
  // Only this step has an extra button; for the others footer() receives null.
  if (step == logic::OnboardingPage::CommandPalette) {
    components::ButtonSpec open;
    open.label = std::string("Open the palette");
    open.variant = components::ButtonVariant::Secondary;
    open.on_click = std::make_shared<const std::function<void()>>([c] {
      // Both writes land together, so whoever follows the palette doesn't see it open with the
      // previous query still in it.
      reactive::batch([&] {
        c.palette_query.set(std::string());
        c.palette_open.set(true);
      });
    });
    auto* button = components::button(std::move(open));
    button->setObjectName(QStringLiteral("onboarding-open-palette"));
    extra = button;
  }
  // The label is the same on each step; where the button leads comes from the footer's targets for
  // that step.
  col->add(footer(c, step, "Next", extra));
  return card_frame(c.overlay_size, col, 400);
}

}  // namespace vek::app::ui::onboarding
