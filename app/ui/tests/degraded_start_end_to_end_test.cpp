// A start whose database does not open shows the window without it: every door to a
// statement import (its key, the welcome page's button) says why nothing can be imported.
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {

TEST(DegradedStartEndToEnd, EachDoorToTheImportSaysWhyNothingCanBeImported) {
  Harness harness(Seed::Empty);
  std::filesystem::create_directories(harness.sandbox().data_dir());
  std::ofstream(harness.database(), std::ios::binary) << std::string(4096, '\x5a');
  const auto said = [](Running& app) {
    return app.find_text(QStringLiteral("Statements cannot be imported")) != nullptr &&
           app.find_text(QStringLiteral("Account storage is unavailable.")) != nullptr;
  };
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_EQ(app.context().mode, startup::Mode::Degraded);
    app.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.window()));
    QTest::keyClick(app.window().windowHandle(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(app.wait_until([&] { return said(app); })) << "Ctrl+Shift+I said nothing";
    ASSERT_TRUE(app.wait_until([&] { return !said(app); }, std::chrono::seconds(30)));
    ASSERT_TRUE(app.click_text(QStringLiteral("Import a statement")));
    EXPECT_TRUE(app.wait_until([&] { return said(app); })) << "the welcome page's button said nothing";
    EXPECT_TRUE(app.save_png("degraded-start-import.png"));
  });
  EXPECT_TRUE(ended.shown) << ended.error;
  EXPECT_EQ(ended.status, 0);
  // The database this run could not open is left as it was.
  std::ifstream in(harness.database(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(4096, '\x5a'));
}

}  // namespace
}  // namespace vek::app::testing
