#pragma once
// The legend under the tag's price chart.

#include <QWidget>
#include <memory>

#include "app/logic/pages/tags/compare_legend.h"

namespace vek::app::ui::tags {

// Members in the series colours, the benchmark in TextTertiary, then the note past eleven
// series; an empty box without a key.
QWidget* compare_legend(const std::shared_ptr<const app::tags::CompareLegendKey>& key);

}  // namespace vek::app::ui::tags
