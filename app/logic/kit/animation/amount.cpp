#include "app/logic/kit/animation/amount.h"

#include <utility>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/visibility/visibility.h"
#include "core/ascii.h"
#include "core/money_fmt.h"

namespace vek::app::animation {

namespace {
void release_running_amounts(AmountAnimation& cells) {
  if (cells.running && !cells.running->released) {
    release_frame();
    cells.running->released = true;
  }
}

void on_new_target(AmountAnimation& cells, const core::Decimal& target, MotionKind kind) {
  const MotionPrefs p = motion_prefs();
  const core::Decimal from = cells.last_shown.value_or(target);
  if (values_animate(p) && from != target) {
    const Instant start = now();
    request_frame();
    release_running_amounts(cells);
    cells.running = RunningAmount{
        DecimalTween{start, scaled_duration(kind, p.scale), from, target, false, easing_of(kind)}, false};
    return;
  }
  release_running_amounts(cells);
  cells.running.reset();
  cells.last_shown = target;
}

// Decimals of the head: the digits after its last "." when there are fewer than nine of
// them (none after the point gives 0); 2 when what follows is not only digits. A head
// without a point (whole amounts such as ¥950) is written without decimals.
uint32_t template_decimals(std::string_view head) {
  const size_t point = head.rfind('.');
  if (point == std::string_view::npos) return 0;
  const std::string_view after = head.substr(point + 1);
  for (char c : after)
    if (c < '0' || c > '9') return 2;
  return after.size() < 9 ? static_cast<uint32_t>(after.size()) : 2;
}
}  // namespace

AmountAnimation::~AmountAnimation() { release_running_amounts(*this); }

reactive::Effect animate_amount(std::function<core::Decimal()> source, MotionKind kind,
                                std::shared_ptr<AmountAnimation> cells) {
  return reactive::create_effect([source = std::move(source), kind, cells = std::move(cells)] {
    on_new_target(*cells, source(), kind);
  });
}

core::Decimal amount_value(AmountAnimation& cells) {
  if (!cells.running) return cells.last_shown.value_or(core::Decimal());
  const Instant t = now();
  const core::Decimal v = value_at(cells.running->tween, t);
  cells.last_shown = v;
  if (is_complete(cells.running->tween, t)) {
    release_running_amounts(cells);
    cells.running.reset();
  } else {
    read_frame();
  }
  return v;
}

namespace {
// A template cut into its parts: sign style, currency prefix, number, "p" suffix, tail.
struct Shape {
  bool signed_template = false;
  std::string_view prefix;
  std::string_view head;
  std::string_view suffix;
  std::string_view tail;
};

Shape shape_of(std::string_view templ) {
  Shape out;
  const std::string_view trimmed = core::ascii::trim(templ);
  out.signed_template = !trimmed.empty() && (trimmed.front() == '+' || trimmed.front() == '-');

  const size_t tail_at = templ.find(" (");
  if (tail_at != std::string_view::npos) out.tail = templ.substr(tail_at);
  std::string_view head = templ.substr(0, tail_at == std::string_view::npos ? templ.size() : tail_at);

  while (!head.empty() && (head.front() == '-' || head.front() == '+')) head.remove_prefix(1);
  if (const auto symbol = visibility::leading_symbol(head)) {
    out.prefix = *symbol;
    head.remove_prefix(symbol->size());
  }
  std::string_view head_end = head;
  while (!head_end.empty() && core::ascii::is_space(head_end.back())) head_end.remove_suffix(1);
  if (!head_end.empty() && head_end.back() == 'p') {
    out.suffix = "p";
    if (head.back() == 'p') head.remove_suffix(1);
  }
  out.head = head;
  return out;
}
}  // namespace

uint32_t written_places(std::string_view templ) { return template_decimals(shape_of(templ).head); }

std::string format_like(std::string_view templ, const core::Decimal& value) {
  const Shape shape = shape_of(templ);
  const uint32_t places = template_decimals(shape.head);
  const core::Decimal rounded = value.round_dp(places);
  const auto padded = rounded.abs().rescale(places);
  std::string digits = (padded ? *padded : rounded.abs()).to_string();
  // A money text groups its thousands as the formatter does, so a moving figure keeps the
  // look of the figures beside it.
  if (!shape.prefix.empty() || !shape.suffix.empty() || shape.head.find(',') != std::string_view::npos) {
    const size_t point = std::min(digits.find('.'), digits.size());
    for (size_t at = point; at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  }
  // A figure that rounds to zero has no sign, as the formatters write it.
  std::string out = rounded.is_negative() ? "-" : shape.signed_template && !rounded.is_zero() ? "+" : "";
  out += shape.prefix;
  out += digits;
  out += shape.suffix;
  out += shape.tail;
  return out;
}

}  // namespace vek::app::animation
