// The Accounts settings section as a new user meets it in the real window on
// the seeded S portfolio: an account renamed through its row's editor is
// stored, a base currency picked converts the portfolio before Save, and Save
// writes the currency to user.toml.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <sstream>
#include <string>

#include "app/tests/vek_harness.h"
#include "app/ui/components/text_input.h"
#include "app/ui/main_window.h"
#include "app/ui/toolkit/overlay_host.h"

namespace vek::app::testing {
namespace {

QWidget *accounts_shown(QWidget &window, const QString &name) {
  for (QWidget *w : window.findChildren<QWidget *>(name))
    if (w->isVisible())
      return w;
  return nullptr;
}

void accounts_click(QWidget *w) {
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

TEST(SettingsAccountsEndToEnd,
     ARenameIsStoredAndAPickedCurrencyConvertsBeforeSaveWritesIt) {
  Harness harness(Seed::S);
  std::string renamed_id;
  const Ended run = harness.run([&](Running &app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState &s = app.state();
    QWidget &window = app.window();
    window.resize(1280, 820);
    s.nav.settings_section.set(std::string("Accounts"));
    app.open(state::View::Settings);
    ASSERT_TRUE(app.wait_until([&] {
      return accounts_shown(window, "settings-account-display-name") !=
                 nullptr &&
             !s.flows.account_list_rows.get_untracked().empty();
    }));
    renamed_id = s.flows.account_list_rows.get_untracked().front().id;

    accounts_click(accounts_shown(window, "settings-account-display-name"));
    ASSERT_TRUE(app.wait_until([&] {
      return accounts_shown(window, "settings-account-name-input") != nullptr;
    }));
    auto *input = dynamic_cast<ui::components::TextInput *>(
        accounts_shown(window, "settings-account-name-input"));
    ASSERT_NE(input, nullptr);
    input->editor()->setFocus();
    input->editor()->selectAll();
    QTest::keyClicks(input->editor(), QStringLiteral("  Joint brokerage "));
    QTest::keyClick(input->editor(), Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] {
      for (const state::AccountListRow &row :
           s.flows.account_list_rows.get_untracked())
        if (row.id == renamed_id && row.display_name == "Joint brokerage")
          return true;
      return false;
    }));
    EXPECT_EQ(accounts_shown(window, "settings-account-name-input"), nullptr)
        << "Enter closed the editor";

    ASSERT_EQ(s.portfolio.base_currency.get_untracked(), core::Currency::USD);
    accounts_click(accounts_shown(window, "settings-base-currency-picker"));
    QLineEdit *search = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      auto *host = ui::toolkit::OverlayHost::find(&window);
      search = host && host->topmost()
                   ? host->topmost()->view->findChild<QLineEdit *>()
                   : nullptr;
      return search != nullptr;
    }));
    QTest::keyClicks(search, QStringLiteral("EUR"));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] {
      return s.portfolio.base_currency.get_untracked() == core::Currency::EUR;
    })) << "the portfolio converts before Save";

    accounts_click(accounts_shown(window, "settings-save"));
    ASSERT_TRUE(
        app.wait_until([&] { return !s.nav.settings_dirty.get_untracked(); }));
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;

  std::ifstream in(harness.sandbox().config_dir() / "user.toml");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("base_currency = \"EUR\""), std::string::npos)
      << text.str();
}

} // namespace
} // namespace vek::app::testing
