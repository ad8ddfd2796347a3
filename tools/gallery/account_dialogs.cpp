// The account dialogs over the accounts page in the window frame: the new account form as
// opened, with a custom type, after a refused name, from the first-run step, in a 300 px
// window and over the real window on the seeded M portfolio; the change-tracking dialog
// blocked by transactions, allowed, and from Snapshot back to Ledger.

#include <QCoreApplication>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <string>

#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/main_window.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace account_dialogs_shots {

using app::state::AccountFormRequest;

app::state::AppState with_storage() {
  app::state::AppState s = sample_accounts_state();
  s.shared->callbacks.jobs.accounts.create_manual_account =
      std::make_shared<const std::function<void(const core::AccountInput&)>>(
          [](const core::AccountInput&) {});
  return s;
}

// Types into a form field as a person would: the text goes to the field's signal.
void type_into(QWidget& page, const char* field, const QString& text) {
  auto* box = page.window()->findChild<QWidget*>(field);
  if (!box) return;
  if (auto* editor = box->findChild<QLineEdit*>()) Q_EMIT editor->textEdited(text);
}

// The last label reading `text` (the form's title reads as its button does) passes the
// click to the button or row around it.
void click_label(QWidget& page, const QString& text) {
  toolkit::TextLabel* last = nullptr;
  for (auto* l : page.window()->findChildren<toolkit::TextLabel*>())
    if (l->text() == text) last = l;
  if (last) last->dispatch_click();
}

// Shown once before the picture, so wrapped lines have found their heights (each asks for
// more room only after its box gave it a width).
void settle(toolkit::View& page) {
  page.setAttribute(Qt::WA_DontShowOnScreen);
  page.show();
  for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

void form_over_page(toolkit::View& page, const app::state::AppState& s, int width, AccountFormRequest r) {
  frame_with_pages(page, s, width);
  s.flows.account_form_request.set(r);
  settle(page);
}

void tracking_over_page(toolkit::View& page, app::state::TrackingDialogRequest r) {
  const app::state::AppState s = with_storage();
  frame_with_pages(page, s, 1280);
  s.flows.tracking_dialog_request.set(std::move(r));
  settle(page);
}

QImage form_over_seeded_page(QSize size, const std::string& theme, bool hide_amounts) {
  return seeded_accounts_page(size, theme, hide_amounts, [](testing::Running& app) {
    app.state().flows.account_form_request.set(AccountFormRequest::NewFromAccounts);
    app.wait_until([&] { return app.find_text("IDENTITY") != nullptr; });
    // Wrapped lines find their heights over a few layout passes.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  });
}

}  // namespace account_dialogs_shots
}  // namespace

void account_form_empty_shot(toolkit::View& page) {
  using namespace account_dialogs_shots;
  form_over_page(page, with_storage(), 1280, AccountFormRequest::NewFromAccounts);
}

void account_form_custom_type_shot(toolkit::View& page) {
  using namespace account_dialogs_shots;
  form_over_page(page, with_storage(), 1280, AccountFormRequest::NewFromAccounts);
  type_into(page, "account-form-name", QStringLiteral("Family pension"));
  type_into(page, "account-form-institution", QStringLiteral("Northwind Trust"));
  if (auto* type = page.window()->findChild<toolkit::View*>("account-form-type")) type->dispatch_click();
  QCoreApplication::processEvents();
  click_label(page, QString::fromUtf8("Custom\u2026"));
  QCoreApplication::processEvents();
  type_into(page, "account-form-type-name", QStringLiteral("Pension"));
  if (auto* swatch = page.window()->findChild<toolkit::View*>("account-form-swatch-purple"))
    swatch->dispatch_click();
}

void account_form_validation_error_shot(toolkit::View& page) {
  using namespace account_dialogs_shots;
  form_over_page(page, with_storage(), 1280, AccountFormRequest::NewFromAccounts);
  type_into(page, "account-form-name", QStringLiteral("Joint\tAccount"));
  click_label(page, QStringLiteral("Add account"));
  settle(page);
}

void account_form_onboarding_shot(toolkit::View& page) {
  using namespace account_dialogs_shots;
  form_over_page(page, with_storage(), 1280, AccountFormRequest::Onboarding);
}

void account_form_narrow_300_shot(toolkit::View& page) {
  using namespace account_dialogs_shots;
  form_over_page(page, with_storage(), 300, AccountFormRequest::NewFromAccounts);
}

QImage account_form_over_loaded_page_shot(QSize size, const std::string& theme) {
  return account_dialogs_shots::form_over_seeded_page(size, theme, false);
}

QImage account_form_amounts_hidden_shot(QSize size, const std::string& theme) {
  return account_dialogs_shots::form_over_seeded_page(size, theme, true);
}

void tracking_dialog_blocked_shot(toolkit::View& page) {
  using namespace account_dialogs_shots;
  tracking_over_page(page, {"ofx-1", "Credit Union 401(k)", 3, false});
  if (auto* card = page.window()->findChild<toolkit::View*>("tracking-card-snapshot")) card->dispatch_click();
}

void tracking_dialog_allowed_shot(toolkit::View& page) {
  using namespace account_dialogs_shots;
  tracking_over_page(page, {"manual-2", "Test Roth", 0, false});
  if (auto* card = page.window()->findChild<toolkit::View*>("tracking-card-snapshot")) card->dispatch_click();
}

void tracking_dialog_snapshot_to_ledger_shot(toolkit::View& page) {
  using namespace account_dialogs_shots;
  tracking_over_page(page, {"manual-1", "House fund", 12, true});
  if (auto* card = page.window()->findChild<toolkit::View*>("tracking-card-ledger")) card->dispatch_click();
}

}  // namespace vek::app::ui::gallery
