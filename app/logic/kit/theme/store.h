#pragma once
// The active theme as the UI thread reads it. The application state owns two signals (the
// theme, the interface font-family setting); start-up installs them in this thread's cells
// before any view is built. Reading through `current`, `track` or the font-family accessor
// inside an effect or style makes it depend on the signal, so setting a new theme restyles
// the window without rebuilding it.

#include <optional>
#include <string>

#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace vek::app::theme {

// Puts the signal in the calling thread's cell. Start-up calls each once on the UI thread;
// other threads keep empty cells.
void install_theme_signal(reactive::Signal<core::theme::Theme> signal);
void install_font_family_signal(reactive::Signal<std::string> signal);

// A copy of the active theme, read so the running effect depends on it. Before a signal is
// installed (or once its signal is disposed): a fresh built-in default, and the first such
// call of the process warns.
core::theme::Theme current();

// Subscribes the running effect to the theme signal without copying the theme; does
// nothing (and logs nothing) before a signal is installed.
void track();

// The font-family setting ("@theme-default" or a family name), read so the running effect
// depends on it; none before a signal is installed or once it is disposed.
std::optional<std::string> font_family_override();

}  // namespace vek::app::theme
