#include "app/ui/pages/import_review/account_fields_view.h"

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/import_review/account_card.h"
#include "app/ui/kit/components/refusal_line.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

QWidget* custom_type_input(reactive::Signal<std::string> name, bool custom) {
  if (!custom) return new ui::toolkit::View;
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  auto* column = new ui::toolkit::View(ui::toolkit::Axis::Column);
  column->set_layer(0, full);
  auto* input = ui::components::text_input(name);
  input->setObjectName(QStringLiteral("new-account-custom-type"));
  input->set_placeholder(QStringLiteral("Account type"));
  input->set_layer(1, full);
  column->add(input);
  // What the commit creates while no name is typed, which the select does not say.
  auto* note = ui::components::live_refusal_line(
      column, [name] { return app::import_review::custom_type_note(name.get()); },
      [] {
        app::theme::StyleRecord s = app::theme::caption_secondary_style();
        s.width = app::theme::Length::percent(100);
        s.padding.top = 4;
        s.text_overflow = app::theme::TextOverflow::Wrap;
        return s;
      });
  note->setObjectName(QStringLiteral("new-account-custom-type-note"));
  // Said where it is typed: the commit would refuse the account, and with it the import.
  auto* refusal = ui::components::live_refusal_line(
      column, [name] { return app::import_review::custom_type_refusal(name.get()); },
      app::theme::refusal_line_style);
  refusal->setObjectName(QStringLiteral("new-account-custom-type-refusal"));
  return column;
}

}  // namespace vek::app::ui::import_review
