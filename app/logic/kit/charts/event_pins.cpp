/*
 * Places event pins on the plotted series, finds the ones near the pointer and writes the tooltip
 * rows for them. A pin is tied to a series, given a point on its line, and then picked and grouped
 * by pixel distance; the group goes to cluster_rows or ribbon_rows, which both fall back to
 * pin_details when a single event is left. Colours and kind names come from shared helpers, so a
 * pin reads the same in each tooltip. The functions keep no state between calls, and
 * pins_fingerprint condenses a pin list into one number for comparing.
 */
#include "app/logic/kit/charts/event_pins.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/charts/ticks.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/money_fmt.h"
#include "core/records.h"
#include "core/siphash.h"

namespace vek::app::charts {

namespace {
constexpr size_t kWrapWidth = 42;
constexpr size_t kBodyLines = 6;
constexpr const char* kFilingHost = "www.sec.gov";

template <class... Args>
std::string printf_pin_text(const char* pattern, Args... args) {
  // snprintf cuts text longer than 159 characters instead of overrunning the buffer.
  char buf[160];
  std::snprintf(buf, sizeof buf, pattern, args...);
  return buf;
}

// "Mar 5" and, with the year, "Mar 5, 2024".
std::string short_date(core::Date d, bool with_year) {
  return with_year ? core::calendar_date_text(d) : core::calendar_day_text(d);
}

// In the pin's own currency, as the money formatter writes every amount ($1,234.50, €12.00).
std::string money_of(const EventPin& pin, double v) { return core::money_fmt::format_f64(pin.currency, v); }
// The masked form, for the user's own amounts. Earnings figures and trade prices use money_of
// directly and are not masked.
std::string money_text(const EventPin& pin, double v) { return visibility::mask_amount(money_of(pin, v)); }
// Written as the transaction rows write a quantity: its own digits, no trailing zeros
// (10 sh, 0.5 sh).
std::string shares_text(double q) {
  const auto d = core::Decimal::from_double_shortest(q);
  // A quantity that has no decimal form is written with %g, and the unit is added before masking
  // so that it is passed along with the number.
  return visibility::mask_amount((d ? core::money_fmt::quantity_text(*d) : printf_pin_text("%g", q)) + " sh");
}
std::string trade_text(const EventPin& pin) {
  // Reads the quantity unchecked, so callers test it first. Only the quantity passes through the
  // mask; the price after the "@" does not.
  std::string s = shares_text(*pin.quantity);
  if (pin.price) s += " @ " + money_of(pin, *pin.price);
  return s;
}

std::string day_of(const EventPin& pin) { return date_text(static_cast<double>(pin.time)); }

size_t char_count(std::string_view s) {
  size_t n = 0;
  // Skips UTF-8 continuation bytes, so it counts code points: "€12" is five bytes but counts as 3.
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Greedy wrapping at whitespace. Runs of spaces and line breaks collapse to one space, and a word
// longer than the limit gets a line of its own, unbroken.
std::vector<std::string> wrap_body(std::string_view body) {
  std::vector<std::string> lines;
  std::string line;
  size_t line_len = 0;
  size_t i = 0;
  while (i < body.size()) {
    while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    size_t j = i;
    while (j < body.size() && !std::isspace(static_cast<unsigned char>(body[j]))) ++j;
    // Only trailing whitespace was left.
    if (j == i) break;
    const std::string_view word = body.substr(i, j - i);
    const size_t len = char_count(word);
    if (line.empty()) {
      line = word;
      line_len = len;
    } else if (line_len + 1 + len <= kWrapWidth) {
      // The joining space counts towards the limit: after 36 characters a word of 5 fits exactly
      // at 42, and a word of 6 starts a new line.
      line += ' ';
      line += word;
      line_len += 1 + len;
    } else {
      lines.push_back(std::move(line));
      // The assignment also gives the moved-from string a known value again.
      line = word;
      line_len = len;
    }
    i = j;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  if (lines.size() > kBodyLines) {
    lines.resize(kBodyLines);
    // The ellipsis comes on top of the wrap width, so this line may be one character longer than
    // the limit.
    lines.back() += "\u2026";
  }
  return lines;
}

std::optional<ThemeToken> kind_token(EventKind kind) {
  switch (kind) {
    case EventKind::Buy: return ThemeToken::TextPositive;
    case EventKind::Sell: return ThemeToken::TextNegative;
    case EventKind::Dividend: return ThemeToken::EventDividend;
    case EventKind::Split: return ThemeToken::EventSplit;
    case EventKind::Cash: return ThemeToken::TextTertiary;
    case EventKind::Earnings: return ThemeToken::EventEarnings;
    case EventKind::Filing: return ThemeToken::EventFiling;
    // A note has no colour of its kind; kind_color then takes the pin's own.
    case EventKind::Note: return std::nullopt;
  }
  return std::nullopt;
}

TooltipRow row(std::string label, Color color) {
  return {std::move(label), std::nullopt, color, false, false, {}};
}
TooltipRow valued(std::string label, std::string value, Color color) {
  return {std::move(label), std::move(value), color, false, false, {}};
}
TooltipRow heading(std::string label, Color color, std::optional<Color> swatch) {
  return {std::move(label), std::nullopt, color, true, swatch.has_value(), swatch.value_or(Color{})};
}

}  // namespace

namespace event_pins {

std::string_view kind_label(EventKind kind) {
  switch (kind) {
    case EventKind::Buy: return "Buy";
    case EventKind::Sell: return "Sell";
    case EventKind::Dividend: return "Dividend";
    case EventKind::Split: return "Split";
    case EventKind::Cash: return "Cash";
    case EventKind::Earnings: return "Earnings";
    case EventKind::Filing: return "SEC filing";
    case EventKind::Note: return "Note";
  }
  return "";
}

// A tag colour is tried first and takes the shade for the current theme, then a hex colour.
// Missing or unreadable text ends at the EventNote colour, so there is always a result.
Color resolve_pin_color(const ChartLook& look, const std::optional<std::string>& color) {
  const Color fallback = token_color(look, ThemeToken::EventNote);
  if (!color) return fallback;
  if (auto tag = core::TagColor::parse(*color)) return app::theme::tag_color(look.theme.kind, *tag);
  return app::theme::parse_hex_color(*color).value_or(fallback);
}

Color kind_color(const ChartLook& look, const EventPin& pin) {
  if (auto token = kind_token(pin.kind)) return token_color(look, *token);
  return resolve_pin_color(look, pin.color);
}

std::string date_span_label(core::Date date, std::optional<core::Date> end_date) {
  if (!end_date) return short_date(date, true);
  // The first date carries its year only when the years differ: "Mar 5 – Apr 2, 2024", but "Dec
  // 30, 2023 – Jan 2, 2024".
  return short_date(date, date.year() != end_date->year()) + " \u2013 " + short_date(*end_date, true);
}

// The account link wins over the series label, and a link that matches nothing falls through to
// the next rule and in the end to the first series. The result points into the caller's span and
// is null only when that is empty.
const ChartSeries* find_series(std::span<const ChartSeries> series, const EventPin& pin) {
  if (series.empty()) return nullptr;
  if (pin.account_link) {
    for (const ChartSeries& s : series) {
      if (s.account_key && *s.account_key == *pin.account_link) return &s;
    }
  }
  if (pin.series_link) {
    for (const ChartSeries& s : series) {
      if (s.label && *s.label == *pin.series_link) return &s;
    }
  }
  return &series.front();
}

std::optional<Point> pin_position(const ChartScale& scale, std::span<const ChartSeries> series,
                                  const EventPin& pin) {
  const ChartSeries* s = find_series(series, pin);
  if (!s || !s->points || s->points->size() < 2) return std::nullopt;
  const PointList& pts = *s->points;
  const double t = static_cast<double>(pin.time);
  // A pin outside the series' time range gets no point rather than one held at the line's end. The
  // search below relies on the points being sorted by x.
  if (t < pts.front().x || t > pts.back().x) return std::nullopt;
  // The last point at or before t.
  auto it = std::upper_bound(pts.begin(), pts.end(), t, [](double v, const Point& p) { return v < p.x; });
  // The range check guarantees a point at or before t, so the subtraction cannot wrap below zero.
  const size_t k = static_cast<size_t>(it - pts.begin()) - 1;
  double v = pts[k].y;
  // Between two points the value is interpolated so that the pin sits on the drawn line: with (10,
  // 100) and (20, 200), t = 14 gives 140. At an exact match, or on the last point, the stored
  // value stands.
  if (pts[k].x != t && k + 1 < pts.size()) {
    const Point& a = pts[k];
    const Point& b = pts[k + 1];
    if (std::abs(b.x - a.x) >= 2.220446049250313e-16) v = a.y + (t - a.x) / (b.x - a.x) * (b.y - a.y);
  }
  return Point{x_of(scale, t), y_of(scale, v)};
}

// Notes, filings with a form and earnings with figures have their own layouts and return early. A
// filing without a form or earnings without figures end up in the general layout at the bottom.
std::vector<TooltipRow> pin_details(const EventPin& pin, const ChartLook& look) {
  const Color primary = direct_color(look, ThemeToken::TextPrimary);
  const Color secondary = token_color(look, ThemeToken::TextSecondary);
  const Color tertiary = token_color(look, ThemeToken::TextSecondary);
  std::vector<TooltipRow> rows;
  if (pin.kind == EventKind::Note) {
    rows.push_back(heading(pin.title.value_or("Note"), primary, resolve_pin_color(look, pin.color)));
    rows.push_back(row(date_span_label(pin.date, pin.end_date), secondary));
    if (pin.body) {
      for (std::string& line : wrap_body(*pin.body)) rows.push_back(row(std::move(line), secondary));
    }
    if (pin.footer) rows.push_back(row(*pin.footer, tertiary));
    return rows;
  }
  if (pin.kind == EventKind::Filing && pin.form) {
    rows.push_back(heading("SEC filing", primary, token_color(look, ThemeToken::EventFiling)));
    rows.push_back(valued("Form", *pin.form, secondary));
    if (pin.period_end) rows.push_back(valued("Period", short_date(*pin.period_end, true), secondary));
    rows.push_back(valued("Filed", short_date(pin.date, true), secondary));
    rows.push_back(row(std::string("Click to open on ") + kFilingHost, tertiary));
    return rows;
  }
  if (pin.kind == EventKind::Earnings && pin.earnings) {
    const EarningsFigures& e = *pin.earnings;
    rows.push_back(
        heading("Earnings \u00b7 " + e.period, primary, token_color(look, ThemeToken::EventEarnings)));
    rows.push_back(row(day_of(pin), secondary));
    if (e.eps_actual && e.eps_estimate) {
      rows.push_back(
          row("EPS " + money_of(pin, *e.eps_actual) + " vs " + money_of(pin, *e.eps_estimate) + " est",
              secondary));
      // An estimate of zero has no meaningful percentage, so the row is left out. Dividing by the
      // absolute estimate keeps the sign right for losses: -0.50 against an estimate of -1.00 is
      // +50 %.
      if (std::abs(*e.eps_estimate) > 2.220446049250313e-16) {
        const core::money_fmt::SignedPercent s = core::money_fmt::signed_percent(
            (*e.eps_actual - *e.eps_estimate) / std::abs(*e.eps_estimate) * 100, 1);
        rows.push_back(row("Surprise " + s.text, token_color(look, theme::change_tone(s.sign))));
      }
    } else if (e.eps_actual) {
      rows.push_back(row("EPS " + money_of(pin, *e.eps_actual), secondary));
    } else if (e.eps_estimate) {
      rows.push_back(row("EPS est " + money_of(pin, *e.eps_estimate), secondary));
    }
    if (e.revenue) {
      const double r = *e.revenue;
      // 2,500,000 reads "2.50M" and 950,000 reads "950000".
      std::string text = r >= 1e9   ? printf_pin_text("%.2fB", r / 1e9)
                         : r >= 1e6 ? printf_pin_text("%.2fM", r / 1e6)
                                    : printf_pin_text("%.0f", r);
      rows.push_back(row("Revenue " + text, secondary));
    }
    return rows;
  }
  rows.push_back(row(day_of(pin), secondary));
  rows.push_back(heading(std::string(kind_label(pin.kind)), primary, kind_color(look, pin)));
  if (pin.subject) rows.push_back(row(*pin.subject, secondary));
  if (pin.title) rows.push_back(row(*pin.title, secondary));
  if (pin.amount) rows.push_back(row(money_text(pin, *pin.amount), secondary));
  // Other kinds skip the quantity even when they carry one.
  if ((pin.kind == EventKind::Buy || pin.kind == EventKind::Sell) && pin.quantity) {
    rows.push_back(row(trade_text(pin), secondary));
  }
  return rows;
}

// Rows for pins that share a spot. A pin may itself stand for many events, so the number of events
// and the number that can be listed are tracked separately.
std::vector<TooltipRow> cluster_rows(std::span<const EventPin> group, const ChartLook& look) {
  if (group.empty()) return {};
  // Each thinned pin as the events it lists, counted as all it stands for.
  std::vector<const EventPin*> listed;
  size_t total = 0;
  bool thinned = false;
  // Indexed by the numeric value of EventKind, so it needs a slot for each kind, in the same order
  // as the counts a thinned pin carries.
  std::array<uint32_t, 8> kinds{};
  core::Date first = group.front().date, last = group.front().date;
  for (const EventPin& pin : group) {
    if (pin.group) {
      thinned = true;
      total += pin.group->count;
      for (size_t k = 0; k < kinds.size(); ++k) kinds[k] += pin.group->kinds[k];
      // Pointers into the caller's pins, not copies; they hold only as long as the group does.
      for (const EventPin& e : pin.group->listed) listed.push_back(&e);
      first = std::min(first, pin.group->first_date);
      last = std::max(last, pin.group->last_date);
    } else {
      ++total;
      ++kinds[static_cast<size_t>(pin.kind)];
      listed.push_back(&pin);
      first = std::min(first, pin.date);
      last = std::max(last, pin.date);
    }
  }
  // A lone event gets the full details instead of a summary.
  if (total == 1) return pin_details(*listed.front(), look);
  const Color primary = direct_color(look, ThemeToken::TextPrimary);
  const Color secondary = token_color(look, ThemeToken::TextSecondary);
  std::vector<TooltipRow> rows;
  // A date range appears only when thinned pins cover more than one day; otherwise the day of the
  // first pin speaks for the group.
  rows.push_back(row(!thinned || first == last ? day_of(group.front())
                                               : short_date(first, first.year() != last.year()) + " \u2013 " +
                                                     short_date(last, true),
                     secondary));
  // Writes for example "12 events: 9 Buy, 3 Dividend", with kinds that do not occur left out.
  if (thinned) {
    std::string counts = std::to_string(total) + " events:";
    bool next = false;
    for (size_t k = 0; k < kinds.size(); ++k) {
      if (kinds[k] == 0) continue;
      counts += std::string(next ? ", " : " ") + std::to_string(kinds[k]) + " " +
                std::string(kind_label(static_cast<EventKind>(k)));
      next = true;
    }
    rows.push_back(row(std::move(counts), secondary));
  }
  for (size_t i = 0; i < listed.size() && i < 6; ++i) {
    const EventPin& pin = *listed[i];
    std::string label(kind_label(pin.kind));
    if (pin.subject) label += " " + *pin.subject;
    std::string value;
    switch (pin.kind) {
      case EventKind::Dividend:
      case EventKind::Split:
      case EventKind::Cash:
        if (pin.amount) value = money_text(pin, *pin.amount);
        break;
      case EventKind::Earnings:
      case EventKind::Filing:
      case EventKind::Note: value = pin.title.value_or(""); break;
      case EventKind::Buy:
      case EventKind::Sell:
        // Quantity and price come first here, and the amount is used only when there is no
        // quantity. ribbon_rows prefers them the other way round.
        if (pin.quantity) {
          value = trade_text(pin);
        } else if (pin.amount) {
          value = money_text(pin, *pin.amount);
        }
        break;
    }
    rows.push_back({std::move(label), std::move(value), primary, true, true, kind_color(look, pin)});
  }
  // Measured against the total, not the list: 40 events of which 10 are listed show 6 rows and
  // "+34 more".
  const size_t shown = std::min<size_t>(listed.size(), 6);
  if (total > shown) rows.push_back(row("+" + std::to_string(total - shown) + " more", secondary));
  return rows;
}

std::vector<TooltipRow> ribbon_rows(std::span<const EventPin> group, const ChartLook& look) {
  if (group.empty()) return {};
  if (group.size() == 1) return pin_details(group.front(), look);
  const Color primary = direct_color(look, ThemeToken::TextPrimary);
  const Color secondary = token_color(look, ThemeToken::TextSecondary);
  // Finds the earliest and latest dates itself, so the group may come in any order.
  auto [lo, hi] = std::minmax_element(group.begin(), group.end(),
                                      [](const EventPin& a, const EventPin& b) { return a.date < b.date; });
  std::string span = lo->date == hi->date
                         ? short_date(lo->date, true)
                         : short_date(lo->date, true) + " \u2013 " + short_date(hi->date, true);
  std::vector<TooltipRow> rows;
  rows.push_back({std::to_string(group.size()) + " events", std::move(span), primary, true, false, {}});
  for (size_t i = 0; i < group.size() && i < 5; ++i) {
    const EventPin& pin = group[i];
    // A note is known by its title, other kinds by their kind name with the subject after it.
    std::string label =
        pin.kind == EventKind::Note ? pin.title.value_or("Note") : std::string(kind_label(pin.kind));
    if (pin.kind != EventKind::Note && pin.subject) label += " \u00b7 " + *pin.subject;
    std::string value;
    switch (pin.kind) {
      case EventKind::Buy:
      case EventKind::Sell:
      case EventKind::Dividend:
      case EventKind::Split:
      case EventKind::Cash:
        if (pin.amount) {
          value = money_text(pin, *pin.amount);
        } else if (pin.quantity) {
          value = shares_text(*pin.quantity);
        }
        break;
      case EventKind::Earnings:
        if (pin.earnings) value = pin.earnings->period;
        break;
      case EventKind::Filing: value = pin.form.value_or(""); break;
      case EventKind::Note: break;
    }
    rows.push_back({std::move(label), std::move(value), secondary, false, true, kind_color(look, pin)});
  }
  // Eight pins give five rows and "+3 more".
  if (group.size() > 5) {
    rows.push_back(
        row("+" + std::to_string(group.size() - 5) + " more", token_color(look, ThemeToken::TextSecondary)));
  }
  return rows;
}

std::optional<size_t> pick_pin(std::span<const std::optional<Point>> positions, Point pointer) {
  std::optional<size_t> best;
  double best_d = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    // Pins without a point on the plot cannot be picked, but they keep their index so that the
    // result matches the caller's pin list.
    if (!positions[i]) continue;
    const double d = std::hypot(positions[i]->x - pointer.x, positions[i]->y - pointer.y);
    if (d > 8) continue;
    // Strictly nearer, so on a tie the earlier pin stays.
    if (!best || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

std::vector<size_t> group_near(std::span<const std::optional<Point>> positions, Point anchor,
                               size_t fallback) {
  std::vector<size_t> out;
  for (size_t i = 0; i < positions.size(); ++i) {
    // Distance is taken from the anchor alone and does not chain: a pin 10 px away stays out even
    // if another pin 5 px away lies between them.
    if (positions[i] && std::hypot(positions[i]->x - anchor.x, positions[i]->y - anchor.y) <= 6)
      out.push_back(i);
  }
  // Keeps the result from being empty, so a caller can read the first index without a check.
  if (out.empty()) out.push_back(fallback);
  return out;
}

}  // namespace event_pins

// Feeds the pins in sequence, so the same pins in another order generally give another number.
uint64_t pins_fingerprint(std::span<const EventPin> pins) {
  core::SipHash13 h;
  h.feed_u64(pins.size());
  for (const EventPin& p : pins) {
    h.feed_u64(static_cast<uint64_t>(p.time));
    h.feed_byte(static_cast<uint8_t>(p.kind));
    feed_text(h, p.series_link);
    feed_text(h, p.title);
    h.feed_byte(p.flag);
    feed_text(h, p.body);
    feed_text(h, p.color);
    if (p.end_time) {
      // A marker comes before the value, so an end time of 0 differs from no end time at all.
      h.feed_u64(1);
      h.feed_u64(static_cast<uint64_t>(*p.end_time));
    } else {
      h.feed_u64(0);
    }
    feed_text(h, p.footer);
    if (p.group) {
      // For a thinned pin the total and the counts per kind stand in for the events behind it.
      h.feed_u64(p.group->count);
      for (uint32_t n : p.group->kinds) h.feed_u64(n);
    } else {
      h.feed_u64(0);
    }
  }
  return h.finish();
}

}  // namespace vek::app::charts
