/*
 * Builds the header statistics bar, either as a fixed list of tiles or as a strip that can
 * collapse into a pill. The collapsed state lives in one boolean signal: the strip's button sets
 * it, the pill's click clears it, and the bar swaps its child in response. Right presses go
 * through event filters, with a tile taking its own before the bar can open the chooser.
 */
#include "app/ui/pages/security/header_stats_view.h"

#include <QMouseEvent>
#include <functional>
#include <memory>
#include <utility>

#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"

namespace vek::app::ui::security {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// Opens a menu on a right press at the pointer in window coordinates and
// consumes it; other presses pass on.
class SecondaryPress final : public QObject {
 public:
  // The target becomes the filter's parent, so Qt deletes the filter along with the widget. That
  // is why callers create it with a bare new and keep no pointer.
  SecondaryPress(QWidget* target, std::function<void(double, double)> open)
      : QObject(target), open_(std::move(open)) {
    target->installEventFilter(this);
  }

 protected:
  // Returning true ends delivery, so a right press handled on a tile does not travel up to the bar
  // and open a second menu. Returning false leaves the event to the widget as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::RightButton) return false;
    auto* w = static_cast<QWidget*>(watched);
    // The press position is relative to the watched widget. A press at (5, 3) in a tile whose
    // corner lies at (200, 40) in the window opens the menu at (205, 43).
    const QPoint at = w->mapTo(w->window(), press->position().toPoint());
    open_(at.x(), at.y());
    return true;
  }

 private:
  std::function<void(double, double)> open_;
};

View* strip(const HeaderStatsState& state, reactive::Signal<bool> flag) {
  View* row = ui::toolkit::box(Axis::Row, app::security::header_stats_strip_style);
  row->setObjectName(QStringLiteral("header-stats-strip"));
  View* slot = ui::toolkit::box(Axis::Column, app::security::header_stats_tiles_slot_style);
  slot->add(header_stat_tiles(state, true));
  row->add(slot);
  ui::components::IconButtonSpec spec;
  spec.icon = ui::components::SvgSource{std::string(app::security::kChevronUpSvg)};
  spec.icon_size = 12;
  spec.button_size = 22;
  spec.tooltip = "Minimize stats";
  spec.on_click = std::make_shared<const std::function<void()>>([flag] {
    // The button may outlive the scope that owns the signal, so the flag is checked before it is
    // written. Setting it makes the bar replace this strip with the pill.
    if (flag.is_alive()) flag.set(true);
  });
  View* button = ui::components::icon_button(std::move(spec));
  button->setObjectName(QStringLiteral("minimize-stats"));
  row->add(button);
  return row;
}

View* pill(reactive::Signal<bool> flag) {
  View* p = ui::toolkit::box(Axis::Row, app::security::header_stats_pill_style);
  p->setObjectName(QStringLiteral("stats-pill"));
  p->add(ui::toolkit::label("Stats", app::theme::caption_heading_style));
  auto* icon =
      new ui::toolkit::SvgIcon(QByteArray::fromStdString(std::string(app::security::kChevronDownSvg)));
  ui::toolkit::bind(icon, app::security::header_stats_pill_icon_style);
  p->add(icon);
  p->set_on_click([flag] {
    if (flag.is_alive()) flag.set(false);
    return app::components::EventFlow::Stop;
  });
  // Keeps its own width at the start of the bar.
  View* row = new View(Axis::Row);
  row->add(p);
  row->add(ui::toolkit::grow_spacer());
  return row;
}
}  // namespace

ui::toolkit::View* header_stat_tile(const app::security::HeaderStatItem& item,
                                    const HeaderStatsState& state) {
  // The text is looked up by id in a tracked read, so new figures change the label in place and
  // the tile is not rebuilt.
  ui::toolkit::View* tile = ui::components::key_stat_cell(item.label, [texts = state.texts, id = item.id] {
    return texts.with(
        [&](const app::security::StatTexts& map) { return app::security::header_stat_text(map, id); });
  });
  tile->setObjectName(QStringLiteral("header-stat-tile"));
  tile->setProperty("stat_id", QString::fromStdString(item.id));
  new SecondaryPress(tile, [grid = state.grid, id = item.id](double x, double y) {
    app::customize::show_module_menu(grid, id, x, y);
  });
  return tile;
}

ui::toolkit::View* header_stat_tiles(const HeaderStatsState& state, bool full_width) {
  using ui::toolkit::Axis;
  ui::toolkit::View* row = ui::toolkit::box(
      Axis::Flow, [full_width] { return app::security::header_stat_tiles_style(full_width); });
  row->setObjectName(QStringLiteral("header-stat-tiles"));
  // The preference list is read inside the source function, so hiding, showing or reordering a
  // statistic updates the row. The id is the key that matches existing tiles to the new order.
  ui::toolkit::keyed_list<app::security::HeaderStatItem, std::string>(
      row, [list = state.grid.list] { return app::security::visible_header_stats(list.get()); },
      [](const app::security::HeaderStatItem& item) { return item.id; },
      [state](const app::security::HeaderStatItem& item) -> QWidget* {
        return header_stat_tile(item, state);
      });
  return row;
}

// Builds for the value passed in and does not read the flag itself; following later changes is
// left to the caller.
ui::toolkit::View* header_stats_strip(const HeaderStatsState& state, bool minimized,
                                      reactive::Signal<bool> minimized_flag) {
  return minimized ? pill(minimized_flag) : strip(state, minimized_flag);
}

ui::toolkit::View* header_stats_bar(const HeaderStatsState& state, bool full_width, bool minimizable,
                                    std::optional<reactive::Signal<bool>> minimized) {
  using ui::toolkit::Axis;
  ui::toolkit::View* bar = ui::toolkit::box(
      Axis::Column, [full_width] { return app::security::header_stats_bar_style(full_width); });
  bar->setObjectName(QStringLiteral("header-stats-bar"));
  // Both conditions are needed: a bar marked minimizable but given no signal falls back to the
  // fixed tiles. Only that branch passes full_width to the tiles, as the strip always asks for
  // full width.
  if (minimizable && minimized) {
    ui::toolkit::dyn_child(bar, [state, flag = *minimized]() -> QWidget* {
      // Read outside untrack so that the flag alone triggers the swap; signals read while the
      // strip is built do not rebuild it.
      const bool now = flag.get();
      return reactive::untrack([&] { return header_stats_strip(state, now, flag); });
    });
  } else {
    bar->add(header_stat_tiles(state, full_width));
  }
  // The filter sits on the bar and not on its child, so it keeps working after each swap between
  // strip and pill.
  new SecondaryPress(
      bar, [grid = state.grid](double x, double y) { app::security::open_header_stats_chooser(grid, x, y); });
  return bar;
}

}  // namespace vek::app::ui::security
