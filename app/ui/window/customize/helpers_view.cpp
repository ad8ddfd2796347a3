/*
 * Builds small themed pieces and a card grid kept in step with a preference list. The grid works
 * on a separate order signal: an effect copies the list's shown ids into it, and a drop travels
 * the other way through on_reorder. Both directions must stay in place, or the strip and the list
 * drift apart.
 */
#include "app/ui/window/customize/helpers_view.h"

#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "reactive/reactive.h"

namespace vek::app::ui::customize {

toolkit::TextLabel* section_heading(const QString& text, core::theme::ThemeToken colour) {
  auto* label = new toolkit::TextLabel(text);
  toolkit::bind(label, [colour] { return app::customize::heading_style(app::theme::color(colour)); });
  return label;
}

toolkit::View* skeleton_bar(double height) {
  auto* bar = new toolkit::View;
  toolkit::bind(bar, [height] { return app::customize::skeleton_style(height); });
  return bar;
}

sortable::CardStrip* sortable_card_grid(app::customize::PrefList list, app::customize::Persist on_change,
                                        std::function<toolkit::View*(const std::string& id)> card,
                                        app::sortable::CardGridLayout layout,
                                        std::function<bool(const std::string& id)> keep) {
  // The strip keeps an order of ids of its own; it follows the list, and a drop goes back
  // into the list (the ids left out keep their places there).
  const auto kept = [keep](std::vector<std::string> ids) {
    // With no keep function the ids pass through unchanged; given A, B, C and a keep that refuses
    // B, the strip gets A, C.
    if (keep) std::erase_if(ids, [&](const std::string& id) { return !keep(id); });
    return ids;
  };
  auto order = reactive::create_signal(kept(app::customize::visible_ids(list)));
  sortable::CardStripSpec spec;
  spec.order = order;
  spec.card = std::move(card);
  spec.layout = layout;
  spec.on_reorder = [list, on_change](const std::vector<std::string>& ids) {
    app::customize::reorder_visible(list, ids, on_change);
  };
  auto* strip = new sortable::CardStrip(std::move(spec));
  strip->scope().run([&] {
    reactive::create_effect([list, order, kept] {
      auto ids = kept(list.with([](const auto& items) { return app::customize::shown_ids(items); }));
      // The untracked read keeps the effect from running on the strip's own order changes, which
      // would put the list's order back. Equal ids are not set again, so a list change that leaves
      // them alone does not wake the strip. The signal is created outside the strip's scope, hence
      // the check that it is alive.
      if (order.is_alive() && order.get_untracked() != ids) order.set(std::move(ids));
    });
  });
  return strip;
}

}  // namespace vek::app::ui::customize
