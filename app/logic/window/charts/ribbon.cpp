/*
 * Lays out, draws and hit-tests a strip of event markers along a chart's time window. In detailed
 * mode, events are split into those in the window and those still to come, the former gathered
 * into groups, and the cursor matched to a group or an upcoming ring; compact mode works straight
 * from the event list with one tick each. Painting and hit testing run the same detailed layout
 * from the ribbon's size, data and hover position, so what lights up is what a click finds.
 * Pointer handlers store the hover position first, because the hit test reads it from the ribbon.
 */
#include "app/logic/window/charts/ribbon.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/logic/kit/charts/chart_dates.h"

namespace vek::app::ribbon {

namespace {
using namespace app::charts;
using events_store::EventMarker;
using events_store::EventMarkerKind;

// Measured from a group's first event, not its mean, so a long run of close events can't stretch
// one group without limit.
constexpr double kGroupDistance = 14;
constexpr double kHoverDistance = 8;
// How far a marker's centre keeps from either end: a hovered one's radius and its ring, so an
// event on the window's first or last day shows whole.
constexpr double kMarkerInset = 10;
// A compact tick's half width, held inside the same way.
constexpr double kTickHalf = 3;
// Reach on either side of the cursor in compact mode, the limit included.
constexpr double kCompactHit = 5;
constexpr double kUpcomingReach = 604800;  // a window ending up to a week ago still shows what is next
// Room kept between two discs, and the widest a count's digit is drawn at the caption size.
constexpr double kMarkerGap = 2;
constexpr double kDigitAdvance = 8;

// The most a group's disc is drawn wide (hovered, its count measured at its widest digits).
double drawn_radius(size_t count) {
  // Counts decimal digits: 9 has one and gives max(7.5, 7) = 7.5, 10 has two and gives 11, 100 has
  // three and gives 15. Grouping relies on this being no smaller than what paint draws, as long as
  // a digit measures at most kDigitAdvance.
  size_t digits = 1;
  for (size_t n = count; n >= 10; n /= 10) ++digits;
  return count > 1 ? std::max(7.5, static_cast<double>(digits) * kDigitAdvance / 2 + 3) : 7.5;
}

TextStyle glyph_style(const ChartLook& look) {
  return {look.ui_family, look.theme.fonts.size_caption * look.theme.fonts.scale,
          look.theme.fonts.weight_normal};
}

void centred_text(Scene& scene, const std::string& text, double x, double H, Color colour,
                  const ChartLook& look, const MeasureText& measure) {
  const TextStyle style = glyph_style(look);
  const TextSize size = measure(text, style);
  // The text position is its top left corner, hence half the measured size taken off both ways.
  scene.push_back(DrawText{text, {x - size.width / 2, H / 2 - size.height / 2}, style, colour});
}

// A 48-sided polygon, one point each 7.5 degrees. The first point isn't repeated at the end, so
// the path using it has to be closed.
std::vector<Point> circle(Point c, double r) {
  constexpr int kSteps = 48;
  std::vector<Point> pts;
  pts.reserve(kSteps);
  for (int i = 0; i < kSteps; ++i) {
    const double a = 2 * std::numbers::pi * i / kSteps;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return pts;
}

// Filing links come from outside data: only web links are handed on.
bool is_web_link(std::string_view link) {
  auto starts = [&](std::string_view prefix) {
    if (link.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      const char c = link[i];
      const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      if (lower != prefix[i]) return false;
    }
    return true;
  };
  return starts("http://") || starts("https://");
}

// Counts calendar days in UTC, not spans of 24 hours: at 18:00 on the 10th, an event on the 12th
// is 2 days away. Both sides are midnights, so the division is exact, and a past date gives 0.
int64_t days_left(double now, core::Date date) {
  const int64_t today = charts::utc_midnight(charts::utc_date_of(static_cast<int64_t>(std::floor(now))));
  return std::max<int64_t>((charts::utc_midnight(date) - today) / 86400, 0);
}

bool same_event(const std::optional<EventMarker>& a, const std::optional<EventMarker>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->ts == b->ts && a->kind == b->kind);
}

bool same_group(const std::optional<HoverGroup>& a, const std::optional<HoverGroup>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  // Half a pixel of drift in the centre still counts as the same group, but a changed number of
  // events doesn't.
  if (std::abs(a->x - b->x) > 0.5 || a->events.size() != b->events.size()) return false;
  for (size_t i = 0; i < a->events.size(); ++i) {
    const EventMarker& x = a->events[i];
    const EventMarker& y = b->events[i];
    if (x.ts != y.ts || x.kind != y.kind || x.id != y.id) return false;
  }
  return true;
}

// Everything here is an index rather than a copy: split and group members point into the data's
// events, while the target points into groups or into split.upcoming, depending on its upcoming
// flag. It holds only for the data it was computed from.
struct Detailed {
  Split split;
  std::vector<Group> groups;
  std::optional<Target> target;
};

Detailed detailed_layout(const Ribbon& ribbon, const RibbonData& data) {
  Detailed out;
  // Without a clock, now is 0, so a window ending after 1970 always lets upcoming events through.
  out.split = split_events(data.events, data.start, data.end, ribbon.now ? ribbon.now() : 0);
  out.groups = group_events(data, out.split.in_window, ribbon.width);
  if (ribbon.hover_x)
    out.target = find_target(out.groups, out.split.upcoming.size(), ribbon.width, *ribbon.hover_x);
  return out;
}
}  // namespace

// The switch has no default, so a compiler can warn when a new kind is left out; the return after
// it covers values outside the enum.
core::theme::ThemeToken kind_token(events_store::EventMarkerKind kind) {
  using K = events_store::EventMarkerKind;
  using T = core::theme::ThemeToken;
  switch (kind) {
    case K::Buy: return T::TextPositive;
    case K::Sell: return T::TextNegative;
    case K::Dividend: return T::EventDividend;
    case K::Split: return T::EventSplit;
    case K::Cash: return T::TextTertiary;
    case K::Earnings: return T::EventEarnings;
    case K::Filing: return T::EventFiling;
    case K::Note: return T::EventNote;
  }
  return T::TextTertiary;
}

std::string_view glyph(events_store::EventMarkerKind kind) {
  using K = events_store::EventMarkerKind;
  switch (kind) {
    case K::Buy: return "B";
    case K::Sell: return "S";
    case K::Dividend: return "D";
    // The same letter as a Sell; the two are told apart by their colour token.
    case K::Split: return "S";
    case K::Cash: return "C";
    case K::Earnings: return "E";
    case K::Filing: return "F";
    case K::Note: return "N";
  }
  return "";
}

std::pair<std::optional<double>, std::optional<double>> range_window(const core::TimeRange& range,
                                                                     double now) {
  using K = core::TimeRange::Kind;
  constexpr double kDay = 86400;
  // Only the start is bounded; an empty end leaves the window open on the right. With now at
  // 1,000,000, five days back starts at 568,000.
  auto back = [&](double days) {
    return std::pair<std::optional<double>, std::optional<double>>{now - days * kDay, std::nullopt};
  };
  switch (range.kind) {
    case K::Day1: return back(1);
    case K::Day5: return back(5);
    case K::Month1: return back(30);
    case K::Month3: return back(90);
    case K::Month6: return back(180);
    case K::Year1: return back(365);
    case K::Year3: return back(1095);
    case K::Year5: return back(1825);
    case K::Ytd: {
      // The year is taken from the UTC date, so around New Year it can differ from the local one.
      const core::Date today = charts::utc_date_of(static_cast<int64_t>(std::floor(now)));
      const core::Date first{today.year(), std::chrono::January, std::chrono::day(1)};
      return {static_cast<double>(charts::utc_midnight(first)), std::nullopt};
    }
    case K::All: return {std::nullopt, std::nullopt};
    case K::Custom:
      // Runs to the last second of the closing day, since split_events takes both ends as inside:
      // a range from a day to that same day spans 86,399 seconds.
      return {static_cast<double>(charts::utc_midnight(range.from)),
              static_cast<double>(charts::utc_midnight(range.to) + 86400 - 1)};
  }
  return {std::nullopt, std::nullopt};
}

std::pair<std::optional<double>, std::optional<double>> range_window(const core::TimeRange& range,
                                                                     const data::Clock& clock) {
  const auto since = std::chrono::floor<std::chrono::seconds>(clock.wall().time_since_epoch());
  return range_window(range, static_cast<double>(since.count()));
}

bool usable(const RibbonData& data) {
  // isnormal turns away a zero, infinite or NaN span, and the second test a reversed one. Callers
  // check this before the unclamped x_of, which divides by the span.
  return std::isnormal(data.end - data.start) && data.end - data.start > 0;
}

double x_of(const RibbonData& data, double width, double t, bool clamp) {
  // Unclamped, a time outside the window lands outside the strip: with width 200 and a window of 0
  // to 100, time 25 gives 50 and time 150 gives 300, where the clamped form gives 200.
  if (!clamp) return width * (t - data.start) / (data.end - data.start);
  const double x =
      width * (t - data.start) / std::max(data.end - data.start, std::numeric_limits<double>::epsilon());
  // The upper bound is kept at 0 or more because std::clamp needs its bounds in order, even for a
  // negative width.
  return std::clamp(x, 0.0, std::max(width, 0.0));
}

Split split_events(const std::vector<events_store::EventMarker>& events, double start, double end,
                   double now) {
  Split out;
  const bool upcoming = end + kUpcomingReach >= now;
  for (size_t i = 0; i < events.size(); ++i) {
    const double ts = static_cast<double>(events[i].ts);
    if (start <= ts && ts <= end) {
      // Both lists keep the input order. Events before the start, and later ones without the
      // upcoming flag, land in neither.
      out.in_window.push_back(i);
    } else if (upcoming && ts > end && (events[i].flag & events_store::kUpcomingFlag) != 0) {
      out.upcoming.push_back(i);
    }
  }
  return out;
}

// Works in two passes: gather events near a group's first one, then merge neighbours whose discs
// would touch. Events must come in time order, as each is compared with the last group only. With
// x at 100, 110 and 116, the first pass makes {100, 110} and {116}, centred at 105 and 116. They
// are 11 apart but need 7.5 + 7.5 + 2 = 17, so they become one group at 326 / 3, about 108.7.
std::vector<Group> group_events(const RibbonData& data, const std::vector<size_t>& in_window, double width) {
  std::vector<Group> groups;
  // Sum of the members' x for the group at the same index. Every insert, merge and erase must
  // touch both vectors, or the centres drift from their groups.
  std::vector<double> sums;
  for (size_t i : in_window) {
    const double x = x_of(data, width, static_cast<double>(data.events[i].ts), true);
    if (groups.empty() || std::abs(x - groups.back().anchor) > kGroupDistance) {
      groups.push_back({{}, x, 0});
      sums.push_back(0);
    }
    groups.back().members.push_back(i);
    sums.back() += x;
  }
  const double last = width - kMarkerInset;
  auto place = [&](size_t g) {
    const double mean = sums[g] / static_cast<double>(groups[g].members.size());
    // A strip of 20 or narrower has no room between the two insets, so the mean is used as it is;
    // clamping would need its bounds in order.
    groups[g].centre = last > kMarkerInset ? std::clamp(mean, kMarkerInset, last) : mean;
  };
  for (size_t g = 0; g < groups.size(); ++g) place(g);
  // Neighbours whose discs would touch are one group: a count is never drawn over another.
  for (size_t g = 0; g + 1 < groups.size();) {
    const double apart = groups[g + 1].centre - groups[g].centre;
    if (apart >=
        drawn_radius(groups[g].members.size()) + drawn_radius(groups[g + 1].members.size()) + kMarkerGap) {
      ++g;
      continue;
    }
    // Appending the right neighbour keeps members in time order, and adding the sums makes the new
    // centre a mean over events rather than over the two old centres.
    groups[g].members.insert(groups[g].members.end(), groups[g + 1].members.begin(),
                             groups[g + 1].members.end());
    sums[g] += sums[g + 1];
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(g) + 1);
    sums.erase(sums.begin() + static_cast<std::ptrdiff_t>(g) + 1);
    place(g);
    // Otherwise g stays put, so the merged group is tested against its next neighbour too. The
    // loop ends because every merge removes a group.
    if (g > 0) --g;  // the merged disc is wider and may now reach the one before
  }
  return groups;
}

// Rings run leftwards from the right edge, 14 apart: at width 100 they sit at 90, 76, 62 and so
// on. None goes left of 6, so those that no longer fit share that place.
double upcoming_x(double width, size_t i) { return std::max(width - 10 - 14 * static_cast<double>(i), 6.0); }

std::optional<Target> find_target(const std::vector<Group>& groups, size_t upcoming, double width,
                                  double hover_x) {
  std::optional<Target> target;
  double best = std::numeric_limits<double>::infinity();
  for (size_t g = 0; g < groups.size(); ++g) {
    const double d = std::abs(groups[g].centre - hover_x);
    // The strict comparison gives a tie to the earlier group.
    if (d <= kHoverDistance && d < best) {
      best = d;
      target = Target{false, g};
    }
  }
  for (size_t i = 0; i < upcoming; ++i) {
    const double d = std::abs(upcoming_x(width, i) - hover_x);
    // best carries over from the groups, so a ring has to be strictly nearer than the best group
    // to win.
    if (d <= kHoverDistance && (!target || d < best)) {
      best = d;
      target = Target{true, i};
    }
  }
  return target;
}

std::optional<HoverGroup> hit(const Ribbon& ribbon) {
  const SharedRibbonData data = ribbon.data.get_untracked();
  // The width limit matches paint's, so a strip too narrow to be drawn answers no hit.
  if (!ribbon.hover_x || !data || !usable(*data) || ribbon.width < 4) return std::nullopt;
  const double hx = *ribbon.hover_x;
  if (data->detailed) {
    const Detailed layout = detailed_layout(ribbon, *data);
    if (!layout.target) return std::nullopt;
    HoverGroup out;
    if (layout.target->upcoming) {
      out.events.push_back(data->events[layout.split.upcoming[layout.target->index]]);
      out.x = upcoming_x(ribbon.width, layout.target->index);
    } else {
      const Group& g = layout.groups[layout.target->index];
      for (size_t i : g.members) out.events.push_back(data->events[i]);
      out.x = g.centre;
    }
    return out;
  }
  std::vector<std::pair<double, size_t>> near;
  for (size_t i = 0; i < data->events.size(); ++i) {
    const double ts = static_cast<double>(data->events[i].ts);
    if (ts < data->start || ts > data->end) continue;
    const double x = x_of(*data, ribbon.width, ts, false);
    if (std::abs(x - hx) <= kCompactHit) near.emplace_back(x, i);
  }
  if (near.empty()) return std::nullopt;
  // Nearest first, and stable, so events equally far from the cursor keep their list order. The
  // front one gives the group its x and becomes the event that move reports.
  std::stable_sort(near.begin(), near.end(), [&](const auto& a, const auto& b) {
    return std::abs(a.first - hx) < std::abs(b.first - hx);
  });
  HoverGroup out;
  out.x = near.front().first;
  for (const auto& [x, i] : near) out.events.push_back(data->events[i]);
  return out;
}

void move(Ribbon& ribbon, double x) {
  ribbon.hover_x = x;
  // The position is stored even when nobody listens, as paint needs it for the highlight; only the
  // hit test is spared.
  if (!ribbon.hovered_event && !ribbon.hovered_group) return;
  const std::optional<HoverGroup> h = hit(ribbon);
  if (ribbon.hovered_event) {
    std::optional<EventMarker> first;
    if (h && !h->events.empty()) first = h->events.front();
    // The signals are set only on a change, so moving about within one marker doesn't set them
    // again.
    if (!same_event(ribbon.hovered_event->get_untracked(), first))
      ribbon.hovered_event->set(std::move(first));
  }
  if (ribbon.hovered_group && !same_group(ribbon.hovered_group->get_untracked(), h))
    ribbon.hovered_group->set(h);
}

void leave(Ribbon& ribbon) {
  ribbon.hover_x.reset();
  if (ribbon.hovered_event && ribbon.hovered_event->get_untracked()) ribbon.hovered_event->set(std::nullopt);
  if (ribbon.hovered_group && ribbon.hovered_group->get_untracked()) ribbon.hovered_group->set(std::nullopt);
}

bool release(Ribbon& ribbon, double x, bool primary) {
  if (!primary) return false;
  ribbon.hover_x = x;
  // Tests the release point rather than the last move, which may have been elsewhere.
  const std::optional<HoverGroup> h = hit(ribbon);
  if (!h) return false;
  const events_store::EventMarker* latest = nullptr;
  for (const events_store::EventMarker& e : h->events) {
    // With >=, the later of two filings at the same time wins. Only this one is considered: if its
    // link is missing or refused, older filings in the group aren't tried.
    if (e.kind == events_store::EventMarkerKind::Filing && (!latest || e.ts >= latest->ts)) latest = &e;
  }
  if (!latest || !latest->filing || !is_web_link(latest->filing->document)) return false;
  if (ribbon.open_link) ribbon.open_link(latest->filing->document);
  // True means a link was found, even when no opener is set.
  return true;
}

double marker_radius(size_t count, bool target, double text_width) {
  const double r = target ? 7.5 : 6;
  // A count of measured width 14 gives a radius of 10, hovered or not. A lone marker ignores the
  // text width.
  return count > 1 ? std::max(r, text_width / 2 + 3) : r;
}

charts::Scene paint(const Ribbon& ribbon, const charts::ChartLook& look, const charts::MeasureText& measure) {
  Scene scene;
  const double W = ribbon.width, H = ribbon.height;
  if (W < 4 || H < 4) return scene;
  const SharedRibbonData data = ribbon.data.get_untracked();
  scene.push_back(FillRect{{0, 0, W, H}, token_color(look, ThemeToken::BgSurface)});
  const Color hairline = token_color(look, ThemeToken::BorderSubtle);
  scene.push_back(StrokePath{{{0, 0}, {W, 0}, {W, 0.5}, {0, 0.5}}, hairline, 1, {}, true, true});
  scene.push_back(StrokePath{{{0, H - 0.5}, {W, H - 0.5}, {W, H}, {0, H}}, hairline, 1, {}, true, true});
  // The background and hairlines are already in the scene, so a ribbon without usable data shows
  // as an empty strip.
  if (!data || !usable(*data)) return scene;

  if (!data->detailed) {
    // Ticks are at most 12 high and leave 1 free above and below in a low strip: a height of 10
    // gives 8.
    const double h = std::min(H - 2, 12.0);
    for (const EventMarker& e : data->events) {
      const double ts = static_cast<double>(e.ts);
      if (ts < data->start || ts > data->end) continue;
      const double x = std::clamp(x_of(*data, W, ts, false), kTickHalf, W - kTickHalf);
      scene.push_back(FillRoundedRect{{x - kTickHalf, H / 2 - h / 2, x + kTickHalf, H / 2 + h / 2},
                                      {},
                                      token_color(look, kind_token(e.kind)),
                                      1.0});
    }
    return scene;
  }

  const Detailed layout = detailed_layout(ribbon, *data);
  const Color transparent{0, 0, 0, 0};
  for (size_t g = 0; g < layout.groups.size(); ++g) {
    const Group& group = layout.groups[g];
    // The group's index identifies it only because this layout also produced the target.
    const bool target = layout.target && *layout.target == Target{false, g};
    const Point c{group.centre, H / 2};
    if (group.members.size() == 1) {
      const EventMarker& e = data->events[group.members.front()];
      const double r = marker_radius(1, target, 0);
      scene.push_back(Dot{c, r, token_color(look, kind_token(e.kind)), transparent, 0});
      centred_text(scene, std::string(glyph(e.kind)), c.x, H, token_color(look, ThemeToken::TextInverse),
                   look, measure);
      continue;
    }
    const std::string count = std::to_string(group.members.size());
    // Uses the real text width, where the layout assumed the widest, so hovering can enlarge a
    // disc without making it reach its neighbour.
    const double r = marker_radius(group.members.size(), target, measure(count, glyph_style(look)).width);
    scene.push_back(Dot{c, r, token_color(look, ThemeToken::BgMuted), hairline, 1});
    centred_text(scene, count, c.x, H, direct_color(look, ThemeToken::TextPrimary), look, measure);
  }
  const double now = ribbon.now ? ribbon.now() : 0;
  for (size_t i = 0; i < layout.split.upcoming.size(); ++i) {
    const EventMarker& e = data->events[layout.split.upcoming[i]];
    const bool target = layout.target && *layout.target == Target{true, i};
    const double r = target ? 7.5 : 6;
    const double x = upcoming_x(W, i);
    const Color colour = token_color(look, kind_token(e.kind));
    scene.push_back(StrokePath{circle({x, H / 2}, r), colour, 1.5, {2, 2}, true, false});
    centred_text(scene, std::string(glyph(e.kind)), x, H, colour, look, measure);
    // Reads "0d" on the day itself and for a date already past.
    const std::string left = std::to_string(days_left(now, e.date)) + "d";
    const TextStyle style = glyph_style(look);
    const TextSize size = measure(left, style);
    scene.push_back(DrawText{left,
                             {x - r - 4 - size.width, H / 2 - size.height / 2},
                             style,
                             token_color(look, ThemeToken::TextSecondary)});
  }
  return scene;
}

}  // namespace vek::app::ribbon
