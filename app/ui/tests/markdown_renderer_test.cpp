// The note reading view's markdown views offscreen: link words as click and hover targets,
// list markers counted from 1, and a table without body rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace vek::app::ui::markdown
