#pragma once
// A vertical scroll area that paints nothing of its own: the panel or card behind it shows
// through its frame, viewport and content. Every scroll area of the window draws its bars as
// the root style record says, in the active theme.

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

namespace vek::app::ui::toolkit {

// Takes `content`; no horizontal scroll bar, the content as wide as the area.
QScrollArea* transparent_scroll_area(QWidget* content);

// The same with a sideways bar while the content cannot be as narrow as the area (a pane of
// controls in a narrow window): a control past the edge is scrolled to, never cut unseen.
QScrollArea* controls_scroll_area(QWidget* content);

// The same, asking for its content's size: a box around it takes the content's height
// until its own maximum, then the area scrolls.
QScrollArea* fitting_scroll_area(QWidget* content);

// The same, laying the content at the viewport's width and the height its wrapped texts take
// there: a long one-line text inside (a note preview, a description) is elided or wrapped
// instead of widening the content past the area, where it would be cut.
QScrollArea* panel_scroll_area(QWidget* content);

// A page's area: the content as wide as the viewport and as tall as the viewport or, where
// more, the content's least height, which then scrolls. It asks for no least size of its
// own, so what it holds never makes the window grow.
QScrollArea* page_scroll_area(QWidget* content);

// A horizontal scroll area as tall as its content and, while the content is wider than the
// area, its bar: a row of figures wider than its card scrolls sideways instead of being cut.
QScrollArea* sideways_scroll_area(QWidget* content);

// Scrolls every area around `widget` so that it shows whole, `margin` px clear of the edges
// where there is room: a row or a control the keys move to is never left out of sight.
void scroll_into_view(QWidget* widget, int margin_x, int margin_y);

// The area's bars follow the root style record's scroll bars while the area lives, and a
// wheel turned with Shift held scrolls it sideways while it can.
void theme_scroll_bars(QAbstractScrollArea* area);

}  // namespace vek::app::ui::toolkit
