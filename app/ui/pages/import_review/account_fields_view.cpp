#include "app/ui/pages/import_review/account_fields_view.h"

#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

QWidget* custom_type_input(reactive::Signal<std::string> name, bool custom) {
  if (!custom) return new ui::toolkit::View;
  auto* input = ui::components::text_input(name);
  input->set_placeholder(QStringLiteral("Account type"));
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  input->set_layer(1, full);
  return input;
}

}  // namespace vek::app::ui::import_review
