#pragma once
// What a module surface shares with its cards and menu (the context), and the stack's
// derived visible key: stored only when it differs, so the grid follows hides, moves,
// resets and width-class changes but not collapses or resizes within a class.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/modules/module_grid.h"
#include "reactive/reactive.h"

namespace vek::app::animation {
class Scheduler;
struct Deferral;
}  // namespace vek::app::animation
namespace vek::app::customize {
struct ModuleGridContext;
}
namespace vek::app::state {
struct AppState;
}

namespace vek::app::modules {

// A request to bring one module into view; none while nothing is pending.
using FocusRequest = reactive::Signal<std::optional<std::string>>;

// One per surface, made by the owning page and shared by the stack, every card and the
// module menu. `menu` carries the labels, defaults, layout, change callback, the window's
// menu signals, the vertical flag and the deferral (its scheduler times the highlight).
// The cards whose bodies have been in view since the surface's subject last changed. A page
// that builds its stack again over new data keeps it, so the bodies a person has already
// scrolled past come back by themselves instead of waiting as placeholders.
struct SeenBodies {
  std::string subject;
  std::set<std::string> ids;
};

struct ModuleStackContext {
  std::shared_ptr<const customize::ModuleGridContext> menu;
  std::optional<FocusRequest> reveal;  // absent: the surface takes no focus requests
  std::shared_ptr<SeenBodies> seen;    // absent: each build starts with nothing seen
};

// Forgets what was seen when the subject is another.
void follow_seen_subject(SeenBodies& seen, std::string_view subject);

// The context of one of the catalog's module surfaces in the window (its layout, saver,
// defaults and labels under `key`); none for a key the catalog lacks.
std::optional<ModuleStackContext> surface_stack_context(const state::AppState& s, std::string_view key,
                                                        std::optional<FocusRequest> reveal,
                                                        const animation::Deferral& later);

Layout stack_layout(const ModuleStackContext& ctx);
std::shared_ptr<animation::Scheduler> stack_scheduler(const ModuleStackContext& ctx);

// The visible key of the slots over the layout and the width, recomputed when either
// changes; its readers re-run only when the key differs.
reactive::Memo<VisibleModules> visible_key(std::shared_ptr<const std::vector<ModuleSlot>> slots,
                                           Layout layout, reactive::Signal<double> width);

// Stores a measured width when it moved by more than 1 px.
void store_width(const reactive::Signal<double>& width, double measured);

}  // namespace vek::app::modules
