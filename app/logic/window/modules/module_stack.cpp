/*
 * Builds the context a surface shares and derives the grid's key. Measurements enter through
 * store_width, and visible_key combines the stored width with the layout.
 */
#include "app/logic/window/modules/module_stack.h"

#include <utility>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/window/customize/helpers.h"

namespace vek::app::modules {

std::optional<ModuleStackContext> surface_stack_context(const state::AppState& s, std::string_view key,
                                                        std::optional<FocusRequest> reveal,
                                                        const animation::Deferral& later) {
  auto menu = customize::surface_grid_context(s, key, true, later);
  // A context made here always has a menu, which the accessors below dereference without a check.
  if (!menu) return std::nullopt;
  return ModuleStackContext{std::make_shared<const customize::ModuleGridContext>(std::move(*menu)),
                            std::move(reveal), nullptr};
}

void follow_seen_subject(SeenBodies& seen, std::string_view subject) {
  if (seen.subject == subject) return;
  seen.subject = std::string(subject);
  seen.ids.clear();
}

Layout stack_layout(const ModuleStackContext& ctx) { return ctx.menu->list; }

std::shared_ptr<animation::Scheduler> stack_scheduler(const ModuleStackContext& ctx) {
  return ctx.menu->later.scheduler;
}

reactive::Memo<VisibleModules> visible_key(std::shared_ptr<const std::vector<ModuleSlot>> slots,
                                           Layout layout, reactive::Signal<double> width) {
  return reactive::create_memo<VisibleModules>([slots = std::move(slots), layout, width] {
    // Going from 900 to 1000 recomputes the key but leaves it equal, as both are Halves, so
    // readers stay idle.
    const double w = width.get();
    return layout.with(
        [&](const std::vector<MetricPref>& items) { return visible_modules(items, *slots, w); });
  });
}

void store_width(const reactive::Signal<double>& width, double measured) {
  // The comparison is with the last stored width, so small steps add up: from 900, 900.6 is
  // dropped and 901.2 is stored. The untracked read keeps a calling effect from subscribing to the
  // width it writes.
  if (width.is_alive() && width_moved(width.get_untracked(), measured)) width.set(measured);
}

}  // namespace vek::app::modules
