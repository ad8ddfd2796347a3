/*
 * Renders holdings tables in chosen states and places them on a page as still images. config()
 * turns a few sample positions, column descriptions and grouping rules into a table configuration;
 * still() builds a live table from it in a hidden frame, lets it lay itself out, applies
 * selection, scrolling and hover, grabs the image and tears the table down. The order inside
 * still() matters, because rows exist only after layout and the context that masks amounts has to
 * stay installed until the grab is done. table_sheet only picks the options and captions.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QScrollBar>
#include <compare>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/row_keys.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/ui/kit/components/table/table_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace table_parts {

namespace t = app::components::table;
namespace tv = ui::components::table;
using core::theme::ThemeToken;

struct Position {
  std::string id;
  std::string ticker;
  std::string name;
  std::string account;
  std::string quantity;
  std::string price;
  std::string value;
  // The amount behind value in cents, so $32,208.00 is 3'220'800. Market value sorts by it, since
  // as text "$9,270.00" would rank above "$32,208.00".
  int64_t value_cents = 0;
};

std::vector<Position> positions() {
  return {
      {"p1", "VTI", "Vanguard Total Stock Market ETF", "Brokerage", "120", "$268.40", "$32,208.00",
       3'220'800},
      {"p2", "AAPL", "Apple Inc.", "Brokerage", "45", "$227.10", "$10,219.50", 1'021'950},
      {"p3", "MSFT", "Microsoft Corporation", "Brokerage", "18", "$431.25", "$7,762.50", 776'250},
      {"p4", "BND", "Vanguard Total Bond Market ETF", "Retirement", "210", "$72.35", "$15,193.50", 1'519'350},
      {"p5", "VXUS", "Vanguard Total International Stock ETF", "Retirement", "150", "$61.80", "$9,270.00",
       927'000},
  };
}

// A column whose cell shows one text of the row, masked when it is an amount.
struct Field {
  t::TableColumn<Position> column;
  tv::CellBuilder<Position> cell;
};

// Builds the column and its cell from one member pointer, so a column sorts by the text it shows
// unless the caller replaces compare, as config() does for Market value.
Field field(std::string title, double width, std::string Position::*text, bool amount = false,
            bool right = false, bool flex = false, bool bold = false) {
  Field f;
  f.column.title = std::move(title);
  f.column.width = width;
  f.column.flex = flex;
  f.column.align_right = right;
  f.column.sortable = true;
  f.column.compare = [text](const Position& a, const Position& b) {
    return std::weak_order(a.*text, b.*text);
  };
  // The cells keep this copy of the look, so the column's alignment and width have to be set
  // before it is taken. A change made to the column afterwards does not reach them.
  const t::ColumnLook look = t::column_look(f.column);
  f.cell = [look, text, amount, bold](const Position& p) -> QWidget* {
    auto* l = new toolkit::TextLabel;
    l->set_max_lines(1);
    l->set_alignment((look.align_right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    toolkit::bind(l, [look, bold] {
      return t::cell_text_style({}, look, app::theme::color(ThemeToken::TextPrimary), bold);
    });
    // The text is copied into the binding, so the label does not depend on p once the builder has
    // returned. Masking is decided inside the binding, each time it runs.
    toolkit::bind_text(l, [s = p.*text, amount] { return t::masked_text(s, amount); });
    return l;
  };
  return f;
}

struct Options {
  bool grouped = true;
  bool sticky = false;
  bool empty = false;
};

tv::TableViewConfig<Position> config(const Options& o) {
  std::vector<Field> fields = {field("Ticker", 84, &Position::ticker, false, false, false, true),
                               field("Name", 220, &Position::name, false, false, true),
                               field("Quantity", 90, &Position::quantity, false, true),
                               field("Price", 100, &Position::price, true, true),
                               field("Market value", 120, &Position::value, true, true)};
  fields.back().column.desc_first = true;
  fields.back().column.compare = [](const Position& a, const Position& b) {
    return std::weak_order(a.value_cents, b.value_cents);
  };
  if (o.sticky) fields.front().column.sticky = true;
  tv::TableViewConfig<Position> c;
  std::vector<t::TableColumn<Position>> columns;
  // Columns and cells are filled in one pass so that the same index means the same column in both.
  for (auto& f : fields) {
    columns.push_back(f.column);
    c.cells.push_back(f.cell);
  }
  // Comes to 24 + 84 + 220 + 90 + 100 + 120 = 638 px, wider than the 400 px stills, which gives
  // those something to scroll. The sum has to be taken before columns is moved from.
  c.table.content_width = 24;
  for (const auto& col : columns) c.table.content_width += col.width;
  c.table.columns = std::make_shared<const std::vector<t::TableColumn<Position>>>(std::move(columns));
  // Index 4 is Market value, here and in value_column, so a column inserted ahead of it means
  // changing both.
  c.table.default_sort = {4, t::SortDirection::Descending};
  c.table.value_column = 4;  // cash lines under Market value
  c.table.row_key = [](const Position& p) { return p.id; };
  // The key identifies a row by id, while the fingerprint follows its quantity, price and value.
  // Ticker, name and account are not part of it.
  c.table.row_fingerprint = [](const Position& p) { return t::hash_texts({p.quantity, p.price, p.value}); };
  // Copied out because o is a reference and the lambda is kept in the returned configuration.
  const bool grouped = o.grouped;
  c.table.grouping_on = [grouped] { return grouped; };
  c.table.row_height = 36;
  c.table.display.group_header_flag = true;
  // The totals are typed in and have to agree with positions(): 32,208.00 + 10,219.50 + 7,762.50 =
  // 50,190.00 and 15,193.50 + 9,270.00 = 24,463.50. An account other than Brokerage takes the
  // second branch and gets the IRA badge.
  c.table.display.group_key = [](const Position& p) {
    t::GroupInfo info;
    info.label = p.account;
    if (p.account == "Brokerage") {
      info.badge = "Taxable";
      info.dot = {t::GroupDot::Kind::ColorKey, "teal"};
      info.value_text = "$50,190.00";
      info.values = {{"+2.4%", false}};
    } else {
      info.badge = "IRA";
      info.value_text = "$24,463.50";
    }
    return std::pair{p.account, info};
  };
  c.table.display.group_extra = [](const std::string& account) {
    std::vector<t::DisplayRow<Position>> extra;
    const bool brokerage = account == "Brokerage";
    extra.emplace_back(t::Cash{account, brokerage ? "$1,250.00" : "$0.00", true});
    auto format =
        std::make_shared<const std::function<std::string(const core::Decimal&)>>([](const core::Decimal& d) {
          // The sign is written before the dollar and the digits come from the negated value, so
          // -86 gives "-$86.00" and not "$-86.00". 412 gives "+$412.00", and zero takes the plus
          // as well.
          const bool down = d < core::Decimal(0);
          return (down ? "-$" : "+$") + (down ? -d : d).rescale(2).value_or(d).to_string();
        });
    extra.emplace_back(t::Sum{account, "Day change", core::Decimal(brokerage ? 412 : -86), format, 0});
    return extra;
  };
  c.table.on_activate = [](const Position&, bool) {};
  c.empty_view = [] {
    auto* col = new toolkit::View(toolkit::Axis::Column);
    app::theme::StyleRecord s;
    s.row_gap = 6;
    s.align_items = app::theme::AlignItems::Center;
    col->set_layer(0, s);
    auto* title = new toolkit::TextLabel(QStringLiteral("No holdings yet"));
    toolkit::bind(title, [] {
      app::theme::StyleRecord r;
      r.font_size = 14;
      r.font_weight = 600;
      r.color = app::theme::color(ThemeToken::TextPrimary);
      return r;
    });
    auto* hint = new toolkit::TextLabel(QStringLiteral("Import a file or connect a brokerage."));
    toolkit::bind(hint, [] {
      app::theme::StyleRecord r;
      r.font_size = 12;
      r.color = app::theme::color(ThemeToken::TextSecondary);
      return r;
    });
    col->add(title);
    col->add(hint);
    return col;
  };
  return c;
}

// What a picture of a table pins after it is laid out.
struct Still {
  std::optional<size_t> selected;  // a data row
  std::optional<size_t> hovered;   // a display line
  int scroll_x = 0;
  bool hide_amounts = false;
};

// The table laid out in a window of its own and drawn once: rows exist only once the body
// knows its size, so the states a still shows are set after layout, and the amounts are
// hidden for this picture alone.
toolkit::ImageView* still(const Options& o, const Still& st, QSize size) {
  // The context is copied because install() may change what the pointer refers to. With none
  // installed, a default one takes its place.
  const app::ui_context::UiContext* installed = app::ui_context::current();
  const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
  const reactive::Scope scope = reactive::Scope::current().child();
  QImage image;
  scope.run([&] {
    if (st.hide_amounts) {
      app::ui_context::UiContext masked = saved;
      // A new signal keeps the shared one from being flipped for the rest of the gallery. The
      // masked context goes in before the table is built, so its cells are masked from the start.
      masked.hide_amounts = reactive::create_signal(true);
      app::ui_context::install(masked);
    }
    auto state = t::make_table_state(o.empty ? std::vector<Position>{} : positions());
    auto* frame = new toolkit::View(toolkit::Axis::Column);
    toolkit::bind(frame, [] {
      app::theme::StyleRecord s;
      s.background = app::theme::color(ThemeToken::BgPrimary);
      s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
      return s;
    });
    auto* table = tv::table_view(config(o), state);
    frame->add(table);
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->setFixedSize(size);
    frame->show();
    // This pass gives the body its size and with it its rows; without it there would be no line to
    // hover and no range to scroll.
    QApplication::processEvents();
    auto* body = table->findChild<tv::VirtualRows*>();
    if (st.selected) state.selected.set(*st.selected);
    if (st.scroll_x) body->horizontalScrollBar()->setValue(st.scroll_x);
    QApplication::processEvents();
    if (st.hovered) {
      // A line that has no view, or one that is not a toolkit::View, makes the cast null, and the
      // still is then drawn without hover.
      if (auto* row = qobject_cast<toolkit::View*>(body->line_view(*st.hovered))) {
        row->pin_states(toolkit::ViewStates{.hovered = true});
        // The sticky cells follow the row's pointer flag, which a pinned state does not set.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(row, &enter);
      }
    }
    QApplication::processEvents();
    image = frame->grab().toImage();
    delete frame;
    // Restored only after the frame is deleted, so none of its cells can be redrawn with the
    // amounts showing.
    if (st.hide_amounts) app::ui_context::install(saved);
  });
  scope.dispose();
  // Created outside the disposed scope, so the page keeps a picture of fixed size with no live
  // table behind it.
  auto* view = new toolkit::ImageView(image);
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(size.width());
  s.height = app::theme::Length::px(size.height());
  view->set_layer(0, s);
  return view;
}

}  // namespace table_parts
}  // namespace

void table_sheet(toolkit::View& page) {
  using namespace table_parts;
  auto* grouped = section(QStringLiteral("Grouped by account, sorted by market value"));
  grouped->add(captioned(QStringLiteral("dot, badge and summary per group; cash and day-change lines; "
                                        "AAPL selected, VTI hovered"),
                         still({}, {.selected = 1, .hovered = 3}, QSize(760, 440))));
  page.add(grouped);

  auto* row = flow(24, 12);
  row->add(captioned(QStringLiteral("sticky ticker, scrolled 160 px sideways; AAPL selected, BND hovered"),
                     still({.grouped = false, .sticky = true}, {.selected = 2, .hovered = 1, .scroll_x = 160},
                           QSize(400, 230))));
  row->add(captioned(QStringLiteral("empty state"), still({.empty = true}, {}, QSize(400, 230))));
  row->add(captioned(QStringLiteral("amounts hidden, scrolled to the amounts"),
                     still({.grouped = true, .sticky = true}, Still{std::nullopt, std::nullopt, 240, true},
                           QSize(400, 230))));
  page.add(row);
}

}  // namespace vek::app::ui::gallery
