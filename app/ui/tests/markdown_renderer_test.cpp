// The note reading view's markdown views offscreen: link words as click and hover targets,
// list markers counted from 1, a table without body rows, a flow measured again after a
// theme change, and a long note's column built a slice at a time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <string>
#include <vector>

#include "app/logic/kit/markdown/block_tree.h"
#include "app/ui/kit/components/markdown/renderer.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::markdown {
namespace {

class MarkdownRenderer : public test_support::WidgetSuite {
 protected:
  void TearDown() override {
    delete window_;
    UiContextTest::TearDown();
  }
  toolkit::View* show(std::string_view source, int width = 420) {
    window_ = new QWidget;
    handler_ = std::make_shared<const std::function<void(const std::string&)>>(
        [this](const std::string& d) { clicked_.push_back(d); });
    auto* view = scope.run([&] { return markdown_view(source, handler_); });
    view->setParent(window_);
    view->resize(width, 300);
    window_->resize(width, 320);
    window_->show();
    QApplication::processEvents();
    return view;
  }
  std::vector<WordFlow*> flows() const {
    auto found = window_->findChildren<WordFlow*>();
    return {found.begin(), found.end()};
  }
  QWidget* window_ = nullptr;
  LinkHandler handler_;
  std::vector<std::string> clicked_;
};

TEST_F(MarkdownRenderer, EachWordOfALinkIsItsOwnClickAndHoverTarget) {
  show("Read [the annual report](https://ir.example/ar) today");
  ASSERT_EQ(flows().size(), 1u);
  WordFlow* flow = flows()[0];
  ASSERT_EQ(flow->words().size(), 6u);  // "Read ", "the ", "annual ", "report", " ", "today"
  const std::vector<QRectF> rects = flow->word_rects();
  const QPoint second = rects[2].center().toPoint();
  QTest::mouseClick(flow, Qt::LeftButton, {}, second);
  EXPECT_EQ(clicked_, (std::vector<std::string>{"https://ir.example/ar"}));

  QTest::mouseClick(flow, Qt::LeftButton, {}, rects[0].center().toPoint());
  EXPECT_EQ(clicked_.size(), 1u) << "a plain word is no link";

  QMouseEvent move(QEvent::MouseMove, rects[3].center(), flow->mapToGlobal(rects[3].center()), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(flow, &move);
  EXPECT_EQ(flow->hovered_word(), 3) << "only the word under the pointer";
  EXPECT_EQ(flow->cursor().shape(), Qt::PointingHandCursor);
  QMouseEvent off(QEvent::MouseMove, rects[5].center(), flow->mapToGlobal(rects[5].center()), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(flow, &off);
  EXPECT_EQ(flow->hovered_word(), 5);
  EXPECT_EQ(flow->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MarkdownRenderer, ListsKeepTheirNumbersAndAHeadOnlyTableShowsItsHead) {
  show("3. first\n4. second\n\n| h1 | h2 |\n|---|---|\n\n```\na\n\nb\n```");
  std::vector<QString> labels;
  for (auto* l : window_->findChildren<toolkit::TextLabel*>()) labels.push_back(l->text());
  // A list the writer started at 3 reads 3., 4.
  EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("3.")), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("4.")), labels.end());
  EXPECT_EQ(std::find(labels.begin(), labels.end(), QStringLiteral("1.")), labels.end());
  // The code block keeps an empty label for its empty line.
  EXPECT_EQ(std::count(labels.begin(), labels.end(), QString()), 1);
  // Two list items and two head cells: four flows, no body cells.
  EXPECT_EQ(flows().size(), 4u);
}

TEST_F(MarkdownRenderer, AFlowWrapsInsteadOfWidening) {
  toolkit::View* view = show("many words that will not fit on one narrow line of text at all", 120);
  ASSERT_EQ(flows().size(), 1u);
  WordFlow* flow = flows()[0];
  EXPECT_LE(flow->width(), 120);
  const auto rects = flow->word_rects();
  EXPECT_GT(rects.back().top(), rects.front().top());
  EXPECT_GE(flow->height(), flow->heightForWidth(flow->width()));
  (void)view;
}

TEST_F(MarkdownRenderer, AThemeChangeMeasuresTheWordsAgain) {
  show("# Heading words\n\nbody");
  WordFlow* heading = flows()[0];
  const double before = heading->word_rects()[0].width();
  const int tall = heading->heightForWidth(400);
  core::theme::Theme bigger = theme_signal().get_untracked();
  bigger.fonts.scale *= 2;
  theme_signal().set(bigger);
  QApplication::processEvents();
  // The layouts kept for the old sizes are gone: the same widths now place larger words.
  EXPECT_GT(heading->word_rects()[0].width(), before * 1.5);
  EXPECT_GT(heading->heightForWidth(400), tall);
  theme_signal().set(core::theme::built_in_default());
}

// The words of every flow below `root`, one string a flow, in the order they were built.
std::vector<std::string> flow_texts(const QWidget* root) {
  std::vector<std::string> out;
  for (const WordFlow* flow : root->findChildren<WordFlow*>()) {
    std::string text;
    for (const app::markdown::FlowWord& w : flow->words()) text += w.text;
    out.push_back(std::move(text));
  }
  return out;
}

TEST_F(MarkdownRenderer, ALongNoteIsBuiltASliceAtATimeAndEndsAsTheWholeNote) {
  std::string note;
  for (int i = 0; i < 400; ++i) {
    note += "## Part " + std::to_string(i) + "\n\nParagraph " + std::to_string(i) +
            " with a [link](https://x.example).\n\n";
    if (i % 40 == 0) note += "| a | b |\n|---|---|\n| 1 | 2 |\n\n- one\n- two\n\n```\ncode\n```\n\n---\n\n";
  }
  const auto blocks = std::make_shared<const app::markdown::MdBlocks>(app::markdown::parse_markdown(note));
  std::vector<QWidget*> told;
  window_ = new QWidget;
  auto* column = scope.run([&] {
    return new MarkdownColumn(blocks, handler_, [&told](QWidget* block) { told.push_back(block); });
  });
  column->setParent(window_);
  window_->resize(760, 600);
  window_->show();
  // The first frame holds the note's start, not all of it.
  EXPECT_GT(column->built_blocks(), 0u);
  EXPECT_LT(column->built_blocks(), blocks->size() / 4);
  EXPECT_EQ(told.size(), column->built_blocks());
  for (int turn = 0; turn < 1000 && !column->complete(); ++turn) QApplication::processEvents();
  ASSERT_TRUE(column->complete());
  EXPECT_EQ(told.size(), blocks->size());

  // Every block, in the order the whole column built at once shows them.
  auto* whole = new QWidget;
  scope.run([&] { markdown_view(note, handler_)->setParent(whole); });
  EXPECT_EQ(flow_texts(column), flow_texts(whole));
  delete whole;
}

TEST_F(MarkdownRenderer, AShortNoteIsWholeAtOnce) {
  const auto blocks = std::make_shared<const app::markdown::MdBlocks>(
      app::markdown::parse_markdown("# Title\n\nOne paragraph.\n\n- a\n- b\n"));
  window_ = new QWidget;
  auto* column = scope.run([&] { return new MarkdownColumn(blocks, handler_); });
  column->setParent(window_);
  EXPECT_TRUE(column->complete());
  EXPECT_EQ(column->built_blocks(), 3u);
}

}  // namespace
}  // namespace vek::app::ui::markdown
