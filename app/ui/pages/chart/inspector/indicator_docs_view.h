#pragma once
// The indicator documentation card, and the window's modal layer that shows it while the
// window's open flag holds: Escape and the backdrop clear only the flag, the card's close
// button clears the kind.

#include <QWidget>
#include <cstdint>

#include "app/logic/window/state/chart_state.h"
#include "reactive/reactive.h"

namespace vek::app::ui::inspector {

// The card for the kind the signal holds now (read once); an empty view above 11.
QWidget* indicator_docs_panel(reactive::Signal<uint8_t> documentation_kind);

// The layer over `window`, and the effect that opens it whenever a kind is asked for.
void install_docs_layer(QWidget* window, const state::ChartState& chart);

}  // namespace vek::app::ui::inspector
