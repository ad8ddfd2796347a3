#pragma once
// The multi-pane host: the pane views placed by the workspace's layout, with a 4 px divider
// between neighbours that the user drags to share the room; the live ratios follow the
// workspace's splits and a finished drag hands the new splits to the page once.

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/logic/pages/chart/pane_splitter.h"
#include "reactive/reactive.h"

namespace vek::app::ui::pane_splitter {

// The divider between two panes (side by side, or stacked when `along_y`).
class PaneSplitter final : public QWidget {
 public:
  explicit PaneSplitter(app::pane_splitter::Splitter state, QWidget* parent = nullptr);
  const app::pane_splitter::Splitter& state() const { return state_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  double along(const QMouseEvent* event) const;
  app::pane_splitter::Splitter state_;
};

using SplitsCallback = std::function<void(const core::LayoutSplits&)>;

// The chart area for `layout` over the pane views (pane 0 first; at most the layout's slot
// count, leading slots empty when fewer). The views are taken over.
QWidget* pane_host(core::LayoutPreset layout, std::vector<QWidget*> panes,
                   reactive::Signal<std::optional<core::ChartWorkspace>> workspace, SplitsCallback on_splits);

}  // namespace vek::app::ui::pane_splitter
