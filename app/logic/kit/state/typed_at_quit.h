#pragma once
// A dialog's typed text at a quit: kept through the dialog's own save, or the quit waits
// and the dialog says why. One shape for every dialog that takes typed text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vek::app::state {

struct TypedAtQuit {
  std::function<bool()> typed;  // the dialog is open with something a quit would drop
  std::function<bool()> save;   // the dialog's own save; true when it took what was typed
  std::function<void()> held;   // tells at the dialog, after a refused save, that the quit waited
  std::string what;             // for the log: "tag name", "new account"
};

// Said after a refusal when a quit waited for the dialog.
inline constexpr std::string_view kDialogQuitHeldLine =
    "Vek didn't quit: fix it and save, or cancel to drop it, then quit.";

// The dialog's line once a quit waited: why Save refused, as a sentence, then that the quit
// waited.
std::string quit_held_line(const std::optional<std::string>& why);

// A quit the person asked for: what was typed is saved; a save that refuses holds the quit
// (true) and the dialog says so. Nothing typed never holds.
bool typed_holds_quit(const TypedAtQuit& work);
// Any quit, after the checks: what is still typed is saved. False when the save refused
// (it is logged, the window being gone).
bool keep_typed_at_quit(const TypedAtQuit& work);

}  // namespace vek::app::state
