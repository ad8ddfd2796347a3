// vek_gallery: renders every sheet in the dark and the light built-in theme to
// <out>/<sheet>-<dark|light>.png. `--list` names the sheets (a shard's with `--shard`),
// `--only <sheet>` renders one, `--check` renders each sheet in both themes and, in one of
// them (the themes take turns from sheet to sheet), a second time to compare, instead of
// writing; `--shard K/N` takes the Kth of N shares of about the same cost (shards.h), so the
// check can run as several tests side by side; `--theme dark|light` takes that theme's pictures
// (and the repeats that fall to it) alone. A check without `--theme` runs one process of itself
// per theme side by side, since a process waits on the window's timers and its start-up's
// workers for much of its time. The sheets that share a start of the real window (one kind of
// start at a time) take their pictures in one start per theme and their repeats in one more.

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QStyleFactory>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/animation/motion_prefs.h"
#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/support/panic_hook.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/kit/theme/native_look.h"
#include "app/ui/kit/theme/qt_fonts.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/turns.h"
#include "core/keymap/builtin.h"
#include "core/keymap/keymap.h"
#include "data/clock.h"
#include "data/keymap/keymap_store.h"
#include "data/themes/load.h"
#include "tools/gallery/shards.h"
#include "tools/gallery/sheet.h"

namespace {

using namespace vek;

// The instant every sheet sees, so nothing depends on when it was rendered.
class FixedClock final : public data::Clock {
 public:
  TimePoint now() const override { return TimePoint(std::chrono::hours(1000)); }
  std::chrono::system_clock::time_point wall() const override {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1767225600));  // 2026-01-01 UTC
  }
  data::Wake sleep_until(TimePoint, const data::CancelToken*) const override { return data::Wake::Reached; }
};

struct Variant {
  const char* suffix;
  const char* theme;
};
constexpr Variant kVariants[] = {{"dark", "One Dark Vek"}, {"light", "Light Vek"}};

// The box around every pixel two renders disagree on, so a failure says where to look.
QRect difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
  QRect box;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (ra[x] != rb[x]) box |= QRect(x, y, 1, 1);
  }
  return box;
}

QImage render(const app::ui::gallery::Sheet& sheet, const std::string& theme,
              const std::function<void()>& reinstall) {
  if (sheet.shoot) {
    QImage image = sheet.shoot(sheet.size, theme).convertToFormat(QImage::Format_ARGB32);
    // The real window installed its own theme, keymap and UI context: the next sheet needs
    // the gallery's back.
    reinstall();
    return image;
  }
  const reactive::Scope scope = reactive::Scope::root().child();
  QImage image;
  {
    auto* page = scope.run([&] {
      auto* p = new app::ui::toolkit::View(app::ui::toolkit::Axis::Column);
      app::ui::toolkit::bind(p, [] {
        app::theme::StyleRecord s;
        s.background = app::theme::color(core::theme::ThemeToken::BgPrimary);
        s.set_padding(20, 16);
        s.row_gap = 18;
        s.align_items = app::theme::AlignItems::Start;
        return s;
      });
      sheet.build(*p);
      // Sections keep their natural height; the rest of the page stays empty below them.
      if (auto* box = qobject_cast<QBoxLayout*>(p->layout())) box->addStretch(1);
      return p;
    });
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->setFixedSize(sheet.size);
    page->show();
    QApplication::processEvents();
    // Tables build their first screen over a few frames.
    for (int i = 0; i < 64 && !app::ui::components::table::windows_built(*page); ++i)
      QApplication::processEvents();
    // What the sheet builds over later turns is all there before the shot.
    app::ui::gallery::settle_later_turns();
    image = page->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    delete page;
  }
  scope.dispose();
  QApplication::processEvents();
  return image;
}

// Runs this executable once per theme with `args` and `--theme`, side by side, each writing to
// this one's output; false when one failed or did not end by itself (a crash). A theme's
// process ends with this one, so a check stopped from outside leaves none running.
bool check_each_theme_apart(const std::vector<std::string>& args) {
  std::vector<std::pair<pid_t, const char*>> running;
  bool passed = true;
  const pid_t parent = ::getpid();
  for (const Variant& v : kVariants) {
    std::vector<std::string> own = args;
    own.insert(own.end(), {"--theme", v.suffix});
    std::vector<char*> argv;
    for (std::string& a : own) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(1);
      ::execv("/proc/self/exe", argv.data());
      ::_exit(127);
    }
    if (pid < 0) {
      std::printf("FAIL the %s check could not be started\n", v.suffix);
      passed = false;
      continue;
    }
    running.emplace_back(pid, v.suffix);
  }
  for (const auto& [pid, suffix] : running) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    if (WIFSIGNALED(status)) std::printf("FAIL the %s check ended by signal %d\n", suffix, WTERMSIG(status));
    passed = false;
  }
  std::fflush(stdout);
  return passed;
}

bool has_content(const QImage& image) {
  if (image.isNull() || image.width() == 0 || image.height() == 0) return false;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) {
      if (image.pixel(x, y) != first) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("QT_SCALE_FACTOR", "1", 1);
  ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const auto runtime = std::filesystem::temp_directory_path() / ("vek-gallery-" + std::to_string(::getpid()));
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  // Gone after the application object (made below, so ended first): every run left one behind.
  struct RemoveOnExit {
    std::filesystem::path path;
    ~RemoveOnExit() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } remove_runtime{runtime};
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

  bool list = false, check = false;
  std::string only, out = "build/gallery";
  size_t shard = 0, shards = 1;
  std::optional<size_t> one_theme;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto theme_named = [](const std::string& suffix) -> std::optional<size_t> {
      for (size_t v = 0; v < std::size(kVariants); ++v)
        if (suffix == kVariants[v].suffix) return v;
      return std::nullopt;
    };
    if (a == "--theme" && i + 1 < argc && theme_named(argv[i + 1]))
      one_theme = theme_named(argv[++i]);
    else if (a == "--list")
      list = true;
    else if (a == "--check")
      check = true;
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else if (a == "--shard" && i + 1 < argc && std::sscanf(argv[i + 1], "%zu/%zu", &shard, &shards) == 2 &&
             shards > 0 && shard < shards)
      ++i;
    else if (a == "--out" && i + 1 < argc)
      out = argv[++i];
    else {
      std::fprintf(stderr,
                   "usage: vek_gallery [--list] [--only SHEET] [--out DIR] [--check] [--shard K/N] "
                   "[--theme dark|light]\n");
      return 2;
    }
  }
  const auto& sheets = app::ui::gallery::sheets();
  if (list) {
    // With a shard, only its sheets in the order its check takes them, without rendering them.
    if (shards == 1) {
      for (const auto& s : sheets) std::printf("%s\n", s.name.c_str());
    } else {
      const std::vector<app::ui::gallery::Share> dealt = app::ui::gallery::deal_to_shards(sheets, shards);
      for (const size_t i : dealt[shard].own) std::printf("%s\n", sheets[i].name.c_str());
      for (const std::vector<size_t>& run : dealt[shard].starts)
        for (const size_t i : run) std::printf("%s\n", sheets[i].name.c_str());
    }
    return 0;
  }
  if (!only.empty() &&
      std::none_of(sheets.begin(), sheets.end(), [&](const auto& s) { return s.name == only; })) {
    std::fprintf(stderr, "vek_gallery: no sheet named \"%s\" (see --list)\n", only.c_str());
    return 2;
  }
  if (check && !one_theme) return check_each_theme_apart({argv, argv + argc}) ? 0 : 1;

  QApplication qapp(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // A steady text cursor: a blinking one made two renders of a focused field differ.
  QApplication::setCursorFlashTime(0);
  app::panic_hook::set_main_thread();
  app::ui::theme::use_built_in_fonts();

  const auto themes = data::themes::load_all(std::nullopt);
  auto theme_signal = reactive::create_signal(core::theme::built_in_default());
  const auto font_family = reactive::create_signal(std::string("@theme-default"));
  // The built-in default keymap, as the window holds it once start-up has loaded it.
  auto loaded_keymap = data::keymap::load(std::filesystem::path(), {"default"});
  const auto keymap = reactive::create_signal(
      std::shared_ptr<const core::keymap::Keymap>(std::make_shared<core::keymap::Keymap>(
          loaded_keymap ? std::move(*loaded_keymap) : core::keymap::initial_bindings())));
  app::animation::MotionPrefs still;
  still.enabled = false;
  still.os_reduce_motion = true;  // no colour runs either
  const auto motion = reactive::create_signal(still);
  const auto clock = std::make_shared<FixedClock>();
  const auto install_context = [&] {
    app::theme::install_theme_signal(theme_signal);
    app::theme::install_font_family_signal(font_family);
    app::components::install_keymap_signal(keymap);
    app::ui_context::install({motion, std::nullopt, nullptr, clock});
  };
  install_context();

  const std::vector<app::ui::gallery::Share> dealt = app::ui::gallery::deal_to_shards(sheets, shards);
  if (check) {
    for (const std::string& name : app::ui::gallery::costs_without_a_sheet(sheets)) {
      std::printf("FAIL the shards' table of costs names \"%s\", which no sheet is\n", name.c_str());
      return 1;
    }
    // Every sheet in one shard: one left out would never be checked, and no shard would say so.
    std::vector<int> dealt_times(sheets.size(), 0);
    for (const app::ui::gallery::Share& share : dealt) {
      for (const size_t index : share.own) ++dealt_times[index];
      for (const std::vector<size_t>& run : share.starts)
        for (const size_t index : run) ++dealt_times[index];
    }
    for (size_t index = 0; index < sheets.size(); ++index) {
      if (dealt_times[index] == 1) continue;
      std::printf("FAIL the shards hold \"%s\" %d times\n", sheets[index].name.c_str(), dealt_times[index]);
      return 1;
    }
  }

  if (!check) QDir().mkpath(QString::fromStdString(out));
  int passed = 0, failed = 0;
  // Each picture's seconds, of the clock and of the processor (which a loaded machine leaves
  // alone), are said, so shards can be dealt by what their sheets cost.
  struct Took {
    double wall = 0, cpu = 0;
  };
  const auto cpu_now = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  };
  const auto now = [&] {
    return Took{std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
                cpu_now()};
  };
  const auto since = [&](Took from) {
    const Took to = now();
    return Took{to.wall - from.wall, to.cpu - from.cpu};
  };
  // Writes the picture, or checks it against its second render; false when it cannot be written.
  const auto report = [&](const std::string& name, const QImage& first, const QImage& second, Took spent) {
    if (!check) {
      const std::string path = out + "/" + name + ".png";
      if (!first.save(QString::fromStdString(path))) {
        std::fprintf(stderr, "vek_gallery: cannot write %s\n", path.c_str());
        return false;
      }
      std::printf("%s\n", path.c_str());
    } else if (!has_content(first)) {
      std::printf("FAIL %s: empty picture\n", name.c_str());
      ++failed;
    } else if (first != second) {
      const QRect where = difference(first, second);
      std::printf("FAIL %s: two renders differ at %d,%d %dx%d\n", name.c_str(), where.x(), where.y(),
                  where.width(), where.height());
      if (const char* keep = std::getenv("VEK_GALLERY_KEEP_DIFFS")) {
        first.save(QString::fromStdString(std::string(keep) + "/" + name + "-1.png"));
        second.save(QString::fromStdString(std::string(keep) + "/" + name + "-2.png"));
      }
      ++failed;
    } else {
      std::printf("ok %s (%.1f s, %.1f s cpu)\n", name.c_str(), spent.wall, spent.cpu);
      ++passed;
    }
    std::fflush(stdout);
    return true;
  };
  // The shard's sheets of their own, and its runs of sheets that share a start.
  const auto wanted = [&](size_t index) { return only.empty() || sheets[index].name == only; };
  std::vector<size_t> mine;
  std::copy_if(dealt[shard].own.begin(), dealt[shard].own.end(), std::back_inserter(mine), wanted);
  struct SharedRun {
    const app::ui::gallery::StartWith* with;
    std::vector<size_t> sheets;
  };
  std::vector<SharedRun> shared;
  for (const std::vector<size_t>& run : dealt[shard].starts) {
    std::vector<size_t> taken;
    std::copy_if(run.begin(), run.end(), std::back_inserter(taken), wanted);
    if (!taken.empty()) shared.push_back({sheets[taken.front()].with, std::move(taken)});
  }
  const auto use_theme = [&](const Variant& v) {
    for (const auto& t : themes) {
      if (t.name != v.theme) continue;
      theme_signal.set(t);
      app::ui::theme::apply_native_look(t);
    }
  };
  // What makes two renders differ (a timer, an animation, a race) does not depend on the
  // theme, so one repeat a sheet, the themes taking turns, checks it for a quarter less.
  const auto repeats = [&](size_t index, size_t variant) {
    return check && variant == index % std::size(kVariants);
  };
  for (const size_t index : mine) {
    const auto& sheet = sheets[index];
    for (size_t variant = 0; variant < std::size(kVariants); ++variant) {
      if (one_theme && variant != *one_theme) continue;
      const Variant& v = kVariants[variant];
      use_theme(v);
      const Took began = now();
      const QImage first = render(sheet, v.theme, install_context);
      const QImage second = repeats(index, variant) ? render(sheet, v.theme, install_context) : first;
      if (!report(sheet.name + "-" + v.suffix, first, second, since(began))) return 1;
    }
  }
  for (size_t k = 0; k < shared.size(); ++k) {
    const SharedRun& kind = shared[k];
    for (size_t variant = 0; variant < std::size(kVariants); ++variant) {
      if (one_theme && variant != *one_theme) continue;
      const Variant& v = kVariants[variant];
      use_theme(v);
      // A run's sheets in one start and, in one of the themes (they take turns from shard to
      // shard and run to run), all again in a second start, so each repeat is still a fresh
      // start's picture.
      std::vector<QImage> first(sheets.size()), second(sheets.size());
      std::vector<Took> took(sheets.size());
      const auto shoot_all = [&](std::vector<QImage>& into) {
        app::ui::gallery::in_shared_start(v.theme, *kind.with, [&] {
          for (const size_t index : kind.sheets) {
            const auto& sheet = sheets[index];
            const Took began = now();
            into[index] = sheet.shoot(sheet.size, v.theme).convertToFormat(QImage::Format_ARGB32);
            const Took spent = since(began);
            took[index].wall += spent.wall;
            took[index].cpu += spent.cpu;
          }
        });
        install_context();
      };
      const Took began = now();
      shoot_all(first);
      const Took start = since(began);
      std::printf("shared start %s, %s: %.1f s, %.1f s cpu\n", kind.with->name, v.suffix, start.wall,
                  start.cpu);
      const bool repeat = check && variant == (shard + k) % std::size(kVariants);
      if (repeat) {
        const Took again = now();
        shoot_all(second);
        const Took spent = since(again);
        std::printf("shared start %s, %s again: %.1f s, %.1f s cpu\n", kind.with->name, v.suffix, spent.wall,
                    spent.cpu);
      }
      for (const size_t index : kind.sheets) {
        if (!report(sheets[index].name + "-" + v.suffix, first[index], repeat ? second[index] : first[index],
                    took[index]))
          return 1;
      }
    }
  }
  app::ui_context::uninstall();
  if (check) {
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
  }
  return 0;
}
