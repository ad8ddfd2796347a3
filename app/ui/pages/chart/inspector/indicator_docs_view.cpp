/*
 * Builds the documentation card for an indicator kind and hosts it in a modal layer over the
 * window. Two signals drive the layer: the kind picks the text, the open flag decides whether
 * anything shows, and an effect installed with the layer links the two. The card is a snapshot,
 * built from the kind at the moment the flag turns true, with the sections inside a scroll area
 * under a fixed header.
 */
#include "app/ui/pages/chart/inspector/indicator_docs_view.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <functional>
#include <memory>
#include <string>

#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/pages/chart/inspector/indicator_docs.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/ui/kit/components/formula_view.h"
#include "app/ui/kit/components/glossary_view.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/frame/layer.h"
#include "core/unicode.h"

namespace vek::app::ui::inspector {

namespace {
namespace ins = app::inspector;
using app::components::EventFlow;
using toolkit::Axis;

constexpr const char* kCloseIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M6 6l12 12"/>)"
    R"(<path d="M18 6l-12 12"/></svg>)";

// The text itself is turned to upper case here, so callers pass headings in normal case.
QWidget* docs_section_heading(std::string_view text) {
  return toolkit::label(core::unicode::to_upper(text), ins::docs_heading_style);
}

QWidget* docs_section(std::string_view heading, std::span<const ins::DocRun> runs) {
  auto* section = toolkit::box(Axis::Column, ins::docs_section_style);
  section->add(docs_section_heading(heading));
  section->add(components::glossary_view(runs));
  return section;
}

// Each formula gets a row box of its own inside the block, so the formulas stack and each is
// styled as a line. With no lines the heading stands over an empty block.
QWidget* formula_section(std::span<const std::string_view> lines) {
  auto* section = toolkit::box(Axis::Column, ins::docs_section_style);
  section->add(docs_section_heading("Formula"));
  auto* block = toolkit::box(Axis::Column, ins::docs_formula_block_style);
  block->setObjectName(QStringLiteral("docs-formulas"));
  for (std::string_view line : lines) {
    auto* box = toolkit::box(Axis::Row, ins::docs_formula_line_style);
    box->add(components::math_view(line, ins::kDocsFormulaSize));
    block->add(box);
  }
  section->add(block);
  return section;
}
}  // namespace

QWidget* indicator_docs_panel(reactive::Signal<uint8_t> documentation_kind) {
  namespace ins = app::inspector;
  using app::components::EventFlow;
  using toolkit::Axis;
  // Read without tracking: the card does not follow a later change of kind. A kind without
  // documentation gives null and so an empty view, which still gives the caller a widget to place.
  const ins::IndicatorDoc* doc = ins::indicator_doc(documentation_kind.get_untracked());
  if (!doc) return new toolkit::View;

  auto* card = toolkit::box(Axis::Column, ins::docs_card_style);
  card->setObjectName(QStringLiteral("indicator-docs-card"));
  // The card lies inside the backdrop, whose click closes the layer. Without this stop, a click on
  // the text would close the card being read.
  card->set_on_click([] { return EventFlow::Stop; });
  auto* header = toolkit::box(Axis::Row, ins::docs_header_style);
  auto* title = toolkit::label(doc->title, ins::docs_title_style);
  title->setObjectName(QStringLiteral("indicator-docs-title"));
  header->add(title);
  components::IconButtonSpec close;
  close.icon = components::SvgSource{kCloseIcon};
  close.icon_size = 14;
  close.button_size = 28;
  close.on_click = std::make_shared<const std::function<void()>>(
      [documentation_kind] { ins::close_documentation(documentation_kind); });
  auto* close_button = components::icon_button(std::move(close));
  close_button->setObjectName(QStringLiteral("indicator-docs-close"));
  header->add(close_button);
  card->add(header);

  auto* body = toolkit::box(Axis::Column, ins::docs_body_style);
  body->add(docs_section("Concept", doc->concept_runs));
  body->add(formula_section(doc->formula));
  // Concept and formula have fixed places at the top; the remaining sections follow in the order
  // the helper returns them.
  for (const ins::DocSection& s : ins::later_sections(*doc)) body->add(docs_section(s.heading, s.runs));
  auto* scroll_box = toolkit::box(Axis::Column, ins::docs_scroll_style);
  QScrollArea* scroll = toolkit::fitting_scroll_area(body);
  scroll->setObjectName(QStringLiteral("indicator-docs-scroll"));
  scroll_box->add(scroll);
  card->add(scroll_box);
  return card;
}

void install_docs_layer(QWidget* window, const state::ChartState& chart) {
  namespace ins = app::inspector;
  using app::components::EventFlow;
  // The signals are copied out of the chart state, so the handlers below do not hold on to the
  // reference.
  const auto open = chart.indicator_docs_open;
  const auto kind = chart.documentation_kind;
  toolkit::OverlaySpec spec;
  spec.z = window::kModalBackdropZ;
  spec.on_key = [open](const QKeyEvent& e) {
    // Escape is taken only while the card is open; otherwise the key goes on, so a closed layer
    // does not keep it from other handlers.
    if (e.key() != Qt::Key_Escape || !open.get_untracked()) return EventFlow::Continue;
    open.set(false);
    return EventFlow::Stop;
  };
  toolkit::View* backdrop = frame::add_layer(
      window, toolkit::Axis::Column, [open] { return app::theme::modal_backdrop_style(open.get()); },
      std::move(spec));
  backdrop->setObjectName(QStringLiteral("indicator-docs-backdrop"));
  backdrop->set_on_click([open] {
    open.set(false);
    return EventFlow::Stop;
  });
  // Installed in the backdrop's scope, so the effect lives exactly as long as the layer it opens.
  backdrop->scope().run([&] { ins::install_docs_open_sync(kind, open); });
  // Built afresh each time the flag turns true.
  toolkit::dyn_child(backdrop, [open, kind]() -> QWidget* {
    if (!open.get()) return new toolkit::View;
    // The open flag is the one thing tracked here; signals read while the card is built must not
    // rebuild it.
    return reactive::untrack([&] { return indicator_docs_panel(kind); });
  });
}

}  // namespace vek::app::ui::inspector
