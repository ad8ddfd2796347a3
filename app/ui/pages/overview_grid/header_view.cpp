/*
 * Builds the overview's header band: a card with the total, a divider and the metric tiles, and a
 * slot under it for the customize hint. header_view assembles the parts and hands the strip a
 * factory that makes one tile for a metric id. StripLook carries the strip's drag state back to
 * tiles that were built before the strip existed, and TilesPlacement turns the card between a row
 * and a column, telling the divider through a shared signal. Texts and styles are bound to the
 * state's signals, so the widgets stay while their looks follow the state, and clicks change the
 * state.
 */
#include "app/ui/pages/overview_grid/header_view.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/sortable/styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/overview_grid/header.h"
#include "app/logic/pages/overview_grid/menus.h"
#include "app/logic/pages/overview_grid/metric_catalog.h"
#include "app/logic/window/performance/metric_cards.h"
#include "app/logic/window/performance/metrics_panel.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/sortable/card_strip.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/pages/overview_grid/widgets_view.h"
#include "app/ui/window/customize/helpers_view.h"
#include "app/ui/window/frame/entrance_reveal.h"

namespace vek::app::ui::overview_grid {

namespace {
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;

// The four numbers are left, top, right and bottom in window coordinates, not a position and a
// size: a widget of 200 by 50 at (10, 20) gives {10, 20, 210, 70}.
app::Rect header_window_rect(const QWidget& w) {
  const QPoint o = w.mapTo(w.window(), QPoint(0, 0));
  return {double(o.x()), double(o.y()), double(o.x() + w.width()), double(o.y() + w.height())};
}

// The strip's drag state, known once the strip is built (after its first tiles).
struct StripLook {
  // Two levels of pointer, because each tile's style closure holds a copy of this struct. The
  // copies share the outer pointer, so filling the inner one once the strip is built reaches the
  // tiles already made; until then it is null.
  std::shared_ptr<std::shared_ptr<app::sortable::SortableState>> state =
      std::make_shared<std::shared_ptr<app::sortable::SortableState>>();
  // Tells the tiles' styles that the inner pointer has been filled. Storing a plain pointer
  // notifies nobody, so this signal does.
  reactive::Signal<bool> ready;
  reactive::Signal<bool> interactive;
};

// Lays the header's tiles beside the total while two neighbours fit abreast there, else
// below it, on a resize of the card and whenever the tiles change their sizes.
class TilesPlacement final : public QObject {
 public:
  // The card becomes the QObject parent and so deletes this object. The strip needs its own parent
  // before this is constructed, since the second filter is installed on that parent, which
  // receives the layout requests of a strip whose size has changed.
  TilesPlacement(QWidget* card, QWidget* total, QWidget* area, sortable::CardStrip* strip,
                 reactive::Signal<bool> below)
      : QObject(card), card_(card), total_(total), area_(area), strip_(strip), below_(below) {
    card->installEventFilter(this);
    strip->parentWidget()->installEventFilter(this);
  }

 protected:
  // Only watches: the event goes on to the widget itself, as QObject::eventFilter returns false.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) place();
    return QObject::eventFilter(watched, event);
  }

 private:
  // Works out the room the tiles would have in each place, lets header_tiles_below choose from the
  // cards' widths, and acts only when the answer differs from the one in force.
  void place() {
    auto* layout = qobject_cast<QBoxLayout*>(card_->layout());
    if (!layout || !area_ || !strip_ || !total_) return;
    // What the tiles' area keeps beside the strip (its padding, the add button) it keeps in
    // either place; the rule between total and tiles is 1 px.
    const int extra = area_->width() - strip_->width();
    // With an area of 700 holding a strip of 640, extra is 60. A card of 1000 inside its margins
    // then offers 1000 - 60 = 940 below the total, and beside a total of 240 it offers 940 - 240 -
    // 1 = 699.
    const int below_width = card_->contentsRect().width() - extra;
    const int beside_width = below_width - total_->sizeHint().width() - 1;
    const bool below = logic::header_tiles_below(strip_->card_widths(), beside_width, below_width);
    // Turning the layout brings new resize and layout events, which lead back here. Stopping on an
    // unchanged answer ends that circle.
    if (below_.get_untracked() == below) return;
    layout->setDirection(below ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    below_.set(below);
  }

  // Guarded pointers, because the card can still receive events while its children are being
  // deleted; place() gives up when one of them is gone.
  QPointer<QWidget> card_, total_, area_;
  QPointer<sortable::CardStrip> strip_;
  reactive::Signal<bool> below_;
};

// A tile: its card, and the "×" over the card's top-right corner, outside the layout and
// placed here. A right press opens the tile's menu.
class MetricTile final : public toolkit::View {
 public:
  explicit MetricTile(std::function<void(QWidget&, QMouseEvent*)> menu)
      : View(toolkit::Axis::Column), menu_(std::move(menu)) {}
  // The badge is positioned in resizeEvent alone, so it is handed over while the tile is being
  // built, before the layout gives the tile its size.
  void set_badge(QWidget* badge) { badge_ = badge; }

 protected:
  // Accepting the right press keeps Qt from passing it on to the header card, which would open the
  // background menu as well. Other buttons take the base class's course.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::RightButton) {
      menu_(*this, event);
      event->accept();
      return;
    }
    View::mousePressEvent(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    View::resizeEvent(event);
    // Keeps the badge flush with the right edge at the top: a tile 120 wide with a badge 16 wide
    // puts it at x = 104.
    if (badge_) badge_->move(width() - badge_->width(), 0);
  }

 private:
  std::function<void(QWidget&, QMouseEvent*)> menu_;
  QPointer<QWidget> badge_;
};

// Builds the tile for one catalogue entry. The closures copy the state, the deferral and the id,
// because they run long after this call and its references have ended.
toolkit::View* metric_tile(const logic::OverviewCtx& ctx, const logic::Deferral& later, const StripLook& look,
                           const logic::MetricEntry& entry) {
  const state::AppState& s = ctx.state;
  const std::string id(entry.id);
  // The press is turned into window coordinates for the menu. Untracked, so that signals read
  // while the menu opens subscribe nothing.
  auto* tile = new MetricTile([s, later, id](QWidget& self, QMouseEvent* e) {
    const app::Point at = toolkit::window_point(self, *e);
    reactive::untrack([&] { logic::metric_cell_menu(s, later, id, {at.x, at.y}); });
  });
  tile->setObjectName(QString::fromStdString("overview-metric-" + id));
  toolkit::bind(tile, logic::tile_box_style);
  // Tab reaches the tile, and the menu key opens the menu a right press opens, at the tile.
  toolkit::take_tab_focus(tile);
  toolkit::set_key_menu(tile, [s, later, id](QPoint at) {
    reactive::untrack([&] { logic::metric_cell_menu(s, later, id, {double(at.x()), double(at.y())}); });
  });

  auto* card = new toolkit::View(toolkit::Axis::Column);
  // The frame's size from the start (the strip measures a tile when it is built), then its
  // looks from the strip's drag state once the strip exists.
  toolkit::bind(card, logic::metric_tile_frame_style);
  toolkit::bind(
      card,
      [look, id] {
        // ready is read first, so the binding is subscribed even on the run that finds no state
        // yet. That run adds an empty record and leaves the frame style as it is; raising the
        // signal runs it again.
        if (!look.ready.get() || !*look.state) return StyleRecord{};
        return app::sortable::grid_item_style(**look.state, id, look.interactive);
      },
      1);
  auto* caption = label(metric_label(entry), logic::metric_tile_caption_style);
  // A caption with a source of its own is bound and follows it; otherwise the text given at
  // construction stays.
  if (entry.caption) toolkit::bind_text(caption, [entry] { return metric_label(entry); });
  card->add(caption);
  // The figure in its gain or loss colour, and what it leaves out beside it as plain text.
  const auto parts = [text = entry.value] {
    // An entry without a value source is treated as an empty text, so the figure and its style
    // need no case of their own for it.
    return app::performance::figure_and_note(text ? (*text)() : std::string());
  };
  // Calls parts again instead of keeping its result, so the colour is chosen from the figure as it
  // is now and not as it was when the tile was built.
  const auto figure_style = [entry, parts] {
    return logic::mono_value_13_5_style(parts().figure, app::performance::metric_gain(entry));
  };
  card->add(figure_with_note(parts, figure_style));
  // With a hint, the tooltip wrapper goes into the tile and takes the card; without one the card
  // goes in directly. The hint's text is fetched by a function when it is wanted, untracked, so
  // its sources do not become dependencies of the tooltip.
  if (entry.hint)
    tile->add(components::hint_tooltip(
        card, [hint = entry.hint] { return reactive::untrack([&] { return (*hint)(); }); }));
  else
    tile->add(card);

  // Hiding a metric needs somewhere to save the choice, so without a saver the tile gets no badge
  // at all. With one, the badge is there from the start and its style follows the customize flag.
  if (const auto& save = s.shared->callbacks.list_savers.save_overview_metric_prefs; save) {
    auto* badge = label(logic::kHideMetricLabel, [customizing = s.layout.customize_overview] {
      return logic::corner_badge_style(customizing.get());
    });
    badge->setObjectName(QStringLiteral("overview-metric-hide"));
    badge->setProperty(sortable::kNoDragProperty, true);
    badge->set_on_click([prefs = s.layout.overview_metric_prefs, id, save] {
      logic::hide_metric(prefs, id, save);
      return toolkit::EventFlow::Stop;
    });
    // Parented directly instead of through add, so the badge takes no room in the tile's column;
    // raised so that it lies over the card.
    badge->setParent(tile);
    badge->raise();
    tile->set_badge(badge);
  }
  return tile;
}

toolkit::View* eye_toggle(const state::AppState& s) {
  auto* eye = box(toolkit::Axis::Row, logic::eye_toggle_style);
  eye->setObjectName(QStringLiteral("overview-eye"));
  // The icon is a different drawing for each state, so the child is replaced whenever the flag
  // changes while the toggle around it stays.
  toolkit::dyn_child(
      eye, [hidden = s.prefs.hide_amounts]() -> QWidget* { return amount_visibility_icon(hidden.get()); });
  eye->set_on_click([hidden = s.prefs.hide_amounts] {
    hidden.set(!hidden.get_untracked());
    return toolkit::EventFlow::Stop;
  });
  first_launch::reveal_region(eye, static_cast<uint8_t>(logic::kEyeTourAnchor), s.status.revealed_regions);
  // Registration is optional, so both the pointer and the function it holds are tested before the
  // call.
  if (const auto& anchor = s.shared->callbacks.pages.register_tour_anchor; anchor && *anchor) {
    (*anchor)(logic::kEyeTourAnchor, [guard = QPointer<QWidget>(eye)]() -> app::Rect {
      // Measured when asked for, so the answer follows scrolling and resizing; once the eye is
      // deleted it is an empty rectangle.
      return guard ? header_window_rect(*guard) : app::Rect{};
    });
  }
  return eye;
}

// Stacks the caption with its eye, the value and the change line. The two amounts are masked where
// they are shown, and the signals keep the plain texts.
toolkit::View* total_card(const state::AppState& s) {
  auto* total = box(toolkit::Axis::Column, logic::total_card_style);
  total->setObjectName(QStringLiteral("overview-total"));
  auto* title = box(toolkit::Axis::Row, logic::total_title_row_style);
  title->add(label(logic::kTotalValueCaption, app::theme::caption_secondary_style));
  title->add(eye_toggle(s));
  total->add(title);
  auto* value = label("", logic::total_value_style);
  value->setObjectName(QStringLiteral("overview-total-value"));
  toolkit::bind_text(value, [text = s.portfolio.total_value_text, hidden = s.prefs.hide_amounts] {
    // mask_amount is given only the text, so the flag is tracked here explicitly: toggling the eye
    // then makes the text anew even when the amount itself has not moved.
    hidden.track();
    return app::visibility::mask_amount(text.get());
  });
  total->add(value);
  // The style depends on the text as well as on the sign, so a changed text can alter the look
  // while the sign stays the same.
  auto* change = label("", [gain = s.portfolio.change_non_negative, text = s.portfolio.change_text] {
    return logic::total_change_style(text.get(), gain.get());
  });
  change->setObjectName(QStringLiteral("overview-total-change"));
  toolkit::bind_text(change, [text = s.portfolio.change_text, hidden = s.prefs.hide_amounts] {
    hidden.track();
    // The change text can hold more than a bare amount, so it goes through the variant that masks
    // the amounts within a text.
    return app::visibility::mask_amounts_in_text(text.get());
  });
  total->add(change);
  return total;
}
}  // namespace

// Returns an empty view and not null once the hint is seen, so a caller has a widget to place in
// either case. The header calls this again whenever the seen flag changes.
toolkit::View* customize_hint(const state::AppState& s, bool seen) {
  if (seen) return new toolkit::View;
  auto* bar = box(toolkit::Axis::Row, logic::hint_bar_style);
  bar->setObjectName(QStringLiteral("overview-hint"));
  bar->add(label(logic::kCustomizeHintText, app::theme::small_secondary_text_style));
  // Takes the free width, which pushes the dismiss link to the far end of the bar.
  bar->add(toolkit::grow_spacer());
  auto* dismiss = label(logic::kDismissLabel, app::theme::small_link_style);
  dismiss->setObjectName(QStringLiteral("overview-hint-dismiss"));
  dismiss->set_on_click([s] {
    logic::dismiss_customize_hint(s);
    return toolkit::EventFlow::Stop;
  });
  bar->add(dismiss);
  return bar;
}

toolkit::View* amount_visibility_icon(bool hidden) {
  // Drawn in the toggle's colour, which follows the pointer.
  const std::string_view svg = logic::amount_visibility_svg(hidden);
  // The view need not end in a zero byte, so its length is passed along. QByteArray copies the
  // bytes, so the icon does not depend on the view afterwards.
  auto* icon = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  icon->setObjectName(hidden ? QStringLiteral("overview-eye-off") : QStringLiteral("overview-eye-on"));
  toolkit::bind(icon, [] {
    app::theme::StyleRecord st;
    st.width = app::theme::Length::percent(100);
    st.height = app::theme::Length::percent(100);
    return st;
  });
  return icon;
}

// The order matters here: the catalogue and the look's signals must exist before the strip,
// because building the strip already calls the tile factory, and the placement comes last because
// it needs the total, the area and the strip in their places.
toolkit::View* header_view(const logic::OverviewCtx& ctx, const logic::Deferral& later,
                           const logic::PageMenus& menus, sortable::CardStrip** strip_out) {
  const state::AppState& s = ctx.state;
  auto* column = box(toolkit::Axis::Column, logic::header_column_style);
  column->setObjectName(QStringLiteral("overview-header"));

  // Other buttons are reported as not handled. A right press is reported as handled even when
  // there is no background menu to open.
  auto* card = new toolkit::PressBox(toolkit::Axis::Row, [ctx, menus](QWidget& self, QMouseEvent* e) {
    if (e->button() != Qt::RightButton) return false;
    if (menus.background) reactive::untrack([&] { menus.background(ctx, toolkit::window_point(self, *e)); });
    return true;
  });
  card->setObjectName(QStringLiteral("overview-header-card"));
  toolkit::bind(card, logic::header_card_style);
  // Created in the card's scope, so it ends with the card. TilesPlacement writes it and the
  // divider's style reads it.
  const reactive::Signal<bool> tiles_below = card->scope().run([] { return reactive::create_signal(false); });
  toolkit::View* total = total_card(s);
  card->add(total);
  card->add(
      box(toolkit::Axis::Row, [tiles_below] { return logic::header_divider_style(tiles_below.get()); }));

  auto* area = box(toolkit::Axis::Row, logic::metric_area_style);
  auto* row = box(toolkit::Axis::Row, logic::metric_row_style);
  // One catalogue for the header: its sources read the window's signals and the page's
  // statistics, so a tile's value follows them.
  const auto catalog = std::make_shared<const std::vector<logic::MetricEntry>>(
      row->scope().run([&] { return logic::metric_catalog(s, ctx.widget_data); }));
  StripLook look;
  // Run in the row's scope so that both signals belong to the row. Each tile copies these handles,
  // so they have to be created before the factory first runs.
  row->scope().run([&] {
    look.ready = reactive::create_signal(false);
    look.interactive = reactive::create_signal(true);
  });
  sortable::CardStrip* strip = customize::sortable_card_grid(
      s.layout.overview_metric_prefs, s.shared->callbacks.list_savers.save_overview_metric_prefs,
      [ctx, later, catalog, look](const std::string& id) -> toolkit::View* {
        // A preference list holding just this id picks its entry out of the catalogue. An id that
        // yields no entry gives null and so no tile. The factory shares ownership of the
        // catalogue, since it can be called again after header_view has returned.
        std::vector<logic::MetricEntry> shown =
            app::performance::visible_metric_entries(*catalog, {data::config::MetricPref{id, true, false}});
        if (shown.empty()) return nullptr;
        return metric_tile(ctx, later, look, shown.front());
      },
      app::sortable::CardGridLayout::Wrap);
  *look.state = strip->state();
  // Raised only after the state is stored, because raising it runs the tiles' styles, which read
  // the state. The other way round they would find null, return an empty record and have nothing
  // to wake them again.
  look.ready.set(true);
  strip->setObjectName(QStringLiteral("overview-metric-strip"));
  // Tiles that do not fit beside the total wrap to a new row, never cut at the card's edge.
  toolkit::bind(strip, [] {
    // Growing gives the strip the width the add button leaves, and a minimum of 0 lets it become
    // narrower than its tiles, which is what makes them wrap.
    StyleRecord st;
    st.flex_grow = 1;
    st.min_width = app::theme::Length::px(0);
    return st;
  });
  row->add(strip);
  auto* add = label(logic::kAddMetricLabel, [customizing = s.layout.customize_overview] {
    return logic::add_metric_button_style(customizing.get());
  });
  add->setObjectName(QStringLiteral("overview-add-metric"));
  add->set_alignment(Qt::AlignCenter);
  // The rectangle is taken at the click, so the menu opens below the button's present place.
  add->set_on_click([s, later, guard = QPointer<QWidget>(add)] {
    if (guard) logic::open_add_metric_menu_below(s, later, header_window_rect(*guard));
    return toolkit::EventFlow::Stop;
  });
  row->add(add);
  area->add(row);
  card->add(area);
  new TilesPlacement(card, total, area, strip, tiles_below);
  column->add(card);

  auto* hint_slot = box(toolkit::Axis::Column, [] {
    StyleRecord st;
    st.width = app::theme::Length::percent(100);
    return st;
  });
  toolkit::dyn_child(hint_slot, [s, seen = s.layout.customize_hint_seen]() -> QWidget* {
    return customize_hint(s, seen.get());
  });
  column->add(hint_slot);

  column->scope().run([&] {
    // Reads no signal directly: the effect follows what take_add_metric_request reads. The card's
    // rectangle is passed as a function, so it is measured when needed, and it yields nothing once
    // the card is gone.
    reactive::create_effect([s, later, guard = QPointer<QWidget>(card)] {
      logic::take_add_metric_request(s, later, [guard]() -> std::optional<app::Rect> {
        if (!guard) return std::nullopt;
        return header_window_rect(*guard);
      });
    });
  });
  // The pointer is lent, not given: the strip still belongs to the header's widgets.
  if (strip_out) *strip_out = strip;
  return column;
}

}  // namespace vek::app::ui::overview_grid
