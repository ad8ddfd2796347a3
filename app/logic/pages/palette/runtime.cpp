#include "app/logic/pages/palette/runtime.h"

#include <utility>

#include "app/logic/pages/palette/row.h"
#include "app/logic/window/state/app_state.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

namespace {
struct Resolved {
  std::optional<PaletteCommand> command;
  bool pushed = false;
};

// Answers the steps after `answers` from their prefills; the first one that needs the
// user is pushed, with `query` as the text to restore when it is left.
Resolved resolve(const PaletteSession& session, const ActiveFlow& active, std::vector<StepValue> answers,
                 const PaletteContext& context, std::string_view query) {
  const FlowSpec& flow = active.flow;
  for (size_t i = answers.size(); i < flow.steps.size(); ++i) {
    const StepSpec& spec = flow.steps[i];
    if (spec.prefill)
      if (auto value = spec.prefill(context)) {
        answers.push_back(std::move(*value));
        continue;
      }
    StepKind kind = concrete_kind(spec.kind, answers, context);
    const bool first = session.steps.with_untracked([](const auto& steps) { return steps.empty(); });
    PaletteStep step{kind, first ? active.label : std::string(step_title(kind)), std::move(answers),
                     std::string(query), step_prompt(kind)};
    session.steps.update([&](std::vector<PaletteStep>& steps) { steps.push_back(std::move(step)); });
    return {std::nullopt, true};
  }
  if (!flow.resolve) return {};
  return {flow.resolve(answers), false};
}

DispatchContext dispatch_context(const PaletteRuntime& rt) {
  return DispatchContext{rt.app, rt.session.palette, rt.config_folder, rt.clock, rt.clipboard};
}

bool is_cancel(const PaletteCommand& command) { return std::holds_alternative<command::Cancel>(command); }

// A repeated step stays while it has something to list.
bool step_stays(const PaletteStep& step, const PaletteContext& context) {
  if (std::holds_alternative<StepKind::PickPaneIndicator>(step.kind.v))
    return !context.pane_indicators.empty();
  if (std::holds_alternative<StepKind::PickDrawing>(step.kind.v)) return !context.pane_drawings.empty();
  return true;
}

void pop_top(const PaletteSession& session) {
  session.steps.update([](std::vector<PaletteStep>& steps) {
    if (!steps.empty()) steps.pop_back();
  });
}

std::string flow_label(std::string_view title) {
  constexpr std::string_view kEllipsis = "\u2026";
  if (title.ends_with(kEllipsis)) title.remove_suffix(kEllipsis.size());
  return std::string(title);
}
}  // namespace

PaletteSession make_palette_session() {
  return PaletteSession{reactive::create_signal(size_t{0}),
                        reactive::create_signal(std::optional<std::string>()),
                        reactive::create_signal(std::vector<PaletteStep>()),
                        std::make_shared<std::vector<size_t>>(),
                        reactive::create_signal(std::optional<ActiveFlow>()),
                        reactive::create_signal(std::optional<std::string>()),
                        reactive::create_signal(std::vector<std::string>()),
                        reactive::create_signal(SharedResults(std::make_shared<const PaletteResults>())),
                        reactive::create_signal(std::optional<size_t>()),
                        make_palette_state(),
                        std::make_shared<bool>(false)};
}

StepKind concrete_kind(const StepKind& kind, std::span<const StepValue> values,
                       const PaletteContext& context) {
  if (const auto* computed = std::get_if<StepKind::Computed>(&kind.v))
    return computed->build ? computed->build(values, context) : StepKind{StepKind::ChooseMode{}};
  return kind;
}

void close_palette(const PaletteRuntime& rt) {
  reactive::batch([&] {
    rt.session.active_flow.set(std::nullopt);
    rt.session.pending_entry.set(std::nullopt);
    rt.session.saved->clear();
    rt.app.nav.palette_open.set(false);
    rt.app.nav.palette_query.set(std::string());
  });
}

void run_entry(const PaletteRuntime& rt, const PaletteEntry& entry) {
  if (!entry.flow) {
    record_recent(rt.app.prefs.palette_recents, entry.id);
    dispatch(dispatch_context(rt), entry.command);
    close_palette(rt);
    return;
  }
  const ActiveFlow active{*entry.flow, flow_label(entry.title)};
  const PaletteContext context = rt.session.palette.context.get_untracked();
  const std::string query = rt.app.nav.palette_query.get_untracked();
  rt.session.steps.set({});
  Resolved r = resolve(rt.session, active, {}, context, query);
  if (r.command) {
    if (!is_cancel(*r.command)) record_recent(rt.app.prefs.palette_recents, entry.id);
    dispatch(dispatch_context(rt), *r.command);
    rt.session.steps.set({});
    close_palette(rt);
    return;
  }
  rt.session.active_flow.set(active);
  rt.session.pending_entry.set(entry.id);
  remember_selection(rt.session.saved, rt.session.highlight, rt.app.nav.palette_query);
}

void answer_step(const PaletteRuntime& rt, const StepValue& value, std::string_view query) {
  const auto active = rt.session.active_flow.get_untracked();
  if (!active) return;
  const PaletteContext context = rt.session.palette.context.get_untracked();
  const auto top = rt.session.steps.with_untracked([](const auto& steps) -> std::optional<PaletteStep> {
    if (steps.empty()) return std::nullopt;
    return steps.back();
  });
  if (!top) {
    remember_selection(rt.session.saved, rt.session.highlight, rt.app.nav.palette_query);
    return;
  }
  std::vector<StepValue> answers = top->choices;
  answers.push_back(value);
  Resolved r = resolve(rt.session, *active, std::move(answers), context, query);
  if (!r.command) {
    remember_selection(rt.session.saved, rt.session.highlight, rt.app.nav.palette_query);
    return;
  }
  if (!is_cancel(*r.command))
    if (auto id = rt.session.pending_entry.get_untracked()) record_recent(rt.app.prefs.palette_recents, *id);
  dispatch(dispatch_context(rt), *r.command);
  if (is_repeatable(*r.command)) {
    // The same step again over what the command changed; the steps below it stay.
    PaletteContext fresh = capture_context(rt.app, rt.clock);
    pop_top(rt.session);
    Resolved again = resolve(rt.session, *active, top->choices, fresh, top->saved_query);
    if (again.pushed) {
      const bool stays =
          rt.session.steps.with_untracked([&](const auto& steps) { return step_stays(steps.back(), fresh); });
      if (stays) {
        rt.session.palette.context.set(std::move(fresh));
        return;
      }
      pop_top(rt.session);
    }
  }
  rt.session.steps.set({});
  close_palette(rt);
}

PopResult pop_steps(const PaletteSession& session, size_t count) {
  PopResult out;
  for (size_t i = 0; i < count; ++i) {
    if (!session.steps.is_alive()) break;
    std::optional<PaletteStep> popped;
    session.steps.with_untracked([&](const auto& steps) {
      if (!steps.empty()) popped = steps.back();
    });
    if (!popped) break;
    pop_top(session);
    out.popped = true;
    out.query = popped->saved_query;
    out.highlight.reset();
    if (!session.saved->empty()) {
      out.highlight = session.saved->back();
      session.saved->pop_back();
    }
    out.empty = session.steps.with_untracked([](const auto& steps) { return steps.empty(); });
  }
  return out;
}

void finish_pop(const PaletteRuntime& rt, const PopResult& pop) {
  if (!pop.popped) return;
  rt.app.nav.palette_query.set(pop.query.value_or(std::string()));
  if (pop.highlight && rt.scheduler) {
    const PaletteSession& s = rt.session;
    rt.scheduler->schedule_once(
        std::chrono::milliseconds(0),
        [pinned = s.pinned, highlight = s.highlight, scroll = s.scroll_request, saved = *pop.highlight] {
          if (!highlight.is_alive()) return;
          reactive::batch([&] {
            pinned.try_set(std::nullopt);
            highlight.try_set(saved);
            scroll.try_set(std::nullopt);
          });
        });
  }
  if (pop.empty) {
    rt.session.active_flow.set(std::nullopt);
    rt.session.pending_entry.set(std::nullopt);
    rt.session.palette.context.set(capture_context(rt.app, rt.clock));
  }
}

bool go_back(const PaletteRuntime& rt) {
  const PopResult pop = pop_steps(rt.session, 1);
  finish_pop(rt, pop);
  return pop.popped;
}

}  // namespace vek::app::palette
