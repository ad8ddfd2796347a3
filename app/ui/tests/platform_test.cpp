#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/theme/native_look.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/offscreen_app.h"

namespace vek::app::ui::platform {
namespace {

namespace fs = std::filesystem;

// A stand-in for the desktop's opener that writes its arguments, one per line, and exits
// with the status it was made with.
class Desktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::ensure_offscreen_application("vek-ui-platform"); }
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vek-opener-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string fake_opener(int status) {
    const fs::path script = dir_ / ("open-" + std::to_string(status));
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << (dir_ / "args").string()
                          << "'\nexit " << status << "\n";
    ::chmod(script.c_str(), 0700);
    return script.string();
  }
  std::string args() const {
    std::ifstream in(dir_ / "args");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(Desktop, TheOpenerGetsOneArgumentAndItsFailuresAreErrors) {
  struct Case {
    logic::OpenTarget target;
    std::string args;
  };
  const Case cases[] = {
      {{logic::TargetKind::Url, "https://example.com/a b?q=1"}, "1\nhttps://example.com/a%20b?q=1\n"},
      {{logic::TargetKind::Url, "mailto:me@example.com"}, "1\nmailto:me@example.com\n"},
      // A path is a local-file URL, so a leading "-" or a space can never become an option.
      {{logic::TargetKind::Path, "/tmp/My Notes/-x.md"}, "1\nfile:///tmp/My%20Notes/-x.md\n"},
  };
  DesktopOpener ok(fake_opener(0));
  for (const auto& c : cases) {
    EXPECT_TRUE(ok.open(c.target)) << c.target.text;
    EXPECT_EQ(args(), c.args) << c.target.text;
  }
  DesktopOpener failing(fake_opener(3));
  const auto failed = failing.open({logic::TargetKind::Url, "https://example.com"});
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().message.find("exited with status 3"), std::string::npos);
  DesktopOpener missing((dir_ / "no-such-program").string());
  const auto absent = missing.open({logic::TargetKind::Url, "https://example.com"});
  ASSERT_FALSE(absent);
  EXPECT_NE(absent.error().message.find("could not be started"), std::string::npos);
}

TEST_F(Desktop, RevealWithoutAFileManagerOnTheBusOpensTheFolder) {
  // No session bus answers here, whatever the machine has.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir_ / "no-bus").string()).c_str(), 1);
  DesktopOpener opener(fake_opener(0));
  EXPECT_TRUE(opener.reveal("/tmp/vault notes/a.md"));
  EXPECT_EQ(args(), "1\nfile:///tmp/vault%20notes\n");
}

TEST_F(Desktop, ClipboardTakesMultiLineText) {
  SystemClipboard clipboard;
  EXPECT_EQ(clipboard.set_text("AAPL\t101.5\nMSFT\t402"), logic::ClipboardOutcome::Copied);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("AAPL\t101.5\nMSFT\t402"));
}

// The save dialog is the toolkit's own, in the theme's colours, not the platform's (which
// knows nothing of the theme): a dark theme gives a dark dialog, and its answer is the path.
TEST_F(Desktop, TheSaveDialogIsTheToolkitsOwnInTheThemesColours) {
  core::theme::Theme dark = core::theme::built_in_default();
  theme::apply_native_look(dark);
  QWidget parent;
  DialogFileChooser chooser(&parent);
  bool seen = false;
  QColor window, text;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    seen = dialog->testOption(QFileDialog::DontUseNativeDialog);
    window = dialog->palette().color(QPalette::Window);
    text = dialog->palette().color(QPalette::WindowText);
    EXPECT_FALSE(dialog->styleSheet().isEmpty());
    dialog->selectFile(QString::fromStdString((dir_ / "holdings.csv").string()));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  logic::FilePanel panel;
  panel.title = "Export CSV";
  panel.start_folder = dir_;
  panel.suggested_name = "transactions.csv";
  panel.filters = {{"CSV", {"csv"}}};
  const auto chosen = chooser.save_panel(panel);
  EXPECT_TRUE(seen) << "the toolkit's dialog";
  EXPECT_LT(window.lightness(), 100) << "a dark surface in a dark theme";
  EXPECT_GT(text.lightness(), 150) << "light text on it";
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->filename(), "holdings.csv");

  // Cancelled: no path.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) d->reject();
  });
  EXPECT_FALSE(chooser.open_panel(panel));
}

// However the dialog closes (Escape, or a file chosen), the keyboard is back on the control
// that had it, not on the window's first control.
TEST_F(Desktop, AClosedDialogGivesTheKeyboardBackWhereItWas) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* first = new QLineEdit(&window);
  auto* second = new QLineEdit(&window);
  first->setObjectName(QStringLiteral("first"));
  second->setObjectName(QStringLiteral("second"));
  column->addWidget(first);
  column->addWidget(second);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  second->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), second);
  DialogFileChooser chooser(&window);
  logic::FilePanel panel;
  panel.title = "Import a brokerage statement";
  panel.start_folder = dir_;
  for (const bool choose : {false, true}) {
    QTimer::singleShot(0, [&, choose] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
          if (!choose) {
            QTest::keyClick(d, Qt::Key_Escape);
            return;
          }
          d->selectFile(QString::fromStdString((dir_ / "a.csv").string()));
          QMetaObject::invokeMethod(d, "accept");
        }
    });
    std::ofstream(dir_ / "a.csv") << "x";
    EXPECT_EQ(chooser.open_panel(panel).has_value(), choose);
    // The window active again, as the desktop makes it once the dialog has gone.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* now = QApplication::focusWidget();
    EXPECT_EQ(now, second) << (choose ? "chosen" : "cancelled") << ": "
                           << (now ? now->objectName().toStdString() : std::string("nothing"));
  }
}

}  // namespace
}  // namespace vek::app::ui::platform
