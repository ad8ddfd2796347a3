#include "app/ui/startup/qt_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/kit/animation/reduce_motion.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/toast/keychain_toast.h"
#include "app/logic/kit/toast/stack.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/settings/about.h"
#include "app/logic/pages/sidebar/main_sidebar.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/startup/page_actions.h"
#include "app/logic/startup/quit_signals.h"
#include "app/logic/startup/test_hooks.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/window/effects/root_view_effects.h"
#include "app/logic/window/frame/app_menu.h"
#include "app/logic/window/frame/window.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/animation/qt_program_runner.h"
#include "app/ui/kit/animation/qt_scheduler.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/theme/native_look.h"
#include "app/ui/kit/theme/qt_fonts.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/qss.h"
#include "app/ui/kit/toolkit/ui_waker.h"
#include "app/ui/pages/notes/editor/note_editor_dialog.h"
#include "app/ui/pages/notes/quick_capture_view.h"
#include "app/ui/pages/pages.h"
#include "app/ui/pages/security/drawer_sections_view.h"
#include "app/ui/startup/frame_pages.h"
#include "app/ui/startup/raise_requests.h"
#include "app/ui/startup/root_view.h"
#include "app/ui/window/frame/window_keys.h"
#include "app/ui/window/main_window.h"
#include "data/at_rest.h"
#include "data/clock.h"
#include "data/config/config_store.h"
#include "data/themes/load.h"
#include "log/log.h"

namespace vek::app::ui {

namespace {
// A quit signal closes what waits on the user: the event loop, or a modal alert (which then
// counts as dismissed without a choice). The descriptor stays readable once asked.
std::unique_ptr<QSocketNotifier> on_quit_signal(std::function<void()> act) {
  app::startup::quit_signals::install();
  if (app::startup::quit_signals::fd() < 0) return nullptr;
  auto notifier = std::make_unique<QSocketNotifier>(app::startup::quit_signals::fd(), QSocketNotifier::Read);
  QSocketNotifier* raw = notifier.get();
  QObject::connect(raw, &QSocketNotifier::activated, [raw, act = std::move(act)] {
    raw->setEnabled(false);
    act();
  });
  return notifier;
}

// Set while the application object is made. Qt stops the process when it finds no display
// then, with advice that does not fit; what it says meanwhile waits here.
bool creating_application = false;
std::vector<vek::log::Record> held_messages;

std::string display_variables() {
  std::string out;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    if (!out.empty()) out += ", ";
    out += std::string(name) + "=" + v;
  }
  return out;
}

[[noreturn]] void exit_without_display() {
  std::string set = display_variables();
  std::string why = set.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : set + " could not be opened";
  std::fprintf(
      stderr,
      "Vek needs a display to show its window, and none could be opened (%s).\n"
      "Start Vek in a desktop session, or with `make run`, which provides a virtual display when there "
      "is none.\n",
      why.c_str());
  // Qt's own account stays available to whoever asks the log for it.
  for (const auto& r : held_messages) vek::log::debug(r.target, r.message);
  std::fflush(nullptr);
  std::_Exit(1);
}

// Qt's own messages join the log under "qt::<category>" ("qt.text.font.db" becomes
// "qt::text::font::db"), so the log filter decides about them like any other target.
void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  std::string category = context.category ? context.category : "default";
  std::string target = "qt";
  if (category != "default") {
    if (category.starts_with("qt.")) category = category.substr(3);
    target += "::";
    for (char c : category) {
      if (c == '.')
        target += "::";
      else
        target += c;
    }
  }
  vek::log::Level level = vek::log::Level::Debug;
  switch (type) {
    case QtDebugMsg: level = vek::log::Level::Debug; break;
    case QtInfoMsg: level = vek::log::Level::Info; break;
    case QtWarningMsg: level = vek::log::Level::Warn; break;
    case QtCriticalMsg:
    case QtFatalMsg: level = vek::log::Level::Error; break;
  }
  if (creating_application) {
    if (type == QtFatalMsg) exit_without_display();
    held_messages.push_back({level, target, message.toStdString(), {}});
    return;
  }
  vek::log::write(level, target, message.toStdString());
}

// Toasts raised from any thread reach the window's list: the process-wide sink wakes the
// UI thread, which moves them in. The open window owns the sink (null when another does)
// and gives it up when it closes.
std::shared_ptr<toast::ToastSink> install_toast_intake(toast::EntryList entries) {
  const auto wake = reactive::create_trigger();
  auto waker = std::make_shared<toolkit::QtUiWaker>([wake] { wake.try_notify(); });
  auto sink = std::make_shared<toast::ToastSink>(waker, data::SystemClock::shared());
  if (!toast::install(sink)) return nullptr;
  toast::intake_effect(wake, sink, entries);
  return sink;
}

// An alert's buttons carry their text alone, as the window's own buttons do.
void plain_buttons(QMessageBox& box) {
  for (QAbstractButton* b : box.buttons()) b->setIcon(QIcon());
}

// The plain database first: it says what this quit will do.
std::vector<toast::KeychainNotice> startup_notices() {
  std::vector<toast::KeychainNotice> out;
  if (const toast::KeychainNotice* left = app::startup::plaintext_notice().get()) out.push_back(*left);
  if (const toast::KeychainNotice* key = app::startup::keychain_notice().get()) out.push_back(*key);
  if (const auto* config = app::startup::config_notices().get())
    out.insert(out.end(), config->begin(), config->end());
  return out;
}

// Closing it asks to quit as a signal does: the decrypt under way finishes, the start stops
// and the shutdown seals the data again.
class UnlockingWindow final : public QWidget {
 protected:
  void closeEvent(QCloseEvent* event) override {
    app::startup::quit_signals::request(SIGTERM);
    event->ignore();
  }
};

// The window of a start while its key is derived or its copy decrypted: the main window's
// size, in the theme's colours, saying what is happening. Quit (Ctrl+Q) and closing it end
// the start.
std::unique_ptr<QWidget> unlocking_window() {
  const core::theme::Theme& t = theme::native_theme();
  const auto colour = [&](core::theme::ThemeToken token) {
    return toolkit::css_colour(app::theme::color(t, token));
  };
  const window::WindowConfig config;
  auto window = std::make_unique<UnlockingWindow>();
  window->setObjectName("unlocking-window");
  // The menu's Quit, which the window has not built yet.
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window.get());
  quit->setContext(Qt::ApplicationShortcut);
  QObject::connect(quit, &QShortcut::activated, [] { app::startup::quit_signals::request(SIGTERM); });
  window->setWindowTitle(QString::fromStdString(config.title));
  window->resize(config.width, config.height);
  window->setStyleSheet(
      QStringLiteral("#unlocking-window { background: %1; }"
                     "QLabel#unlocking-title { color: %2; font-size: 20px; font-weight: 600; }"
                     "QLabel#unlocking-detail { color: %3; font-size: 13px; }")
          .arg(colour(core::theme::ThemeToken::BgPrimary), colour(core::theme::ThemeToken::TextPrimary),
               colour(core::theme::ThemeToken::TextSecondary)));
  auto* layout = new QVBoxLayout(window.get());
  layout->addStretch(1);
  auto* title = new QLabel(QStringLiteral("Unlocking…"), window.get());
  title->setObjectName("unlocking-title");
  title->setAlignment(Qt::AlignHCenter);
  auto* detail = new QLabel(QStringLiteral("Opening your encrypted data."), window.get());
  detail->setObjectName("unlocking-detail");
  detail->setAlignment(Qt::AlignHCenter);
  layout->addWidget(title);
  layout->addSpacing(6);
  layout->addWidget(detail);
  layout->addStretch(1);
  return window;
}
}  // namespace

app::startup::Platform desktop_platform(QtHost& host) {
  app::startup::Platform p = app::startup::Platform::process(host, host);
  p.scheduler = std::make_shared<animation::QtScheduler>();
  p.clear_focus = [] {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  };
  p.reduce_motion = std::make_shared<const app::animation::GsettingsReduceMotionProbe>(
      std::make_shared<const animation::QtProgramRunner>());
  p.file_chooser = std::make_shared<platform::DialogFileChooser>(nullptr);
  return p;
}

QtHost::QtHost(int& argc, char** argv) : argc_(argc), argv_(argv) {}

QtHost::~QtHost() = default;

bool QtHost::has_display() {
  if (!QGuiApplication::instance()) return false;
  QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

void QtHost::create_application() {
  if (QCoreApplication::instance()) panic_hook::panic("can't start the event loop");
  QApplication::setApplicationName("vek");
  QApplication::setApplicationDisplayName("Vek");
  QGuiApplication::setDesktopFileName("vek");
  qInstallMessageHandler(on_qt_message);
  creating_application = true;
  app_ = std::make_unique<QApplication>(argc_, argv_);
  creating_application = false;
  for (const auto& r : held_messages) vek::log::write(r.level, r.target, r.message);
  held_messages.clear();
  // Every window takes the application's icon.
  QApplication::setWindowIcon(app_icon());
  theme::use_built_in_fonts();
  // The stock widgets (menus, scroll bars, alerts before the window) in the default theme's
  // colours until the window follows the chosen one; Fusion draws them the same everywhere.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  theme::apply_native_look(core::theme::built_in_default());
}

void QtHost::run(app::startup::StartupContext& ctx, const std::function<void()>& will_terminate) {
  // Start-up's window state, or an empty one of the window's own when start-up built none.
  std::unique_ptr<services::WindowWiring> own;
  services::WindowWiring* wiring = ctx.window.get();
  if (!wiring || !wiring->state) {
    own = std::make_unique<services::WindowWiring>();
    own->state = own->in_scope([] { return state::AppState::create_empty(); });
    app::palette::install_page_actions(*own->state);
    app::settings::install_update_check(*own->state);
    wiring = own.get();
  }
  auto scheduler = std::make_shared<animation::QtScheduler>();
  window::WindowConfig config;
  // Where the last run left the window; a start without the data's state has none.
  std::optional<window::WindowPlace> saved_place;
  if (ctx.window) saved_place = window::saved_window_place(wiring->state->prefs.config.get_untracked());
  MainWindow window(config, saved_place);
  startup::Root root;
  std::shared_ptr<toast::ToastSink> toasts;
  // Remote symbol answers reach the window's thread through a waker of their own; the
  // palette built with the root takes it.
  wiring->state->shared->main_thread_waker = [](std::function<void()> on_main) {
    return std::make_shared<toolkit::QtUiWaker>(std::move(on_main));
  };
  wiring->in_scope([&] {
    const state::AppState& s = *wiring->state;
    startup::RootInputs in;
    in.themes = data::themes::load_all();
    in.scheduler = scheduler;
    if (ctx.window) in.config_folder = data::config::config_folder();
    in.frame.toasts = reactive::create_signal(std::vector<toast::ToastEntry>{});
    in.frame.pages = views::page_builders(s);
    in.frame.parts = startup::frame_pages();
    in.frame.toast_action = frame::toast_actions(s, s.flows.show_last_import);
    in.frame.modals.account_dialogs = views::account_dialogs(s);
    in.frame.modals.review_dialogs = views::review_dialogs(s);
    in.frame.modals.tag_layers = views::tag_layers(s);
    in.frame.modals.search_layer = views::search_layer(s);
    in.frame.modals.indicator_docs = views::indicator_docs_layer(s);
    const auto capture_draft = std::make_shared<std::optional<app::notes::CaptureDraft>>();
    in.frame.modals.note_editor = notes::note_editor_dialog(s.portfolio, s.subject, s.shared, capture_draft);
    in.frame.modals.quick_capture =
        notes::quick_capture_dialog(s.portfolio, s.overlays, s.subject, s.shared, capture_draft);
    in.frame.drawers = ::vek::app::ui::security::drawer_contents(s, in.frame.parts.holding_history);
    if (ctx.window) toasts = install_toast_intake(in.frame.toasts);
    root = startup::build_root(window.content(), s, std::move(in));
  });
  wiring->in_scope([&] { theme::follow_native_look(window); });
  // Shown by hand in a narrow window, the sidebar (and the rule at its right) widens the window
  // rather than squeeze the page under its least width.
  wiring->in_scope([&] {
    const double sidebar = app::sidebar::kSidebarWidth + app::theme::vertical_divider_style().width->value;
    reactive::create_effect([guard = QPointer<MainWindow>(&window),
                             shown = wiring->state->nav.sidebar_visible, width = window.state().width(),
                             sidebar] {
      const double room =
          window::sidebar_room(shown.try_get().value_or(false), width.try_get().value_or(0), sidebar);
      if (guard) guard->keep_room_beside_page(static_cast<int>(room));
    });
  });
  window.set_app_state(*wiring->state);
  if (ctx.window) window.set_config_folder(data::config::config_folder());
  wiring->in_scope([&] { window::install_menu_follower(*wiring->state, window.state().menu_model()); });
  // The window's keys: overlays, then text fields or the keymap, as the router orders them.
  std::shared_ptr<frame::WindowKeys> keys;
  wiring->in_scope([&] {
    std::optional<std::filesystem::path> config_folder;
    if (ctx.window) config_folder = data::config::config_folder();
    keys = std::make_shared<frame::WindowKeys>(&window, *wiring->state, scheduler,
                                               data::SystemClock::shared(), std::move(config_folder));
  });
  toolkit::EventRouter key_router(keys);
  // Workers post to the window's mailbox from any thread; their wakes reach the drain on
  // this thread, one pass per burst. Posts made before the window existed woke nobody, so
  // one pass runs at once.
  if (ctx.window && wiring->mailbox_wake) {
    wiring->window_waker->attach(
        std::make_shared<toolkit::QtUiWaker>([wake = *wiring->mailbox_wake] { wake.try_notify(); }));
    wiring->window_waker->wake();
  }
  auto* layout = new QVBoxLayout(window.content());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(root.frame.root);

  // The application of the process, which another host may have made (a test process
  // opens many windows on one).
  ctx.keep_typed_work.reset([] { toolkit::run_before_quit(); });
  QMetaObject::Connection terminate_conn = QObject::connect(
      QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
      [&will_terminate, &window, &saved_place, &ctx, keep = ctx.window != nullptr] {
        // Written while the window still has its place, for the next start.
        if (keep) window::save_window_place(data::config::config_folder(), window.place(), saved_place);
        ctx.keep_typed_work();
        will_terminate();
      });

  auto quit_notifier = on_quit_signal([] {
    vek::log::info(app::startup::kLogTarget, "quit requested by signal");
    toolkit::request_quit();
  });
  toolkit::begin_input_session([] { return app::startup::quit_signals::requested() != 0; });

  window.show_placed();
  unlocking_.reset();
  std::unique_ptr<QObject> raise_watch;
  if (ctx.at_rest) raise_watch = startup::watch_raise_requests(window, ctx.at_rest->lock_path);
  // Straight into the window's list: the background's list reaches it only with its next round.
  toast::NoticeLog notice_log;
  if (wiring->state)
    notice_log = [lines = wiring->state->status.activity](activity::ActivityEntry entry) {
      if (lines.is_alive())
        lines.update([&](auto& list) { activity::append_trimmed(list, std::move(entry)); });
    };
  QTimer::singleShot(0, &window, [this, &window, scheduler, notice_log] {
    vek::log::info(app::startup::kLogTarget, "main window shown",
                   {{"width", std::to_string(window.width())}, {"height", std::to_string(window.height())}});
    toast::raise_keychain_toast_later(*scheduler, startup_notices(), notice_log);
    if (on_shown) on_shown(window);
    if (app::startup::test_hooks::quit_when_shown()) QCoreApplication::quit();
  });
  QApplication::exec();
  toolkit::end_input_session();
  ctx.keep_typed_work.reset(nullptr);
  QObject::disconnect(terminate_conn);
  toast::release(toasts);
}

void QtHost::while_unlocking(const std::function<void()>& work) {
  if (!QCoreApplication::instance()) {
    WindowHost::while_unlocking(work);
    return;
  }
  if (!unlocking_) {
    unlocking_ = unlocking_window();
    unlocking_->show();
    QTimer::singleShot(0, unlocking_.get(),
                       [] { vek::log::info(app::startup::kLogTarget, "unlocking window shown"); });
  }
  QEventLoop loop;
  // Queued, so a quit posted before the loop turns still ends it.
  std::thread worker([&] {
    work();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
}

void QtHost::error(const std::string& title, const std::string& body) {
  alert(QMessageBox::Critical, title, body);
}

void QtHost::notice(const std::string& title, const std::string& body) {
  alert(QMessageBox::Information, title, body);
}

void QtHost::alert(int icon, const std::string& title, const std::string& body) {
  unlocking_.reset();
  if (!has_display()) {
    std::fprintf(stderr, "%s\n\n%s\n", title.c_str(), body.c_str());
    return;
  }
  vek::log::info(app::startup::kLogTarget, "waiting for the alert to be dismissed", {{"title", title}});
  // A quit under way drops the window's input; an alert it raises must still be answered.
  toolkit::end_input_session();
  const std::unique_ptr<QMessageBox> box = alert_box(icon, title, body);
  box->setStandardButtons(QMessageBox::Ok);
  plain_buttons(*box);
  auto quit_notifier = on_quit_signal([b = box.get()] { b->reject(); });
  box->exec();
}

std::string QtHost::ask(const std::string& title, const std::string& text, const std::string& confirm,
                        const std::string& cancel, app::startup::AskDefault preset) {
  unlocking_.reset();
  if (!has_display()) {
    // Nobody can answer: the question is declined, which touches no file.
    std::fprintf(stderr, "%s\n\n%s\n(no display to answer on: \"%s\")\n", title.c_str(), text.c_str(),
                 cancel.c_str());
    return "";
  }
  vek::log::info(app::startup::kLogTarget, "waiting for the alert to be dismissed", {{"title", title}});
  const std::unique_ptr<QMessageBox> box = question_box(title, text, confirm, cancel, preset);
  auto quit_notifier = on_quit_signal([b = box.get()] { b->reject(); });
  box->exec();
  if (!box->clickedButton()) return "";
  if (box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole) return confirm;
  if (box->buttonRole(box->clickedButton()) == QMessageBox::RejectRole) return cancel;
  return "";
}

std::unique_ptr<QMessageBox> question_box(const std::string& title, const std::string& text,
                                          const std::string& confirm, const std::string& cancel,
                                          app::startup::AskDefault preset) {
  auto box = alert_box(QMessageBox::Warning, title, text);
  QPushButton* yes = box->addButton(QString::fromStdString(confirm), QMessageBox::AcceptRole);
  QPushButton* no = box->addButton(QString::fromStdString(cancel), QMessageBox::RejectRole);
  box->setDefaultButton(preset == app::startup::AskDefault::Cancel ? no : yes);
  plain_buttons(*box);
  return box;
}

std::unique_ptr<QMessageBox> alert_box(int icon, const std::string& title, const std::string& body) {
  auto box = std::make_unique<QMessageBox>();
  box->setIcon(static_cast<QMessageBox::Icon>(icon));
  box->setWindowTitle(QStringLiteral("Vek"));
  box->setTextFormat(Qt::PlainText);
  box->setText(QString::fromStdString(title));
  box->setInformativeText(QString::fromStdString(body));
  for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"})
    if (auto* label = box->findChild<QLabel*>(QLatin1String(name))) {
      label->setWordWrap(true);
      // A path or an error text is copied from the alert into a terminal or a search.
      label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
  box->setStyleSheet(theme::alert_style_sheet(theme::native_theme()));
  return box;
}

}  // namespace vek::app::ui
