#include "app/ui/window/modules/module_stack_view.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/kit/components/icons.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/window/modules/module_card.h"
#include "app/logic/window/modules/module_grid.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/in_view.h"
#include "app/ui/kit/toolkit/reach_gates.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/window/customize/helpers_view.h"

namespace vek::app::ui::modules {

namespace {
namespace lm = app::modules;
using app::theme::Length;
using app::theme::StyleRecord;

using Specs = std::shared_ptr<const std::vector<ModuleSpec>>;

// The least height of a body's place while its data is on its way (one not laid out yet has
// none of its own to keep).
constexpr double kWaitingBodyHeight = 120;

StyleRecord full_width_column(double gap) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(0);
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

QWidget* build(const ViewBuilder& builder) { return builder && *builder ? (*builder)() : nullptr; }

// The card's box: a right press anywhere the children let through opens the module menu.
class ModuleCardView final : public toolkit::View {
 public:
  ModuleCardView(ModuleStackContext ctx, std::string id, double least)
      : toolkit::View(toolkit::Axis::Column), ctx_(std::move(ctx)), id_(std::move(id)), least_(least) {}

  void follow_collapsed(reactive::Signal<bool> collapsed) { collapsed_ = std::move(collapsed); }

  // While open it asks for the width its module declares, whether the body is built yet or not.
  QSize minimumSizeHint() const override {
    QSize hint = toolkit::View::minimumSizeHint();
    if (least_ > 0 && collapsed_.is_alive() && !collapsed_.get_untracked())
      hint.setWidth(std::max(hint.width(), static_cast<int>(std::ceil(least_))));
    return hint;
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    using app::components::PointerButton;
    const auto button = event->button() == Qt::RightButton    ? PointerButton::Secondary
                        : event->button() == Qt::MiddleButton ? PointerButton::Middle
                                                              : PointerButton::Primary;
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    const app::components::CardPointerEvent press{app::components::PointerPhase::Down, button,
                                                  event->position().x(), event->position().y()};
    if (lm::card_pointer_down(ctx_, id_, press, {double(origin.x()), double(origin.y())}) ==
        app::components::EventFlow::Stop) {
      event->accept();
      return;
    }
    toolkit::View::mousePressEvent(event);
  }

 private:
  ModuleStackContext ctx_;
  std::string id_;
  double least_;
  reactive::Signal<bool> collapsed_;
};

// The card's header row: a primary click anywhere its controls let through opens or closes
// the module, as the chevron does; other buttons go on to the card (its menu).
class ModuleHeaderView final : public toolkit::View {
 public:
  ModuleHeaderView() : toolkit::View(toolkit::Axis::Row) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return event->ignore();
    toolkit::View::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return event->ignore();
    toolkit::View::mouseReleaseEvent(event);
  }
};

toolkit::View* chevron(const ModuleStackContext& ctx, const std::string& id, bool collapsed) {
  auto* button = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(button, [] { return app::security::module_chevron_button_style(); });
  const std::string_view svg = app::components::chevron_svg(!collapsed);
  auto* icon = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<int>(svg.size())));
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind(icon, [] { return app::security::icon_box_style(); });
  button->add(icon);
  button->set_on_click([ctx, id] {
    lm::toggle_module_collapsed(ctx, id);
    return app::components::EventFlow::Stop;
  });
  button->setObjectName(QStringLiteral("module-chevron"));
  return button;
}

// The free height of a column goes to its expanded stretching cards, else below the cards.
void share_column_height(toolkit::View* col, std::vector<std::pair<int, std::string>> stretching,
                         lm::Layout layout) {
  auto* box = qobject_cast<QBoxLayout*>(col->layout());
  if (!box) return;
  box->addStretch(1);
  if (stretching.empty()) return;
  QPointer<toolkit::View> guard(col);
  col->scope().run([&] {
    reactive::create_effect([guard, box, stretching = std::move(stretching), layout] {
      bool any = false;
      std::vector<std::pair<int, bool>> grows;
      for (const auto& [index, id] : stretching) {
        const bool grow = !lm::module_is_collapsed(id, layout);
        grows.emplace_back(index, grow);
        any = any || grow;
      }
      if (!guard) return;
      for (const auto& [index, grow] : grows) box->setStretch(index, grow ? 1 : 0);
      box->setStretch(box->count() - 1, any ? 0 : 1);
    });
  });
}

// A band's row: its columns side by side while their least widths and gaps fit its width,
// else one under another. It asks only for its widest column's least width, so a band that
// cannot stand side by side stacks instead of making the page wider than the window.
class BandRow final : public toolkit::View {
 public:
  BandRow() : toolkit::View(toolkit::Axis::Row) {}

  QSize minimumSizeHint() const override {
    QSize least = toolkit::View::minimumSizeHint();
    const QMargins m = contentsMargins();
    least.setWidth(m.left() + m.right() + widest_column());
    return least;
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) fit();
    return toolkit::View::event(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    fit();
    toolkit::View::resizeEvent(event);
  }

 private:
  std::vector<double> column_leasts() const {
    std::vector<double> out;
    if (QLayout* box = layout())
      for (int i = 0; i < box->count(); ++i)
        if (QWidget* col = box->itemAt(i)->widget(); col && !col->isHidden())
          out.push_back(col->minimumSizeHint().width());
    return out;
  }
  int widest_column() const {
    int widest = 0;
    for (double least : column_leasts()) widest = std::max(widest, static_cast<int>(least));
    return widest;
  }
  void fit() {
    auto* box = qobject_cast<QBoxLayout*>(layout());
    if (!box) return;
    const QMargins m = contentsMargins();
    const bool side_by_side =
        lm::band_fits_side_by_side(width() - m.left() - m.right(), box->spacing(), column_leasts());
    const auto direction = side_by_side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (box->direction() != direction) box->setDirection(direction);
  }
};

// Whether each card's body may be built, by the card's place in `specs`. Every gate stands open
// until the stack's subject changes (every card then) or data some bodies waited for comes
// (those cards then); the first `first` open cards, in the grid's order, open again at once and
// the rest as the reach gates open them once the window has painted. Opening every body
// together built a page's whole length in the turns after the first screen (a security's notes
// and filings a few screens down), which at L held the window's thread for over 100 ms.
struct BodyGates : toolkit::ReachGates {
  // Set while the stack's first grid is still to be built, when the gates apply: that grid opens
  // its bodies as another subject would.
  std::shared_ptr<bool> fresh = std::make_shared<bool>(false);
};

// Closes the gates of the open cards past the first `first`, in the grid's order: every card's
// when `all`, else only those whose bodies wait for data.
void close_gates(const BodyGates& gates, const lm::VisibleModules& visible,
                 const std::vector<lm::ModuleSlot>& slots, const std::vector<ModuleSpec>& specs,
                 const lm::Layout& layout, size_t first, bool all) {
  size_t order = 0;
  for (const lm::GridBand& band : lm::module_grid(visible, slots))
    for (const lm::GridColumn& column : band.columns)
      for (size_t index : column.modules) {
        if (lm::module_is_collapsed(specs[index].id, layout)) continue;
        if (all || specs[index].waits) gates.open[index].set(order < first);
        ++order;
      }
}

BodyGates body_gates(size_t first, const Specs& specs,
                     const std::shared_ptr<const std::vector<lm::ModuleSlot>>& slots,
                     const ModuleStackContext& ctx, const reactive::Memo<lm::VisibleModules>& visible,
                     std::function<std::string()> subject, QWidget* owner) {
  BodyGates gates;
  for (size_t i = 0; i < specs->size(); ++i) gates.open.push_back(reactive::create_signal(true));
  const bool some_wait = std::any_of(specs->begin(), specs->end(),
                                     [](const ModuleSpec& s) { return static_cast<bool>(s.waits); });
  if (first == kEveryBody || first == kBodiesInView || (!subject && !some_wait)) return gates;
  gates.owner = owner;
  *gates.fresh = true;
  auto any_waits = [specs] {
    return std::any_of(specs->begin(), specs->end(),
                       [](const ModuleSpec& s) { return s.waits && s.waits(); });
  };
  struct Seen {
    bool ran = false;
    std::string subject;
    bool waited = false;
  };
  auto seen = std::make_shared<Seen>();
  const lm::Layout layout = lm::stack_layout(ctx);
  QPointer<QWidget> guard(owner);
  reactive::create_effect([gates, any_waits, seen, subject, specs, slots, visible, layout, first, guard] {
    std::string now = subject ? subject() : std::string();
    const bool waits = any_waits();
    const bool moved = seen->ran && now != seen->subject;
    const bool came = seen->waited && !waits;
    seen->ran = true;
    seen->subject = std::move(now);
    seen->waited = waits;
    if ((!moved && !came) || !guard) return;
    // A grid still to be built closes its own gates when it knows its width.
    if (*gates.fresh) return;
    reactive::untrack([&] { close_gates(gates, visible.get(), *slots, *specs, layout, first, moved); });
    toolkit::open_after_paint(gates);
  });
  return gates;
}

// How many cards have their bodies built: `first` with the stack, the rest together at the
// next turn of the event loop, so the page is laid out and painted once for all of them.
reactive::Signal<size_t> body_budget(size_t first, size_t total, QObject* owner) {
  if (first == kBodiesInView) return reactive::create_signal(kEveryBody);
  return toolkit::budget_over_turns(
      first >= total ? kEveryBody : first, kEveryBody, [total] { return total; },
      [](size_t, size_t) { return kEveryBody; }, owner);
}

toolkit::View* grid(const std::string& key, const ModuleStackContext& ctx, const Specs& specs,
                    const std::vector<lm::ModuleSlot>& slots, const lm::VisibleModules& visible,
                    const reactive::Signal<size_t>& budget, const BodyGates& gates, size_t first,
                    bool in_view) {
  auto* out = toolkit::box(toolkit::Axis::Column, [] { return full_width_column(12); });
  // The first grid of a stack with a subject builds the first cards' bodies and holds the rest
  // back until after the paint, as another subject does: building them all with the page's
  // first showing held the window's thread with the whole page's length.
  const bool fresh = std::exchange(*gates.fresh, false);
  if (fresh) close_gates(gates, visible, slots, *specs, lm::stack_layout(ctx), first, true);
  size_t order = 0;
  for (const lm::GridBand& band : lm::module_grid(visible, slots)) {
    toolkit::View* row = nullptr;
    if (band.columns.size() > 1) {
      row = new BandRow;
      toolkit::bind(row, [] { return full_width_column(12); });
    } else {
      row = toolkit::box(toolkit::Axis::Row, [] { return full_width_column(12); });
    }
    std::vector<int> spans;
    for (const lm::GridColumn& column : band.columns) {
      const double span = column.span;
      auto* col =
          toolkit::box(toolkit::Axis::Column, [span] { return app::security::module_column_style(span); });
      std::vector<std::pair<int, std::string>> stretching;
      for (size_t index : column.modules) {
        const ModuleSpec& spec = (*specs)[index];
        if (spec.stretch_body) stretching.emplace_back(col->layout() ? col->layout()->count() : 0, spec.id);
        std::optional<reactive::Memo<bool>> due;
        if (budget.get_untracked() != kEveryBody)
          due = out->scope().run(
              [&] { return reactive::create_memo<bool>([budget, order] { return budget.get() > order; }); });
        const reactive::Signal<bool> gate = gates.open[index];
        const auto let_out =
            out->scope().run([&] { return reactive::create_memo<bool>([gate] { return gate.get(); }); });
        ++order;
        toolkit::View* card = module_card(key, ctx, spec, due, in_view, let_out);
        if (gates.places->size() < gates.open.size()) gates.places->resize(gates.open.size());
        if (index < gates.places->size()) (*gates.places)[index] = card;
        // A grid built again while a gate waits for its card: the watch went with the old card.
        // The first grid's gates wait for its paint, which sets their watches.
        if (!fresh && !gate.get_untracked()) toolkit::open_when_in_reach(card, gate);
        col->add(card);
      }
      share_column_height(col, std::move(stretching), lm::stack_layout(ctx));
      row->add(col);
      spans.push_back(column.span);
    }
    // Columns grow from nothing in proportion to their spans, whatever their content asks.
    if (auto* box = qobject_cast<QBoxLayout*>(row->layout()))
      for (size_t j = 0; j < spans.size(); ++j) box->setStretch(static_cast<int>(j), spans[j]);
    out->add(row);
  }
  // Free height goes below the last band, not between the bands.
  if (auto* box = qobject_cast<QBoxLayout*>(out->layout())) box->addStretch(1);
  if (fresh) toolkit::open_after_paint(gates);
  return out;
}
}  // namespace

ViewBuilder view_builder(std::function<QWidget*()> build) {
  return std::make_shared<const std::function<QWidget*()>>(std::move(build));
}

void scroll_into_view(QWidget* widget) {
  // After the pending layout pass, so a card just built has its place.
  QTimer::singleShot(0, widget, [guard = QPointer<QWidget>(widget)] {
    if (!guard) return;
    for (QWidget* p = guard->parentWidget(); p; p = p->parentWidget()) {
      if (auto* area = qobject_cast<QScrollArea*>(p)) {
        area->ensureWidgetVisible(guard, 0, 0);
        return;
      }
    }
  });
}

toolkit::View* module_card(const std::string& key, const ModuleStackContext& ctx, const ModuleSpec& spec,
                           std::optional<reactive::Memo<bool>> due, bool in_view,
                           std::optional<reactive::Memo<bool>> released) {
  namespace lm = app::modules;
  auto* card = new ModuleCardView(ctx, spec.id, spec.least_width);
  card->setObjectName(QStringLiteral("module-card"));
  card->setProperty("module_id", QString::fromStdString(spec.id));
  const lm::Layout layout = lm::stack_layout(ctx);
  const bool stretch = spec.stretch_body;
  reactive::Signal<bool> collapsed;
  reactive::Signal<bool> highlighted;
  reactive::Signal<bool> seen;
  card->scope().run([&] {
    collapsed =
        reactive::create_signal(reactive::untrack([&] { return lm::module_is_collapsed(spec.id, layout); }));
    highlighted = reactive::create_signal(false);
    lm::follow_collapsed(spec.id, layout, collapsed);
    card->follow_collapsed(collapsed);
    if (in_view) {
      seen = reactive::create_signal(false);
      due = reactive::create_memo<bool>([seen] { return seen.get(); });
    }
  });
  toolkit::bind(card, [collapsed, highlighted, stretch] {
    return lm::card_frame_style(collapsed.get(), highlighted.get(), stretch);
  });

  // Header: chevron, title, accessory, spacer, controls.
  auto* header = new ModuleHeaderView;
  header->setObjectName(QStringLiteral("module-header"));
  toolkit::bind(header, [collapsed] { return lm::card_header_style(collapsed.get()); });
  header->set_on_click([ctx, id = spec.id] {
    lm::toggle_module_collapsed(ctx, id);
    return app::components::EventFlow::Stop;
  });
  auto* chevron_slot = new toolkit::View(toolkit::Axis::Row);
  toolkit::dyn_child(chevron_slot, [ctx, id = spec.id, collapsed] {
    const bool now = collapsed.get();
    return reactive::untrack([&] { return chevron(ctx, id, now); });
  });
  header->add(chevron_slot);
  header->add(toolkit::label(spec.title, [] { return lm::card_title_style(); }));
  if (QWidget* accessory =
          card->scope().run([&] { return reactive::untrack([&] { return build(spec.header_accessory); }); }))
    header->add(accessory);
  header->add(toolkit::box(toolkit::Axis::Row, [] { return lm::card_header_spacer_style(); }));
  if (spec.header_controls) {
    auto* controls_slot = new toolkit::View(toolkit::Axis::Row);
    toolkit::dyn_child(controls_slot, [builder = spec.header_controls, collapsed]() -> QWidget* {
      if (collapsed.get()) return nullptr;
      return reactive::untrack([&]() -> QWidget* {
        auto* wrap =
            toolkit::box(toolkit::Axis::Flow, [] { return app::security::module_header_controls_style(); });
        if (QWidget* controls = build(builder)) wrap->add(controls);
        return wrap;
      });
    });
    header->add(controls_slot);
  }
  card->add(header);

  // Body.
  auto* body_slot = toolkit::box(toolkit::Axis::Column, [collapsed, stretch] {
    return lm::card_body_slot_style(collapsed.get(), stretch);
  });
  toolkit::dyn_child(
      body_slot,
      [builder = spec.body, collapsed, stretch, due, placeholder = spec.body_height, waits_for = spec.waits,
       released, slot = QPointer<QWidget>(body_slot)]() -> QWidget* {
        if (collapsed.get()) return nullptr;
        const bool unseen = due && !due->get();
        if (unseen && placeholder <= 0) return nullptr;
        // Waiting for its data, or for its turn once the data came, the body's place keeps the
        // height it has.
        const bool pending = !unseen && ((waits_for && waits_for()) || (released && !released->get()));
        // A place not laid out yet has no height of its own: the body's likely one stands in.
        const double held = pending && slot && slot->testAttribute(Qt::WA_Resized) ? slot->height() : 0;
        return reactive::untrack([&]() -> QWidget* {
          auto* body = toolkit::box(toolkit::Axis::Column,
                                    [stretch] { return app::security::module_body_style(stretch); });
          if (unseen || pending) {
            body->setObjectName(QStringLiteral("module-placeholder"));
            body->add(ui::customize::skeleton_bar(
                unseen ? placeholder : std::max(held > 0 ? held : placeholder, kWaitingBodyHeight)));
          } else if (QWidget* content = build(builder)) {
            body->setObjectName(QStringLiteral("module-body"));
            body->add(content);
            lm::log_body_built();
          }
          return body;
        });
      });
  card->add(body_slot);
  if (in_view) {
    // One body a turn, so cards coming into view together never hold the window at once.
    const auto show_body = [seen, guard = QPointer<QWidget>(body_slot)] {
      toolkit::on_later_turn(guard, [seen] {
        if (seen.is_alive()) seen.set(true);
      });
    };
    if (ctx.seen && ctx.seen->ids.count(spec.id))
      show_body();
    else
      toolkit::when_in_view(body_slot, [show_body, memory = ctx.seen, id = spec.id] {
        if (memory) memory->ids.insert(id);
        show_body();
      });
  }
  if (stretch)
    if (auto* box = qobject_cast<QBoxLayout*>(card->layout())) box->setStretchFactor(body_slot, 1);

  lm::log_card_built(key, spec.id);

  if (ctx.reveal) {
    QPointer<QWidget> guard(card);
    card->scope().run([&] {
      lm::focus_module_card(
          *ctx.reveal, spec.id, highlighted,
          [guard] {
            if (guard) scroll_into_view(guard);
          },
          lm::stack_scheduler(ctx));
    });
  }
  return card;
}

toolkit::View* module_stack(std::string key, ModuleStackContext ctx, std::vector<ModuleSpec> spec_list,
                            double known_width, size_t bodies_at_once, std::function<std::string()> subject) {
  namespace lm = app::modules;
  auto specs = std::make_shared<const std::vector<ModuleSpec>>(std::move(spec_list));
  auto slots = std::make_shared<std::vector<lm::ModuleSlot>>();
  for (const ModuleSpec& s : *specs) slots->push_back({s.id, s.span});
  std::shared_ptr<const std::vector<lm::ModuleSlot>> shared_slots = slots;

  auto* outer = toolkit::box(toolkit::Axis::Column, [] { return full_width_column(0); });
  outer->setObjectName(QStringLiteral("module-stack"));
  reactive::Signal<double> width;
  reactive::Memo<lm::VisibleModules> key_memo;
  reactive::Signal<size_t> budget;
  BodyGates gates;
  reactive::Memo<bool> measured;
  outer->scope().run([&] {
    width = reactive::create_signal(known_width);
    measured = reactive::create_memo<bool>([width] { return !(width.get() < 0); });
    key_memo = lm::visible_key(shared_slots, lm::stack_layout(ctx), width);
    budget = body_budget(bodies_at_once, specs->size(), outer);
    // Made before the cards, so a change of subject or the data's arrival closes the gates
    // before any body sees it.
    gates = body_gates(bodies_at_once, specs, shared_slots, ctx, key_memo, std::move(subject), outer);
  });
  const bool in_view = bodies_at_once == kBodiesInView;
  toolkit::watch_width(outer, [width](double w) { lm::store_width(width, w); });

  auto* host = toolkit::box(toolkit::Axis::Column, [] { return full_width_column(0); });
  toolkit::dyn_child(host,
                     [key = std::move(key), ctx, specs, shared_slots, key_memo, budget, gates, in_view,
                      measured, bodies_at_once]() -> QWidget* {
                       if (!measured.get()) return nullptr;
                       const lm::VisibleModules visible = key_memo.get();
                       return reactive::untrack([&]() -> QWidget* {
                         return grid(key, ctx, specs, *shared_slots, visible, budget, gates, bodies_at_once,
                                     in_view);
                       });
                     });
  outer->add(host);
  // Free height around the stack stays below it: cards keep their own heights.
  if (auto* box = qobject_cast<QBoxLayout*>(outer->layout())) box->addStretch(1);
  return outer;
}

}  // namespace vek::app::ui::modules
