#pragma once
// The built-in reference card of each indicator kind: its texts, formulas and glossary
// terms; keeping the window's open flag in step with the kind asked for; and the card's looks.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/logic/kit/components/glossary.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/chart/indicator.h"
#include "reactive/reactive.h"

namespace vek::app::inspector {

// A run of a paragraph: plain text, a glossary key, or an inline formula.
using DocRun = components::RichSpan;

struct IndicatorDoc {
  std::string_view title;
  std::span<const DocRun> concept_runs;
  std::span<const std::string_view> formula;
  std::span<const DocRun> parameters;
  std::span<const DocRun> measures;
  std::span<const DocRun> usage;
  std::span<const DocRun> interpretation;
  std::span<const DocRun> pitfalls;
  std::span<const DocRun> related;
};

// The entry of a documentation kind (0..11 in kind order); null above 11.
const IndicatorDoc* indicator_doc(uint8_t kind);
const IndicatorDoc& indicator_doc(core::IndicatorKind kind);

// The sections after Concept and Formula, with their headings, in card order.
struct DocSection {
  std::string_view heading;
  std::span<const DocRun> runs;
};
std::array<DocSection, 6> later_sections(const IndicatorDoc& doc);

// Keeps the open flag true while the kind names one (not 255), and clears the kind when the
// flag turns false, in the current scope; each is written only when it differs.
void install_docs_open_sync(reactive::Signal<uint8_t> documentation_kind, reactive::Signal<bool> open);
// The card's close button.
void close_documentation(reactive::Signal<uint8_t> documentation_kind);

inline constexpr double kDocsCardWidth = 620;
inline constexpr double kDocsBodyMaxHeight = 520;
inline constexpr double kDocsFormulaSize = 16;

theme::StyleRecord docs_card_style();
theme::StyleRecord docs_header_style();
theme::StyleRecord docs_title_style();
// Upper-cased by the caller; 10.5 px fixed, strong, tertiary.
theme::StyleRecord docs_heading_style();
theme::StyleRecord docs_section_style();
theme::StyleRecord docs_formula_block_style();
theme::StyleRecord docs_formula_line_style();
theme::StyleRecord docs_body_style();
theme::StyleRecord docs_scroll_style();

}  // namespace vek::app::inspector
