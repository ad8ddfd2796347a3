#pragma once
// A formula drawn from its tree: every glyph and rule placed by the formula layout, in the
// font of the views around it. A text that does not parse is shown as it is, in monospace.

#include <QWidget>
#include <string_view>

#include "app/logic/kit/components/math.h"

namespace vek::app::ui::components {

class FormulaView final : public QWidget {
  Q_OBJECT

 public:
  FormulaView(app::components::MathNode node, double size, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // The layout as the next paint draws it.
  app::components::FormulaLayout current_layout() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  app::components::MathNode node_;
  double size_;
};

// The formula view of the text at `size`, or the raw text when it does not parse.
QWidget* math_view(std::string_view text, double size);

}  // namespace vek::app::ui::components
