/*
 * Runs a strip on which a time window over a series is shown, dragged and painted. press decides
 * what the pointer holds, move changes the selection and publishes it as the live range, and
 * release commits it to the strip's range and ends the drag. The selection sits in a shared,
 * constant BrushData that is replaced whole, and paint reads the same strip to build a Scene
 * without changing it. x_of and time_at convert between positions and times over the Domain from
 * domain_of, so without a domain nothing can be dragged.
 */
#include "app/logic/window/charts/brush.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/downsample.h"
#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/window/charts/ribbon.h"
#include "core/chart/range.h"

namespace vek::app::brush {

namespace {
using namespace app::charts;

// In seconds, like the times of the selection and the points.
constexpr int64_t kDay = 86400;
constexpr double kGrab = 6;  // px from a handle that still grabs it
constexpr double kGap = 4;   // px kept between two labels

// std::clamp needs a start no later than the end, which domain_of guarantees. The stored selection
// is not changed; only hit testing and painting use the cut ends.
std::pair<int64_t, int64_t> clamped(std::pair<int64_t, int64_t> s, const Domain& d) {
  return {std::clamp(s.first, d.start, d.end), std::clamp(s.second, d.start, d.end)};
}

// The data is constant and shared, so a changed copy takes its place. A caller that holds the
// earlier pointer, as move does, goes on reading the old selection.
void replace_selection(BrushStrip& strip, std::pair<int64_t, int64_t> selection) {
  BrushData next = *strip.data.get_untracked();
  next.selection = selection;
  strip.data.set(std::make_shared<const BrushData>(std::move(next)));
}

// A strip without the signal and a signal without a window give the same answer, so callers have
// one optional to test.
std::optional<Window> read(const std::optional<reactive::Signal<std::optional<Window>>>& signal) {
  if (!signal) return std::nullopt;
  return signal->get_untracked();
}

TextStyle label_style(const ChartLook& look) {
  return {look.mono_family, look.theme.fonts.size_caption * look.theme.fonts.scale, 400};
}

std::string date_text(core::Date d) { return event_pins::date_span_label(d, std::nullopt); }

struct Label {
  std::string text;
  TextSize box;  // text size plus the padding
};

// Adds 6 px on each side and 2 px above and below, which matches the offsets at which the text is
// drawn.
Label label_of(std::string text, const ChartLook& look, const MeasureText& measure) {
  const TextSize t = measure(text, label_style(look));
  return {std::move(text), {t.width + 12, t.height + 4}};
}

// Holds references to the look, the measuring function and the scene, so it must not outlive the
// paint call. The const methods can still append to the scene through its reference.
struct Labels {
  const ChartLook& look;
  const MeasureText& measure;
  Scene& scene;
  double W;
  double H;

  double top(const Label& l) const { return std::max(H - l.box.height - 2, 0.0); }
  double radius(const Label& l) const { return corner_radius(l.box.width, l.box.height, 4); }
  // Centred, but kept 2 px from both edges. The inner max stops the upper limit from falling below
  // the lower one, which std::clamp does not allow: a 60 px label in a 50 px strip lands at 2.
  double pill_left(const Label& l, double centre) const {
    return std::clamp(centre - l.box.width / 2, 2.0, std::max(W - l.box.width - 2, 2.0));
  }

  void chip(const Label& l, double left) const {
    const double y = top(l);
    const Rect box{left, y, left + l.box.width, y + l.box.height};
    scene.push_back(
        FillRoundedRect{box, uniform_radii(radius(l)), token_color(look, ThemeToken::BgElevated)});
    scene.push_back(StrokeRoundedRect{box, radius(l), direct_color(look, ThemeToken::BorderDefault), 1});
    scene.push_back(
        DrawText{l.text, {left + 6, y + 2}, label_style(look), direct_color(look, ThemeToken::TextPrimary)});
  }

  void pill(const Label& l, double centre) const {
    const double left = pill_left(l, centre);
    const double y = top(l);
    const Rect box{left, y, left + l.box.width, y + l.box.height};
    scene.push_back(
        FillRoundedRect{box, uniform_radii(radius(l)), token_color(look, ThemeToken::TextAccent)});
    scene.push_back(
        DrawText{l.text, {left + 6, y + 2}, label_style(look), token_color(look, ThemeToken::TextInverse)});
  }

  // True when less than 4 px lies between the boxes, whichever is on the left. A box from 0 to 50
  // accepts a neighbour starting at 54 but not at 53.
  static bool conflict(double la, double wa, double lb, double wb) {
    return la - kGap < lb + wb && lb - kGap < la + wa;
  }

  // Both dates in chips over their handles and the span between them, or one pill when
  // they would touch.
  void range_labels(core::Date da, core::Date db, const std::string& span, double xa, double xb) const {
    const Label a = label_of(date_text(da), look, measure);
    const Label b = label_of(date_text(db), look, measure);
    const Label s = label_of(span, look, measure);
    const double lo = std::min(xa, xb), hi = std::max(xa, xb);
    // place_label_pair already separates the two chips where the width permits, so below only the
    // span is compared with each of them.
    const auto [la, lb] = place_label_pair(a.box.width, b.box.width, lo, hi, W);
    const double mid = (xa + xb) / 2;
    const double ls = pill_left(s, mid);
    if (conflict(ls, s.box.width, la, a.box.width) || conflict(ls, s.box.width, lb, b.box.width)) {
      pill(label_of(range_label_text(da, db, span), look, measure), mid);
      return;
    }
    chip(a, la);
    chip(b, lb);
    pill(s, mid);
  }

  // The dragged end's date beside its handle and the span at the window's middle.
  void handle_labels(core::Date d, const std::string& span, double xh, double xm) const {
    const Label c = label_of(date_text(d), look, measure);
    const Label s = label_of(span, look, measure);
    double lc = 0, ls = 0;
    // place_label_pair takes the left label first, so arguments and results change places when the
    // handle is right of the middle.
    if (xh <= xm) {
      std::tie(lc, ls) = place_label_pair(c.box.width, s.box.width, xh, xm, W);
    } else {
      std::tie(ls, lc) = place_label_pair(s.box.width, c.box.width, xm, xh, W);
    }
    if (conflict(lc, c.box.width, ls, s.box.width)) {
      pill(label_of(c.text + " \u00b7 " + span, look, measure), (xh + xm) / 2);
      return;
    }
    chip(c, lc);
    // Drawn here and not by pill, which would centre the box again and lose the position just
    // found.
    const double y = top(s);
    const Rect box{ls, y, ls + s.box.width, y + s.box.height};
    scene.push_back(
        FillRoundedRect{box, uniform_radii(radius(s)), token_color(look, ThemeToken::TextAccent)});
    scene.push_back(
        DrawText{s.text, {ls + 6, y + 2}, label_style(look), token_color(look, ThemeToken::TextInverse)});
  }
};

void overview(Scene& scene, const BrushData& data, const Domain& d, double W, double H,
              const ChartLook& look) {
  if (data.points.size() < 2) return;
  // The limits start reversed, so the first finite value sets both. Without one they stay infinite
  // and the flat line below is drawn.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const auto& [t, v] : data.points) {
    if (!std::isfinite(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // This also protects the division by hi - lo further down.
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo < std::numeric_limits<double>::epsilon()) {
    scene.push_back(StrokeLine{{0, H / 2}, {W, H / 2}, token_color(look, ThemeToken::TextTertiary), 1});
    return;
  }
  const size_t limit = overview_limit(W);
  std::vector<Point> pts;
  pts.reserve(data.points.size());
  for (const auto& [t, v] : data.points) {
    if (std::isfinite(v)) pts.push_back({static_cast<double>(t), v});
  }
  if (pts.size() > limit) {
    pts = downsample::lttb(pts, limit);
    for (Point& p : pts) p.x = std::trunc(p.x);
  }
  FillPolygon area{{}, token_color(look, ThemeToken::BrushOverviewFill)};
  area.points.reserve(pts.size() + 2);
  // The area is closed along the bottom edge, from the left corner through the points to the right
  // corner.
  area.points.push_back({0, H});
  // The lowest value lands 4 px above the bottom and the highest 4 px below the top: y 44 and 4 in
  // a strip 48 px high.
  for (const Point& p : pts)
    area.points.push_back({x_of(d, W, p.x), (H - 4) - (H - 8) * (p.y - lo) / (hi - lo)});
  area.points.push_back({W, H});
  scene.push_back(std::move(area));
}
}  // namespace

std::vector<BrushPoint> downsample_120(const std::vector<BrushPoint>& points) {
  constexpr size_t kBuckets = 120;
  const size_t n = points.size();
  if (n <= kBuckets) return points;
  std::vector<BrushPoint> out;
  out.reserve(kBuckets);
  for (size_t i = 0; i < kBuckets; ++i) {
    // Each bucket starts where the previous one ended, so no point is lost or counted twice. With
    // 300 points the first bucket takes indexes 0 and 1 and the second takes 2 to 4.
    const size_t begin = n * i / kBuckets;
    const size_t end = std::min(n, std::max(n * (i + 1) / kBuckets, begin + 1));
    // Summed wide so a long bucket of large times cannot overflow.
    __int128 times = 0;
    double values = 0;
    for (size_t k = begin; k < end; ++k) {
      times += points[k].first;
      values += points[k].second;
    }
    const auto count = static_cast<__int128>(end - begin);
    // The means can pull the first and last times inside the original span. A NaN value makes the
    // mean of its bucket NaN, and overview leaves such a point out.
    out.emplace_back(static_cast<int64_t>(times / count), values / static_cast<double>(end - begin));
  }
  return out;
}

// At least 1, so it can be divided by. The ends are converted before the subtraction because their
// difference could overflow int64_t.
double Domain::span() const { return std::max(static_cast<double>(end) - static_cast<double>(start), 1.0); }

// A given domain wins if it runs forward; an empty or reversed one is passed over for the points.
// Those have to be in time order, since only the first and last are read.
std::optional<Domain> domain_of(const BrushData& data) {
  if (data.domain && data.domain->second > data.domain->first)
    return Domain{data.domain->first, data.domain->second};
  if (!data.points.empty() && data.points.front().first < data.points.back().first) {
    return Domain{data.points.front().first, data.points.back().first};
  }
  return std::nullopt;
}

// The result is not limited to the strip: a time before the start gives a negative x.
double x_of(const Domain& domain, double width, double t) {
  return width * (t - static_cast<double>(domain.start)) / domain.span();
}

// The reverse of x_of, limited to the strip. With times 0 to 1000 over 200 px, x = 50 gives 250,
// -5 gives 0 and 300 gives 1000.
int64_t time_at(const Domain& domain, double width, double x) {
  const double f = std::clamp(std::clamp(x, 0.0, std::max(width, 0.0)) / std::max(width, 1.0), 0.0, 1.0);
  return domain.start + static_cast<int64_t>(std::trunc(f * domain.span()));
}

bool press(BrushStrip& strip, double x) {
  // paint shows the external window in place of the selection, so it is adopted before the hit
  // test and the user grabs what is on screen.
  if (const std::optional<Window> ext = read(strip.external_range); ext && ext->first < ext->second) {
    replace_selection(
        strip, {static_cast<int64_t>(std::trunc(ext->first)), static_cast<int64_t>(std::trunc(ext->second))});
    // Left in place, it would be painted again as soon as the drag ends.
    strip.external_range->set(std::nullopt);
  }
  strip.drag.reset();
  strip.moved = false;
  // Read only now, because the step above may have replaced the data.
  const SharedBrushData data = strip.data.get_untracked();
  const std::optional<Domain> d = domain_of(*data);
  if (!d || strip.width < 4) return false;
  const auto [sa, sb] = clamped(data->selection, *d);
  const double xa = x_of(*d, strip.width, static_cast<double>(sa));
  const double xb = x_of(*d, strip.width, static_cast<double>(sb));
  const double lo = std::min(xa, xb), hi = std::max(xa, xb);
  // The handles are tested before the window, so a press up to 6 px inside it still resizes. When
  // both are in reach, the left one wins.
  if (std::abs(x - lo) <= kGrab) {
    strip.drag = BrushDrag::StartHandle;
  } else if (std::abs(x - hi) <= kGrab) {
    strip.drag = BrushDrag::EndHandle;
  } else if (lo < x && x < hi) {
    strip.drag = BrushDrag::Window;
    const double f = std::clamp(x / std::max(strip.width, 1.0), 0.0, 1.0);
    // The time from the selection's start to the pointer. move subtracts it, so the window does
    // not jump to the pointer.
    strip.grab_offset = d->start + static_cast<int64_t>(std::trunc(f * d->span())) - data->selection.first;
  }
  return strip.drag.has_value();
}

bool move(BrushStrip& strip, double x, double y) {
  bool repaint = false;
  // This only turns hover on; leave and release can turn it off.
  if (x >= 0 && x <= strip.width && y >= 0 && y <= strip.height && !strip.hovered) {
    strip.hovered = true;
    repaint = true;
  }
  if (!strip.drag) return repaint;
  // release commits only when this is set, so a plain click leaves the range as it was.
  strip.moved = true;
  const SharedBrushData data = strip.data.get_untracked();
  const std::optional<Domain> d = domain_of(*data);
  if (!d || strip.width < 4) return true;
  const int64_t t = time_at(*d, strip.width, x);
  const auto [start, end] = data->selection;
  int64_t a = 0, b = 0;
  switch (*strip.drag) {
    case BrushDrag::StartHandle: a = t, b = end; break;
    case BrushDrag::EndHandle: a = start, b = t; break;
    // Slides without changing the length. In a domain of 100 days, a 30-day window moved to start
    // at day 80 would end at 110, so it becomes 70 to 100.
    case BrushDrag::Window: {
      const int64_t length = end - start;
      a = std::max(t - strip.grab_offset, d->start);
      b = a + length;
      if (b > d->end) b = d->end, a = d->end - length;
      break;
    }
  }
  int64_t lo = std::min(a, b), hi = std::max(a, b);
  // A short selection is extended at its later end. The clamps follow, so the domain limits take
  // precedence over the one-day minimum.
  if (hi - lo < kDay) hi = lo + kDay;
  lo = std::clamp(lo, d->start, d->end);
  hi = std::clamp(hi, d->start, d->end);
  replace_selection(strip, {lo, hi});
  if (strip.live_range) strip.live_range->set(Window{static_cast<double>(lo), static_cast<double>(hi)});
  return true;
}

bool release(BrushStrip& strip, double x, double y) {
  if (!strip.drag) return false;
  if (strip.moved) {
    const auto [a, b] = strip.data.get_untracked()->selection;
    // A zero at either end counts as no selection, and nothing is committed.
    if (a != 0 && b != 0) {
      core::TimeRange r;
      r.kind = core::TimeRange::Kind::Custom;
      // The committed range holds UTC dates, without the time of day that the selection carries.
      r.from = charts::utc_date_of(std::min(a, b));
      r.to = charts::utc_date_of(std::max(a, b));
      strip.range.set(r);
    }
  }
  // Cleared after the commit, so the live window is not gone while the old range is still in
  // place.
  if (strip.live_range) strip.live_range->set(std::nullopt);
  strip.drag.reset();
  strip.moved = false;
  // The pointer may have left the strip during the drag, so hover is worked out again from where
  // it ended.
  strip.hovered = x >= 0 && x <= strip.width && y >= 0 && y <= strip.height;
  return true;
}

bool leave(BrushStrip& strip) {
  if (!strip.hovered) return false;
  strip.hovered = false;
  return true;
}

// Two points per pixel within fixed limits: 600 px gives 1200 and 100 px gives 800. A width that
// is infinite or NaN counts as 0, as such a number cannot be converted to size_t.
size_t overview_limit(double width) {
  const double n = std::trunc(std::max(2 * width, 0.0));
  return static_cast<size_t>(std::clamp(std::isfinite(n) ? n : 0.0, 800.0, 2500.0));
}

std::string range_label_text(core::Date start, core::Date end, const std::string& span) {
  return charts::event_pins::date_span_label(start, end) + " \u00b7 " + span;
}

std::pair<double, double> place_label_pair(double wa, double wb, double xa, double xb, double W) {
  double la = xa - wa / 2;
  double lb = xb - wb / 2;
  // Labels 60 and 40 px wide over 100 and 120 would overlap, so they are set around the middle,
  // 110: the first from 48 to 108, the second from 112.
  if (la + wa + kGap > lb) {
    const double m = (xa + xb) / 2;
    la = m - 2 - wa;
    lb = m + 2;
  }
  la = std::clamp(la, 2.0, std::max(W - wa - 2, 2.0));
  lb = std::clamp(lb, 2.0, std::max(W - wb - 2, 2.0));
  // The edges can push the labels together again. The first moves left if it is not at the left
  // edge already, otherwise the second moves right. In a strip too narrow for both they can still
  // overlap, so handle_labels checks afterwards.
  if (la + wa + kGap > lb) {
    if (la > 2) {
      la = std::max(lb - kGap - wa, 2.0);
    } else {
      lb = std::min(la + wa + kGap, std::max(W - wb - 2, 2.0));
    }
  }
  return {la, lb};
}

charts::Scene paint(const BrushStrip& strip, const charts::ChartLook& look,
                    const charts::MeasureText& measure) {
  Scene scene;
  const double W = strip.width, H = strip.height;
  if (W < 4 || H < 4) return scene;
  const SharedBrushData data = strip.data.get_untracked();
  const Rect frame{0, 0, W, H};
  scene.push_back(FillRect{frame, token_color(look, ThemeToken::BgSurface)});
  scene.push_back(StrokeRoundedRect{frame, 0, token_color(look, ThemeToken::BorderSubtle), 1});
  const std::optional<Domain> d = domain_of(*data);
  // Leaves before the clip is set, so a clip in the scene is matched by the reset at the end.
  if (!d) return scene;
  scene.push_back(Clip{frame});
  overview(scene, *data, *d, W, H, look);

  std::pair<int64_t, int64_t> shown = data->selection;
  const std::optional<Window> ext = read(strip.external_range);
  // A drag goes before an external window, which press has already copied into the selection.
  const bool external = !strip.drag && ext && ext->second > ext->first;
  if (external)
    shown = {static_cast<int64_t>(std::trunc(ext->first)), static_cast<int64_t>(std::trunc(ext->second))};
  // The dates and the span below come from these cut ends, so the labels describe what is visible.
  shown = clamped(shown, *d);
  const double xa = x_of(*d, W, static_cast<double>(shown.first));
  const double xb = x_of(*d, W, static_cast<double>(shown.second));
  scene.push_back(
      FillRect{{std::min(xa, xb), 0, std::max(xa, xb), H}, token_color(look, ThemeToken::BrushWindow)});
  const Color handle = token_color(look, ThemeToken::BrushHandle);
  scene.push_back(FillRoundedRect{{xa - 2, 0, xa + 2, H}, {}, handle, 1.5});
  scene.push_back(FillRoundedRect{{xb - 2, 0, xb + 2, H}, {}, handle, 1.5});

  for (const events_store::EventMarker& e : data->events) {
    if (e.ts < d->start || e.ts > d->end) continue;
    const double x = x_of(*d, W, static_cast<double>(e.ts));
    scene.push_back(FillRect{{x - 1, H - 3, x + 1, H}, token_color(look, ribbon::kind_token(e.kind))});
  }

  const core::Date da = charts::utc_date_of(shown.first);
  const core::Date db = charts::utc_date_of(shown.second);
  const std::string span = core::range::span_label(shown.second - shown.first);
  const Labels labels{look, measure, scene, W, H};
  // A press that has not moved yet shows no drag labels and falls through to the hover pill.
  if (strip.drag && strip.moved) {
    switch (*strip.drag) {
      case BrushDrag::Window: labels.range_labels(da, db, span, xa, xb); break;
      case BrushDrag::StartHandle: labels.handle_labels(da, span, xa, (xa + xb) / 2); break;
      case BrushDrag::EndHandle: labels.handle_labels(db, span, xb, (xa + xb) / 2); break;
    }
  } else if (external && strip.show_external_labels && strip.show_external_labels->get_untracked()) {
    labels.range_labels(da, db, span, xa, xb);
  } else if (strip.hovered) {
    labels.pill(label_of(range_label_text(da, db, span), look, measure), (xa + xb) / 2);
  }
  scene.push_back(Clip{std::nullopt});
  return scene;
}

}  // namespace vek::app::brush
