/*
 * Connects a module card to the shared layout and to the requests that reach it. A toggle edits
 * the layout, and follow_collapsed copies the resulting flag into the card's own signal, so the
 * card follows the layout and not the click itself. The focus effect consumes a request that is
 * shared between cards. The style functions turn the collapsed, highlighted and stretch flags into
 * records, and two process-wide counters tally builds.
 */
#include "app/logic/window/modules/module_card.h"

#include <atomic>
#include <utility>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/customize/helpers.h"
#include "log/log.h"

namespace vek::app::modules {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// Plain tallies that order no other memory, so relaxed atomics are enough.
std::atomic<uint64_t> g_cards_built{0};
std::atomic<uint64_t> g_bodies_built{0};
}  // namespace

reactive::Effect follow_collapsed(std::string id, Layout layout, reactive::Signal<bool> collapsed) {
  return reactive::create_effect([id = std::move(id), layout, collapsed] {
    // The layout is read tracked, which is what brings this effect back after an edit. The card's
    // own signal is read untracked, so writing it below does not run the effect again.
    const bool now = module_is_collapsed(id, layout);
    if (collapsed.is_alive() && collapsed.get_untracked() != now) collapsed.set(now);
  });
}

void toggle_module_collapsed(const ModuleStackContext& ctx, std::string_view id) {
  customize::toggle_collapsed(ctx.menu->list, id, ctx.menu->on_change);
}

components::EventFlow card_pointer_down(const ModuleStackContext& ctx, const std::string& id,
                                        const components::CardPointerEvent& event,
                                        state::WindowPoint card_origin) {
  // The callback borrows ctx and id by reference, so it is valid only during this call.
  return components::module_menu_on_press(event, card_origin, [&](state::WindowPoint at) {
    customize::show_module_menu(*ctx.menu, id, at.x, at.y);
  });
}

reactive::Effect focus_module_card(FocusRequest request, std::string id, reactive::Signal<bool> highlight,
                                   std::function<void()> scroll_into_view,
                                   std::shared_ptr<animation::Scheduler> scheduler) {
  return reactive::create_effect([request, id = std::move(id), highlight,
                                  scroll = std::move(scroll_into_view), scheduler = std::move(scheduler)] {
    const bool mine = request.with([&](const std::optional<std::string>& r) { return r && *r == id; });
    if (!mine) return;
    // Clearing the request notifies this effect again; that pass finds no id and stops at the
    // check above. Untracked, so signals read by the scroll callback do not become dependencies
    // that would re-run the effect.
    reactive::untrack([&] {
      request.set(std::nullopt);
      highlight.set(true);
      if (scroll) scroll();
      // The signal is held by identity: once the card is gone the set finds it dead.
      if (scheduler) scheduler->schedule_once(kHighlightFor, [highlight] { highlight.try_set(false); });
    });
  });
}

void log_card_built(std::string_view surface, std::string_view id) {
  g_cards_built.fetch_add(1, std::memory_order_relaxed);
  log::trace(kCardTraceTarget, "module card built",
             {{"surface", std::string(surface)}, {"id", std::string(id)}});
}

uint64_t module_cards_built() { return g_cards_built.load(std::memory_order_relaxed); }

void log_body_built() { g_bodies_built.fetch_add(1, std::memory_order_relaxed); }

uint64_t module_bodies_built() { return g_bodies_built.load(std::memory_order_relaxed); }

theme::StyleRecord card_frame_style(bool collapsed, bool highlighted, bool stretch) {
  StyleRecord s = security::card_frame_style();
  s.width = Length::percent(100);
  // Growth is left out while collapsed, so a folded card takes no spare room from its neighbours.
  if (stretch && !collapsed) s.flex_grow = 1;
  if (highlighted) s.set_border(2, theme::color(T::BorderFocus));
  return s;
}

theme::StyleRecord card_header_style(bool collapsed) {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 10;
  s.column_gap = 10;
  s.width = Length::percent(100);
  s.min_height = Length::px(44);
  s.padding = {8.0, 14.0, 8.0, 14.0};
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.cursor = theme::Cursor::Pointer;  // the whole row opens and closes the module
  if (!collapsed) {
    s.border_bottom.width = 1;
    s.border_bottom.color = theme::color(T::BorderSubtle);
  }
  return s;
}

theme::StyleRecord card_title_style() {
  // One copy of the theme supplies size, weight and colour, so the three agree with each other.
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.font_weight = t.fonts.weight_title;
  s.color = theme::direct_color(t, T::TextPrimary);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord card_header_spacer_style() {
  StyleRecord s;
  // Takes up the free width and so pushes the controls to the far end of the row; the minimum
  // keeps a gap when no free width is left.
  s.flex_grow = 1;
  s.min_width = Length::px(8);
  return s;
}

theme::StyleRecord card_body_slot_style(bool collapsed, bool stretch) {
  StyleRecord s;
  s.width = Length::percent(100);
  // A zero minimum lets the body become narrower than its content would otherwise allow.
  s.min_width = Length::px(0);
  if (stretch && !collapsed) s.flex_grow = 1;
  return s;
}

}  // namespace vek::app::modules
