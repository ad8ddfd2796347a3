#pragma once
// A vertical scroll area that paints nothing of its own: the panel or card behind it shows
// through its frame, viewport and content.

class QScrollArea;
class QWidget;

namespace vek::app::ui::toolkit {

// Takes `content`; no horizontal scroll bar, the content as wide as the area.
QScrollArea* transparent_scroll_area(QWidget* content);

}  // namespace vek::app::ui::toolkit
