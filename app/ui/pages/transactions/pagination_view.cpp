/*
 * Builds the pager under the table: the range text, the rows-per-page chips and the page buttons.
 * The latest result is split into three count signals that live in the bar's scope, and the texts
 * and buttons read those instead of the result with its rows. Clicks write only page_offset or
 * page_size; the counts change when a new result arrives. So the range text describes the rows
 * that came back, while the page text follows the requested offset.
 */
#include "app/ui/pages/transactions/pagination_view.h"

#include <QString>
#include <utility>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/pages/transactions/toolbar.h"
#include "app/ui/kit/components/layout_switch_view.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/transactions/toolbar_view.h"

namespace vek::app::ui::transactions {

namespace {
namespace toolkit = ui::toolkit;

// Copies total, offset and row count out of the result, with no result counting as zeros. For the
// last 37 of 137 rows at offset 100 the mirrors hold 137, 100 and 37. They are created from the
// present result, so the first drawing is right, and the derivations below keep them in step.
PagerMirrors mirror_counts(toolkit::View* bar,
                           reactive::Signal<std::optional<state::TransactionsPageResult>> result) {
  PagerMirrors m = bar->scope().run([&] {
    const auto now = result.get_untracked();
    return PagerMirrors{reactive::create_signal(now ? now->total : uint64_t{0}),
                        reactive::create_signal(now ? now->offset : uint64_t{0}),
                        reactive::create_signal(now ? uint64_t(now->rows.size()) : uint64_t{0})};
  });
  using Result = std::optional<state::TransactionsPageResult>;
  toolkit::derive<uint64_t>(bar, m.total, [result] {
    return result.with([](const Result& r) { return r ? r->total : uint64_t{0}; });
  });
  toolkit::derive<uint64_t>(bar, m.offset, [result] {
    return result.with([](const Result& r) { return r ? r->offset : uint64_t{0}; });
  });
  toolkit::derive<uint64_t>(bar, m.row_count, [result] {
    return result.with([](const Result& r) { return r ? uint64_t(r->rows.size()) : uint64_t{0}; });
  });
  return m;
}
}  // namespace

// The button keeps no page number: each click works out the new offset from the signals' values at
// that moment and the fixed `step`.
ui::toolkit::View* page_button(const PagerMirrors& mirrors, reactive::Signal<uint64_t> page_offset,
                               reactive::Signal<uint64_t> page_size, const std::string& glyph,
                               std::string_view tooltip, app::transactions::PageStep step) {
  auto* button = toolkit::box(toolkit::Axis::Row, app::transactions::toolbar_button_style);
  button->setObjectName(QStringLiteral("transactions-page-button"));
  auto* text = toolkit::label(glyph, app::transactions::toolbar_button_text_style);
  // Lets the mouse pass through the glyph, so a click on it reaches the button under it.
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  button->add(text);
  button->set_on_click([total = mirrors.total, page_offset, page_size, step] {
    // A click after either signal is gone moves nothing, yet is still stopped from going further.
    // Size comes before total in the call; both are uint64_t, so an exchanged pair would compile.
    if (total.is_alive() && page_size.is_alive())
      app::transactions::step_offset(page_offset, page_size.get_untracked(), total.get_untracked(), step);
    return app::components::EventFlow::Stop;
  });
  return ui::components::hint_tooltip(button, tooltip);
}

ui::toolkit::View* pagination_bar(reactive::Signal<std::optional<state::TransactionsPageResult>> result,
                                  reactive::Signal<bool> loading, reactive::Signal<uint64_t> page_offset,
                                  reactive::Signal<uint64_t> page_size) {
  auto* bar = toolkit::box(toolkit::Axis::Row, app::transactions::pagination_bar_style);
  bar->setObjectName(QStringLiteral("transactions-pager"));
  const PagerMirrors m = mirror_counts(bar, result);
  // Building inside the bar's scope ties reactive state created on the way to the bar's lifetime.
  bar->scope().run([&] {
    auto* range = toolkit::label("", app::transactions::range_text_style);
    range->setObjectName(QStringLiteral("transactions-range-text"));
    toolkit::bind_text(range, [loading, m] {
      return app::transactions::range_text(loading.get(), m.total.get(), m.offset.get(), m.row_count.get());
    });
    bar->add(range);
    bar->add(toolkit::box(toolkit::Axis::Row, app::transactions::pager_spacer_style));
    bar->add(ui::components::caption_label("Rows"));
    auto* sizes = toolkit::box(toolkit::Axis::Row, app::transactions::page_size_row_style);
    for (const uint64_t choice : app::transactions::kPageSizeChoices) {
      // The first closure marks the chip whose choice equals the current size and reads it
      // tracked, so the mark moves when the size changes elsewhere too. `choice` is captured by
      // value because the closures outlive the loop.
      sizes->add(ui::components::choice_chip(
          std::to_string(choice), [page_size, choice] { return page_size.get() == choice; },
          [page_size, choice] {
            if (page_size.is_alive()) page_size.set(choice);
          }));
    }
    bar->add(sizes);
    bar->add(ui::components::vertical_divider());

    auto* nav = new toolkit::View(toolkit::Axis::Row);
    nav->setObjectName(QStringLiteral("transactions-page-nav"));
    // Depends on the total and the page size, so choosing another size can show or hide the
    // navigation before a new result arrives. The buttons are built once either way.
    toolkit::bind(nav, [m, page_size] {
      return app::transactions::navigation_group_style(
          app::transactions::shows_navigation(m.total.get(), page_size.get()));
    });
    nav->add(
        page_button(m, page_offset, page_size, "\u00ab", "First page", app::transactions::PageStep::First));
    nav->add(page_button(m, page_offset, page_size, "\u2039", "Previous page",
                         app::transactions::PageStep::Previous));
    auto* page = toolkit::label("", app::transactions::page_text_style);
    page->setObjectName(QStringLiteral("transactions-page-text"));
    // Takes page_offset, the requested position, and not the mirrored m.offset, so the page text
    // moves at the click while the range text waits for the result.
    toolkit::bind_text(page, [m, page_size, page_offset] {
      return app::transactions::page_text(page_size.get(), m.total.get(), page_offset.get());
    });
    nav->add(page);
    nav->add(
        page_button(m, page_offset, page_size, "\u203a", "Next page", app::transactions::PageStep::Next));
    nav->add(
        page_button(m, page_offset, page_size, "\u00bb", "Last page", app::transactions::PageStep::Last));
    bar->add(nav);
  });
  return bar;
}

}  // namespace vek::app::ui::transactions
