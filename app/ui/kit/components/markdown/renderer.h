#pragma once
// The note reading view's markdown: one view per block of the tree, in order. Paragraphs,
// headings and table cells are painted word flows; lists count from 1; tables share each
// row's width equally; code blocks show one label per line in the monospace family.

#include <QWidget>
#include <string_view>
#include <vector>

#include "app/logic/kit/markdown/block_tree.h"
#include "app/ui/kit/components/markdown/word_flow.h"

namespace vek::app::ui::markdown {

std::vector<QWidget*> render_blocks(const app::markdown::MdBlocks& blocks, const LinkHandler& on_link);

WordFlow* render_inlines(const app::markdown::MdInlines& run, app::markdown::FlowPlace place,
                         const LinkHandler& on_link);

QWidget* render_table(const std::vector<app::markdown::MdInlines>& head,
                      const std::vector<std::vector<app::markdown::MdInlines>>& rows,
                      const LinkHandler& on_link);

// The note's markdown parsed and rendered into a full-width column with gaps of 8.
toolkit::View* markdown_view(std::string_view markdown, const LinkHandler& on_link);

}  // namespace vek::app::ui::markdown
