/*
 * Builds the drawer's price headline, its price history chart and its 52-week range bar. The
 * headline host owns the animations and passes their values and targets to a row that is rebuilt
 * from a key taken from the holding. The chart and its note line are fed by signals that a
 * refresh, started in the same scope, is given to write. The range bar is built from fixed values,
 * and only its fill follows a signal, the measured track width.
 */
#include "app/ui/pages/security/drawer_price_view.h"

#include <cmath>
#include <memory>
#include <string>

#include "app/logic/kit/security/styles.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/kit/security/pill_label_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/security/drawer_sections_view.h"
#include "app/ui/pages/security/price_chart_view.h"
#include "core/money_fmt.h"

namespace vek::app::ui::security {

namespace {
using app::theme::StyleRecord;
using ui::toolkit::Axis;
using ui::toolkit::View;

StyleRecord column_style(double gap) {
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.row_gap = gap;
  return s;
}

StyleRecord label_row_style() {
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.align_items = app::theme::AlignItems::Center;
  return s;
}

// Lets the caller take just the currency out of the holding; no holding gives no currency.
std::optional<core::Currency> price_currency(const app::security::DrawerHolding& h) {
  return h ? std::optional<core::Currency>(h->currency) : std::nullopt;
}
}  // namespace

QWidget* price_headline(const app::security::HeadlineKey& key, const HeadlineInputs& in) {
  // Any presence other than 1 shows the dash, with no pill and no change.
  if (key.presence != 1) {
    auto* dash = ui::toolkit::label("\u2014", app::security::headline_placeholder_style);
    dash->setObjectName(QStringLiteral("drawer-price-placeholder"));
    return dash;
  }
  View* row = ui::toolkit::box(Axis::Row, app::security::headline_row_style);
  auto* price = ui::toolkit::label("", app::security::drawer_price_style);
  price->setObjectName(QStringLiteral("drawer-price"));
  ui::toolkit::bind_text(price, [in] {
    (void)in.price_target.get();  // at rest the reader follows nothing
    // The number comes from the animation, and the holding only decides how it is written. The
    // holding is read tracked, so a new one rewrites the text as well.
    const core::Decimal price = app::animation::amount_value(*in.price);
    return in.holding.with(
        [&](const app::security::DrawerHolding& h) { return app::security::drawer_money_text(h, price); });
  });
  row->add(price);
  // The pill is chosen once; the host rebuilds the headline on every change of
  // the holding.
  const std::optional<core::Currency> currency = in.holding.with_untracked(price_currency);
  // The dereference inside relies on this test answering false when there is no currency.
  if (app::security::shows_currency_pill(currency, in.display_currency.get_untracked())) {
    View* pill = ui::toolkit::box(Axis::Row, app::security::left_inset_style);
    pill->add(pill_label(*currency));
    row->add(pill);
  }
  if (key.change_available) {
    // The style follows the target while the text follows the moving value. On a move from -1 to 2
    // the pill is styled for 2 from the start, even as the text is still below zero.
    auto* change =
        ui::toolkit::label("", [in] { return app::security::change_pill_style(in.change_target.get()); });
    change->setObjectName(QStringLiteral("drawer-change"));
    ui::toolkit::bind_text(change, [in] {
      (void)in.change_target.get();
      return app::security::drawer_percent_text(app::animation::amount_value(*in.change));
    });
    row->add(change);
  }
  row->add(ui::toolkit::grow_spacer());
  return row;
}

ui::toolkit::View* price_headline_host(reactive::Signal<app::security::DrawerHolding> holding,
                                       reactive::Signal<core::Currency> display_currency) {
  app::security::HeadlineAnimations anim;
  auto* host = new ui::toolkit::View(ui::toolkit::Axis::Row);
  host->setObjectName(QStringLiteral("drawer-price-headline"));
  // The animations belong to the host's scope and not to the row's, so they carry on when the row
  // is rebuilt. The scope runs the function at once, which is why the values are ready for the
  // lines below.
  host->scope().run([&] { anim = app::security::install_headline_animations(holding); });
  // The flash is styled on the host for the same reason: replacing the row does not cut it short.
  ui::toolkit::bind(host, [flash = anim.flash] { return app::security::headline_host_style(*flash); });
  const HeadlineInputs in{anim.price,         anim.change, anim.price_target,
                          anim.change_target, holding,     display_currency};
  host->add(section_host<app::security::HeadlineKey>(
      [holding] { return holding.with(app::security::headline_key); },
      [in](const app::security::HeadlineKey& key) { return price_headline(key, in); }));
  return host;
}

ui::toolkit::View* drawer_price_chart(reactive::Signal<app::security::DrawerHolding> holding,
                                      reactive::Signal<app::security::PriceChartRange> range,
                                      reactive::Signal<uint8_t> network_state) {
  View* box = ui::toolkit::box(Axis::Column, app::security::price_history_chart_style);
  box->setObjectName(QStringLiteral("drawer-price-chart"));
  // Both handles start unbound and are assigned inside the scope below. That has to happen before
  // the refresh, the chart and the note line take their copies.
  app::security::SpecSignal spec;
  app::security::NoteSignal note;
  box->scope().run([&] {
    // Starts as the text for no price history, so the chart has something to draw until the
    // refresh writes a spec.
    spec = reactive::create_signal(std::make_shared<const app::charts::ChartSpec>(
        app::security::text_spec(app::security::kNoPriceHistory)));
    note = reactive::create_signal<std::optional<std::string>>(std::nullopt);
    // Runs in the box's scope, so the refresh ends together with the chart it feeds.
    app::security::drawer_price_history_refresh(network_state, holding, spec, range, note);
  });
  ui::charts::ChartAreaSignals signals;
  signals.instant_first_data = true;
  auto* chart = new ui::charts::ChartArea(spec, signals);
  chart->setObjectName(QStringLiteral("drawer-price-chart-area"));
  chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  box->add(chart);
  box->add(split_note_line(note));
  return box;
}

QWidget* week52_range_bar(const std::optional<app::security::Week52Key>& range) {
  // Without a range there is no widget at all, so the caller has to expect null.
  if (!range) return nullptr;
  const double fraction = app::security::week52_fraction(range->low, range->high, range->last);
  View* column = ui::toolkit::box(Axis::Column, [] { return column_style(4); });
  column->setObjectName(QStringLiteral("drawer-52-week"));
  View* track = ui::toolkit::box(Axis::Row, app::security::week52_track_style);
  // The fill's share of the track is laid out in pixels from the track's
  // measured width.
  reactive::Signal<double> width;
  // Starts at 0, so the fill has no width until the track has been measured. The signal lives as
  // long as the track's scope.
  track->scope().run([&] { width = reactive::create_signal(0.0); });
  track->add(ui::toolkit::box(Axis::Row, [fraction, width] {
    app::theme::StyleRecord s = app::security::week52_fill_style(fraction);
    // Whole pixels: a fraction of 0.75 on a track 201 px wide gives 150.75, laid out as 151.
    s.width = app::theme::Length::px(std::round(fraction * width.get()));
    s.height = app::theme::Length::percent(100);
    return s;
  }));
  track->add(ui::toolkit::grow_spacer());
  // Changes of half a pixel or less are dropped, so 200 to 200.4 writes nothing and 200 to 201
  // does. This keeps tiny layout differences from restyling the fill, which could itself cause
  // another layout. The alive check covers a width report that arrives after the scope has ended.
  ui::toolkit::watch_width(track, [width](double w) {
    if (width.is_alive() && std::abs(width.get_untracked() - w) > 0.5) width.set(w);
  });
  column->add(track);
  View* labels = ui::toolkit::box(Axis::Row, label_row_style);
  labels->add(ui::toolkit::label(core::money_fmt::format_price(range->low, range->currency),
                                 app::security::caption_label_secondary_style));
  // This spacer and the one after the caption take up the free width, which puts the low at the
  // left edge, the high at the right and the caption between them.
  labels->add(ui::toolkit::grow_spacer());
  labels->add(ui::toolkit::label("52-wk range", app::security::caption_label_secondary_style));
  labels->add(ui::toolkit::grow_spacer());
  labels->add(ui::toolkit::label(core::money_fmt::format_price(range->high, range->currency),
                                 app::security::caption_label_secondary_style));
  column->add(labels);
  return column;
}

}  // namespace vek::app::ui::security
