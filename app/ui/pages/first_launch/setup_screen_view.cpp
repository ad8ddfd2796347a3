/*
 * Lays a full-window column layer over the page, fills it with one card of texts and step rows,
 * then hands the screen's signals and timers to the logic module's start. From then on the signals
 * do the work: styles and marker glyphs are lambdas that read opacity, progress or tick again on a
 * change, so the widgets built here stay in place while the steps advance and the layer fades.
 */
#include "app/ui/pages/first_launch/setup_screen_view.h"

#include <string>

#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/layer.h"

namespace vek::app::ui::first_launch {

namespace logic = app::first_launch;

toolkit::View* install_setup_screen(QWidget* window, const logic::SetupScreen& screen,
                                    const logic::Timers& timers) {
  toolkit::OverlaySpec spec;
  spec.z = 2900;
  spec.fill_window = true;
  toolkit::View* layer = frame::add_layer(
      window, toolkit::Axis::Column,
      [screen] {
        return logic::setup_overlay_style(screen.is_first_launch.get(), screen.dismissing.get(),
                                          screen.opacity.get());
      },
      std::move(spec));
  layer->setObjectName(QStringLiteral("first-launch"));
  layer->set_on_click([] { return app::components::EventFlow::Stop; });

  // Runs the build in the layer's own scope, so the reactive pieces made here belong to the layer
  // and not to the caller's scope.
  layer->scope().run([&] {
    auto opacity = screen.opacity;
    auto* card =
        toolkit::box(toolkit::Axis::Column, [opacity] { return logic::setup_card_style(opacity.get()); });
    card->setObjectName(QStringLiteral("first-launch-card"));
    card->add(
        toolkit::label(logic::kEyebrow, [opacity] { return logic::setup_eyebrow_style(opacity.get()); }));
    card->add(toolkit::label(logic::kTitle, [opacity] { return logic::setup_title_style(opacity.get()); }));
    card->add(toolkit::label(logic::kBody, [opacity] { return logic::setup_body_style(opacity.get()); }));
    auto* steps = toolkit::box(toolkit::Axis::Column, logic::step_list_style);
    for (size_t i = 0; i < logic::kStepTexts.size(); ++i) {
      auto* row = toolkit::box(toolkit::Axis::Row, logic::step_row_style);
      // One step's state, worked out from the phase, the row's index and the entrance flag. Marker
      // style, glyph and text style all call this lambda, so the three can't disagree about a
      // step.
      auto state = [screen, i] {
        return logic::step_state(screen.progress.get().phase, i, screen.entrance_revealed.get());
      };
      auto* marker = new toolkit::TextLabel;
      marker->setObjectName(QStringLiteral("first-launch-marker-%1").arg(i));
      marker->set_alignment(Qt::AlignCenter);
      toolkit::bind(marker, [opacity, state] { return logic::step_marker_style(opacity.get(), state()); });
      // Only a running step reads the tick, so a tick redraws nothing but spinners.
      toolkit::bind_text(marker, [state, tick = screen.tick] {
        const logic::StepState st = state();
        return logic::step_glyph(st, st == logic::StepState::Running ? tick.get() : 0);
      });
      row->add(marker);
      row->add(toolkit::label(logic::kStepTexts[i],
                              [opacity, state] { return logic::step_text_style(opacity.get(), state()); }));
      steps->add(row);
    }
    card->add(steps);
    card->add(toolkit::label(logic::kNote, [opacity] { return logic::setup_note_style(opacity.get()); }));
    layer->add(card);
  });
  // Comes last, so the first change the timers make meets bindings that already exist.
  logic::start(screen, timers);
  return layer;
}

}  // namespace vek::app::ui::first_launch
