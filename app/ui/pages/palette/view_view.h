#pragma once
// The command palette's window: the layer over the main window (backdrop, panel with the
// search row, breadcrumb, result list and footer) and the search-field look-alike in the
// command bar that opens it. What it decides lives in app/logic/pages/palette; this only
// draws it and passes keys, pointer and size on.

#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/platform/clipboard.h"
#include "app/logic/pages/palette/runtime.h"
#include "app/ui/kit/toolkit/view.h"
#include "data/clock.h"

namespace vek::app::ui::palette {

struct PaletteInputs {
  // The next turn of the UI loop (selection kept on going back, scrolling to the highlight).
  std::shared_ptr<app::animation::Scheduler> scheduler;
  std::optional<std::filesystem::path> config_folder;   // none: the run's
  std::shared_ptr<const data::Clock> clock;             // none: the view clock, else the system's
  std::shared_ptr<app::platform::Clipboard> clipboard;  // none: the system's
};

struct PaletteHost;

// The palette as built: its layer, and the session and state it runs over (both live with
// the window's scope).
struct PaletteWindow {
  toolkit::View* backdrop = nullptr;
  std::shared_ptr<PaletteHost> host;
  const app::palette::PaletteSession* session() const;
  // The panel's appearance, 0 hidden to 1 shown, and whether it has reached its look; a
  // still picture may set them.
  state::Signal<double> progress() const;
  state::Signal<bool> settled() const;
};

// Built once, in the window's scope: the layer added to `window`'s overlays at z 100.
PaletteWindow install_palette(QWidget* window, const state::AppState& s, PaletteInputs in);

// The palette installed over `window`; empty when there is none.
PaletteWindow find_palette(QWidget* window);

// The command bar's trigger; a click opens the palette. Registered as the tour's first anchor.
toolkit::View* search_trigger(const state::AppState& s);

}  // namespace vek::app::ui::palette
