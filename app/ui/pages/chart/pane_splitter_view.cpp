/*
 * Builds the chart area as nested pairs: a box holding one side, a divider and the other side,
 * where a side is a pane or another pair. The box's measured length goes into an extent signal,
 * and that extent with the pair's ratio sizes both sides, so a window resize and a drag reach the
 * panes by the same path. The divider widget only paints and forwards mouse events to its Splitter
 * state, whose commit callback turns a ratio into a full set of splits for the page. The ratios
 * are shared by the pairs of one host, and an effect keeps them in step with the workspace.
 */
#include "app/ui/pages/chart/pane_splitter_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <memory>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/width_watch.h"

namespace vek::app::ui::pane_splitter {

namespace ps = app::pane_splitter;
using toolkit::Axis;
using toolkit::View;

PaneSplitter::PaneSplitter(ps::Splitter state, QWidget* parent) : QWidget(parent), state_(std::move(state)) {
  setObjectName(QStringLiteral("pane-splitter"));
  // Without tracking, Qt sends moves only while a button is held, and splitter_move would not hear
  // of a pointer that merely passes over.
  setMouseTracking(true);
  setCursor(state_.along_y ? Qt::SplitVCursor : Qt::SplitHCursor);
  const int thick = static_cast<int>(ps::kDividerPx);
  if (state_.along_y) {
    setFixedHeight(thick);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(thick);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
}

QSize PaneSplitter::sizeHint() const {
  const int thick = static_cast<int>(ps::kDividerPx);
  // Only the thickness is asked for; the length is 0 here because the Expanding policy stretches
  // the divider across its container.
  return state_.along_y ? QSize(0, thick) : QSize(thick, 0);
}

// The coordinate is local to the divider, so its origin travels with the divider as the ratio
// changes; it is not a position in the container.
double PaneSplitter::along(const QMouseEvent* event) const {
  return state_.along_y ? event->position().y() : event->position().x();
}

void PaneSplitter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The colour is looked up from the state at paint time, which is why the mouse handlers end with
  // update().
  p.fillRect(rect(), toolkit::to_qcolor(app::theme::color(ps::splitter_token(state_))));
}

void PaneSplitter::mousePressEvent(QMouseEvent* event) {
  // Accepted, so Qt keeps sending moves and the release here, inside the divider or not.
  if (event->button() == Qt::LeftButton) ps::splitter_press(state_, along(event));
  update();
}

void PaneSplitter::mouseMoveEvent(QMouseEvent* event) {
  ps::splitter_move(state_, along(event));
  update();
}

void PaneSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ps::splitter_release(state_);
  update();
}

void PaneSplitter::leaveEvent(QEvent* event) {
  ps::splitter_leave(state_);
  update();
  QWidget::leaveEvent(event);
}

namespace {
struct Host {
  // Indexed by SplitField cast to size_t, so this order must match the enum's.
  std::array<reactive::Signal<float>, 3> ratios;  // vertical, horizontal, right
  reactive::Signal<std::optional<core::ChartWorkspace>> workspace;
  SplitsCallback on_splits;
};

// A split container whose measured length (width of a row, height of a column) feeds its
// extent signal on every resize.
View* container(Axis axis, bool outer, reactive::Signal<double>& extent) {
  auto* box = toolkit::box(axis, outer ? ps::outer_container_style : ps::inner_container_style);
  // The caller's signal is filled in here, so it may be handed to sized() and divider() only after
  // this call.
  extent = reactive::create_signal(0.0);
  toolkit::watch_size(box, [extent, axis](double w, double h) {
    const double v = axis == Axis::Row ? w : h;
    // An unchanged length is not set again, so a resize across the other axis, such as a row
    // growing taller, does not recompute the pane sizes.
    if (extent.is_alive() && extent.get_untracked() != v) extent.set(v);
  });
  return box;
}

// The sizing decorators: the pane's box takes its share of the container's extent.
View* sized(QWidget* pane, reactive::Signal<double> extent, reactive::Signal<float> ratio, bool first,
            bool width) {
  auto* box = toolkit::box(Axis::Column, [extent, ratio, first, width] {
    const double minimum = width ? ps::kMinPaneWidth : ps::kMinPaneHeight;
    // Both sides read the same extent and ratio, so one change to either signal resizes the two
    // together.
    const double px = first ? ps::first_pane_extent(extent.get(), ratio.get(), minimum)
                            : ps::second_pane_extent(extent.get(), ratio.get(), minimum);
    return width ? ps::pane_width_style(px) : ps::pane_height_style(px);
  });
  pane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  box->add(pane);
  return box;
}

QWidget* divider(const Host& h, ps::SplitField field, reactive::Signal<double> extent, bool along_y) {
  const size_t i = static_cast<size_t>(field);
  auto commit = [workspace = h.workspace, on_splits = h.on_splits, field](float x) {
    // Only one field changes per drag; the stored workspace is read at commit time, not when the
    // divider is made, so that the other splits are the current ones.
    const core::LayoutSplits next =
        ps::committed_splits(workspace.is_alive() ? workspace.get_untracked() : std::nullopt, field, x);
    if (on_splits) on_splits(next);
  };
  return new PaneSplitter(ps::make_splitter(
      extent, h.ratios[i], along_y ? ps::kMinPaneHeight : ps::kMinPaneWidth, along_y, std::move(commit)));
}

QWidget* placeholder() {
  auto* v = toolkit::box(Axis::Column, ps::placeholder_style);
  v->setObjectName(QStringLiteral("pane-placeholder"));
  return v;
}

// A pair split by one ratio: first, divider, second, in a row (side by side) or a column.
View* pair(const Host& h, QWidget* first, QWidget* second, ps::SplitField field, bool side_by_side,
           bool outer) {
  reactive::Signal<double> extent;
  auto* box = container(side_by_side ? Axis::Row : Axis::Column, outer, extent);
  const auto ratio = h.ratios[static_cast<size_t>(field)];
  box->add(sized(first, extent, ratio, true, side_by_side));
  // The flag flips: panes side by side are dragged along x, so along_y is false for a row and true
  // for a column.
  box->add(divider(h, field, extent, !side_by_side));
  box->add(sized(second, extent, ratio, false, side_by_side));
  return box;
}
}  // namespace

QWidget* pane_host(core::LayoutPreset layout, std::vector<QWidget*> panes,
                   reactive::Signal<std::optional<core::ChartWorkspace>> workspace,
                   SplitsCallback on_splits) {
  using L = core::LayoutPreset;
  using F = ps::SplitField;
  const auto fill = ps::slot_panes(layout, panes.size());
  std::vector<QWidget*> slots;
  for (const auto& k : fill) slots.push_back(k ? panes[*k] : placeholder());
  // A single pane comes back as it is, with no container, divider or "pane-host" name around it.
  if (layout == L::Single) return slots.at(0);

  Host h;
  h.workspace = workspace;
  h.on_splits = std::move(on_splits);
  for (auto& r : h.ratios) r = reactive::create_signal(0.5f);
  // The live ratios start from the stored splits and follow them; a value the page just
  // stored after a drag is within an epsilon and leaves them alone.
  auto last = std::make_shared<std::optional<std::array<float, 3>>>();
  // The effect's memory of the last stored splits sits behind a shared pointer so that it survives
  // from one run to the next.
  reactive::create_effect([ratios = h.ratios, workspace, last] {
    if (!workspace.is_alive()) return;
    ps::sync_ratios(workspace.get(), ratios, *last);
  });

  QWidget* host = nullptr;
  switch (layout) {
    case L::TwoHorizontal: host = pair(h, slots[0], slots[1], F::Vertical, true, true); break;
    case L::TwoVertical: host = pair(h, slots[0], slots[1], F::Horizontal, false, true); break;
    case L::Three: {
      // The right-hand column is built first because it is itself the second side of the outer
      // pair; its ratio is separate from the outer one.
      View* right = pair(h, slots[1], slots[2], F::RightHorizontal, false, false);
      host = pair(h, slots[0], right, F::Vertical, true, true);
      break;
    }
    case L::TwoByTwo: {
      // Both rows share the one vertical ratio: either divider moves both.
      View* top = pair(h, slots[0], slots[1], F::Vertical, true, false);
      View* bottom = pair(h, slots[2], slots[3], F::Vertical, true, false);
      host = pair(h, top, bottom, F::Horizontal, false, true);
      break;
    }
    case L::Single: break;
  }
  // Single has already returned, so one of the cases above has set host.
  host->setObjectName(QStringLiteral("pane-host"));
  return host;
}

}  // namespace vek::app::ui::pane_splitter
