#include "app/ui/kit/components/mini_table_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/theme/focus_ring.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/components/table/column_strip.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"

namespace vek::app::ui::components {
namespace {

namespace lc = app::components;
using lc::MiniTable;
using lc::MiniTableCell;
using lc::MiniTableRow;
using lc::RowKind;
using toolkit::box;
using toolkit::label;

using core::keymap::KeyChord;
using core::keymap::NamedKey;

KeyChord chord(NamedKey key) { return KeyChord{core::keymap::Key::named(key)}; }

// The row's pointer and its first focus: a secondary press opens the copy menu of the value
// cell under it (in window coordinates); the first focus gives the row its keys. A page
// builds hundreds of rows and the keys reach few of them, so only the row is watched.
class RowPointer final : public QObject {
 public:
  // `open_menu` may be empty: a row without the copy menu.
  RowPointer(QWidget* row, std::function<void(QPoint, std::optional<size_t>)> open_menu,
             std::function<void()> wire_keys)
      : QObject(row), row_(row), open_menu_(std::move(open_menu)), wire_keys_(std::move(wire_keys)) {
    row->installEventFilter(this);
  }

  void watch_cell(QWidget* cell, std::optional<size_t> index) { cells_.emplace_back(cell, index); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn)
      if (auto wire = std::exchange(wire_keys_, nullptr)) wire();
    // Presses that no view inside took come up to the row.
    if (event->type() == QEvent::MouseButtonPress && open_menu_) {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() == Qt::RightButton && row_) {
        const QPoint at = row_->mapFromGlobal(press->globalPosition().toPoint());
        open_menu_(row_->mapTo(row_->window(), at), cell_at(at));
        return true;
      }
    }
    return false;
  }

 private:
  std::optional<size_t> cell_at(QPoint at) const {
    for (const auto& [cell, index] : cells_)
      if (cell && cell->geometry().contains(at)) return index;
    return std::nullopt;
  }

  QPointer<QWidget> row_;
  std::function<void(QPoint, std::optional<size_t>)> open_menu_;
  std::function<void()> wire_keys_;
  std::vector<std::pair<QPointer<QWidget>, std::optional<size_t>>> cells_;
};

// Above every layer a cell's bindings lay, as the ring of a control reached by Tab.
constexpr int kCellRingLayer = 1000;

// The keys of a focused row: Up and Down go to the row above or below, Left and Right walk a
// cell cursor from the label over the values; the ring marks that cell while the row holds
// the focus. Return or Space follows the link of that cell (or the row's one link when the
// row has no action of its own), so a table is one stop for Tab however many links it holds.
// The copy menu the keys open offers what a secondary press on that cell offers. The pointer
// plays no part.
class RowKeys final : public QObject {
 public:
  // Plain widget guards: the row's events still come while it is taken down, when it is no
  // view any more. `links` holds each cell's link, null where the cell has none.
  RowKeys(QWidget* row, std::vector<QPointer<QWidget>> cells, std::vector<QPointer<toolkit::View>> links,
          bool row_action)
      : QObject(row), row_(row), cells_(std::move(cells)), links_(std::move(links)), row_action_(row_action) {
    setObjectName(name());
    // After the row's own click keys, so its Return is seen here first.
    row->installEventFilter(this);
  }
  static QString name() { return QStringLiteral("vek-row-keys"); }
  // The cell the keys are on: nothing inside a row takes the focus, so the row's cursor.
  std::optional<size_t> focused_cell() const { return cell_; }
  void set_cell(std::optional<size_t> cell) {
    cell_ = cell && !cells_.empty() ? std::optional(std::min(*cell, cells_.size() - 1)) : std::nullopt;
    ring();
  }
  // Made during the row's focus-in, these keys missed it.
  void ring_later() {
    QTimer::singleShot(0, this, [this] { ring(); });
  }
  // The row's move to `next` (Up or Down) keeps the column. The focus goes first: a row takes
  // its keys at its first focus.
  static void move_focus(QWidget* next, const RowKeys* from) {
    const std::optional<size_t> column = from ? from->cell_ : std::nullopt;
    toolkit::focus_control(next, Qt::TabFocusReason);
    auto* keys = next->findChild<RowKeys*>(name(), Qt::FindDirectChildrenOnly);
    if (keys && from) keys->set_cell(column);
    toolkit::scroll_into_view(next, 8, 8);
  }
  lc::EventFlow key(const QKeyEvent& e, const std::vector<QPointer<QWidget>>& rows, size_t index) {
    if ((e.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return lc::EventFlow::Continue;
    switch (e.key()) {
      case Qt::Key_Up:
        if (index > 0 && rows[index - 1]) move_focus(rows[index - 1], this);
        return lc::EventFlow::Stop;
      case Qt::Key_Down:
        if (index + 1 < rows.size() && rows[index + 1]) move_focus(rows[index + 1], this);
        return lc::EventFlow::Stop;
      case Qt::Key_Left: {
        const std::optional<size_t> now = cell_;
        set_cell(!now || *now == 0 ? std::nullopt : std::optional<size_t>(*now - 1));
        return lc::EventFlow::Stop;
      }
      case Qt::Key_Right: {
        const std::optional<size_t> now = cell_;
        set_cell(now ? *now + 1 : 0);
        return lc::EventFlow::Stop;
      }
      default: return lc::EventFlow::Continue;
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      // After the row's own ring is laid or lifted.
      QTimer::singleShot(0, this, [this] { ring(); });
    }
    if (event->type() == QEvent::KeyPress && watched == row_ &&
        toolkit::clicks_on_key(row_, *static_cast<QKeyEvent*>(event))) {
      if (toolkit::View* link = followed_link()) {
        link->dispatch_click();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // The link the row's Return follows: the cursor's cell's, else the row's only one when the
  // row does nothing itself; none leaves the key to the row.
  toolkit::View* followed_link() const {
    if (cell_ && *cell_ < links_.size()) return links_[*cell_].data();
    if (row_action_) return nullptr;
    toolkit::View* only = nullptr;
    for (const QPointer<toolkit::View>& link : links_) {
      if (!link) continue;
      if (only) return nullptr;
      only = link.data();
    }
    return only;
  }

  void ring() {
    const bool focused = row_ && row_->hasFocus();
    for (size_t i = 0; i < cells_.size(); ++i) {
      auto* c = qobject_cast<toolkit::View*>(cells_[i].data());
      if (!c) continue;
      c->set_layer(kCellRingLayer, {});
      if (focused && cell_ == i) c->set_layer(kCellRingLayer, app::theme::focus_ring(c->base_style()));
    }
  }

  QPointer<QWidget> row_;
  std::vector<QPointer<QWidget>> cells_;
  std::vector<QPointer<toolkit::View>> links_;
  bool row_action_ = false;
  std::optional<size_t> cell_;
};

// A cell of text alone is one view: a table has hundreds of them.
toolkit::TextLabel* text_cell(std::string_view text, float width, float grow, bool left,
                              std::function<app::theme::StyleRecord()> look) {
  toolkit::TextLabel* cell = label(text, [width, grow, left, look = std::move(look)] {
    return lc::text_cell_style(width, grow, left, look());
  });
  cell->set_alignment((left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
  cell->set_hugs_text(true);
  return cell;
}

// The cell's box; its link, when it has one, goes to `link_out`.
toolkit::View* cell_view(const MiniTableCell& cell, const lc::CellPlace& place, toolkit::View** link_out) {
  const bool linked = static_cast<bool>(cell.on_click);
  if (!linked && !cell.sparkline && !cell.subtext && !cell.derivation && !cell.tooltip)
    return text_cell(cell.text, place.width, place.weight, place.left,
                     [tone = cell.tone] { return lc::value_style(tone, false); });
  QWidget* content = label(cell.text, [tone = cell.tone, linked] { return lc::value_style(tone, linked); });
  if (cell.sparkline || cell.subtext) {
    auto* parts = box(toolkit::Axis::Row, [] { return lc::cell_parts_style(); });
    parts->add(content);
    if (cell.sparkline) {
      auto frame = reactive::create_signal(lc::BoxFrame{nullptr, lc::kCellSparkWidth, lc::kCellSparkHeight});
      auto* holder = sized_box(frame);
      auto data = reactive::create_signal(lc::SparklineData{cell.sparkline, {}});
      toolkit::derive<lc::SparklineData>(
          holder, data,
          [series = cell.sparkline, tone = cell.tone] {
            return lc::SparklineData{series, lc::tone_color(tone)};
          },
          [](const lc::SparklineData& a, const lc::SparklineData& b) {
            return a.points == b.points && a.color == b.color;
          });
      auto* spark = new SparklineView(data, holder);
      spark->setFixedSize(static_cast<int>(lc::kCellSparkWidth), static_cast<int>(lc::kCellSparkHeight));
      parts->add(holder);
    }
    if (cell.subtext) parts->add(label(*cell.subtext, [] { return lc::subtext_style(); }));
    content = parts;
  }
  if (cell.derivation) {
    auto* underline = box(toolkit::Axis::Row, [] { return lc::derivation_underline_style(); });
    underline->add(content);
    auto* tip = info_tooltip(underline, lc::derivation_card(*cell.derivation));
    toolkit::bind(
        tip, [] { return lc::shrinkable_style(); }, 1);
    content = tip;
  } else if (cell.tooltip) {
    auto* tip = hint_tooltip(content, *cell.tooltip);
    toolkit::bind(
        tip, [] { return lc::shrinkable_style(); }, 1);
    content = tip;
  }
  if (linked) {
    auto* link = box(toolkit::Axis::Row, [tone = cell.tone] { return lc::link_style(tone); });
    link->add(content);
    link->set_on_click([action = cell.on_click] {
      (*action)();
      return lc::EventFlow::Stop;
    });
    // Reached from its row (the row's cell cursor and Return), not as a stop of its own.
    *link_out = link;
    content = link;
  }
  auto* container = box(toolkit::Axis::Row, [place] {
    return lc::aligned_cell_box_style(place.width, place.weight, place.left);
  });
  container->add(content);
  return container;
}

struct TableContext {
  std::shared_ptr<const MiniTable> copy;  // for the copy menu; null without a host
  std::shared_ptr<app::platform::Clipboard> clipboard;
};

toolkit::View* data_row(size_t index, const MiniTableRow& row, const lc::ColumnLayout& layout, bool last,
                        const std::optional<lc::ContextMenuHost>& menu, const TableContext& context,
                        float width, const std::shared_ptr<std::vector<QPointer<QWidget>>>& rows) {
  const bool action = static_cast<bool>(row.on_click);
  auto* view = box(toolkit::Axis::Row, [action, width, kind = row.kind, last] {
    return lc::data_row_style(action, width, kind, last);
  });
  view->setObjectName(QStringLiteral("mini-table-row"));
  toolkit::View* label_cell = nullptr;
  if (row.sublabel) {
    label_cell = box(toolkit::Axis::Row,
                     [w = layout.label_width, g = layout.label_grow] { return lc::label_cell_style(w, g); });
    auto* stack = box(toolkit::Axis::Column, [] { return lc::label_stack_style(); });
    stack->add(label(row.label, [kind = row.kind] { return lc::row_label_style(kind); }));
    stack->add(label(*row.sublabel, [] { return lc::sublabel_style(); }));
    label_cell->add(stack);
  } else {
    label_cell = text_cell(row.label, layout.label_width, layout.label_grow, true,
                           [kind = row.kind] { return lc::row_label_style(kind); });
  }
  view->add(label_cell);

  std::vector<toolkit::View*> cells;
  std::vector<QPointer<toolkit::View>> links;
  bool linked = false;
  for (size_t i = 0; i < row.cells.size(); ++i) {
    toolkit::View* link = nullptr;
    cells.push_back(cell_view(row.cells[i], lc::cell_place(layout, i), &link));
    links.emplace_back(link);
    linked = linked || link;
    view->add(cells.back());
  }
  std::function<void(QPoint, std::optional<size_t>)> open;
  if (menu) {
    open = [index, host = *menu, context](QPoint at, std::optional<size_t> cell) {
      lc::row_context_menu(true, {static_cast<double>(at.x()), static_cast<double>(at.y())}, context.copy,
                           index, cell, host, context.clipboard);
    };
  }
  // The keys reach every row the pointer does something on: Tab to the table, the arrows
  // over it, Return on a row or its links.
  if (menu || action || linked) {
    toolkit::take_tab_focus(view);
    toolkit::join_tab_group(view, rows.get());
    // Its place among the rows the keys reach, which a row that does nothing leaves out.
    auto wire = [view, open, cells = std::vector<QPointer<QWidget>>(cells.begin(), cells.end()),
                 links = std::move(links), action, rows, at = rows->size()] {
      auto* keys = new RowKeys(view, cells, links, action);
      if (open) toolkit::set_key_menu(view, [open, keys](QPoint p) { open(p, keys->focused_cell()); });
      toolkit::declare_own_chords(
          view, {chord(NamedKey::Up), chord(NamedKey::Down), chord(NamedKey::Left), chord(NamedKey::Right)});
      view->set_on_key([keys, rows, at](const QKeyEvent& e) { return keys->key(e, *rows, at); });
      keys->ring_later();
    };
    auto* pointer = new RowPointer(view, open, std::move(wire));
    for (size_t i = 0; i < cells.size(); ++i) pointer->watch_cell(cells[i], i);
    rows->push_back(view);
  }
  if (action) {
    view->set_on_click([run = row.on_click] {
      (*run)();
      return lc::EventFlow::Stop;
    });
  }
  return view;
}

toolkit::View* table_body(MiniTable fitted, std::shared_ptr<app::platform::Clipboard> clipboard) {
  const float width = lc::table_width(fitted);
  const lc::ColumnLayout layout = lc::column_layout(fitted);
  TableContext context{nullptr, std::move(clipboard)};
  if (fitted.context_menu) context.copy = std::make_shared<const MiniTable>(fitted);

  auto* table = box(toolkit::Axis::Column, [width] { return lc::rows_column_style(width); });
  auto* header = box(toolkit::Axis::Row, [width] { return lc::header_row_style(width); });
  header->add(text_cell(fitted.label_header, layout.label_width, layout.label_grow, true,
                        [] { return lc::header_label_style(); }));
  for (size_t i = 0; i < fitted.columns.size(); ++i) {
    const lc::CellPlace place = lc::cell_place(layout, i);
    header->add(text_cell(fitted.columns[i], place.width, place.weight, place.left,
                          [] { return lc::header_label_style(); }));
  }
  table->add(header);

  auto* rows = box(toolkit::Axis::Column, [width] { return lc::rows_column_style(width); });
  const auto summary = lc::first_summary_row(fitted.rows);
  auto row_views = std::make_shared<std::vector<QPointer<QWidget>>>();
  for (size_t j = 0; j < fitted.rows.size(); ++j) {
    toolkit::View* row = data_row(j, fitted.rows[j], layout, j + 1 == fitted.rows.size(), fitted.context_menu,
                                  context, width, row_views);
    if (summary == j) {
      auto* separated = box(toolkit::Axis::Column, [width] { return lc::summary_separator_style(width); });
      separated->add(row);
      row = separated;
    }
    rows->add(row);
  }
  table->add(rows);
  return table;
}

}  // namespace

toolkit::View* mini_table(MiniTable table, std::shared_ptr<app::platform::Clipboard> clipboard) {
  if (!clipboard) clipboard = std::make_shared<platform::SystemClipboard>();
  auto record = std::make_shared<const MiniTable>(std::move(table));
  auto* outer = box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s = lc::shrinkable_style();
    s.width = app::theme::Length::percent(100);
    // It fits its columns to the width it is given, so its least width is its own (1 px),
    // not its columns': a wide table keeps its width where there is room and never widens
    // the card or page it sits in where there is not.
    s.min_width = app::theme::Length::px(1);
    return s;
  });
  auto* holder = box(toolkit::Axis::Column, [] { return lc::shrinkable_style(); });
  outer->add(holder);
  auto [width, bucket] = outer->scope().run([] {
    return std::pair{reactive::create_signal(0.0), reactive::create_signal(std::optional<uint32_t>())};
  });
  toolkit::watch_width(outer, [width](double next) {
    if (width.is_alive() && lc::width_moved(width.get_untracked(), next)) width.set(next);
  });
  // No bucket before the first layout gives a width: a table built for no width would be
  // thrown away at once.
  toolkit::derive<std::optional<uint32_t>>(outer, bucket, [width]() -> std::optional<uint32_t> {
    const double now = width.get();
    if (!(now > 0)) return std::nullopt;
    return lc::width_bucket(now);
  });
  toolkit::dyn_child(holder, [record, bucket, clipboard, guard = QPointer<QWidget>(outer)]() -> QWidget* {
    const std::optional<uint32_t> now = bucket.get();
    if (!now) return nullptr;
    const float available = static_cast<float>(*now) * lc::kBucketStep;
    if (guard) {
      guard->setProperty("builds", guard->property("builds").toInt() + 1);
      guard->setProperty("fitted_width", available);
    }
    const lc::MiniTable source =
        record->measure_content ? lc::with_content_widths(*record, table::text_measure()) : *record;
    const lc::ContentWidths needs = lc::content_widths(source, table::text_measure());
    lc::MiniTable fitted = lc::fit_columns(source, available, &needs);
    const bool sideways = lc::scrolls_sideways(fitted, available);
    toolkit::View* body = table_body(std::move(fitted), clipboard);
    if (!sideways) return body;
    // Too many columns for the card even at their content's width: the row scrolls.
    return toolkit::sideways_scroll_area(body);
  });
  return outer;
}

toolkit::View* table_menu(reactive::Signal<core::config::LayeredConfig> config, std::string short_name,
                          std::function<std::optional<app::csv_export::ExportFile>()> provider,
                          std::shared_ptr<app::platform::FileChooser> chooser) {
  auto* button = box(toolkit::Axis::Row, [] { return lc::export_button_style(); });
  auto* icon = new toolkit::SvgIcon(QByteArray::fromStdString(std::string(lc::upload_icon_svg())));
  toolkit::bind(icon, [] { return lc::menu_icon_style(); });
  button->add(icon);
  QPointer<QWidget> guard(button);
  button->set_on_click([guard, config, chooser,
                        request = lc::table_export_request(std::move(short_name), std::move(provider))] {
    std::shared_ptr<app::platform::FileChooser> use = chooser;
    if (!use) use = std::make_shared<platform::DialogFileChooser>(guard ? guard->window() : nullptr);
    app::csv_export::run_export(request, *use, config.get_untracked());
    return lc::EventFlow::Stop;
  });
  toolkit::take_tab_focus(button);
  return hint_tooltip(button, lc::kExportTooltip);
}

}  // namespace vek::app::ui::components
