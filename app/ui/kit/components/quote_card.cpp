#include "app/ui/kit/components/quote_card.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <string>

#include "app/logic/kit/components/icons.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/width_watch.h"

namespace vek::app::ui::components {

namespace {
namespace lc = app::components;

// Keeps a measured width in the signal, past half a pixel. A box's margin lies inside its
// laid-out width here, and the caption's rule counts the margins apart: they are taken off.
// The labels never shrink, but the layout squeezes a row too narrow for them: a label
// counts its natural width.
void measure_into(toolkit::View* view, reactive::Signal<double> width, bool positive_only, bool label) {
  toolkit::watch_width(view, [view, width, positive_only, label](double w) {
    if (!width.is_alive()) return;
    if (label && w > 0) w = std::max(w, static_cast<double>(view->sizeHint().width()));
    const auto& m = view->effective_style().margin;
    const double inner = w > 0 ? std::max(w - m.left.value_or(0) - m.right.value_or(0), 0.0) : w;
    if (auto next = lc::quote_width_update(width.get_untracked(), inner, positive_only)) width.set(*next);
  });
}

// The one-line width of `text` in the font a style sets, at `size` pixels (as a label rounds it).
double text_width(const app::theme::StyleRecord& s, double size, const std::string& text) {
  QFont f = QApplication::font();
  if (s.font_family) f.setFamilies({QString::fromStdString(*s.font_family)});
  if (s.font_weight) f.setWeight(static_cast<QFont::Weight>(*s.font_weight));
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  return QFontMetricsF(f).horizontalAdvance(QString::fromStdString(text));
}

// One of the two arrows, shown while the flag matches it; placed in the row first, so the
// row's layout does not show it again.
void add_arrow(toolkit::View* row, reactive::Signal<bool> up, reactive::Signal<std::string> change,
               bool shows_up) {
  auto* icon = new toolkit::SvgIcon(QByteArray::fromStdString(std::string(lc::trend_arrow_svg(shows_up))));
  toolkit::bind(icon, [shows_up] { return lc::quote_arrow_style(shows_up); });
  row->add(icon);
  toolkit::show_when(
      icon, [up, change, shows_up] { return up.get() == shows_up && !lc::quote_change_flat(change.get()); });
}
}  // namespace

toolkit::View* quote_card(reactive::Signal<bool> dismiss, reactive::Signal<std::string> change,
                          reactive::Signal<bool> up, reactive::Signal<std::string> price,
                          reactive::Signal<std::vector<app::components::QuotePoint>> points) {
  auto* card = toolkit::box(toolkit::Axis::Column, [] { return lc::quote_card_style(); });
  card->set_on_click([dismiss] {
    dismiss.set(false);
    return app::components::EventFlow::Stop;
  });

  reactive::Signal<double> change_width, caption_width, row_width;
  reactive::Signal<lc::AreaSparklineData> spark;
  card->scope().run([&] {
    change_width = reactive::create_signal(0.0);
    caption_width = reactive::create_signal(0.0);
    row_width = reactive::create_signal(0.0);
    spark = reactive::create_signal(lc::AreaSparklineData{});
  });

  // A total too wide for the card at full size is set smaller, never cut.
  auto* price_label = toolkit::label("", [price, row_width] {
    const std::string text = visibility::mask_amount(price.get());
    const double size = lc::quote_fit_size(lc::kQuotePriceSize, 9, row_width.get(), [&](double at) {
      return text_width(lc::quote_price_style(at), at, text);
    });
    return lc::quote_price_style(size);
  });
  toolkit::bind_text(price_label, [price] { return visibility::mask_amount(price.get()); });
  card->add(price_label);

  // No change to show (nothing loaded yet): no arrow, no amount, no "today".
  auto* row = toolkit::box(toolkit::Axis::Row, [change] {
    app::theme::StyleRecord st = lc::quote_arrow_row_style();
    if (change.get().empty()) st.display = app::theme::Display::None;
    return st;
  });
  add_arrow(row, up, change, true);
  add_arrow(row, up, change, false);
  auto* change_label = toolkit::label("", [up, change, row_width] {
    const std::string& line = change.get();
    const bool sentence = lc::quote_change_is_sentence(line);
    const bool flat = lc::quote_change_flat(line);
    // A figure fits beside its arrow at a smaller size rather than being cut; a sentence wraps.
    const std::string text = lc::quote_change_text(line);
    const double room = row_width.get() - (flat ? 5 : lc::kQuoteArrowRoom);
    const double size =
        sentence ? lc::kQuoteChangeSize : lc::quote_fit_size(lc::kQuoteChangeSize, 8, room, [&](double at) {
          return text_width(lc::quote_change_style(up.get(), flat, false, 0, at), at, text);
        });
    return lc::quote_change_style(up.get(), flat, sentence, sentence ? row_width.get() : 0, size);
  });
  toolkit::bind_text(change_label, [change] { return lc::quote_change_text(change.get()); });
  row->add(change_label);
  row->add(toolkit::grow_spacer());
  auto* caption = toolkit::label("today", [row_width, change_width, caption_width] {
    return lc::quote_caption_style(lc::quote_caption_hidden(row_width.get(), change_width.get(),
                                                            caption_width.get(), lc::quote_caption_size()));
  });
  row->add(caption);
  card->add(row);
  measure_into(change_label, change_width, false, true);
  measure_into(row, row_width, false, false);
  measure_into(caption, caption_width, true, true);

  auto* spark_box = toolkit::box(toolkit::Axis::Row, [] { return lc::quote_sparkline_box_style(); });
  spark_box->add(new AreaSparklineView(spark));
  card->add(spark_box);
  card->scope().run(
      [&] { reactive::create_effect([points, spark] { spark.set(lc::quote_sparkline(points.get())); }); });
  return card;
}

}  // namespace vek::app::ui::components
