#pragma once
// The window's entrance: a tour-anchored region stays transparent, still laid out and
// clickable, until the entrance reveal has reached its key.

#include <QWidget>
#include <cstdint>

#include "reactive/reactive.h"

namespace vek::app::ui::first_launch {

// Shows `region` once `shown` (the count of regions revealed) passes its key.
void reveal_region(QWidget* region, uint8_t key, reactive::Signal<uint8_t> shown);

}  // namespace vek::app::ui::first_launch
