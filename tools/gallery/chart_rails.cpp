/*
 * Builds the gallery sheet for the chart page's side rails and what belongs to them: expanded,
 * collapsed and floating rails, the colour and chart-type popovers, and shortcut tooltips.
 * rails_state() creates the page signals and a keymap by hand, without a window state, and the
 * item builders pass them on to the rail views. Pictures made from the same Rails value therefore
 * show the same tool, colour and layout. Actions that would change a workspace get empty
 * callbacks.
 */
#include <memory>
#include <optional>
#include <string>

#include "app/logic/kit/chart_shell/control_styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/shell/chart_type_menu.h"
#include "app/logic/pages/chart/shell/rails.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/chart/shell/rails_view.h"
#include "core/keymap/builtin.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace chart_rails_parts {

namespace cs = ui::chart_shell;
using app::theme::StyleRecord;
using core::theme::ThemeToken;

// Relies on the built-in default keymap being there and parsing, as both results are unwrapped
// directly.
app::components::KeymapSignal default_keymap() {
  return reactive::create_signal(std::make_shared<const core::keymap::Keymap>(
      core::keymap::parse_toml(*core::keymap::builtin_text("default")).value()));
}

// The popover's card as it opens: elevated, bordered, radius 6, padding 8.
toolkit::View* card(QWidget* content, double min_width) {
  auto* c = new toolkit::View(toolkit::Axis::Column);
  // The width is a minimum, so wider content can stretch the card. It is captured by value since
  // the closure stays with the view.
  toolkit::bind(c, [min_width] {
    StyleRecord s;
    s.min_width = app::theme::Length::px(min_width);
    s.background = app::theme::color(ThemeToken::BgElevated);
    s.set_border(1, app::theme::color(ThemeToken::BorderDefault));
    s.radius = 6;
    s.set_padding(8, 8);
    return s;
  });
  c->add(content);
  return c;
}

// One gap serves both directions. Aligning to the start keeps children at their own size, where
// stretching would pull a stub to the height of the rail beside it.
toolkit::View* row(double gap, app::theme::AlignItems align = app::theme::AlignItems::Start) {
  auto* r = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(r, [gap, align] {
    StyleRecord s;
    s.column_gap = gap;
    s.row_gap = gap;
    s.align_items = align;
    return s;
  });
  return r;
}

toolkit::View* column(double gap) {
  auto* c = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(c, [gap] {
    StyleRecord s;
    s.column_gap = gap;
    s.row_gap = gap;
    s.align_items = app::theme::AlignItems::Start;
    return s;
  });
  return c;
}

struct Rails {
  app::chart::ChartPageState page;
  app::components::KeymapSignal keymap;
};

// Creates the signals that the rails, popovers and tooltips here need. The rest of the page state
// stays default-constructed, so a view that reads another signal needs that one created here
// first.
Rails rails_state(uint8_t tool) {
  Rails r;
  r.page.active_tool = reactive::create_signal<uint8_t>(tool);
  r.page.drawing_color = reactive::create_signal(std::optional<std::string>("#F59E0B"));
  r.page.inspector_open = reactive::create_signal(true);
  r.page.inspector_tab = reactive::create_signal(state::InspectorTab::Events);
  r.page.config = reactive::create_signal(core::config::LayeredConfig{});
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-rails");
  ws.layout = core::LayoutPreset::TwoHorizontal;
  ws.panes.resize(2);
  r.page.workspace = reactive::create_signal(std::optional<core::ChartWorkspace>(ws));
  r.keymap = default_keymap();
  return r;
}

// Makes new widgets on each call, because a widget has one parent. That lets the expanded and the
// floating rail be built from one Rails value.
cs::Views drawing_items(const Rails& r) {
  cs::DrawingInputs in;
  in.active_tool = r.page.active_tool;
  in.drawing_color = r.page.drawing_color;
  in.keymap = r.keymap;
  return cs::drawing_toolbar(in);
}

cs::Views tool_items(const Rails& r) {
  cs::ToolsInputs in;
  in.page = r.page;
  in.set_layout = [](core::LayoutPreset) {};
  in.save = [] {};
  in.keymap = r.keymap;
  return cs::workspace_tools(in);
}

// A rail as the page shows it expanded: its items, a separator and the collapse button.
QWidget* expanded(const Rails& r, bool drawing) {
  cs::Views items = drawing ? drawing_items(r) : tool_items(r);
  // The separator and collapse button are added here and not by the item builders, so the floating
  // rails, which call those directly, come without them.
  items.push_back(cs::rail_separator());
  auto collapsed = reactive::create_signal(false);
  // The drawing rail's arrow points left and the tools rail's right; stub() uses the opposite
  // arrows for the collapsed rails.
  items.push_back(cs::rail_collapse_button(
      drawing ? "◂" : "▸", collapsed,
      drawing ? app::chart_shell::Rail::Drawings : app::chart_shell::Rail::Tools, nullptr));
  return cs::rail_group(items);
}

// The collapsed rail's stub: the active tool's glyph (or the tools' grid) and a caret.
QWidget* stub(const Rails& r, bool drawing) {
  auto* s = toolkit::box(toolkit::Axis::Row, app::chart_shell::stub_style);
  if (drawing) {
    // The glyph is read once without subscribing, so a stub keeps the tool it was built with.
    // Showing another tool takes another Rails value, as with rails_state(8) below.
    s->add(toolkit::label(app::chart_shell::stub_glyph(r.page.active_tool.get_untracked()),
                          app::theme::body_secondary_style));
    s->add(toolkit::label("▸", app::theme::caption_tertiary_style));
  } else {
    s->add(toolkit::label("⊞", app::theme::body_secondary_style));
    s->add(toolkit::label("◂", app::theme::caption_tertiary_style));
  }
  return s;
}

// Looks the action up in the keymap as it is now and puts the result into the text; a later change
// of the keymap does not reach the label.
toolkit::TextLabel* plain_tip(const Rails& r, std::string_view name,
                              const core::keymap::KeymapAction& action) {
  return ui::components::plain_tooltip_label(
      app::drawing_toolbar::shortcut_tooltip_text(name, action, *r.keymap.get_untracked()));
}

}  // namespace chart_rails_parts
}  // namespace

void chart_rails_sheet(toolkit::View& page) {
  using namespace chart_rails_parts;
  namespace dt = app::drawing_toolbar;
  namespace ctm = app::chart_type_menu;
  // Tool 6 is Fibonacci; tool 8, further down, is Measurement.
  const Rails fib = rails_state(6);

  auto* rails_section = section(QStringLiteral("Rails"));
  auto* rails = flow(28, 16, app::theme::AlignItems::Start);
  rails_section->add(rails);
  rails->add(captioned(QStringLiteral("drawing rail, Fibonacci active"), expanded(fib, true)));
  rails->add(captioned(QStringLiteral("tools rail, Events open, two side by side"), expanded(fib, false)));

  auto* stubs = column(12);
  stubs->add(captioned(QStringLiteral("collapsed drawing rail"), stub(fib, true)));
  stubs->add(captioned(QStringLiteral("collapsed tools rail"), stub(fib, false)));
  const Rails measure = rails_state(8);
  stubs->add(captioned(QStringLiteral("collapsed, Measurement"), stub(measure, true)));
  rails->add(stubs);

  // A narrow page: the tools stub floats its rail to its left, below it.
  auto* floating = row(4);
  // Child order places the rail: here the card comes first in a row, while the drawing variant
  // puts the stub first in a column, so its rail hangs under it.
  floating->add(card(cs::rail_group(tool_items(fib)), 44));
  floating->add(stub(fib, false));
  rails->add(captioned(QStringLiteral("narrow page: the tools rail floating left of its stub"), floating));
  auto* floating_drawing = column(4);
  floating_drawing->add(stub(fib, true));
  floating_drawing->add(card(cs::rail_group(drawing_items(fib)), 44));
  rails->add(
      captioned(QStringLiteral("narrow page: the drawing rail floating below its stub"), floating_drawing));
  page.add(rails_section);

  auto* popovers_section = section(QStringLiteral("Colour list, chart-type menu and baseline anchor page"));
  auto* popovers = flow(28, 16, app::theme::AlignItems::Start);
  popovers_section->add(popovers);
  // Takes the same colour signal as the drawing rail, so the list and the rail agree on the
  // current colour.
  popovers->add(captioned(QStringLiteral("colour list (120 px popover)"),
                          card(cs::color_swatch_list(fib.page.drawing_color, nullptr, [] {}), 120)));

  auto current = reactive::create_signal(core::ChartType{});
  // Written as size_t{2} so that the signal holds a size_t; a plain 2 would make it an int signal.
  // The next menu differs in this count and in the current type.
  auto two = reactive::create_signal(size_t{2});
  popovers->add(
      captioned(QStringLiteral("chart-type menu, a two-subject pane"),
                card(cs::chart_type_menu([](const core::ChartType&) {}, current, two, [] {}), 180)));
  auto candles = reactive::create_signal(core::ChartType{core::ChartType::Kind::Candlestick});
  auto one = reactive::create_signal(size_t{1});
  popovers->add(
      captioned(QStringLiteral("chart-type menu, one subject on Candles"),
                card(cs::chart_type_menu([](const core::ChartType&) {}, candles, one, [] {}), 180)));
  // True opens the panels on the anchor page. Both share the signal, so a change made through one
  // would reach the other; they differ in the editor that starts open.
  auto anchor_page = reactive::create_signal(true);
  popovers->add(captioned(
      QStringLiteral("baseline anchor page, the date editor open"),
      card(cs::baseline_anchor_panel([](const core::ChartType&) {}, [] {}, anchor_page, ctm::kDateEditor),
           180)));
  popovers->add(captioned(
      QStringLiteral("baseline anchor page, the value editor open"),
      card(cs::baseline_anchor_panel([](const core::ChartType&) {}, [] {}, anchor_page, ctm::kValueEditor),
           180)));

  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-button");
  ws.panes.resize(1);
  ws.panes[0].chart_type = ctm::baseline({core::BaselineAnchor::Kind::FirstBar, {}, {}});
  // The signal holds a copy, so ws must be complete by now; later changes to it would not be seen.
  auto workspace = reactive::create_signal(std::optional<core::ChartWorkspace>(ws));
  auto selection = reactive::create_signal(state::single_pane(0));
  auto* buttons = column(8);
  buttons->add(cs::chart_type_button(
      workspace, selection, [](const core::ChartType&) {}, fib.keymap));
  // An empty optional stands for no workspace, while the selection still names pane 0.
  buttons->add(cs::chart_type_button(
      reactive::create_signal(std::optional<core::ChartWorkspace>()), selection,
      [](const core::ChartType&) {}, fib.keymap));
  popovers->add(captioned(QStringLiteral("chart-type buttons: Baseline, no workspace"), buttons));
  page.add(popovers_section);

  auto* tips_section = section(QStringLiteral("Tooltips"));
  auto* tips = flow(28, 16, app::theme::AlignItems::Start);
  tips_section->add(tips);
  auto* tip_column = column(8);
  using core::keymap::KeymapAction;
  // The numbers are tool numbers, as in rails_state(): 1 is the trend line and 0 the cursor.
  tip_column->add(plain_tip(fib, "Trend line", dt::tool_action(1)));
  tip_column->add(plain_tip(fib, "Cursor", dt::tool_action(0)));
  tip_column->add(
      plain_tip(fib, "Delete selected", KeymapAction::plain(KeymapAction::Kind::ChartDeleteSelectedDrawing)));
  tip_column->add(plain_tip(fib, "Events", KeymapAction::plain(KeymapAction::Kind::ChartOpenEvents)));
  tip_column->add(ui::components::plain_tooltip_label(ctm::button_tooltip(*fib.keymap.get_untracked())));
  tip_column->add(ui::components::plain_tooltip_label("Expand drawing tools"));
  tip_column->add(toolkit::label("Two panes side by side", app::chart_shell::tooltip_label_style));
  tip_column->add(toolkit::label("Save workspace", app::chart_shell::tooltip_label_style));
  tips->add(captioned(QStringLiteral("shortcut, plain and text tooltips"), tip_column));
  auto* bare = column(8);
  // A default-constructed keymap has no bindings, so the calls used above for the trend line and
  // the chart-type button now give text without a shortcut.
  const core::keymap::Keymap none;
  bare->add(
      ui::components::plain_tooltip_label(dt::shortcut_tooltip_text("Trend line", dt::tool_action(1), none)));
  bare->add(ui::components::plain_tooltip_label(ctm::button_tooltip(none)));
  tips->add(captioned(QStringLiteral("with the bindings removed"), bare));
  page.add(tips_section);
}

}  // namespace vek::app::ui::gallery
