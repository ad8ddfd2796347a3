#pragma once
// A tooltip over a view: after the pointer rests on the anchor for the delay (or at once on
// a click, where asked) the content is built and shown as a window overlay at z 2000 below
// the anchor; leaving the anchor removes it.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "app/ui/toolkit/overlay_host.h"

namespace vek::app::ui::toolkit {

// The toolkit's standard hover delay.
inline constexpr std::chrono::milliseconds kTooltipDelay{600};
inline constexpr int kTooltipZ = 2000;

class TooltipController final : public QObject {
  Q_OBJECT

 public:
  // Watches `anchor` and lives as long as it.
  TooltipController(QWidget* anchor, std::function<QWidget*()> content,
                    std::chrono::milliseconds delay = kTooltipDelay, bool open_on_click = false);

  void open();
  void close();
  bool is_open() const;
  std::chrono::milliseconds delay() const { return delay_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> anchor_;
  std::function<QWidget*()> content_;
  std::chrono::milliseconds delay_;
  bool open_on_click_;
  QTimer timer_;
  std::optional<OverlayId> shown_;
};

}  // namespace vek::app::ui::toolkit
