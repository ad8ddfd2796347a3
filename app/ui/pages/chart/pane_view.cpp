/*
 * Assembles a chart pane from layers and rows that all share one PaneModel, a bundle of signals
 * owned by the pane frame's scope. Pointer and wheel events go into that model from the chart, the
 * sub-panes and the wheel filter, and the crosshair, readouts and labels follow its signals
 * instead of calling each other. Measured sizes flow back the same way: watchers on the body,
 * legend and footer write them to the model, which in turn sets plot and sub-pane heights. The
 * frame must exist before the model, and the model before the children that bind to it. Whole
 * panes are rebuilt only when the layout or pane count changes.
 */
#include "app/ui/pages/chart/pane_view.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/chart/legend.h"
#include "app/logic/pages/chart/pane_footer.h"
#include "app/logic/pages/chart/pane_pointer.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/kit/charts/chart_widget.h"
#include "app/ui/kit/components/empty_state.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/chart/drawing_overlay_view.h"
#include "app/ui/pages/chart/legend_view.h"
#include "app/ui/pages/chart/pane_footer_view.h"
#include "app/ui/pages/chart/pane_splitter_view.h"

namespace vek::app::ui::chart {

namespace {
namespace cp = app::chart_pane;
using app::theme::Length;
using app::theme::StyleRecord;
using core::theme::ThemeToken;

// Layers over each other: each child fills the stack, or sits where `place` puts it.
class LayerStack final : public QWidget {
 public:
  using Place = std::function<QPoint(QSize stack, QSize child)>;
  explicit LayerStack(QWidget* parent = nullptr) : QWidget(parent) {}
  void add_full(QWidget* child) {
    // Qt puts a newly parented child above its siblings, so the order of the add calls is the
    // order of the layers, first at the bottom.
    child->setParent(this);
    // An empty Place marks a layer that fills the stack; relayout() tells the two kinds apart by
    // it.
    layers_.push_back({child, {}});
    child->setGeometry(rect());
  }
  void add_placed(QWidget* child, Place place) {
    child->setParent(this);
    layers_.push_back({child, std::move(place)});
    // This gives only a first size; the position comes with the next relayout(), on a resize or a
    // layout request.
    child->adjustSize();
  }
  void relayout() {
    for (auto& [child, place] : layers_) {
      // The entry is a QPointer, so a child deleted elsewhere reads as null and is passed over.
      if (!child) continue;
      if (!place) {
        child->setGeometry(rect());
        continue;
      }
      child->adjustSize();
      // The wanted size is cut to the stack before placing, so a 400 px wide child in a 300 px
      // stack is placed and sized as 300 px, and a right-aligned place works with the width really
      // used.
      const QSize want = child->sizeHint().boundedTo(size());
      child->setGeometry(QRect(place(size(), want), want));
    }
  }
  QSize sizeHint() const override {
    // The bottom layer alone speaks for the stack's size; the layers over it adapt to whatever
    // room it gets.
    return layers_.empty() || !layers_.front().first ? QSize(0, 0) : layers_.front().first->sizeHint();
  }
  // A zero minimum lets the parent shrink the stack below what its layers would like.
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent*) override { relayout(); }
  bool event(QEvent* e) override {
    // There is no QLayout here, so a child whose size hint changes, such as a legend gaining a
    // row, is placed again only through this event.
    if (e->type() == QEvent::LayoutRequest) relayout();
    return QWidget::event(e);
  }

 private:
  std::vector<std::pair<QPointer<QWidget>, Place>> layers_;
};

// The main plot's chart: its frame is known from its first layout, not only its first paint,
// so a crosshair mirrored into it has somewhere to go at once.
// A drag with the pointer tool pans the window; a press released where it was selects the
// pane as a click on its frame does.
class PaneChart final : public charts::ChartArea {
 public:
  PaneChart(charts::SpecSignal spec, charts::ChartAreaSignals signals, cp::PaneModel v,
            reactive::Signal<uint8_t> tool, reactive::Signal<app::state::PaneSelection> selection,
            app::drawing_tools::CreationInputs creation)
      : charts::ChartArea(spec, std::move(signals)),
        v_(std::move(v)),
        tool_(tool),
        selection_(selection),
        creation_(std::move(creation)) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    charts::ChartArea::resizeEvent(event);
    // The returned scene is dropped; the call is made for what building it publishes. An empty
    // size has no plot to measure, so it is skipped.
    if (!event->size().isEmpty()) (void)current_scene();
  }
  void mousePressEvent(QMouseEvent* event) override {
    press_.reset();
    // value_or folds two optionals into one: a signal that gives nothing and a frame not yet known
    // both read as no frame.
    const auto frame = v_.plot_frame.try_get().value_or(std::nullopt);
    // Tool 0 is the pointer, and a page without a tool signal behaves as if the pointer were
    // chosen.
    const bool pointer_tool = !tool_.is_alive() || tool_.get_untracked() == 0;
    // A drawing tool's click in the focused pane; elsewhere the frame selects the pane.
    if (!pointer_tool && event->button() == Qt::LeftButton && reactive::untrack([&] {
          return app::drawing_tools::draw_pointer_down(creation_, event->position().x(),
                                                       event->position().y());
        })) {
      event->accept();
      return;
    }
    if (event->button() != Qt::LeftButton || !frame || !pointer_tool) {
      // An ignored press goes on to the parent widgets, which is how the secondary press gets to
      // PaneFrame and its context menu.
      event->ignore();
      return;
    }
    // The window is kept as it was at the press, and each move is computed from it and the press
    // position. Working from the previous move instead would add up rounding and clamping along
    // the way.
    press_ = Press{event->position().x(), cp::shown_window(v_, *frame)};
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (tool_.is_alive() && tool_.get_untracked() != 0)
      reactive::untrack([&] {
        app::drawing_tools::draw_pointer_move(creation_, event->position().x(), event->position().y());
      });
    if (press_ && (event->buttons() & Qt::LeftButton)) {
      const double x = event->position().x();
      const auto frame = v_.plot_frame.try_get().value_or(std::nullopt);
      // A drag begins only past 3 px, so a shaky click still selects: pressed at x = 100, a move
      // to 103 does nothing and 104 starts panning. Once begun it stays a drag, even back at 101.
      if (frame && (dragging_ || std::abs(x - press_->x) > 3)) {
        dragging_ = true;
        // The extent of the data goes along as the bounds for the pan; it may be absent, which
        // dragged_window is told as nullopt.
        const auto bounds = v_.body.data_extent.try_get().value_or(std::nullopt);
        cp::push_settle(v_.settle, cp::dragged_window(press_->window, press_->x, x, *frame, bounds));
      }
    }
    // The base class gets the move in each case, panning or drawing included, so its own hover
    // handling goes on.
    charts::ChartArea::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A drawing tool's drag ends where its second point goes.
    if (!press_ && event->button() == Qt::LeftButton && tool_.is_alive() && tool_.get_untracked() != 0 &&
        reactive::untrack([&] {
          return app::drawing_tools::draw_pointer_up(creation_, event->position().x(), event->position().y());
        })) {
      event->accept();
      return;
    }
    if (!press_) {
      // With no press recorded here the release belongs to someone else, so it is passed up like
      // the press was.
      event->ignore();
      return;
    }
    // Selection waits for the release because only then is it known that the press did not turn
    // into a pan.
    if (!dragging_)
      cp::pane_click_select(selection_, v_.pane_index, event->modifiers().testFlag(Qt::ShiftModifier));
    press_.reset();
    dragging_ = false;
    event->accept();
  }

 private:
  struct Press {
    double x = 0;
    std::pair<double, double> window;
  };
  cp::PaneModel v_;
  reactive::Signal<uint8_t> tool_;
  reactive::Signal<app::state::PaneSelection> selection_;
  app::drawing_tools::CreationInputs creation_;
  std::optional<Press> press_;
  bool dragging_ = false;
};

// Paints the crosshair's hover box and price label over the drawings; the pointer passes
// through it to the chart below.
class CrosshairOverlay final : public charts::ChartWidget {
 public:
  explicit CrosshairOverlay(const cp::PaneModel& v) : v_(v) {
    // The overlay is the top layer over the whole plot; without this attribute it would swallow
    // the presses and moves meant for the layers below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMouseTracking(false);
    QPointer<CrosshairOverlay> guard(this);
    toolkit::scope_of(this).run([&] {
      // The reads only subscribe and their values are dropped; build_scene() reads them afresh. A
      // signal newly used in build_scene() must be added here too, or its changes will not cause a
      // repaint by themselves.
      reactive::create_effect([guard, v = v_] {
        (void)v.shared_spec.try_get();
        (void)v.hover_x.try_get();
        (void)v.hover_y.try_get();
        (void)v.plot_frame.try_get();
        (void)v.drawing.selected_drawing.try_get();
        (void)v.drawing.hovered_drawing.try_get();
        (void)v.overlay.hovered_pin.try_get();
        if (guard) guard->update();
      });
    });
  }

 protected:
  app::charts::Scene build_scene(const app::charts::ChartLook& look,
                                 const app::charts::MeasureText& measure) override {
    // Painting must not subscribe whatever reactive code happens to be running; the effect in the
    // constructor is the one place that tracks these signals.
    return reactive::untrack([&] {
      // This local copy holds the shared chart data for as long as the raw pointer passed below is
      // in use.
      const auto spec = v_.shared_spec.try_get();
      cp::OverlayInputs in;
      in.frame = v_.plot_frame.try_get().value_or(std::nullopt);
      in.hover_x = v_.hover_x.try_get().value_or(std::nullopt);
      in.hover_y = v_.hover_y.try_get().value_or(std::nullopt);
      in.selected_drawing = v_.drawing.selected_drawing.try_get().value_or(std::nullopt);
      // A selected drawing takes precedence: the hovered one is filled in only when none is
      // selected.
      if (!in.selected_drawing)
        in.hovered_drawing = v_.drawing.hovered_drawing.try_get().value_or(std::nullopt);
      in.pin_hovered = v_.overlay.hovered_pin.try_get().value_or(std::nullopt).has_value();
      return cp::paint_crosshair_overlay(in, spec && *spec ? spec->get() : nullptr, look, measure);
    });
  }

 private:
  cp::PaneModel v_;
};

std::shared_ptr<app::animation::Scheduler> scheduler_of(const PaneViewContext& ctx) {
  // The scheduler given with the pane's dependencies comes first, then the UI context's; the
  // result is null when neither exists.
  if (ctx.deps.scheduler) return ctx.deps.scheduler;
  const auto* ui = app::ui_context::current();
  return ui ? ui->scheduler : nullptr;
}

cp::PaneMenu pane_menu(const app::chart::ChartPageState& page, const PaneViewContext& ctx,
                       const cp::PaneModel& v) {
  // The menu's inputs are gathered anew for each secondary press. The members are mostly signal
  // handles and callbacks, so the entries act on the page's state and not on a snapshot of it.
  cp::PaneMenu m;
  m.pane_index = v.pane_index;
  m.workspace = page.workspace;
  m.legend_hidden = page.legend_hidden;
  m.writer = page.setting_writer;
  m.inspector_open = page.inspector_open;
  m.inspector_tab = page.inspector_tab;
  m.entries = ctx.context_menu_items;
  m.scheduler = scheduler_of(ctx);
  m.actions = ctx.menu_actions;
  return m;
}

// Wheel events over the pane's body zoom and pan its window; the position is the chart's.
class WheelZoom final : public QObject {
 public:
  WheelZoom(QWidget* body, QWidget* chart, cp::WheelInputs in)
      : QObject(body), chart_(chart), in_(std::move(in)) {
    // The filter sits on the body, so it also sees wheel events that the plot or a sub-pane left
    // unhandled and Qt passed up.
    body->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Wheel || !chart_) return false;
    auto* w = static_cast<QWheelEvent*>(e);
    // The plot frame is in the chart's pixels, so the position is converted from the body's.
    // mapFrom() needs the watched widget to be an ancestor of the chart, as the body is.
    const QPointF at = chart_->mapFrom(static_cast<QWidget*>(watched), w->position().toPoint());
    const cp::WheelDelta delta =
        cp::wheel_delta(w->pixelDelta().x(), w->pixelDelta().y(), w->angleDelta().x(), w->angleDelta().y());
    cp::on_wheel(in_, at.x(), delta, w->modifiers().testFlag(Qt::ShiftModifier));
    w->accept();
    // Returning true ends the event here, so nothing further up scrolls as well.
    return true;
  }

 private:
  QPointer<QWidget> chart_;
  cp::WheelInputs in_;
};

// The pane's frame: a plain click selects, Shift toggles, a secondary press selects and
// opens the context menu where it was pressed.
class PaneFrame final : public toolkit::View {
 public:
  PaneFrame(const app::chart::ChartPageState& page, const PaneViewContext& ctx)
      : toolkit::View(toolkit::Axis::Column), page_(page), ctx_(ctx) {
    set_on_click([this] {
      // The click handler gets no event, so the Shift state comes from the member that
      // mouseReleaseEvent() fills in.
      cp::pane_click_select(page_.selection, v_.pane_index, shift_);
      return app::components::EventFlow::Stop;
    });
  }
  // The model is made inside this frame's own scope, so it cannot be a constructor argument. Until
  // this call the handlers hold a default model.
  void set_state(const cp::PaneModel& v) { v_ = v; }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::RightButton) {
      toolkit::View::mousePressEvent(event);
      return;
    }
    // The menu position is in window coordinates, unlike the event's, which are local to the
    // frame.
    const QPointF at = mapTo(window(), event->position().toPoint());
    std::optional<double> time;
    // The time under the pointer is known only with both a plot frame and a hover position; a
    // press elsewhere, such as on the footer before any hover, passes no time.
    if (const auto frame = v_.plot_frame.try_get().value_or(std::nullopt);
        frame && v_.hover_x.get_untracked())
      time = app::charts::t_of(*frame, *v_.hover_x.get_untracked());
    // The batch makes the new entries and the opening position arrive together, so the menu is not
    // shown for a moment with the entries of an earlier press.
    reactive::batch([&] {
      if (ctx_.context_menu_items.is_alive())
        ctx_.context_menu_items.set(cp::pane_menu_entries(pane_menu(page_, ctx_, v_)));
      cp::pane_secondary_press(page_.selection, page_.context_target, ctx_.context_menu_position,
                               v_.pane_index, time, {at.x(), at.y()});
    });
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Recorded before the base class sees the release, since that call may run the click handler
    // that reads it.
    shift_ = event->modifiers().testFlag(Qt::ShiftModifier);
    toolkit::View::mouseReleaseEvent(event);
  }

 private:
  cp::PaneModel v_;
  app::chart::ChartPageState page_;
  PaneViewContext ctx_;
  bool shift_ = false;
};

// The annotation's one-line editor: Enter or losing the focus adds the text, Escape drops it.
class AnnotationEditor final : public QObject {
 public:
  AnnotationEditor(components::TextInput* input, std::function<void(bool)> finish)
      : QObject(input), input_(input), finish_(std::move(finish)) {
    // Keys and focus changes go to the inner line edit, not to the TextInput around it, so the
    // filter is installed there.
    input->editor()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // finish_ must run once. Enter closes the editor, and closing it takes the focus away; without
    // this flag that FocusOut would add the same text a second time.
    if (done_) return false;
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Set before the callback, so an event raised from inside it already finds the editor
        // done.
        done_ = true;
        finish_(key != Qt::Key_Escape);
        return true;
      }
    } else if (e->type() == QEvent::FocusOut) {
      done_ = true;
      // Control then falls through to return false, because the line edit still has to handle its
      // own loss of focus.
      finish_(true);
    }
    return false;
  }

 private:
  QPointer<components::TextInput> input_;
  std::function<void(bool)> finish_;
  bool done_ = false;
};

StyleRecord fill_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  // Zero minimums allow the body to become smaller than its content when the window shrinks.
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  return s;
}

StyleRecord annotation_style(double font_size) {
  StyleRecord s;
  s.font_size = static_cast<float>(font_size);
  s.set_padding(6, 2);
  s.min_width = Length::px(120);
  s.color = app::theme::color(ThemeToken::TextPrimary);
  s.background = app::theme::color(ThemeToken::BgElevated);
  s.set_border(1, app::theme::color(ThemeToken::BorderFocus));
  s.radius = 3;
  // Copied after the other properties are set so that hover and focus look like the resting state;
  // a property added below these lines would be missing from them.
  s.hover = s;
  s.focus = s;
  return s;
}

QWidget* annotation_layer(const cp::PaneModel& v, const app::chart::ChartPageState& page,
                          const PaneViewContext& ctx) {
  auto* layer = toolkit::box(toolkit::Axis::Column, [] { return StyleRecord{}; });
  layer->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::dyn_child(layer, [v, page, ctx, layer]() -> QWidget* {
    // This is the tracked read: the editor is made when a text entry begins and removed when it
    // ends. The typed text is read untracked below, so typing does not rebuild the field.
    const auto entry = v.drawing.text_entry.get();
    if (!entry) {
      // With nothing to edit, the layer lets the pointer through to the drawings and the chart
      // under it.
      layer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
      return new QWidget;
    }
    layer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* holder = new QWidget;
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The buffer starts from text already typed for this entry, if there is some, and lives no
    // longer than this build of the layer.
    auto buffer = reactive::create_signal(v.drawing.typed_text.get_untracked().value_or(""));
    auto* input = components::text_input(buffer);
    input->setParent(holder);
    input->set_placeholder(QStringLiteral("Text…"));
    toolkit::bind(
        input, [size = entry->font_size] { return annotation_style(size); }, 1);
    input->move(static_cast<int>(entry->x), static_cast<int>(entry->y));
    input->adjustSize();
    input->raise();
    // The filter is a child of the input and is deleted with it, so the pointer needs no keeping.
    new AnnotationEditor(input, [v, page, ctx, buffer, at = *entry](bool add) {
      // Text and drawing are worked out now, while the buffer and the editor still exist; only the
      // change to the page is put off.
      const std::string text = buffer.try_get().value_or("");
      std::optional<core::Drawing> drawing;
      if (add) {
        const auto security = cp::pane_ticker(page.workspace, v.pane_index);
        drawing = cp::text_drawing(text, at, v.plot_frame.get_untracked(), security);
      }
      // Deferred: the editor goes with the state it is built from.
      QTimer::singleShot(0, [v, page, ctx, drawing] {
        // The page can close between the key press and the timer, in which case there is no
        // workspace to add to.
        if (!page.workspace.is_alive()) return;
        // The drawing is stored before the interaction is reset, and Escape leaves it empty so
        // that only the reset takes place.
        if (drawing) cp::append_drawing(v.pane_index, *drawing, page.workspace, ctx.drawings_changed);
        cp::reset_drawing_interaction(v.drawing);
      });
    });
    toolkit::request_focus(input->editor());
    return holder;
  });
  return layer;
}

QWidget* empty_layer(const cp::PaneModel& v, const PaneViewContext& ctx) {
  // The layer is always present and its style follows show_empty, so filling or clearing the chart
  // changes a style and builds no widgets.
  auto* layer = toolkit::box(toolkit::Axis::Column, [show = v.body.show_empty] {
    StyleRecord s = cp::empty_layer_style(show.get());
    s.align_items = app::theme::AlignItems::Center;
    s.justify_content = app::theme::JustifyContent::Center;
    return s;
  });
  components::EmptyStateSpec spec;
  spec.title = "Empty chart";
  spec.message = "Add a symbol to get started.";
  // A button is offered only when the caller supplied its action; the message stands alone
  // otherwise.
  if (ctx.add_symbol)
    spec.primary = components::EmptyStateAction{
        "Add symbol", std::make_shared<const std::function<void()>>(ctx.add_symbol)};
  if (ctx.open_workspace)
    spec.secondary = components::EmptyStateAction{
        "Open a saved workspace", std::make_shared<const std::function<void()>>(ctx.open_workspace)};
  layer->add(components::empty_state(std::move(spec)));
  return layer;
}

struct Hover {
  reactive::Signal<std::optional<double>> x;
  reactive::Signal<std::optional<app::charts::ChartScale>> scale;
};

// Builds slot k, which must be below kSubPaneSlots, as it indexes the model's arrays unchecked.
// The panel keeps a pointer position of its own and publishes it to the pane as a time, because
// its plot's pixels and scale are not those of the main plot.
QWidget* sub_pane_entry(const cp::PaneModel& v, size_t k) {
  auto* entry = toolkit::box(toolkit::Axis::Column, [v, k] {
    return cp::sub_pane_entry_style(k, v.body.sub_pane_count.get(), v.sub_pane_height.get(),
                                    v.pane_height.get());
  });
  entry->setObjectName(QStringLiteral("sub-pane-%1").arg(k));
  // The label row's least form until the inspector's lands: each label and its last value.
  auto* labels = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.column_gap = 10;
    s.set_padding(8, 2);
    s.flex_shrink = 0;
    return s;
  });
  // The panel's own pointer, in its plot's pixels and scale.
  Hover own;
  entry->scope().run([&] {
    own.x = reactive::create_signal(std::optional<double>());
    own.scale = reactive::create_signal(std::optional<app::charts::ChartScale>());
    // The pointer here is the pane's: the prices, their readouts and the other sub-panes
    // follow its time. Only the panel that set it clears it, whatever order the pointer's
    // leave and enter come in.
    reactive::create_effect([own, under = v.sub_hover, mine = std::make_shared<bool>(false)] {
      const auto x = own.x.get();
      const auto scale = own.scale.get();
      if (x && scale) {
        *mine = true;
        const std::optional<double> t = app::charts::t_of(*scale, *x);
        // Setting only on a real change keeps the panels that follow sub_hover from running again
        // for the same time.
        if (under.get_untracked() != t) under.set(t);
      } else if (std::exchange(*mine, false) && under.get_untracked()) {
        // exchange() lowers the flag as it tests it, so a panel clears the shared time once per
        // hover. If the pointer enters panel B before A reports its leave, A may still clear, and
        // B's next move sets the time again.
        under.set(std::nullopt);
      }
    });
  });
  // Under the pointer, here, over the prices or another sub-pane, each line reads the value
  // of the day the price's tooltip names, or none that day: one hover, one day. The figures
  // follow the pointer; the row is built again only when its lines change.
  const auto slot = v.body.sub_panes[k];
  const auto texts = entry->scope().run([&] {
    // The memo follows the labels, the span and the bar. The chart spec is read untracked because
    // it is published along with the labels, and tracking both would compute the texts twice for
    // one change.
    return reactive::create_memo<std::vector<std::string>>(
        [slot, span = v.readout_span, bar = v.readout_bar] {
          std::vector<cp::SubPaneLabel> labels = slot.labels.get();
          const auto at = span.get();
          const auto day = bar.get();
          // Without a span the labels pass through with the last values they came with.
          if (at)
            slot.spec.with_untracked([&](const app::charts::ChartSpec& s) {
              const std::map<std::string, double> values =
                  day ? cp::values_on_bar(s, *day) : cp::values_at_span(s, *at);
              // Labels and series are paired by position, then values are found by the series key;
              // the loop stops at the shorter list.
              for (size_t i = 0; i < labels.size() && i < s.series.size(); ++i) {
                const auto it = values.find(s.series[i].key);
                // A series with no value that day is emptied, so its latest figure is not taken
                // for that day's.
                labels[i].last = it != values.end() ? std::optional<double>(it->second) : std::nullopt;
              }
            });
          // The chart is published with its labels; its kind says how the figures read.
          return cp::sub_pane_label_texts(
              labels, slot.spec.with_untracked([](const app::charts::ChartSpec& s) { return s.value_kind; }));
        });
  });
  toolkit::dyn_child(labels, [slot, texts]() -> QWidget* {
    // A narrow panel wraps its lines' figures rather than cutting them.
    auto* row = toolkit::box(toolkit::Axis::Flow, [] {
      StyleRecord s;
      s.width = app::theme::Length::percent(100);
      s.column_gap = 10;
      s.row_gap = 2;
      return s;
    });
    const std::vector<cp::SubPaneLabel> labels = slot.labels.get();
    for (size_t i = 0; i < labels.size(); ++i) {
      const cp::SubPaneLabel& l = labels[i];
      // The line's colour goes to a swatch: as the text's colour a light series read at
      // about 3:1 on the panel.
      auto* item = toolkit::box(toolkit::Axis::Row, [] {
        StyleRecord s;
        s.column_gap = 4;
        s.align_items = app::theme::AlignItems::Center;
        return s;
      });
      item->add(toolkit::box(toolkit::Axis::Row, [c = l.color] {
        StyleRecord s;
        s.width = app::theme::Length::px(8);
        s.height = app::theme::Length::px(8);
        s.min_width = app::theme::Length::px(8);
        s.flex_shrink = 0;
        s.radius = 2;
        s.background = c;
        return s;
      }));
      auto* text = toolkit::label("", [] {
        StyleRecord s;
        s.font_size = 10;
        s.color = app::theme::color(core::theme::ThemeToken::TextSecondary);
        return s;
      });
      toolkit::bind_text(text, [texts, i] {
        const std::vector<std::string> shown = texts.get();
        // The texts can shrink before the row is rebuilt, for example from three lines to two; the
        // third label then reads an index past the end and shows nothing.
        return i < shown.size() ? shown[i] : std::string();
      });
      item->add(text);
      row->add(item);
    }
    return row;
  });
  entry->add(labels);
  charts::ChartAreaSignals hover;
  // The chart reports to the panel's own signals and not straight to the pane's; the effect above
  // turns the pixel into a time first.
  hover.shared_hover = own.x;
  hover.scale_out = own.scale;
  auto* chart = new charts::ChartArea(v.sub_specs[k], hover);
  chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // A sub-pane's height comes from its entry's style, so the chart must not insist on a minimum of
  // its own.
  chart->setMinimumHeight(0);
  entry->add(chart);
  return entry;
}

// Builds one swatch, label and value per entry. bind_value, when given, gets each value label with
// its index so that the caller can keep it live; when empty, the texts stay as built.
QWidget* readout_row(const std::vector<cp::ReadoutEntry>& entries,
                     const std::function<void(size_t, toolkit::TextLabel*)>& bind_value) {
  if (entries.empty()) {
    auto* none = new QWidget;
    // No entries still yields a widget, of zero height, so that the caller has something to place
    // and the row takes no room.
    none->setFixedHeight(0);
    return none;
  }
  auto* outer = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.row_gap = 4;
    return s;
  });
  // A narrow pane wraps its figures onto another line rather than cutting them.
  auto* row = toolkit::box(toolkit::Axis::Flow, [] {
    StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.align_items = app::theme::AlignItems::Center;
    s.row_gap = 2;
    s.column_gap = 12;
    s.set_padding(8, 2);
    s.padding.top = 2;
    s.padding.bottom = 2;
    return s;
  });
  for (size_t i = 0; i < entries.size(); ++i) {
    const cp::ReadoutEntry& e = entries[i];
    auto* item = toolkit::box(toolkit::Axis::Row, [] {
      StyleRecord s;
      s.align_items = app::theme::AlignItems::Center;
      return s;
    });
    item->add(toolkit::box(toolkit::Axis::Row, [c = e.color] {
      StyleRecord s;
      s.width = app::theme::Length::px(6);
      s.height = app::theme::Length::px(6);
      s.background = core::theme::rgba(c);
      s.radius = 1;
      s.margin.right = 6;
      return s;
    }));
    item->add(toolkit::label(e.label, [] {
      StyleRecord s;
      s.font_size = 10;
      s.color = app::theme::color(ThemeToken::TextSecondary);
      return s;
    }));
    item->add(toolkit::box(toolkit::Axis::Row, [] {
      StyleRecord s;
      s.width = app::theme::Length::px(6);
      return s;
    }));
    auto* value = toolkit::label(e.text, [] {
      StyleRecord s;
      s.font_size = 10;
      s.color = app::theme::color(ThemeToken::TextPrimary);
      return s;
    });
    if (bind_value) bind_value(i, value);
    item->add(value);
    row->add(item);
  }
  outer->add(row);
  return outer;
}

// The readout row: rebuilt when its series change, its values written in place as the
// crosshair moves, so a pointer move builds no widgets.
QWidget* live_readout(const cp::PaneModel& v) {
  auto* host = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = Length::percent(100);
    s.min_width = Length::px(0);
    return s;
  });
  using Shape = std::vector<std::pair<std::string, uint32_t>>;
  auto shape = reactive::Signal<Shape>();
  host->scope().run([&] { shape = reactive::create_signal(Shape()); });
  toolkit::derive<Shape>(host, shape, [r = v.readout] {
    Shape out;
    // Only label and colour make up the shape. A crosshair move that changes a figure leaves the
    // shape equal, so the row stays and just the bound text is written.
    for (const cp::ReadoutEntry& e : r.get()) out.emplace_back(e.label, e.color);
    return out;
  });
  toolkit::dyn_child(host, [shape, r = v.readout]() -> QWidget* {
    (void)shape.get();
    // Read untracked on purpose: tracking the readout here would rebuild the whole row with each
    // new figure.
    return readout_row(r.get_untracked(), [r](size_t i, toolkit::TextLabel* value) {
      toolkit::bind_text(value, [r, i] {
        return r.with([&](const std::vector<cp::ReadoutEntry>& list) {
          // The list may get shorter before the shape rebuilds the row, so an index past its end
          // shows the text for a missing value.
          return i < list.size() ? list[i].text : cp::readout_value_text(std::nullopt);
        });
      });
    });
  });
  return host;
}

QWidget* footer(const cp::PaneModel& v, const PaneViewContext& ctx) {
  auto* row = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = Length::percent(100);
    s.padding.top = 6;
    s.padding.left = 8;
    s.padding.right = 8;
    s.min_width = Length::px(0);
    return s;
  });
  // The footer's own width is reported as the pane's width; the choice of footer form below goes
  // by the width class, so resizing within one class keeps the widgets.
  toolkit::watch_width(row, [w = v.pane_width](double width) { cp::track_size(w, width); });
  FooterContext f;
  f.v = v;
  // The wrapper can always be called, even when no range handler was supplied, so the footer's
  // parts need no check of their own.
  f.on_range = [on = ctx.deps.on_range](int64_t pane, const core::TimeRange& range, bool broadcast) {
    if (on) on(pane, range, broadcast);
  };
  f.presets.pane = static_cast<int64_t>(v.pane_index);
  f.presets.broadcast = ctx.broadcast;
  f.date_row.range = v.time_range;
  f.date_row.calendar_target = ctx.calendar_target;
  f.date_row.calendar_first_day = ctx.calendar_first_day;
  f.date_row.range_preview = ctx.range_preview;
  // A function, not a value, so that the first day is taken from the chart shown when it is asked
  // for. It gives nothing while no chart is loaded.
  f.date_row.first_day = [spec = v.shared_spec]() -> std::optional<core::Date> {
    const std::shared_ptr<const app::charts::ChartSpec> shown = spec.get();
    return shown ? app::date_range_inputs::first_plotted_day(*shown) : std::nullopt;
  };
  // Without the window's calendar or preview the footer keeps its own.
  row->scope().run([&] {
    // Made in the row's scope so that the fallback signals last as long as the footer and survive
    // its rebuilds for another width class.
    if (!f.date_row.calendar_target.is_alive())
      f.date_row.calendar_target = reactive::create_signal(app::state::CalendarTarget::None);
    if (!f.date_row.range_preview.is_alive())
      f.date_row.range_preview = reactive::create_signal(std::optional<std::pair<double, double>>());
  });
  toolkit::dyn_child(row, [f, cls = v.width_class]() -> QWidget* {
    const cp::PaneWidthClass c = cls.get();
    // Signals read while the footer is being made must not become reasons to rebuild it, which
    // would also discard a half-typed date.
    return reactive::untrack([&] { return pane_footer(f, c); });
  });
  return row;
}
}  // namespace

QWidget* readout_strip(const std::vector<app::chart_pane::ReadoutEntry>& entries) {
  return readout_row(entries, {});
}

QWidget* pane_view(size_t pane_index, size_t pane_count, const app::chart::ChartPageState& page,
                   const PaneViewContext& ctx, app::chart_pane::PaneModel* state_out) {
  namespace cp = app::chart_pane;
  using app::theme::StyleRecord;
  // Counts the panes built, for a caller that passes a counter.
  if (ctx.built) ++*ctx.built;

  auto* frame = new PaneFrame(page, ctx);
  cp::PaneModel v;
  // The frame's scope owns the pane's signals and effects.
  frame->scope().run([&] {
    // A caller can supply the body's inputs for a pane; otherwise default inputs are made for its
    // index.
    v = cp::make_pane_model(page,
                            ctx.body_inputs ? ctx.body_inputs(pane_index) : cp::make_pane_inputs(pane_index),
                            pane_index, pane_count, ctx.deps);
  });
  frame->set_state(v);
  frame->setObjectName(QStringLiteral("pane-frame-%1").arg(pane_index));
  toolkit::bind(frame,
                [v, sel = page.selection] { return cp::frame_style(sel.get(), v.pane_index, v.pane_count); });
  // The caller gets a copy of the handles, but the frame's scope owns the signals, so they are
  // usable only while the frame lives.
  if (state_out) *state_out = v;

  // The body area: the body column under the legend's and the control box's places.
  auto* area = new LayerStack;
  area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  toolkit::watch_width(area, [w = v.header_width](double width) {
    // header_width is optional until first measured, and the same width is not set twice.
    if (w.is_alive() && w.get_untracked() != std::optional(width)) w.set(width);
  });
  auto* wrapper = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s = fill_style();
    s.row_gap = 2;
    return s;
  });
  wrapper->setObjectName(QStringLiteral("pane-body"));
  // The body's measured height goes into the model, which the plot and sub-pane heights are taken
  // from.
  toolkit::watch_size(wrapper, [h = v.pane_height](double, double height) { cp::track_size(h, height); });

  // The plot stack.
  auto* plot = new LayerStack;
  plot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QPointer<QWidget> plot_guard(plot);
  frame->scope().run([&] {
    reactive::create_effect([plot_guard, h = v.main_plot_height] {
      const double height = h.get();
      // The plot has a fixed vertical policy, so this is what gives it its height, cut down to
      // whole pixels. The guard covers an effect that runs while the widgets are being destroyed.
      if (plot_guard) plot_guard->setFixedHeight(static_cast<int>(height));
    });
  });
  // What the chart shows: the date row's preview in a selected pane, else the window a wheel
  // or a drag moved to, else the pane's range.
  reactive::Signal<std::optional<app::charts::Range>> window;
  frame->scope().run([&] {
    window = reactive::create_signal(std::optional<app::charts::Range>());
    toolkit::derive<std::optional<app::charts::Range>>(
        frame, window,
        [preview = ctx.range_preview, sel = page.selection, i = pane_index,
         zoom = v.body.interaction.drag_window] {
          const auto p = preview.is_alive() ? preview.try_get().value_or(std::nullopt) : std::nullopt;
          // The preview applies to selected panes only: with panes 0 and 1 and only 1 selected,
          // pane 1 shows it and pane 0 keeps its own window. The selection is read, and so
          // followed, only while there is a preview.
          if (p && sel.get().selected.count(i)) return p;
          return zoom.try_get().value_or(std::nullopt);
        });
  });
  charts::ChartAreaSignals signals;
  // The chart works directly on the model's signals, so the frame and hover it reports are what
  // the crosshair, the drawings and the press handlers read.
  signals.scale_out = v.plot_frame;
  signals.shared_hover = v.hover_x;
  signals.hover_sync = v.hover_y;
  signals.external_crosshair = true;  // the overlay paints it over the drawings
  signals.window = window;
  // The pin the drawing overlay finds under the pointer shows its details.
  reactive::Signal<std::optional<app::charts::EventPin>> pin_hover;
  frame->scope().run([&] {
    pin_hover = reactive::create_signal(std::optional<app::charts::EventPin>());
    toolkit::derive<std::optional<app::charts::EventPin>>(
        frame, pin_hover, [index = v.overlay.hovered_pin, spec = v.shared_spec] {
          const auto i = index.get();
          const auto s = spec.get();
          // The index and the chart change separately, so an index left from a chart with more
          // pins is checked: index 2 with two pins gives no pin.
          if (!i || !s || *i >= s->pins.size()) return std::optional<app::charts::EventPin>();
          return std::optional(s->pins[*i]);
        });
  });
  signals.hovered_pin = pin_hover;
  // Drawing changes go through the caller's workspace context when there is one, else through one
  // made from this page with the same clock and scheduler.
  const app::workspace::Context changes =
      ctx.workspace
          ? *ctx.workspace
          : app::workspace::Context{page, {}, ctx.deps.clock, scheduler_of(ctx), std::nullopt, nullptr};
  auto* chart = new PaneChart(v.shared_spec, std::move(signals), v, page.active_tool, page.selection,
                              cp::pane_creation(v, changes));
  chart->setObjectName(QStringLiteral("pane-chart"));
  // From here the layers go on bottom to top: chart, drawings, annotation editor, empty message,
  // crosshair. A change of order changes both what covers what and which layer gets the pointer
  // first.
  plot->add_full(chart);
  // The drawing overlay: it takes the pointer only while no drawing tool is active.
  reactive::Signal<std::vector<app::state::ContextMenuItem>> menu_items = ctx.context_menu_items;
  reactive::Signal<std::optional<app::state::WindowPoint>> menu_position = ctx.context_menu_position;
  frame->scope().run([&] {
    // The overlay needs usable menu signals even when the window supplied none, so the frame's
    // scope provides its own.
    if (!menu_items.is_alive())
      menu_items = reactive::create_signal(std::vector<app::state::ContextMenuItem>());
    if (!menu_position.is_alive())
      menu_position = reactive::create_signal(std::optional<app::state::WindowPoint>());
  });
  auto* drawings = new DrawingOverlay(cp::pane_overlay(v, changes, menu_items, menu_position, ctx.open_note),
                                      chart, v.overlay_hit_test);
  plot->add_full(drawings);
  plot->add_full(annotation_layer(v, page, ctx));
  plot->add_full(empty_layer(v, ctx));
  auto* overlay = new CrosshairOverlay(v);
  overlay->setObjectName(QStringLiteral("pane-crosshair"));
  plot->add_full(overlay);
  wrapper->add(plot);

  // The sub-panes, all eight made now; only their heights follow the count.
  auto* column = toolkit::box(toolkit::Axis::Column, [v] {
    return cp::sub_pane_column_style(v.body.sub_pane_count.get(), v.sub_pane_height.get(),
                                     v.pane_height.get());
  });
  for (size_t k = 0; k < cp::kSubPaneSlots; ++k) column->add(sub_pane_entry(v, k));
  wrapper->add(column);
  // The body fills the area and is added first; the legend and controls added later therefore
  // float over it and take none of its height.
  area->add_full(wrapper);
  // Listening on the whole body makes the wheel work over the sub-panes too, with x still measured
  // on the main chart.
  new WheelZoom(wrapper, chart, cp::wheel_inputs(v, v.settle));

  // The legend and the control box over the plot.
  auto* legend =
      toolkit::box(toolkit::Axis::Row, [w = v.header_width] { return cp::legend_box_style(w.get()); });
  legend->setObjectName(QStringLiteral("pane-legend"));
  LegendContext lc;
  lc.v = v;
  lc.legend_hidden = page.legend_hidden;
  lc.writer = page.setting_writer;
  lc.row_menu = ctx.row_menu;
  lc.remove_subject = ctx.remove_subject;
  lc.set_indicators = ctx.set_indicators;
  legend->add(legend_strip(lc));
  // The plot's highest points stay below the legend drawn over it.
  toolkit::watch_size(legend, [h = v.legend_height, w = v.legend_width](double width, double height) {
    reactive::batch([&] {
      // Differences of half a pixel or less are ignored, so 100.0 to 100.4 changes nothing. The
      // legend's size affects the plot under it, and tiny changes would otherwise keep setting off
      // new layouts.
      if (w.is_alive() && std::abs(w.get_untracked() - width) > 0.5) w.set(width);
      if (h.is_alive() && std::abs(h.get_untracked() - height) > 0.5) h.set(height);
    });
  });
  area->add_placed(legend, [](QSize, QSize) {
    return QPoint(static_cast<int>(cp::kLegendPlace.x), static_cast<int>(cp::kLegendPlace.y));
  });
  auto* controls = toolkit::box(toolkit::Axis::Row, [shown = page.control_box] {
    StyleRecord s = cp::control_box_style(shown.get());
    s.position.reset();  // placed by the stack
    return s;
  });
  controls->add(scale_control(v, ctx.menu_actions.set_normalize));
  // Kept 6 px from the top and right edges: in a 600 px wide stack an 80 px control lands at x =
  // 514. The stack calls this again on each resize.
  area->add_placed(controls,
                   [](QSize stack, QSize child) { return QPoint(stack.width() - child.width() - 6, 6); });
  // The column runs top to bottom: the area takes the free height, with the readout and footer
  // below it.
  frame->add(area);
  frame->add(live_readout(v));
  frame->add(footer(v, ctx));
  return frame;
}

QWidget* pane_views(const app::chart::ChartPageState& page, const PaneViewContext& ctx) {
  namespace cp = app::chart_pane;
  using app::theme::StyleRecord;
  auto* host = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.height = app::theme::Length::percent(100);
    s.min_height = app::theme::Length::px(0);
    return s;
  });
  // Only the layout and the pane count rebuild the views; the rest reaches them through
  // their own derived values.
  reactive::Signal<std::pair<core::LayoutPreset, size_t>> key;
  host->scope().run([&] {
    // The key starts at the present layout, so the first build already has the right panes and is
    // not followed by a second one.
    key = reactive::create_signal(cp::layout_key(page.workspace.get_untracked()));
    toolkit::derive<std::pair<core::LayoutPreset, size_t>>(
        host, key, [ws = page.workspace] { return cp::layout_key(ws.get()); });
  });
  toolkit::dyn_child(host, [page, ctx, key]() -> QWidget* {
    // The one tracked read in this builder. Edits to the workspace that leave preset and pane
    // count alone, such as new splits or drawings, keep the existing widgets.
    const auto [preset, panes] = key.get();
    const size_t n = cp::pane_view_count(preset, panes);
    // Only the key rebuilds: what the views read while they are made is not tracked here.
    return reactive::untrack([&, preset = preset] {
      std::vector<QWidget*> views;
      for (size_t i = 0; i < n; ++i) views.push_back(pane_view(i, n, page, ctx));
      // The views come in pane order, as the layout's slots expect, and the host takes them over;
      // it follows the workspace itself for the split ratios.
      return pane_splitter::pane_host(preset, std::move(views), page.workspace, ctx.set_splits);
    });
  });
  return host;
}

}  // namespace vek::app::ui::chart
