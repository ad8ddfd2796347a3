#pragma once
// The table body: a scroll area that holds views only for the lines inside its viewport,
// line i placed at i × h − the vertical offset. Which views to build, keep, move and drop
// comes from the body's reconciliation plan; each built line lives in a reactive scope of
// its own that ends when the line is dropped. The area reports what it shows through two
// listeners (scroll and resize), from which the body learns its window.

#include <QAbstractScrollArea>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>

#include "app/logic/kit/components/table/body.h"
#include "app/logic/kit/components/table/viewport.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components::table {

class VirtualRows : public QAbstractScrollArea {
  Q_OBJECT

 public:
  using VisibleRect = app::components::table::VisibleRect;
  struct Listeners {
    std::function<void(const VisibleRect&)> scrolled;  // the visible part, in content coordinates
    std::function<void(const VisibleRect&)> resized;   // the viewport's rectangle
  };
  // Builds the view of one line of the list the update refers to.
  using Build = std::function<QWidget*(size_t line)>;

  // Built lines get scopes below the scope current at construction.
  VirtualRows(double line_height, Listeners listeners, QWidget* parent = nullptr);
  ~VirtualRows() override;

  // Drops, moves and builds as the plan says, then places every line.
  void apply(const app::components::table::BodyUpdate& update, const Build& build);
  // The same for lines of differing heights, each placed at its top and as tall as the gap to
  // the next; `line_height` then only steps the scroll bar.
  void apply(const app::components::table::BodyUpdate& update, const Build& build,
             app::components::table::LineTops tops);
  // The width every line and the content take (never below the table's content width).
  void set_row_width(double width);
  // A view shown after the last line, as wide as the viewport (the empty state's slot).
  void set_footer(QWidget* footer);
  // The body's size hint never asks for more than this.
  void set_max_body_height(std::optional<double> height);

  // Scrolls just enough, at the next turn of the event loop, that content rows `top` to
  // `bottom` show; the sideways offset stays.
  void reveal(double top, double bottom);
  // Puts content row `top` at the top of the viewport, now and again at the next turn of
  // the event loop (after a first layout has set the range); the sideways offset stays.
  void scroll_to(double top);

  // The view of display line `line` when it is built.
  QWidget* line_view(size_t line) const;
  size_t line_views() const { return lines_.size(); }
  // Whether every line inside the viewport has its view (a body may build over frames).
  bool window_built() const;
  // Runs `fn` at a later turn of the event loop, after the paint already asked for (a paint
  // request waits behind ordinary posted work), unless the body is gone by then.
  void after_paint(std::function<void()> fn);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Line {
    QPointer<QWidget> view;
    reactive::Scope scope;
  };
  void drop(Line& line);
  void update_ranges();
  void place();
  void report_scroll();
  double footer_height() const;

  double line_height_;
  app::components::table::LineTops tops_;  // none: every line is `line_height_` tall
  Listeners listeners_;
  reactive::Scope scope_;
  std::map<size_t, Line> lines_;  // by display line
  double total_ = 0;
  double row_width_ = 0;
  QPointer<QWidget> footer_;
  std::optional<double> max_height_;
  bool applying_ = false;
};

// A body whose scroll and resize reach `viewport` (the row width never below
// `content_width`), its lines as wide as the viewport's row width, for as long as the
// current scope lives.
VirtualRows* viewport_rows(double line_height, const app::components::table::ViewportSignals& viewport,
                           double content_width = 0);
// The same with a content width that follows what the columns measured: a wider one widens
// the rows (and the sideways scroll) at once, without waiting for a resize.
VirtualRows* viewport_rows(double line_height, const app::components::table::ViewportSignals& viewport,
                           reactive::Memo<double> content_width);

// Where a menu opened by key for display line `line` stands, in window coordinates: the
// line's lower left corner, kept inside the viewport; the viewport's top left when the line
// has no view.
QPoint menu_corner(const VirtualRows& body, std::optional<size_t> line);

// Whether every shown table body under `root` has built its window.
bool windows_built(const QWidget& root);

}  // namespace vek::app::ui::components::table
