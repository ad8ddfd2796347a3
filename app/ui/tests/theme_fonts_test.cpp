/*
 * Checks that the fonts compiled into the program load and that text resolves to them. One test
 * feeds each listed resource to Qt's process-wide font database, then looks both families up by
 * name; the other inspects the application font and renders sample labels to an image. The fixture
 * sets up the application object first, since Qt's font database needs one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>

#include "app/logic/kit/theme/fonts.h"
#include "app/ui/kit/theme/qt_fonts.h"
#include "app/ui/tests/offscreen_app.h"

namespace vek::app::ui::theme {
namespace {

class BuiltInFonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::ensure_offscreen_application("vek-ui-fonts"); }
};

TEST_F(BuiltInFonts, SevenFacesAreCompiledInAndRegistered) {
  for (std::string_view path : built_in_font_resources()) {
    QFile face(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    EXPECT_TRUE(face.exists()) << path;
    EXPECT_GT(face.size(), 100000) << path;
    // The compiled-in copy is a face the font database accepts, whatever the system has.
    int id = QFontDatabase::addApplicationFont(face.fileName());
    // Qt returns -1 for data it can't load; the assertion stops here because the family lookup
    // below needs a valid id.
    ASSERT_GE(id, 0) << path;
    QString expected = path.find("Inter") != std::string_view::npos ? "Inter" : "JetBrains Mono";
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(expected)) << path;
  }
  EXPECT_TRUE(app::theme::is_family_installed("inter"));
  EXPECT_TRUE(app::theme::is_family_installed("JetBrains Mono"));
  EXPECT_EQ(app::theme::resolve_font_family("Inter", "sans-serif"), "Inter");
}

TEST_F(BuiltInFonts, TheWindowTextIsSetInInter) {
  EXPECT_EQ(QApplication::font().family(), "Inter");
  // QFont::family() only echoes the requested name, while QFontInfo reports the family actually
  // matched, so a silent fallback fails here.
  EXPECT_EQ(QFontInfo(QApplication::font()).family(), "Inter");

  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  const int weights[] = {400, 500, 600, 700};
  for (int weight : weights) {
    auto* label = new QLabel(QString("Inter %1 — Portfolio value $1,234,567.89").arg(weight));
    QFont f = QApplication::font();
    f.setPixelSize(18);
    f.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(f);
    EXPECT_EQ(QFontInfo(f).family(), "Inter");
    // The layout reparents the label to page, which deletes it on leaving scope.
    layout->addWidget(label);
  }
  auto* mono = new QLabel("JetBrains Mono — AAPL 189.84 +1.23%");
  QFont m("JetBrains Mono");
  m.setPixelSize(18);
  mono->setFont(m);
  EXPECT_EQ(QFontInfo(m).family(), "JetBrains Mono");
  layout->addWidget(mono);
  page.resize(640, 240);
  // grab() renders the widget without it being shown.
  QPixmap shot = page.grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save("built_in_fonts.png"));
}

}  // namespace
}  // namespace vek::app::ui::theme
