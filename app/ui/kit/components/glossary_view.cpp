/*
 * Turns the spans, in their order, into children of one flowing paragraph view. Plain text becomes
 * a label for each word, a term becomes either a clickable glossary term or a bare label, and a
 * formula goes through math_view inside a box of its own. Styles are bound on each child, so the
 * paragraph itself sets only its own style.
 */
#include "app/ui/kit/components/glossary_view.h"

#include <string>

#include "app/logic/kit/components/popovers.h"
#include "app/ui/kit/components/formula_view.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

namespace lc = app::components;

toolkit::View* glossary_view(std::span<const lc::RichSpan> spans) {
  auto* paragraph = new toolkit::View(toolkit::Axis::Flow);
  toolkit::bind(paragraph, [] { return lc::paragraph_style(); });
  auto text_label = [](std::string_view text) {
    return new toolkit::TextLabel(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  };
  for (const lc::RichSpan& span : spans) {
    switch (span.kind) {
      case lc::RichSpan::Kind::Text:
        for (std::string_view word : lc::split_words(span.text)) {
          auto* label = text_label(word);
          toolkit::bind(label, [] { return lc::glossary_word_style(); });
          paragraph->add(label);
        }
        break;
      case lc::RichSpan::Kind::Term:
        if (const lc::GlossaryEntry* entry = lc::glossary_lookup(span.text)) {
          // The entry's own term is passed on, not the span's text, so the two may be spelled
          // differently if the lookup allows it.
          paragraph->add(glossary_term(std::string(entry->term), std::string(entry->explanation)));
        } else {
          // Not in the glossary: drawn as a term, but there is no card to open.
          auto* label = text_label(span.text);
          toolkit::bind(label, [] { return lc::glossary_term_style(); });
          paragraph->add(label);
        }
        break;
      case lc::RichSpan::Kind::Math: {
        // The box carries the paragraph's formula style, because math_view returns either a
        // formula or a raw label and only the label has a bound style.
        auto* box = new toolkit::View(toolkit::Axis::Row);
        toolkit::bind(box, [] { return lc::paragraph_math_style(); });
        box->add(math_view(span.text, lc::kParagraphMathSize));
        paragraph->add(box);
        break;
      }
    }
  }
  return paragraph;
}

}  // namespace vek::app::ui::components
