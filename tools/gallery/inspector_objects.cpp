// The inspector's Objects tab on fixtures over M tickers: the loading bar, the empty text,
// two panes with drawings and indicators, a selected row, a hidden and a locked drawing
// with the locked delete's tooltip, and a narrow inspector.
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/pages/chart/inspector/objects_view.h"
#include "tools/gallery/chart_data.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace inspector_objects_parts {

using core::Drawing;
using K = Drawing::Kind;

// Writes the security to both anchors, so it is there whichever one is read for the kind. The
// other coordinates keep their defaults, as the tab lists drawings and doesn't plot them.
Drawing drawing(K kind, const std::string& id, const std::string& security = {}) {
  Drawing d;
  d.kind = kind;
  d.id = core::DrawingId(id);
  d.from.security = security;
  d.at.security = security;
  return d;
}

// Tickers and drawings come by value so they can be moved into the pane, in the order given.
core::Pane pane(std::vector<std::string> tickers, std::vector<Drawing> drawings,
                std::vector<core::IndicatorKind> kinds) {
  core::Pane p;
  for (auto& t : tickers) p.symbols.push_back({core::PaneSubject::Kind::Ticker, std::move(t)});
  p.drawings = std::move(drawings);
  // The indicators all get the main target, RSI and MACD included, whatever the catalog has as
  // their default.
  for (const auto kind : kinds)
    p.indicators.push_back(app::inspector::default_indicator(kind, core::IndicatorTarget::Main));
  return p;
}

// The sheet copies a case and changes a field or two, so a variant keeps the rest of its source,
// such as the height.
struct Case {
  std::vector<core::Pane> panes;
  bool ready = true;
  std::optional<std::string> selected;  // a drawing id of pane 0
  int width = 320;
  int height = 420;
};

// Returns a live widget without a parent, not a picture, so its signals have to outlast this call.
QWidget* build(const Case& c) {
  const ChartData& d = m_chart_data();
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord frame;
  frame.width = app::theme::Length::px(c.width);
  frame.height = app::theme::Length::px(c.height);
  frame.background = app::theme::color(core::theme::ThemeToken::BgSurface);
  frame.set_border(1, app::theme::color(core::theme::ThemeToken::BorderSubtle));
  holder->set_layer(0, frame);
  // Repeats the size of the style on the widget itself, so the surrounding flow can't stretch or
  // squeeze the tab.
  holder->setFixedSize(c.width, c.height);
  // Declared outside the lambda so the signals made inside it can be passed to the tab afterwards.
  inspector::ObjectsTabInputs in;
  // The signals are created in the holder's scope, which ties them to the widget that shows them
  // and not to this function.
  holder->scope().run([&] {
    core::ChartWorkspace ws;
    ws.id = core::WorkspaceId("ws-objects");
    ws.panes = c.panes;
    in.workspace = reactive::create_signal(std::optional<core::ChartWorkspace>(ws));
    in.workspace_id = reactive::create_signal(std::optional<core::WorkspaceId>(ws.id));
    in.securities = reactive::create_signal(d.securities);
    in.holding_rows = reactive::create_signal(state::HoldingRows());
    state::DrawingSelection selection;
    // The selection is keyed by workspace id and pane index, so it must use the id set above. An
    // id from another pane would be looked up under pane 0.
    if (c.selected) selection[{ws.id, 0}] = {core::DrawingId(*c.selected)};
    in.selection = reactive::create_signal(selection);
  });
  holder->add(inspector::objects_tab_body(in, c.ready));
  return holder;
}

}  // namespace inspector_objects_parts
}  // namespace

void inspector_objects_sheet(toolkit::View& page) {
  using namespace inspector_objects_parts;
  using IK = core::IndicatorKind;
  const ChartData& d = m_chart_data();
  // Wraps around when there are fewer tickers than indexes used, and needs at least one.
  const auto t = [&](size_t i) { return d.tickers.at(i % d.tickers.size()); };
  auto* grid = flow(24, 24, app::theme::AlignItems::Start, true);

  Case loading;
  loading.ready = false;
  loading.height = 200;
  grid->add(captioned(QStringLiteral("loading: before the inspector has slid in"), build(loading)));

  Case empty;
  empty.panes = {pane({t(0)}, {}, {}), pane({t(1)}, {}, {})};
  empty.height = 200;
  grid->add(captioned(QStringLiteral("empty: panes without drawings or indicators"), build(empty)));

  // These two are named because the flags are set after construction; the locked one is used again
  // for the tooltip below.
  Drawing hidden = drawing(K::Rect, "d-rect");
  hidden.hidden = true;
  Drawing locked = drawing(K::Fib, "d-fib");
  locked.locked = true;
  // The first pane's drawings name no security, while "d-other" carries one: with four or more
  // tickers, t(3) isn't its pane's own symbol t(2).
  const std::vector<core::Pane> two = {
      pane({t(0), t(1)},
           {drawing(K::TrendLine, "d-trend"), drawing(K::Horizontal, "d-level"), hidden, locked},
           {IK::Sma, IK::Rsi}),
      pane({t(2)}, {drawing(K::Text, "d-text"), drawing(K::TrendLine, "d-other", t(3))},
           {IK::BollingerBands, IK::Macd}),
  };
  Case both;
  both.panes = two;
  both.height = 520;
  grid->add(captioned(QStringLiteral("two M panes: a hidden rectangle, a locked Fibonacci"), build(both)));

  Case selected = both;
  // Has to be a drawing of the first pane, as build files the selection under index 0.
  selected.selected = "d-level";
  grid->add(captioned(QStringLiteral("the horizontal line selected on the chart"), build(selected)));

  Case indicators_only;
  indicators_only.panes = {pane({t(4)}, {}, {IK::Ema, IK::Atr, IK::Obv})};
  indicators_only.height = 200;
  // The lambda runs at once, so the change is made before the tab is built from the case. Index 1
  // is the ATR, the second of the three.
  grid->add(captioned(QStringLiteral("indicators only, one hidden"), [&] {
    indicators_only.panes[0].indicators[1].style.visible = false;
    return build(indicators_only);
  }()));

  // Copied from the case without a selection, so the width is the one difference.
  Case narrow = both;
  narrow.width = 240;
  grid->add(captioned(QStringLiteral("a 240 px inspector"), build(narrow)));

  // The locked row's delete explains itself in its tooltip.
  auto* tip = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord ts;
  ts.row_gap = 4;
  // The same width as the default case, so the panel and the label below it line up.
  ts.width = app::theme::Length::px(320);
  tip->set_layer(0, ts);
  Case one;
  one.panes = {pane({t(0)}, {locked}, {})};
  one.height = 120;
  tip->add(build(one));
  // Added as an ordinary label under the panel, since nothing hovers over the button in a still
  // sheet. Its text is written here and not read from the row.
  tip->add(components::hint_tooltip_label("Unlock to delete"));
  grid->add(captioned(QStringLiteral("a locked drawing and its delete's tooltip"), tip));
  page.add(grid);
}

}  // namespace vek::app::ui::gallery
