#pragma once
// A tooltip over a view: after the pointer rests on the anchor for the delay (or at once on
// a click, where asked) the content is built and shown as a window overlay at z 2000 below
// the anchor. It goes when the pointer leaves the anchor, when the anchor is hidden or
// destroyed, and on any key press or click (but a click on an anchor that opens by click).
// When it opens is the logic's TooltipTiming; the delay runs on the given scheduler, else the
// installed UI context's, else a Qt timer.

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/components/tooltips.h"

#include "app/ui/kit/toolkit/overlay_host.h"

namespace vek::app::ui::toolkit {

// The toolkit's standard hover delay.
inline constexpr std::chrono::milliseconds kTooltipDelay{600};
inline constexpr int kTooltipZ = 2000;

class TooltipController final : public QObject {
  Q_OBJECT

 public:
  // Watches `anchor` and lives as long as it.
  TooltipController(QWidget* anchor, std::function<QWidget*()> content,
                    std::chrono::milliseconds delay = kTooltipDelay, bool open_on_click = false,
                    std::shared_ptr<app::animation::Scheduler> scheduler = nullptr);
  ~TooltipController() override;

  void open();
  void close();
  // Starts the rest's wait as the pointer's entering would: for a controller made while the
  // pointer is already on its anchor.
  void pointer_entered();
  bool is_open() const;
  std::chrono::milliseconds delay() const { return timing_->delay; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_content();
  void remove_content();
  // Forgets an opening whose overlay was taken down by someone else (the window closing
  // its overlays), so the next rest or click opens it again.
  void forget_stale_opening();

  // A key press or a click anywhere while the tooltip shows.
  bool closes_on(QObject* receiver, const QEvent* event) const;
  void watch_keys_and_clicks(QObject* receiver, QEvent* event);

  QPointer<QWidget> anchor_;
  std::function<QWidget*()> content_;
  std::shared_ptr<app::components::TooltipTiming> timing_;
  std::shared_ptr<app::animation::Scheduler> scheduler_;
  // The host of the shown overlay: the anchor may be gone by the time it is taken down.
  QPointer<OverlayHost> host_;
  std::optional<OverlayId> shown_;
  // Filters the application's events while the tooltip shows.
  QObject* app_watch_ = nullptr;
};

}  // namespace vek::app::ui::toolkit
