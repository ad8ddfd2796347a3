/*
 * Builds a search picker for links and the wrappers that put it in a popover. The field edits the
 * query, the rows follow the results, and keys, pointer motion and clicks work on one shared state
 * and the same pick and close callbacks. That state is made inside the scope of the picker's view
 * and ends with it. The openers turn shared sources and one links list into a content builder, so
 * each run of the builder makes a new picker.
 */
#include "app/ui/pages/notes/link_picker_view.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <utility>

#include "app/logic/kit/components/entry.h"
#include "app/logic/pages/notes/link_picker_rows.h"
#include "app/logic/pages/notes/link_styles.h"
#include "app/ui/kit/components/anchored_popover.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/svg_icon.h"

namespace vek::app::ui::notes {

namespace {
namespace logic = app::notes;
using logic::LinkCandidate;
using toolkit::EventFlow;

// The pointer over a row (or anything in it) highlights the row; the event goes on.
class RowHover final : public QObject {
 public:
  // The row is the parent and deletes the filter with itself, so nobody needs to keep the pointer.
  RowHover(QWidget* row, reactive::Signal<size_t> selected, size_t position)
      : QObject(row), selected_(std::move(selected)), position_(position) {
    watch(row);
  }
  void watch(QWidget* w) {
    // Without tracking, Qt sends moves only while a button is held. The children need it too,
    // since motion over a label goes to the label first; only those present at this call are
    // covered.
    w->setMouseTracking(true);
    w->installEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>()) {
      child->setMouseTracking(true);
      child->installEventFilter(this);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Motion only: an Enter also comes to a row listed under a resting pointer.
    if (event->type() == QEvent::MouseMove && selected_.is_alive())
      logic::link_row_hover(selected_, position_);
    return QObject::eventFilter(watched, event);
  }

 private:
  // Belongs to the picker's state, which may end before the row gets its last event; hence the
  // check before use.
  reactive::Signal<size_t> selected_;
  // Fixed for the row's life, so a candidate that changes place needs a new row.
  size_t position_;
};

// Securities and portfolios get an icon, tags a dot in the tag's colour. Whatever is left is taken
// for an account and gets a dot coloured from the holdings rows, so a new kind of target needs its
// own branch before that.
QWidget* kind_mark(const LinkCandidate& c, const logic::LinkPickerInputs& in) {
  using core::NoteLinkTarget;
  if (c.target.is<NoteLinkTarget::Security>() || c.target.is<NoteLinkTarget::Portfolio>()) {
    const bool security = c.target.is<NoteLinkTarget::Security>();
    const std::string_view svg = security ? logic::security_mark_svg() : logic::portfolio_mark_svg();
    // QByteArray copies the bytes, and the size is passed because a string_view need not end in a
    // null.
    auto* icon = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    toolkit::bind(icon, [security] { return logic::link_mark_style(security); });
    return icon;
  }
  if (const auto* tag = c.target.as<NoteLinkTarget::Tag>()) {
    // The style reads the tags itself, so a changed colour reaches the dot without a new row. Once
    // the signal is gone, the id is looked up in an empty list instead.
    return toolkit::box(toolkit::Axis::Row, [tags = in.tags, id = tag->id] {
      if (!tags.is_alive()) return logic::link_dot_style(logic::tag_dot_color({}, id));
      return tags.with(
          [&](const auto& list) { return logic::link_dot_style(logic::tag_dot_color(list, id)); });
    });
  }
  const std::string id = c.target.entity_id();
  return toolkit::box(toolkit::Axis::Row, [rows = in.holding_rows, id] {
    if (!rows.is_alive()) return logic::link_dot_style(logic::account_dot_color({}, id));
    return rows.with(
        [&](const auto& list) { return logic::link_dot_style(logic::account_dot_color(list, id)); });
  });
}

QWidget* picker_row(size_t position, const LinkCandidate& c, const logic::LinkPicker& p,
                    const logic::LinkPickerInputs& in) {
  // Moving the highlight restyles rows and builds none: with `selected` at 2, the row built for
  // position 2 is the highlighted one.
  auto* row = toolkit::box(toolkit::Axis::Row, [selected = p.selected, position] {
    return logic::link_picker_row_style(selected.get() == position);
  });
  row->setObjectName(QStringLiteral("link-picker-row"));
  row->add(kind_mark(c, in));
  auto* label = toolkit::label(c.label, logic::link_picker_label_style);
  label->set_max_lines(1);
  row->add(label);
  row->add(toolkit::label(c.kind_label, logic::link_picker_kind_style));
  row->set_on_click([target = c.target, pick = in.on_pick, close = in.on_close] {
    return logic::link_row_click(target, pick, close);
  });
  // Must come after the children are added, because the filter watches only those it finds now.
  new RowHover(row, p.selected, position);
  return row;
}

// The keyed rows have a column of their own, which keeps the "No matches" label out of the
// children the list manages.
QWidget* results_area(const logic::LinkPicker& p, const logic::LinkPickerInputs& in) {
  auto* column = toolkit::box(toolkit::Axis::Column, logic::link_picker_rows_style);
  auto* rows = toolkit::box(toolkit::Axis::Column, logic::link_picker_rows_style);
  rows->setObjectName(QStringLiteral("link-picker-rows"));
  using Item = std::pair<size_t, LinkCandidate>;
  // The position goes into the key along with the candidate, because picker_row fixes it in the
  // highlight, the hover and so in what a pointer selects.
  toolkit::keyed_list<Item, logic::LinkRowKey>(
      rows, [results = p.results] { return app::components::keyed_positions(results.get()); },
      [](const Item& item) { return logic::link_row_key(item.first, item.second); },
      [p, in](const Item& item) -> QWidget* { return picker_row(item.first, item.second, p, in); });
  column->add(rows);
  auto* empty = toolkit::label(logic::kNoMatches, logic::link_picker_empty_style);
  empty->setObjectName(QStringLiteral("link-picker-empty"));
  // Hidden only once it has its parent: a new parent shows a hidden widget again.
  column->add(empty);
  toolkit::show_when(empty, [results = p.results] {
    return results.with([](const std::vector<LinkCandidate>& list) { return list.empty(); });
  });

  auto* area = toolkit::box(toolkit::Axis::Column, logic::link_picker_results_style);
  area->add(toolkit::fitting_scroll_area(column));
  area->add(toolkit::grow_spacer());  // the rows start at the top of a taller box
  return area;
}
}  // namespace

LinkPickerView link_picker_view(app::notes::LinkPickerInputs inputs) {
  auto* body = toolkit::box(toolkit::Axis::Column, logic::link_picker_body_style);
  body->setObjectName(QStringLiteral("link-picker"));
  LinkPickerView out{body, {}};
  // Signals and bindings made in here belong to the body's scope. The state handed back is
  // therefore of use only while the view lives.
  body->scope().run([&] {
    const logic::LinkPicker p = logic::make_link_picker(inputs);
    out.state = p;

    auto* field = components::text_input(p.search.query);
    field->setObjectName(QStringLiteral("link-picker-field"));
    field->set_placeholder(toolkit::text_of(logic::kLinkPickerPlaceholder));
    toolkit::bind(field, logic::link_picker_field_style, 1);
    // Keys typed in the field are offered to the picker, so the list can be worked while the focus
    // stays in the text.
    field->set_on_key([p, inputs](const QKeyEvent& e) {
      return logic::link_picker_key_down(p, inputs, toolkit::to_key_press(e));
    });
    body->add(field);
    body->add(results_area(p, inputs));
    body->add(toolkit::grow_spacer());

    // The popover may close before the scheduled call runs; the pointer is then null and the focus
    // stays where it is.
    QPointer<QLineEdit> editor(field->editor());
    logic::schedule_field_focus(inputs.scheduler, [editor] {
      if (editor) editor->setFocus(Qt::OtherFocusReason);
    });
  });
  return out;
}

QWidget* link_picker(app::notes::LinkPickerInputs inputs) { return link_picker_view(std::move(inputs)).view; }

QWidget* link_picker_card(app::notes::LinkPickerInputs inputs) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord s;
  // The same constant gives the popover its width in toggle_link_picker, so card and popover
  // agree.
  s.width = app::theme::Length::px(app::notes::kLinkPickerCardWidth);
  card->set_layer(0, s);
  card->add(link_picker(std::move(inputs)));
  return card;
}

LinkPickerSources link_picker_sources(const state::PortfolioState& portfolio,
                                      const state::SubjectState& subject,
                                      const state::SharedHandles& shared) {
  // The values go in by position and must follow the order of the struct's fields; the null is the
  // scheduler.
  return LinkPickerSources{window::symbol_search_services(shared), subject.tags, portfolio.holding_rows,
                           nullptr, portfolio.securities};
}

namespace {
app::notes::LinkPickerInputs inputs_for(const LinkPickerSources& sources, const app::notes::LinkList& links,
                                        std::function<void()> close) {
  app::notes::LinkPickerInputs in;
  in.services = sources.services;
  // Holds the list handle by value, as the picker outlives this call. Picking only adds the link;
  // closing is a separate callback.
  in.on_pick = [links](core::NoteLinkTarget target) { app::notes::add_link(links, target); };
  in.on_close = std::move(close);
  in.tags = sources.tags;
  in.holding_rows = sources.holding_rows;
  in.securities = sources.securities;
  in.links = links;
  in.scheduler = sources.scheduler;
  return in;
}
}  // namespace

PopoverContent open_link_picker(LinkPickerSources sources, app::notes::LinkList links) {
  // Sources and list are copied out of the closure at each run, not moved, so the builder can be
  // run again.
  return [sources = std::move(sources), links](std::function<void()> close) {
    return link_picker(inputs_for(sources, links, std::move(close)));
  };
}

PopoverContent open_link_picker_panel(LinkPickerSources sources, app::notes::LinkList links) {
  return [sources = std::move(sources), links](std::function<void()> close) {
    return link_picker_card(inputs_for(sources, links, std::move(close)));
  };
}

// The caller must pass the same `open` signal each time, since it is what tells a second call that
// the popover is up.
void toggle_link_picker(QWidget* anchor, reactive::Signal<std::optional<toolkit::OverlayId>> open,
                        LinkPickerSources sources, app::notes::LinkList links, bool panel) {
  components::AnchoredPopoverSpec spec;
  spec.width = panel ? app::notes::kLinkPickerCardWidth : app::notes::kLinkPickerPopoverWidth;
  // Only the chosen side is evaluated, so moving the arguments in both is sound.
  spec.content = panel ? open_link_picker_panel(std::move(sources), std::move(links))
                       : open_link_picker(std::move(sources), std::move(links));
  components::toggle_anchored_popover(anchor, std::move(open), std::move(spec));
}

}  // namespace vek::app::ui::notes
