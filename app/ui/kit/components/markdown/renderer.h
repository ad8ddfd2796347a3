#pragma once
// The note reading view's markdown: one view per block of the tree, in order. Paragraphs,
// headings and table cells are painted word flows; lists count from 1; tables share each
// row's width equally; code blocks show one label per line in the monospace family.

#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/logic/kit/markdown/block_tree.h"
#include "app/ui/kit/components/markdown/word_flow.h"

namespace vek::app::ui::markdown {

QWidget* render_block(const app::markdown::MdBlock& block, const LinkHandler& on_link);
std::vector<QWidget*> render_blocks(const app::markdown::MdBlocks& blocks, const LinkHandler& on_link);

WordFlow* render_inlines(const app::markdown::MdInlines& run, app::markdown::FlowPlace place,
                         const LinkHandler& on_link);

QWidget* render_table(const std::vector<app::markdown::MdInlines>& head,
                      const std::vector<std::vector<app::markdown::MdInlines>>& rows,
                      const LinkHandler& on_link);

// The note's markdown parsed and rendered into a full-width column with gaps of 8.
toolkit::View* markdown_view(std::string_view markdown, const LinkHandler& on_link);

// The same column over blocks parsed already, built a slice at a time: the first slice (about
// a screen of text) at once, each further slice on a later turn of the event loop, so a long
// note shows its start in the first frame and never holds the window's thread for long.
class MarkdownColumn : public toolkit::View {
  Q_OBJECT

 public:
  // Told of each block's view as it is built, in order.
  using OnBlock = std::function<void(QWidget*)>;
  MarkdownColumn(std::shared_ptr<const app::markdown::MdBlocks> blocks, LinkHandler on_link,
                 OnBlock on_block = {}, QWidget* parent = nullptr);

  size_t built_blocks() const { return next_; }
  bool complete() const { return next_ == blocks_->size(); }

 private:
  // Builds blocks from the next one until the slice's weight is spent; true while more remain.
  bool build_slice(size_t weight);
  void schedule();

  std::shared_ptr<const app::markdown::MdBlocks> blocks_;
  LinkHandler on_link_;
  OnBlock on_block_;
  size_t next_ = 0;
  toolkit::View* group_ = nullptr;  // the group the next slice joins while it has room
  size_t slices_in_group_ = 0;
};

// What a block costs to build and lay out, in rough units of one short paragraph.
size_t block_weight(const app::markdown::MdBlock& block);

}  // namespace vek::app::ui::markdown
