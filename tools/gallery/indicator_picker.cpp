// The chart inspector's Indicators tab on fixtures: no indicators, three active with one
// open showing a refused value, a refused duplicate highlighted, a two-symbol pane, the
// filter "vol", a rolling correlation with M tickers, a narrow inspector; and the SMA and
// MACD documentation cards.

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/chart/inspector/indicator_docs_view.h"
#include "app/ui/pages/chart/inspector/indicator_picker_view.h"
#include "tools/gallery/chart_data.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace indicator_picker_parts {

namespace ins = app::inspector;
using core::IndicatorKind;
using Indicators = std::vector<core::IndicatorInstance>;

// Holds the refused add's highlight for the picture.
class HeldScheduler final : public app::animation::Scheduler {
 public:
  // Drops the callback without storing or running it, so nothing the picker defers through this
  // scheduler ever happens. A timed removal of the highlight therefore can't fire between the
  // click and the grab.
  void schedule_once(std::chrono::milliseconds, std::function<void()>) override {}
};

// Uses the kind's numeric value as the index into the catalog, so the catalog has to list its
// entries in the order of the enum. An entry out of place would give an indicator the default
// target of another kind.
core::IndicatorInstance with(IndicatorKind kind) {
  return ins::default_indicator(kind, ins::indicator_catalog()[static_cast<size_t>(kind)].default_target);
}

// The sheet fills this by position, as in {three, false, {}, 320, act}, so moving a member changes
// what those calls mean. Members left out keep their defaults: panel({}) is an empty single-symbol
// pane 320 wide with no action.
struct Panel {
  Indicators indicators;
  bool multi = false;
  std::vector<std::string> companions;
  double width = 320;
  // Runs once on the picker after its first layout; left empty, the panel is pictured as built.
  std::function<void(QWidget*)> act;
};

// Calls the view's click handler directly, with no mouse event and no need of a position. A name
// that finds no view does nothing, and the picture then shows the panel untouched.
void click(QWidget* root, const QString& name) {
  if (auto* v = root->findChild<toolkit::View*>(name)) v->dispatch_click();
}

void type_into(QWidget* root, const QString& name, const QString& text, bool enter) {
  auto* field = root->findChild<components::TextInput*>(name);
  if (!field) return;
  field->editor()->setText(text);
  // QLineEdit emits textEdited for a user's typing but not for setText, so it is emitted by hand
  // for listeners that wait for an edit.
  Q_EMIT field->editor()->textEdited(text);
  if (!enter) return;
  // sendEvent delivers at once and doesn't take ownership, so the event can live on the stack. It
  // goes straight to the editor, whichever widget has the focus.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(field->editor(), &press);
}

// Returns a label holding a picture, not the live picker. The label has no parent yet, so the
// caller has to put it into a layout that takes it over.
QWidget* panel(const Panel& p) {
  ui::inspector::PickerArgs args;
  args.inspector_open = reactive::create_signal(false);
  args.pane_indicators = reactive::create_signal(p.indicators);
  args.multi_symbol_pane = reactive::create_signal(p.multi);
  args.documentation_kind = reactive::create_signal(state::kNoDocumentation);
  args.companion_labels = reactive::create_signal(p.companions);
  args.benchmark_symbol = reactive::create_signal(std::string("SPY"));
  args.scheduler = std::make_shared<HeldScheduler>();
  auto* frame = toolkit::box(toolkit::Axis::Column, [w = p.width] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(w);
    s.height = app::theme::Length::px(640);
    s.background = app::theme::color(core::theme::ThemeToken::BgSurface);
    s.set_border(1, app::theme::color(core::theme::ThemeToken::BorderDefault));
    return s;
  });
  QWidget* picker = ui::inspector::indicator_picker(args);
  frame->add(picker);
  // Acted on while shown, as a person would, and pictured once the rebuilt rows settle.
  frame->setAttribute(Qt::WA_DontShowOnScreen);
  frame->show();
  // Handles the events the show has queued before the action looks widgets up by name.
  QApplication::processEvents();
  if (p.act) p.act(picker);
  // Comes after the action, because a click or an edit can change the rows and with them the
  // layout.
  settle_geometry(*frame);
  const QPixmap picture = frame->grab();
  // The pixmap keeps its own pixels, so the frame can go once it has been grabbed, but not before.
  delete frame;
  auto* shown = new QLabel;
  shown->setPixmap(picture);
  // A pixmap's size counts device pixels. At a ratio of 2, a frame 320 wide gives a picture 640
  // wide, and the division brings the label back to 320.
  shown->setFixedSize(picture.size() / picture.devicePixelRatio());
  return shown;
}

// Unlike the panels, the card stays a live widget in the sheet. The kind travels as a uint8_t in
// the signal.
QWidget* docs(IndicatorKind kind) {
  return ui::inspector::indicator_docs_panel(reactive::create_signal(static_cast<uint8_t>(kind)));
}

}  // namespace indicator_picker_parts
}  // namespace

void indicator_picker_sheet(toolkit::View& page) {
  using namespace indicator_picker_parts;
  const ChartData& data = m_chart_data();
  // Wraps around a short list: with three tickers, index 3 gives the first again. The list must
  // hold at least one, since the index is taken modulo its size.
  const auto ticker = [&](size_t i) { return data.tickers.at(i % data.tickers.size()); };

  auto* pickers = section(QStringLiteral("Indicators tab"));
  auto* row = flow(28, 16, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("no indicators"), panel({})));
  core::IndicatorInstance hidden = with(IndicatorKind::Rsi);
  hidden.style.visible = false;
  // The order matters to the clicks below, which name a row by its position from 0: SMA is 0, MACD
  // 1 and the hidden RSI 2.
  const Indicators three{with(IndicatorKind::Sma), with(IndicatorKind::Macd), hidden};
  row->add(captioned(QStringLiteral("three active, MACD open with a refused value"),
                     panel({three, false, {}, 320, [](QWidget* w) {
                              click(w, QStringLiteral("indicator-gear-1"));
                              // Return is sent as well, so the value is submitted and not just
                              // typed.
                              type_into(w, QStringLiteral("indicator-field-fast"), QStringLiteral("1"), true);
                            }})));
  row->add(captioned(
      QStringLiteral("SMA added again: its row highlighted"),
      panel({three, false, {}, 320, [](QWidget* w) { click(w, QStringLiteral("catalog-row-SMA")); }})));
  row->add(captioned(QStringLiteral("a two-symbol pane: the notice, the catalog dimmed"),
                     panel({{with(IndicatorKind::Ema)}, true, {ticker(1)}, 320, {}})));
  row->add(captioned(QStringLiteral("filter \"vol\""),
                     panel({{}, false, {}, 320, [](QWidget* w) {
                              type_into(w, QStringLiteral("indicator-filter"), QStringLiteral("vol"), false);
                            }})));
  // The sole indicator in its pane, so its gear is number 0.
  core::IndicatorInstance corr = with(IndicatorKind::RollingCorrelation);
  row->add(captioned(QStringLiteral("rolling correlation, companions from M tickers"),
                     panel({{corr}, true, {ticker(1), ticker(2), ticker(3)}, 320, [](QWidget* w) {
                              click(w, QStringLiteral("indicator-gear-0"));
                            }})));
  row->add(captioned(QStringLiteral("narrow inspector (240 px), filter \"zzz\""),
                     panel({three, false, {}, 240, [](QWidget* w) {
                              type_into(w, QStringLiteral("indicator-filter"), QStringLiteral("zzz"), false);
                            }})));
  pickers->add(row);
  page.add(pickers);

  auto* cards = section(QStringLiteral("Documentation"));
  auto* card_row = flow(28, 16, app::theme::AlignItems::Start);
  card_row->add(captioned(QStringLiteral("SMA"), docs(IndicatorKind::Sma)));
  card_row->add(captioned(QStringLiteral("MACD"), docs(IndicatorKind::Macd)));
  cards->add(card_row);
  page.add(cards);
}

}  // namespace vek::app::ui::gallery
