// The overview's widget cards on the seeded M portfolio: every kind at each size it allows
// with normal headers, each kind once with customizing headers, the cards that explain an
// unknown kind, an unknown metric, a risk card with no statistic it knows and an activity
// card that keeps no row, and a strip of cards with amounts hidden.
#include <QCoreApplication>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/overview_grid/renderer_view.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace widget_cards_sheet {

using data::config::WidgetPref;
using data::config::WidgetSize;
namespace logic = app::overview_grid;

// Grid measures in pixels. The widest row is 4 * 290 + 3 * 12 = 1196, and the extra 40 in the
// sheet width is the 20 of padding that page_column() puts on either side. Changing that padding
// means changing the 40 as well.
constexpr int kColumn = 290;
constexpr int kGap = 12;
constexpr int kSheetWidth = 4 * kColumn + 3 * kGap + 40;

// Turns a size into pixels. A card that spans columns also covers the gaps between them: M and L
// are 2 * 290 + 12 = 592 wide, XL is 1196, and the remaining sizes take one column of 290. Height
// works the same way on rows of 88, so two rows give 2 * 88 + 12 = 188.
QSize card_size(WidgetSize size) {
  const int cols = size == WidgetSize::XL ? 4 : (size == WidgetSize::M || size == WidgetSize::L) ? 2 : 1;
  const int rows = static_cast<int>(logic::body_rows(size));
  return {cols * kColumn + (cols - 1) * kGap, rows * 88 + (rows - 1) * kGap};
}

// A card in the grid's surface at its size, captioned with its kind and size.
QWidget* framed(const logic::OverviewCtx& ctx, WidgetPref pref, bool customizing, const QString& caption) {
  // The frame's style binding and the rendered widget are made in whichever reactive scope is
  // current, so callers build cards inside scope.run() and dispose that scope when done.
  auto* frame = new toolkit::View(toolkit::Axis::Column);
  const QSize size = card_size(pref.size);
  toolkit::bind(frame, [size] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(size.width());
    s.height = app::theme::Length::px(size.height());
    s.background = app::theme::color(core::theme::ThemeToken::BgSurface);
    s.set_border(1, app::theme::color(core::theme::ThemeToken::BorderSubtle));
    s.radius = 10;
    return s;
  });
  // The size is fixed on the widget as well as in the style, so the layout around it can't stretch
  // or squeeze the card.
  frame->setFixedSize(size);
  // pref is a by-value parameter, so forcing it visible doesn't touch the caller's copy.
  pref.visible = true;
  frame->add(overview_grid::render_widget(ctx, pref, customizing));
  return captioned(caption, frame);
}

// Builds a card preference for the sheet. An empty options map means "use the catalog's defaults
// for this kind", so a card with truly no options can't be asked for through this function.
WidgetPref widget(const std::string& id, const std::string& kind, WidgetSize size,
                  std::map<std::string, core::json::Value> options = {}) {
  WidgetPref w;
  w.id = id;
  w.kind = kind;
  w.size = size;
  w.options = options.empty() ? catalog::default_card_options(kind) : std::move(options);
  return w;
}

QString caption_of(const WidgetPref& w) {
  return QString::fromStdString(w.kind + " · " + std::string(logic::size_label(w.size)));
}

// The root column of a sheet. It has no parent, so whoever calls it must delete it.
toolkit::View* page_column(int width) {
  auto* page = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(page, [width] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(width);
    s.row_gap = 22;
    s.set_padding(20, 20);
    s.background = app::theme::color(core::theme::ThemeToken::BgPrimary);
    return s;
  });
  return page;
}

// Cards side by side in rows no wider than the grid, in order.
class Rows {
 public:
  // Keeps a plain pointer to the column and owns nothing; the column has to outlive the calls to
  // add().
  explicit Rows(toolkit::View* into) : into_(into) {}
  void add(QWidget* card, int width) {
    // used_ already counts the gap after each card, so the test needs only the next card's width.
    // Two M cards give 604 + 592 = 1196 and still fit; a third starts a new row. Four cards of 290
    // reach 3 * 302 + 290 = 1196 and also share one row.
    if (!row_ || used_ + width > 4 * kColumn + 3 * kGap) {
      row_ = new toolkit::View(toolkit::Axis::Row);
      app::theme::StyleRecord s;
      s.column_gap = kGap;
      s.align_items = app::theme::AlignItems::Start;
      row_->set_layer(0, s);
      into_->add(row_);
      // The new row starts empty, and the card that caused it is added right below, even if it
      // were wider than the limit.
      used_ = 0;
    }
    row_->add(card);
    used_ += width + kGap;
  }

 private:
  toolkit::View* into_;
  toolkit::View* row_ = nullptr;
  int used_ = 0;
};

toolkit::View* stack() {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord s;
  s.row_gap = 14;
  col->set_layer(0, s);
  return col;
}

// Lets posted layouts land and the derived bodies' answers come back from the workers.
void settle_derived() {
  // Several passes are made because handling one event can post another. They come before the wait
  // so that derived work has a chance to start; otherwise the count could read zero too early.
  for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
  (void)QTest::qWaitFor([] { return app::performance::derivations_in_flight() == 0; }, 10000);
  // A zero count says the workers are done, not that the widgets show the results, so these passes
  // deliver them. The result of the wait is dropped: after ten seconds the sheet is grabbed as it
  // stands.
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// Shows a sheet at the fixed width and returns its picture. The widget stays visible and still
// belongs to the caller.
QImage grab_laid_out(QWidget* w) {
  w->setFixedWidth(kSheetWidth);
  w->adjustSize();
  w->show();
  settle_derived();
  // The height is taken a second time because derived bodies may have changed what the layout asks
  // for since adjustSize(). The resize posts new layout work, hence the second settling before the
  // grab.
  w->resize(kSheetWidth, w->sizeHint().height());
  settle_derived();
  return w->grab().toImage();
}

// Runs a seeded app window and builds two separate sheets against its state inside the callback.
// The images are declared outside and filled by reference, so they survive the teardown and can be
// stacked at the end.
QImage shoot(const std::string& theme) {
  QImage main_part, hidden_part;
  real_window(
      testing::Seed::M, app::state::View::Overview, QSize(1280, 820), theme, [&](testing::Running& app) {
        const state::AppState& s = app.state();
        // One child scope holds the context, its effects and the bindings of both sheets, so a
        // single dispose() ends them together.
        reactive::Scope scope = reactive::Scope::root().child();
        logic::OverviewCtx ctx = scope.run([&] {
          logic::OverviewCtx c = logic::make_overview_ctx(s);
          logic::page_stats_effect(c, c.widget_data);
          return c;
        });
        int n = 0;
        // One counter serves both sheets, so card ids run g1, g2 and so on without a repeat.
        const auto id = [&n] { return "g" + std::to_string(++n); };

        // Each card goes in the next row with room for it.
        const auto place = [&](Rows& rows, WidgetPref w, bool customizing, const QString& caption) {
          // The width is read in its own statement because w is moved from in the next one, where
          // the order of evaluating arguments is not fixed.
          const int width = card_size(w.size).width();
          rows.add(framed(ctx, std::move(w), customizing, caption), width);
        };
        auto* page = scope.run([&] { return page_column(kSheetWidth); });
        scope.run([&] {
          auto* every = section(QStringLiteral("Every kind at each size it allows"));
          auto* cards = stack();
          Rows every_rows(cards);
          for (const catalog::CardSpec& card : catalog::cards())
            for (WidgetSize size : card.sizes) {
              WidgetPref w = widget(id(), std::string(card.id), size);
              place(every_rows, w, false, caption_of(w));
            }
          every->add(cards);
          page->add(every);

          auto* custom = section(QStringLiteral("Customizing headers"));
          auto* custom_cards = stack();
          Rows custom_rows(custom_cards);
          for (const catalog::CardSpec& card : catalog::cards()) {
            // front() requires that each catalog entry lists at least one size.
            WidgetPref w = widget(id(), std::string(card.id), card.sizes.front());
            place(custom_rows, w, true, caption_of(w));
          }
          custom->add(custom_cards);
          page->add(custom);

          auto* odd = section(QStringLiteral("Unknown kind, unknown metric, no stats, no transactions"));
          auto* edge = stack();
          Rows edge_rows(edge);
          // The options in this group are not empty, so widget() passes them through as given and
          // the catalog's defaults don't replace the odd values.
          place(edge_rows, widget(id(), "sparkles", WidgetSize::S, {{"x", logic::ops::text_value("y")}}),
                false, QStringLiteral("kind \"sparkles\""));
          place(edge_rows,
                widget(id(), "metric", WidgetSize::S, {{"metric", logic::ops::text_value("moon_phase")}}),
                false, QStringLiteral("metric \"moon_phase\""));
          place(edge_rows,
                widget(id(), "risk", WidgetSize::S, {{"stats", logic::ops::list_value({"var_95"})}}), false,
                QStringLiteral("risk stats [\"var_95\"]"));
          place(edge_rows,
                widget(id(), "activity", WidgetSize::S, {{"types", logic::ops::list_value({"Buy"})}}), false,
                QStringLiteral("activity types [\"Buy\"]"));
          odd->add(edge);
          page->add(odd);
        });
        main_part = grab_laid_out(page);

        // Set only after the first grab, since the first sheet is still alive and bound to the
        // same state.
        s.prefs.hide_amounts.set(true);
        auto* strip = scope.run([&] {
          auto* hidden = page_column(kSheetWidth);
          auto* sec = section(QStringLiteral("Amounts hidden"));
          auto* hidden_cards = stack();
          Rows hidden_rows(hidden_cards);
          for (const char* metric : {"cash", "day_change", "holdings", "total_gl"}) {
            WidgetPref w =
                widget(id(), "metric", WidgetSize::S, {{"metric", logic::ops::text_value(metric)}});
            place(hidden_rows, w, false, QString::fromLatin1(metric));
          }
          WidgetPref perf = widget(id(), "performance", WidgetSize::L);
          place(hidden_rows, perf, false, caption_of(perf));
          WidgetPref risk = widget(id(), "risk", WidgetSize::M);
          place(hidden_rows, risk, false, caption_of(risk));
          sec->add(hidden_cards);
          hidden->add(sec);
          return hidden;
        });
        hidden_part = grab_laid_out(strip);
        // The preference is put back before teardown, so nothing that runs later in this app sees
        // amounts hidden.
        s.prefs.hide_amounts.set(false);
        // The widgets go first and the scope last, so no view is left reading a signal that has
        // been disposed.
        delete page;
        delete strip;
        scope.dispose();
      });
  return stacked_parts(main_part, hidden_part);
}

}  // namespace widget_cards_sheet
}  // namespace

// The requested size is ignored: the sheet has its own width and takes its height from its
// content.
QImage widget_cards_shot(QSize, const std::string& theme) { return widget_cards_sheet::shoot(theme); }

// Lets the other card sheets use the same frame and caption. Call it inside a reactive scope that
// outlives the returned widget.
QWidget* overview_card(const app::overview_grid::OverviewCtx& ctx, data::config::WidgetPref pref,
                       bool customizing, const QString& caption) {
  return widget_cards_sheet::framed(ctx, std::move(pref), customizing, caption);
}

// Gives other sheets the same settle, measure and grab sequence, so their derived bodies are
// waited for too.
QImage grab_overview_sheet(QWidget* page) { return widget_cards_sheet::grab_laid_out(page); }

}  // namespace vek::app::ui::gallery
