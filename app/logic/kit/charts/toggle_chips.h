#pragma once
// The on/off chips over a value chart (Benchmark, Compare, Events): their look, and the
// Events chip's flip, which the performance page and the security's price chart share.

#include "app/logic/kit/theme/style_record.h"
#include "reactive/reactive.h"

namespace vek::app::charts {

// Caption size times the scale, emphasis weight, padding 10 / 4, 1 px BorderSubtle,
// radius 4: disabled TextTertiary on BgSurface with the default cursor; on TextPositive on
// BgGain; off TextSecondary on BgSurface.
theme::StyleRecord toggle_chip_style(bool enabled, bool on);
// The Events chip: the same, always enabled.
theme::StyleRecord events_chip_style(bool on);
// The Events chip's click: always flips.
void toggle_events(reactive::Signal<bool> shown);

}  // namespace vek::app::charts
