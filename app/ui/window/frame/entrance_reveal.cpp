#include "app/ui/window/frame/entrance_reveal.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>

#include "app/logic/window/frame/entrance.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::first_launch {

namespace {
constexpr const char* kEffectName = "entrance-reveal";
}  // namespace

void reveal_region(QWidget* region, uint8_t key, reactive::Signal<uint8_t> shown) {
  if (!region) return;
  QPointer<QWidget> guard(region);
  toolkit::scope_of(region).run([&] {
    reactive::create_effect([guard, key, shown] {
      const bool visible = app::first_launch::region_shown(shown.get(), key);
      if (!guard) return;
      QGraphicsEffect* current = guard->graphicsEffect();
      const bool ours = current && current->objectName() == QLatin1String(kEffectName);
      // Dropped once shown (an effect renders its widget through an offscreen pixmap); a
      // region with an effect of its own is never held back.
      if (visible) {
        if (ours) guard->setGraphicsEffect(nullptr);
        return;
      }
      if (current) return;
      auto* effect = new QGraphicsOpacityEffect(guard);
      effect->setObjectName(QLatin1String(kEffectName));
      effect->setOpacity(0.0);
      guard->setGraphicsEffect(effect);
    });
  });
}

}  // namespace vek::app::ui::first_launch
