#pragma once
// The layers over the pages: their stacking order, the styles that show, place and hide
// them, the modal card, and how the note dialogs close (Escape, a click on the backdrop, a
// note that no longer exists). Opening or closing a layer only changes its signal; the
// layers themselves live as long as the window.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/signals.h"
#include "core/note.h"
#include "core/records.h"

namespace vek::app::window {

// Stacking order over the pages; a layer without a value stacks in document order at 0.
inline constexpr int32_t kSecurityDrawerCatcherZ = 59;
inline constexpr int32_t kDrawerZ = 60;
inline constexpr int32_t kGlobalSearchZ = 100;
inline constexpr int32_t kContextMenuZ = 200;
inline constexpr int32_t kModalBackdropZ = 1000;
inline constexpr int32_t kRangeCalendarZ = kModalBackdropZ;  // the chart's range calendar
inline constexpr int32_t kToastLayerZ = 1100;
inline constexpr int32_t kHotkeyDialogZ = 1500;
inline constexpr int32_t kTooltipZ = 2000;
inline constexpr int32_t kFirstLaunchZ = 2900;

enum class OverlayLayer : uint8_t {
  Palette,        // covers the window while open; otherwise adds nothing
  Picker,         // covers the window while open; otherwise not displayed
  DrawerCatcher,  // under the security drawer, z 59; not displayed while it is closed
};
theme::StyleRecord overlay_layer_style(OverlayLayer layer, bool shown);

// Where an absolutely placed layer lies in a window of `window_width` × `window_height`:
// a side's inset places that edge, a fixed size or both opposite insets give the extent, a
// percentage is of the window, and the layer's own size fills what nothing sets; the
// translation moves the result.
struct LayerRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const LayerRect&, const LayerRect&) = default;
};
LayerRect layer_rect(const theme::StyleRecord& style, double window_width, double window_height,
                     double natural_width, double natural_height);

// The command bar's wrapper: a column that never shrinks, on the sidebar's colour.
theme::StyleRecord command_bar_wrapper_style();

inline constexpr double kNoteEditorWidth = 760;
inline constexpr double kNoteEditorMaxHeight = 560;
inline constexpr double kQuickCaptureWidth = 520;
inline constexpr double kDiscardDialogWidth = 420;  // the import review's

// Escape closes an open modal (its request cleared) and stops there; with the modal closed,
// or for any other key, the key goes on.
template <class T>
components::EventFlow close_modal_on_escape(bool escape, state::Signal<std::optional<T>> request) {
  if (!escape || !request.get_untracked()) return components::EventFlow::Continue;
  request.set(std::nullopt);
  return components::EventFlow::Stop;
}

// A click on the backdrop closes its modal.
template <class T>
components::EventFlow close_modal_on_click(state::Signal<std::optional<T>> request) {
  request.set(std::nullopt);
  return components::EventFlow::Stop;
}

// The note an edit request names, when the notes list still holds it.
std::optional<core::UserEvent> requested_note(const state::NoteEditorRequest& request,
                                              const std::vector<core::UserEvent>& notes);

// The deferred step of an edit request whose note is gone: when the request is still the
// one asked for, it is cleared and one "Note not found" warning is raised; a request that
// changed meanwhile is left alone.
void close_missing_note(state::Signal<std::optional<state::NoteEditorRequest>> request,
                        const state::NoteEditorRequest& asked);

}  // namespace vek::app::window
