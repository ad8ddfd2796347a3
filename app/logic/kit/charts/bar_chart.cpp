/*
 * Lays out shares of a whole as bars and returns them as a list of drawing commands, and finds the
 * piece under the pointer from the same entries. bar_chart_scene asks bar_hit first, so each block
 * knows while it is painted whether it is highlighted or dimmed. In row mode both go through
 * segment_spans, which makes the painted pieces and the hit areas agree. The hovered piece and its
 * tooltip rows are noted during painting and drawn last, over all blocks. Nothing is kept between
 * calls.
 */
#include "app/logic/kit/charts/bar_chart.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/charts/tooltip.h"
#include "app/logic/kit/charts/value_format.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/readable.h"
#include "app/logic/kit/visibility/visibility.h"

namespace vek::app::charts {

namespace {
constexpr double kTrackTop = 8;
constexpr double kTrackHeight = 44;
// A row's title (18) and track (26) use 44 of these 58 px, which leaves 14 px before the next row.
// Row 1 has its title at 66 and its track from 84 to 110.
constexpr double kRowPitch = 58;
constexpr double kTitle = 18;
constexpr double kRowTrack = 26;

// A block as it is painted: brighter under the pointer, the others dimmed over the track.
Color hovered_colour(Color c, bool any_hovered, bool this_hovered) {
  // With nothing hovered the colours pass unchanged. A dimmed block is translucent, so its real
  // colour depends on the track below; the label contrast is worked out on the two laid together.
  if (!any_hovered) return c;
  return this_hovered ? brighten(c, 1.18f) : scale_alpha(c, 0.55f);
}

// A block of a split bar: the outer ends rounded, the joins square and 1 px apart.
void block(Scene& scene, double x, double length, double top, double height, bool first, bool last,
           double cap, Color colour) {
  // Only inner edges are drawn in by 1 px: at a join at x = 100 the left block stops at 99 and the
  // right one starts at 101. The outer ends stay flush with the track.
  const double x0 = first ? x : x + 1;
  const double x1 = last ? x + length : x + length - 1;
  // Half the shorter side is the most a corner may take, or opposite corners would overlap: a lone
  // block 6 px wide with a cap of 8 gets a radius of 3.
  const double r = std::min(cap, std::min(x1 - x0, height) / 2);
  CornerRadii radii;
  if (first) radii.top_left = radii.bottom_left = r;
  if (last) radii.top_right = radii.bottom_right = r;
  scene.push_back(FillRoundedRect{{x0, top, x1, top + height}, radii, colour});
}

// A share that is not a number takes no room.
// A share as its host writes it, else at one place by the weights' rule.
template <class Part>
std::string share_of(const Part& part) {
  return part.share_text.empty() ? share_percent_text(part.share * 100) : part.share_text;
}

// A NaN or infinite share must give 0 here, since callers add the result to a running x and one
// bad value would spoil the position of each block after it.
double block_length(double track, double share) { return std::isfinite(share) ? track * share : 0; }

TextStyle inside_style(const ChartLook& look) {
  return {look.ui_family, look.theme.fonts.size_caption * look.theme.fonts.scale,
          look.theme.fonts.weight_strong};
}
}  // namespace

SegmentSpans segment_spans(const BarEntry& entry, double track_width) {
  SegmentSpans out;
  // A negative share gives an empty bar instead of one that runs left of the track.
  out.length = std::max(track_width * entry.share, 0.0);
  double sum = 0;
  for (const BarSegment& s : entry.segments) sum += s.share;
  // Written as a negation so that a NaN sum also stops here, before the division. The length is
  // still returned, and the scene then paints the entry as one plain bar.
  if (entry.segments.empty() || !(sum > 0)) return out;
  double x = 8;
  for (size_t i = 0; i < entry.segments.size(); ++i) {
    // Dividing by the segments' own sum makes them fill the entry's bar even when they do not add
    // up to its share. On a 400 px track an entry of 0.5 is 200 px long; segments of 0.3 and 0.1
    // get 150 and 50 px, starting at 8 and 158.
    const double w = out.length * entry.segments[i].share / sum;
    // Spans can be fewer than segments, so each carries the index of its segment; a position in
    // the span list must not be used to look one up.
    if (w >= 1) out.spans.push_back({i, x, w});
    x += w;
  }
  return out;
}

Color contrast_color(Color block, const ChartLook& look) {
  // The block's alpha is dropped, so a caller with a translucent block has to lay it over its
  // background first.
  const Color opaque{block.r, block.g, block.b, 255};
  // A light theme's fallbacks swap which key is dark, so the better-reading key wins.
  const Color dark = theme::laid_over(token_color(look, ThemeToken::BarContrastDark), opaque);
  const Color light = theme::laid_over(token_color(look, ThemeToken::BarContrastLight), opaque);
  const Color best =
      theme::contrast_ratio(dark, opaque) >= theme::contrast_ratio(light, opaque) ? dark : light;
  return theme::readable_on(best, std::span<const Color>(&opaque, 1), 4.5);
}

std::optional<BarHover> bar_hit(const std::vector<BarEntry>& entries, bool rows, double width, Point p) {
  const double track = width - 16;
  if (!rows) {
    if (p.y < kTrackTop || p.y > kTrackTop + kTrackHeight) return std::nullopt;
    double x = 8;
    for (size_t i = 0; i < entries.size(); ++i) {
      const double end = x + block_length(track, entries[i].share);
      // The right end is left out, so a pointer exactly on a join belongs to the block on its
      // right and never to two.
      if (p.x >= x && p.x < end) return BarHover{i, std::nullopt};
      x = end;
    }
    return std::nullopt;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const double top = kTrackTop + kRowPitch * static_cast<double>(i);
    // Only the track of a row responds, not its title. The space of a segment too narrow for a
    // span, or past the end of the entry's bar, hits nothing either.
    if (p.y < top + kTitle || p.y > top + kTitle + kRowTrack) continue;
    for (const SegmentSpan& span : segment_spans(entries[i], track).spans) {
      if (p.x >= span.start && p.x < span.start + span.width) return BarHover{i, span.index};
    }
  }
  return std::nullopt;
}

Scene bar_chart_scene(const std::vector<BarEntry>& entries, bool rows, double width, double height,
                      std::optional<Point> hover, const ChartLook& look, const MeasureText& measure) {
  Scene scene;
  if (width < 10 || entries.empty()) return scene;
  const double track = width - 16;
  const std::optional<BarHover> found = hover ? bar_hit(entries, rows, width, *hover) : std::nullopt;
  const bool any_hit = found.has_value();
  // Without a hit this default still names entry 0, so any_hit has to be tested before hit.entry
  // is compared.
  const BarHover hit = found.value_or(BarHover{});
  const Color surface = token_color(look, ThemeToken::BgSurface);
  const TextStyle inside = inside_style(look);
  std::optional<Rect> hovered_piece;
  std::vector<TooltipRow> tooltip;

  if (!rows) {
    scene.push_back(FillRoundedRect{{8, kTrackTop, width - 8, kTrackTop + kTrackHeight},
                                    uniform_radii(corner_radius(width - 16, kTrackHeight, 8)),
                                    surface});
    // The paintable blocks are gathered first because rounding depends on being first or last
    // among them: when entry 0 is under 1 px, entry 1 gets the rounded left end.
    std::vector<size_t> visible;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (block_length(track, entries[i].share) >= 1) visible.push_back(i);
    }
    double x = 8;
    for (size_t k = 0; k < visible.size(); ++k) {
      const BarEntry& e = entries[visible[k]];
      const double length = block_length(track, e.share);
      const bool is_hovered = any_hit && hit.entry == visible[k];
      const Color shown = hovered_colour(e.color, any_hit, is_hovered);
      block(scene, x, length, kTrackTop, kTrackHeight, k == 0, k + 1 == visible.size(), 8, shown);
      const std::string label = e.label + "  " + share_of(e);
      const TextSize size = measure(label, inside);
      // A label needs 8 px free on both sides, so a 60 px text shows only in blocks of 76 px or
      // more; otherwise it is left out, not cut.
      if (size.width + 16 <= length) {
        scene.push_back(
            DrawText{label,
                     {x + (length - size.width) / 2, kTrackTop + (kTrackHeight - size.height) / 2},
                     inside,
                     contrast_color(theme::laid_over(shown, surface), look)});
      }
      if (is_hovered) {
        hovered_piece = Rect{x, kTrackTop, x + length, kTrackTop + kTrackHeight};
        tooltip = {
            {e.label, std::nullopt, direct_color(look, ThemeToken::TextPrimary), true, true, e.color},
            {share_of(e), std::nullopt, token_color(look, ThemeToken::TextSecondary), false, false, {}}};
      }
      x += length;
    }
  } else {
    const TextStyle title{look.ui_family, look.theme.fonts.size_small * look.theme.fonts.scale,
                          look.theme.fonts.weight_strong};
    const TextStyle percent{look.mono_family, look.theme.fonts.size_small * look.theme.fonts.scale, 400};
    const bool any = any_hit && hit.segment.has_value();
    for (size_t i = 0; i < entries.size(); ++i) {
      const BarEntry& e = entries[i];
      const double top = kTrackTop + kRowPitch * static_cast<double>(i);
      scene.push_back(DrawText{e.label, {8, top}, title, direct_color(look, ThemeToken::TextPrimary)});
      const std::string pct = share_of(e);
      scene.push_back(DrawText{pct,
                               {width - 8 - measure(pct, percent).width, top},
                               percent,
                               token_color(look, ThemeToken::TextSecondary)});
      const double track_top = top + kTitle;
      // The full track goes down before the segments, so the part of the whole this entry lacks
      // shows as bare surface.
      scene.push_back(FillRoundedRect{{8, track_top, width - 8, track_top + kRowTrack},
                                      uniform_radii(corner_radius(width - 16, kRowTrack, 5)),
                                      surface});
      const SegmentSpans spans = segment_spans(e, track);
      if (!spans.spans.empty()) {
        for (size_t k = 0; k < spans.spans.size(); ++k) {
          const SegmentSpan& span = spans.spans[k];
          const BarSegment& seg = e.segments[span.index];
          // Two numberings meet here: the hit names a segment by span.index, while the rounded
          // ends follow k, the place among the drawn spans.
          const bool is_hovered = any && hit.entry == i && hit.segment == span.index;
          const Color shown = hovered_colour(seg.color, any, is_hovered);
          block(scene, span.start, span.width, track_top, kRowTrack, k == 0, k + 1 == spans.spans.size(), 5,
                shown);
          const TextSize size = measure(seg.label, inside);
          if (size.width + 12 <= span.width) {
            scene.push_back(DrawText{
                seg.label,
                {span.start + (span.width - size.width) / 2, track_top + (kRowTrack - size.height) / 2},
                inside,
                contrast_color(theme::laid_over(shown, surface), look)});
          }
          if (is_hovered) {
            hovered_piece = Rect{span.start, track_top, span.start + span.width, track_top + kRowTrack};
            const Color secondary = token_color(look, ThemeToken::TextSecondary);
            // The detail line may hold an amount, so it goes through the masking for hidden
            // amounts; the share line is shown as it is.
            tooltip = {
                {seg.label, std::nullopt, direct_color(look, ThemeToken::TextPrimary), true, true, seg.color},
                {visibility::mask_amounts_in_text(seg.detail), std::nullopt, secondary, false, false, {}},
                {share_of(seg), std::nullopt, secondary, false, false, {}}};
          }
        }
      } else if (spans.length >= 1) {
        // Reached when no segment got a span. The bar takes the entry's own colour and cannot be
        // hovered, since bar_hit finds only spans, but it dims with the rest while a segment of
        // another row is hovered.
        scene.push_back(FillRoundedRect{{8, track_top, 8 + spans.length, track_top + kRowTrack},
                                        uniform_radii(corner_radius(spans.length, kRowTrack, 5)),
                                        any ? scale_alpha(e.color, 0.55f) : e.color});
      }
    }
  }
  if (hovered_piece) {
    // The tooltip gets a view at least 60 px tall (8 + 44 + 8), the single bar with its margins,
    // even when the given height is smaller.
    const Rect view{0, 0, width, std::max(height, kTrackTop + kTrackHeight + 8)};
    paint_tooltip_over(scene, tooltip,
                       layout_tooltip_beside(tooltip, *hovered_piece, {}, view, look, measure), look,
                       measure);
  }
  return scene;
}

}  // namespace vek::app::charts
