/*
 * Builds the whole overview page: a scrolling column of title row, header and widget grid, with
 * the gallery and options layers and the customizing banner over it. layout_view creates the
 * context, the deferral and the page's signals in the root's scope and hands them to the parts.
 * PageRoot writes its position and size back into the context, which the banner reads to place
 * itself, and the banner in turn publishes its height for the column to start below it.
 * overview_page sets this dashboard beside a welcome panel and shows one of the two, depending on
 * whether the portfolio is empty.
 */
#include "app/ui/pages/overview_grid/layout_view.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/pages/overview_grid/gallery.h"
#include "app/logic/pages/overview_grid/menus.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/pages/overview_grid/options_panel.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/window/frame/layout_switchers.h"
#include "app/logic/window/frame/root_bindings.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/gallery_view.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/pages/overview_grid/header_view.h"
#include "app/ui/pages/overview_grid/options_view.h"
#include "app/ui/window/frame/banners_view.h"
#include "app/ui/window/frame/entrance_reveal.h"
#include "data/clock.h"

namespace vek::app::ui::overview_grid {

namespace {
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;

// The date line follows the clock at this pace; its finest unit is a minute.
constexpr std::chrono::seconds kDateLineTick{30};

StyleRecord full_size() {
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.height = app::theme::Length::percent(100);
  return s;
}

// The clock belongs to the current UI context. Where there is no context, wall_of is given null in
// its place.
std::chrono::system_clock::time_point wall_now() {
  const ui_context::UiContext* ui = ui_context::current();
  return data::wall_of(ui ? ui->clock.get() : nullptr);
}

// The page's root: reports its window position and size to the page, and keeps the layers
// over it filling it, in their order (gallery, options, then the banner on top).
class PageRoot final : public toolkit::View {
 public:
  PageRoot() : View(toolkit::Axis::Column) {}

  // Called once the parts exist. Events that come earlier find no context and no layers, and so
  // report and stack nothing. The layers are listed from the lowest to the highest and still
  // belong to the widget tree.
  void set_parts(logic::OverviewCtx ctx, std::vector<QWidget*> layers, toolkit::View* banner) {
    ctx_ = std::move(ctx);
    layers_ = std::move(layers);
    banner_ = banner;
  }

  // raise() puts a widget above all its siblings, so raising in list order leaves the last one on
  // top and the page, which is not raised, at the bottom. Layers get the root's own rectangle, as
  // they are its children.
  void restack() {
    for (QWidget* layer : layers_) {
      if (!layer) continue;
      layer->setGeometry(rect());
      layer->raise();
    }
    // Raised but not stretched, because the banner sizes itself to its texts.
    if (banner_) banner_->raise();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    View::resizeEvent(event);
    report();
    restack();
  }
  // A move changes the origin but not the size, so the layers need no new geometry.
  void moveEvent(QMoveEvent* event) override {
    View::moveEvent(event);
    report();
  }
  // Until the page is placed in its final window, window() can be another widget and the origin
  // measured against that, so it is reported afresh on showing.
  void showEvent(QShowEvent* event) override {
    View::showEvent(event);
    report();
  }

 private:
  // Sets each signal only when its value differs, so moving the page does not wake what depends on
  // the size, and the other way round. Does nothing before set_parts.
  void report() {
    if (!ctx_) return;
    const QPoint o = mapTo(window(), QPoint(0, 0));
    const app::Point origin{double(o.x()), double(o.y())};
    const app::Point size{double(width()), double(height())};
    if (ctx_->page_origin.get_untracked() != origin) ctx_->page_origin.set(origin);
    if (ctx_->page_size.get_untracked() != size) ctx_->page_size.set(size);
  }

  std::optional<logic::OverviewCtx> ctx_;
  std::vector<QWidget*> layers_;
  QPointer<toolkit::View> banner_;
};

// One button per preset name. A click goes through on_preset_click, and the mark on the current
// preset comes back through the overview_preset signal each button's style reads.
toolkit::View* preset_switcher(const state::AppState& s, const logic::Deferral& later) {
  auto* switcher = box(toolkit::Axis::Row, logic::preset_switcher_style);
  switcher->setObjectName(QStringLiteral("overview-presets"));
  for (std::string_view name : logic::kPresetNames) {
    // The style keeps the name as a view into kPresetNames, while the click below takes its own
    // copy as a string.
    auto* button = label(name, [preset = s.layout.overview_preset, name] {
      return logic::preset_button_style(preset.get() == name);
    });
    button->set_on_click([s, later, name = std::string(name)] {
      logic::on_preset_click(s, later, name);
      return toolkit::EventFlow::Stop;
    });
    switcher->add(button);
  }
  first_launch::reveal_region(switcher, static_cast<uint8_t>(logic::kPresetTourAnchor),
                              s.status.revealed_regions);
  if (const auto& anchor = s.shared->callbacks.pages.register_tour_anchor; anchor && *anchor) {
    (*anchor)(logic::kPresetTourAnchor, [guard = QPointer<QWidget>(switcher)]() -> app::Rect {
      // The rectangle is measured when asked for, as left, top, right and bottom in the window,
      // and is empty once the switcher is deleted.
      if (!guard) return {};
      const QPoint o = guard->mapTo(guard->window(), QPoint(0, 0));
      return {double(o.x()), double(o.y()), double(o.x() + guard->width()), double(o.y() + guard->height())};
    });
  }
  return switcher;
}

// `height` follows the banner's height, for the page column to start below it.
toolkit::View* customizing_banner(const logic::OverviewCtx& ctx, reactive::Signal<double> height) {
  const auto customizing = ctx.state.layout.customize_overview;
  auto* banner = new toolkit::View(toolkit::Axis::Row);
  banner->setObjectName(QStringLiteral("overview-banner"));
  // The banner's own width is kept as a signal because its position depends on it: the effect
  // below measures it and the style turns it into the left edge.
  const auto width = banner->scope().run([] { return reactive::create_signal(0.0); });
  toolkit::bind(banner, [width, size = ctx.page_size, customizing] {
    return logic::banner_style(logic::banner_left(size.get().x, width.get()), customizing.get());
  });
  banner->add(label(logic::kCustomizingLabel, logic::banner_label_style));
  // The hint's style depends on the page's width, so the banner can become narrower as the page
  // does. This is why the effect below measures again on each new page size.
  banner->add(label(logic::kCustomizingHint, [size = ctx.page_size] {
    return logic::banner_hint_style(logic::banner_hint_shown(size.get().x));
  }));
  auto* done = label(logic::kDoneLabel, logic::done_button_style);
  done->setObjectName(QStringLiteral("overview-done"));
  done->set_on_click([customizing] {
    customizing.set(false);
    return toolkit::EventFlow::Stop;
  });
  banner->add(done);
  // The banner sizes itself to its texts; its width centres it.
  banner->scope().run([&] {
    // The page's size and the customize flag can both change which texts show, so each of them
    // triggers a new measurement. adjustSize has to come before the reads, or the old size would
    // be stored. The rest is untracked, so storing the width and height does not make the effect
    // depend on them.
    reactive::create_effect(
        [guard = QPointer<toolkit::View>(banner), width, height, size = ctx.page_size, customizing] {
          size.track();
          customizing.track();
          if (!guard) return;
          reactive::untrack([&] {
            guard->adjustSize();
            logic::store_banner_width(width, guard->width());
            // The page column's style follows this height, so it is set only when it has changed.
            if (height.get_untracked() != guard->height()) height.set(guard->height());
          });
        });
  });
  return banner;
}
}  // namespace

// Returns the root, which owns everything built here. Whatever has to end with the page is created
// in the root's scope, and closures that may run later hold guarded pointers to the widgets.
QWidget* layout_view(const state::AppState& s, const logic::PageMenus& given_menus, LayoutParts* parts) {
  auto* root = new PageRoot;
  root->setObjectName(QStringLiteral("overview-dashboard"));
  toolkit::bind(root, app::theme::full_width_surface_style);

  // Declared out here and filled inside the scope's run, so that the values belong to the root's
  // scope and can still be used in the rest of the function.
  logic::OverviewCtx ctx;
  logic::Deferral later;
  reactive::Signal<uint64_t> tick;
  reactive::Signal<double> banner_height;
  root->scope().run([&] {
    ctx = logic::make_overview_ctx(s);
    logic::page_stats_effect(ctx, ctx.widget_data);
    // Deferred actions run only while the page lives.
    auto token = std::make_shared<int>(0);
    // The cleanup has nothing to do when it runs. It works through its capture, holding a
    // reference to the token for as long as the scope lives.
    reactive::on_cleanup([token] {});
    const ui_context::UiContext* ui = ui_context::current();
    later = logic::Deferral{ui ? ui->scheduler : nullptr, token};
    // The number means nothing in itself; a change in it is the signal that time has passed.
    tick = reactive::create_signal<uint64_t>(0);
    banner_height = reactive::create_signal(0.0);
  });
  // The page's own menus wherever the caller gives none.
  logic::PageMenus menus = given_menus;
  const logic::PageMenus own_menus = logic::page_menus(later);
  // Each menu is filled in separately, so a caller can give one and leave the other to the page.
  if (!menus.background) menus.background = own_menus.background;
  if (!menus.widget) menus.widget = own_menus.widget;
  auto* timer = new QTimer(root);
  // QTimer counts in milliseconds, so the 30 seconds become 30000.
  timer->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kDateLineTick));
  // The page's scope may end (the loading panel in its place) before its widget is deleted.
  QObject::connect(timer, &QTimer::timeout, root, [tick] {
    if (tick.is_alive()) tick.set(tick.get_untracked() + 1);
  });
  timer->start();

  auto* date = label("", logic::date_line_style);
  date->setObjectName(QStringLiteral("overview-date"));
  // The age of the newest stored quote, never the time of the last attempt.
  toolkit::bind_text(date, [tick, snapshot = s.portfolio.portfolio_snapshot] {
    // The clock is not a signal, so without the tick the line would be made anew only on a new
    // snapshot and the age in it would stand still between them.
    tick.track();
    return logic::date_line_text(wall_now(), snapshot.with([](const state::PortfolioSnapshot& p) {
      return state::quotes_as_of_text(p);
    }));
  });

  auto* title_row = box(toolkit::Axis::Flow, logic::title_row_style);
  title_row->add(label(logic::kPageTitle, app::theme::page_title_text_style));
  title_row->add(date);
  auto* switcher_room = box(toolkit::Axis::Row, logic::switcher_container_style);
  switcher_room->add(preset_switcher(s, later));
  // Takes up the room left beside the switcher, which so keeps its own width.
  switcher_room->add(box(toolkit::Axis::Row, logic::filler_style));
  title_row->add(switcher_room);

  toolkit::View* banner = customizing_banner(ctx, banner_height);
  WidgetGrid* grid = nullptr;
  sortable::CardStrip* metric_strip = nullptr;
  toolkit::View* header = header_view(ctx, later, menus, &metric_strip);
  toolkit::View* grid_column = widget_grid(ctx, menus, &grid);

  // Follows both the flag and the banner's height, so the column moves down when customizing
  // begins and again if the banner changes its height.
  auto* column = box(toolkit::Axis::Column, [customizing = s.layout.customize_overview, banner_height] {
    return logic::page_column_style(customizing.get(), banner_height.get());
  });
  column->add(title_row);
  column->add(header);
  column->add(grid_column);
  auto* centring = box(toolkit::Axis::Row, logic::centring_row_style);
  centring->add(column);
  QScrollArea* scroll = toolkit::transparent_scroll_area(centring);
  scroll->setObjectName(QStringLiteral("overview-scroll"));
  auto* scroll_box = box(toolkit::Axis::Column, logic::page_scroll_style);
  scroll_box->add(scroll);
  // The grid's scroll steps while a card is dragged near the page's edges.
  scroll_box->scope().run([&] {
    // The grid asks for scrolling through a signal in the context, so it needs no pointer to the
    // scroll area around it.
    reactive::create_effect([delta = ctx.scroll_delta, guard = QPointer<QScrollArea>(scroll)] {
      const app::sortable::ScrollRequest step = delta.get();
      // A sequence of 0 is taken as no request, and the effect's first run must not move the page.
      if (step.sequence == 0 || !guard) return;
      QScrollBar* bar = guard->verticalScrollBar();
      // The bar takes whole steps, so the distance is rounded, halves away from zero: at 100, a dy
      // of -2.5 goes to 97, and a dy of 0.4 moves nothing. QScrollBar keeps the result within its
      // range.
      bar->setValue(bar->value() + int(std::lround(step.dy)));
    });
  });

  // Gets the right presses that nothing inside the page has taken; the header card and its tiles
  // answer theirs first.
  auto* page = new toolkit::PressBox(toolkit::Axis::Column, [ctx, menus](QWidget& self, QMouseEvent* e) {
    if (e->button() != Qt::RightButton) return false;
    if (menus.background) reactive::untrack([&] { menus.background(ctx, toolkit::window_point(self, *e)); });
    return true;
  });
  toolkit::bind(page, full_size);
  page->add(scroll_box);

  // The layer is always there, and its style follows whether a target is set; only its content is
  // replaced.
  auto* options_layer = box(toolkit::Axis::Column, [target = s.layout.widget_options_target] {
    return logic::page_layer_style(80, target.get().has_value());
  });
  options_layer->setObjectName(QStringLiteral("overview-options-layer"));
  // Holds the options popover of the target's widget; rebuilt whenever the target changes.
  // A target that shows nothing lets presses through to the page.
  toolkit::dyn_child(options_layer,
                     [ctx, layer = QPointer<toolkit::View>(options_layer),
                      target = s.layout.widget_options_target]() -> QWidget* {
                       const std::optional<state::WidgetOptionsTarget> shown = target.get();
                       // Tested untracked, so what the test reads does not itself become a reason
                       // to rebuild the popover.
                       const bool popover = reactive::untrack(
                           [&] { return logic::options_popover_content(ctx.state, shown).has_value(); });
                       // Set on each run in both directions, so that a target with content makes
                       // the layer take presses again after one without.
                       if (layer) layer->setAttribute(Qt::WA_TransparentForMouseEvents, !popover);
                       return widget_options_popover(ctx, shown);
                     });
  auto* gallery_layer = box(toolkit::Axis::Column, [open = s.layout.widget_gallery_open] {
    return logic::page_layer_style(60, open.get());
  });
  gallery_layer->setObjectName(QStringLiteral("overview-gallery-layer"));
  // Holds the widget gallery; its key is the open flag and every widget's kind, so the
  // gallery's added marks follow the layout.
  const auto gallery_input =
      gallery_layer->scope().run([] { return reactive::create_signal(logic::GalleryInput{}); });
  // The two signals are passed on as they are, and what gallery_input reads from them is tracked
  // here. The gallery then depends on the resulting value alone.
  toolkit::derive<logic::GalleryInput>(
      gallery_layer, gallery_input, [open = s.layout.widget_gallery_open, layout = s.layout.overview_layout] {
        return logic::gallery_input(open, layout);
      });
  toolkit::dyn_child(gallery_layer,
                     [s, gallery_input]() -> QWidget* { return widget_gallery(s, gallery_input.get()); });

  root->add(page);
  root->add(gallery_layer);
  root->add(options_layer);
  root->add(banner);
  // Comes after the parts are added, since from here on each resize stretches and raises them.
  root->set_parts(ctx, {gallery_layer, options_layer}, banner);
  root->scope().run([&] {
    // Opening a layer or starting to customize does not resize the root, so resizeEvent alone
    // would leave the layers as they last were. The three signals are tracked only to run the
    // restacking again.
    reactive::create_effect([guard = QPointer<PageRoot>(root), target = s.layout.widget_options_target,
                             open = s.layout.widget_gallery_open, customizing = s.layout.customize_overview] {
      target.track();
      open.track();
      customizing.track();
      if (guard) reactive::untrack([&] { guard->restack(); });
    });
  });
  // Lets the grid lift a card into the root, above the scroll area that would otherwise clip it.
  if (grid) grid->set_lift_layer(root);
  // Optional, and the pointers are lent: they are good for as long as the root is.
  if (parts)
    *parts = LayoutParts{grid, scroll, banner, options_layer, gallery_layer, ctx, header, metric_strip};
  return root;
}

// The dashboard is built straight away even for an empty portfolio; its face is merely hidden.
QWidget* overview_page(const state::AppState& s, const logic::PageMenus& menus, LayoutParts* parts) {
  auto* page = box(toolkit::Axis::Column, app::theme::full_width_surface_style);
  page->setObjectName(QStringLiteral("overview-page"));
  QWidget* dashboard = layout_view(s, menus, parts);
  // The first value is read at once, so the right face shows from the start, and the effect keeps
  // it up to date from then on. Both faces follow this one flag.
  const auto empty = page->scope().run([&] {
    auto flag =
        reactive::create_signal(reactive::untrack([&] { return window::portfolio_is_empty(s.portfolio); }));
    reactive::create_effect([flag, s] { logic::store_emptiness(flag, s); });
    return flag;
  });
  // The welcome is built the first time the portfolio is empty, and kept: a start with data
  // never builds it.
  const auto welcome_wanted = page->scope().run([&] {
    // A latch: emptiness running false, true, false gives false, true, true. Once seen is set, the
    // flag is no longer read, so later changes do not replace the welcome.
    return reactive::create_memo<bool>([empty, seen = std::make_shared<bool>(false)] {
      *seen = *seen || empty.get();
      return *seen;
    });
  });
  auto* welcome = box(toolkit::Axis::Column, full_size);
  toolkit::dyn_child(welcome, [s, welcome_wanted]() -> QWidget* {
    if (!welcome_wanted.get()) return nullptr;
    // Untracked, so signals read for the panel's inputs do not build it a second time.
    return reactive::untrack([&] { return frame::welcome_panel(frame::welcome_inputs(s)); });
  });
  // The two faces take opposite styles from the same flag, so one shows while the other is hidden.
  // Switching changes styles only, and neither side is rebuilt.
  auto* dashboard_face =
      box(toolkit::Axis::Column, [empty] { return app::overview_grid::full_size_hidden_style(empty); });
  dashboard_face->setObjectName(QStringLiteral("overview-dashboard-face"));
  dashboard_face->add(dashboard);
  auto* welcome_face =
      box(toolkit::Axis::Column, [empty] { return app::overview_grid::full_size_shown_style(empty); });
  welcome_face->setObjectName(QStringLiteral("overview-welcome-face"));
  welcome_face->add(welcome);
  page->add(dashboard_face);
  page->add(welcome_face);
  return page;
}

}  // namespace vek::app::ui::overview_grid
