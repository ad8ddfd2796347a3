#pragma once
// A wrapping label that asks for the height its lines take at its widest allowed width: the
// layouts of the frame's centred panels give each child its size hint, so a wrapped message
// must say how tall it is to keep its lines and the controls below it apart.

#include <QString>

#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::frame {

class WrappedLabel final : public toolkit::TextLabel {
 public:
  explicit WrappedLabel(const QString& text = {}, QWidget* parent = nullptr) : TextLabel(text, parent) {}

  QSize sizeHint() const override {
    const int width = TextLabel::sizeHint().width();
    return {width, heightForWidth(width)};
  }
  // It may be squeezed down to its longest word (a narrow page), taking more lines there.
  QSize minimumSizeHint() const override {
    return {TextLabel::minimumSizeHint().width(), sizeHint().height()};
  }
};

}  // namespace vek::app::ui::frame
