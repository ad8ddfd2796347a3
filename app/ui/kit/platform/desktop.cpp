/*
 * Connects the app to the desktop: opening links and files, showing a file in its folder, file
 * dialogs and the clipboard. Opening and revealing end in run, which starts the opener program and
 * blocks until it exits or times out; reveal first asks the file manager over the session bus. The
 * four chooser methods differ in mode, title, start place and filter, and share run_dialog.
 * Failures come back as values: an OpenError with a message, an empty optional for a dialog
 * without a choice, or a clipboard outcome.
 */
#include "app/ui/kit/platform/desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QUrl>

#include "app/ui/kit/theme/native_look.h"
#include "data/dirs.h"
#include "data/held_folder.h"

namespace vek::app::ui::platform {

namespace {

// xdg-open returns once the handler has the target; a stuck one is not waited for forever.
constexpr int kHandOverMs = 30'000;
// The limit for the file manager's answer, in milliseconds; after it reveal falls back to the
// opener program.
constexpr int kBusCallMs = 3'000;

// Another program reaches no folder through this run's descriptors: it gets the place.
QUrl local_file(const std::filesystem::path& path) {
  return QUrl::fromLocalFile(QString::fromStdString(data::held_folder::shown(path)));
}

}  // namespace

Result<Unit, logic::OpenError> DesktopOpener::open(const logic::OpenTarget& target) {
  const QUrl url = target.kind == logic::TargetKind::Path
                       ? local_file(target.text)
                       : QUrl(QString::fromStdString(target.text), QUrl::TolerantMode);
  // An empty link is caught here, since QUrl treats an empty string as invalid. Tolerant parsing
  // has already repaired small slips such as an unencoded space.
  if (!url.isValid()) return Err(logic::OpenError{"not a valid link"});
  return run(url.toString(QUrl::FullyEncoded));
}

Result<Unit, logic::OpenError> DesktopOpener::reveal(const std::filesystem::path& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, which is left empty.
    call << QStringList{local_file(path).toString(QUrl::FullyEncoded)} << QString();
    // An error reply, for instance when no file manager offers the service, and a timeout both
    // fall through to the opener.
    if (bus.call(call, QDBus::Block, kBusCallMs).type() == QDBusMessage::ReplyMessage) return Unit{};
  }
  // The fallback opens the containing folder without selecting the file: for /data/out/a.csv it
  // opens /data/out.
  return run(local_file(path.parent_path()).toString(QUrl::FullyEncoded));
}

Result<Unit, logic::OpenError> DesktopOpener::run(const QString& url) {
  QProcess process;
  process.setProgram(QString::fromStdString(program_));
  // The URL is a single argument and no shell is involved, so characters such as & reach the
  // program unchanged.
  process.setArguments({url});
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted()) return Err(logic::OpenError{program_ + " could not be started"});
  // This blocks the calling thread for up to kHandOverMs. After kill() the second wait lets the
  // process end before the QProcess object is destroyed.
  if (!process.waitForFinished(kHandOverMs)) {
    process.kill();
    process.waitForFinished();
    return Err(logic::OpenError{program_ + " did not finish"});
  }
  // Both tests are needed, because the exit code means nothing after a crash.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return Err(logic::OpenError{program_ + " exited with status " + std::to_string(process.exitCode())});
  return Unit{};
}

namespace {
// The toolkit's own dialog, drawn in the theme's colours: the platform's dialog knows
// nothing of the theme and shows light in a dark one.
std::optional<std::filesystem::path> run_dialog(QWidget* parent, QFileDialog::FileMode mode, bool saving,
                                                const QString& title, const QString& start,
                                                const QString& filter) {
  QFileDialog dialog(parent, title, start, filter);
  dialog.setObjectName(QStringLiteral("vek-file-dialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(mode);
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (mode == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly, true);
  const core::theme::Theme& look = theme::native_theme();
  dialog.setPalette(theme::native_palette(look));
  dialog.setStyleSheet(theme::file_dialog_style_sheet(look));
  // The keyboard goes back where it was, however the dialog closes: left to itself the
  // window hands it to its first control (the sidebar's toggle).
  const QPointer<QWidget> before = QApplication::focusWidget();
  // exec() runs its own event loop, in which the widget that had the focus can be deleted; the
  // QPointer then reads null and the focus is left alone.
  const int answer = dialog.exec();
  if (before && before->isVisible() && before->window() != &dialog) before->setFocus(Qt::OtherFocusReason);
  // This comes after the focus is restored, so a cancelled dialog gives the keyboard back too.
  if (answer != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.front().toStdString());
}

QString start_of(const std::filesystem::path& folder, const std::string& name) {
  return QString::fromStdString(logic::dialog_start(folder, name, data::paths::home_dir()).string());
}

// "CSV (*.csv);;OFX / QFX (*.ofx *.qfx)"; empty for no file type.
QString name_filter(const logic::FilePanel& panel) {
  std::string out;
  for (const logic::FileFilter& filter : panel.filters) {
    // A filter without extensions is left out, as it would give a name with empty brackets.
    if (filter.extensions.empty()) continue;
    // The test is on the text so far and not on a position, so a skipped first filter leaves no
    // leading separator.
    if (!out.empty()) out += ";;";
    out += filter.name + " (";
    // The first extension gets no space before it: ofx and qfx become "*.ofx *.qfx".
    for (size_t i = 0; i < filter.extensions.size(); ++i) out += (i ? " *." : "*.") + filter.extensions[i];
    out += ")";
  }
  return QString::fromStdString(out);
}
}  // namespace

std::optional<std::filesystem::path> DialogFileChooser::save_file(const std::string& default_name) {
  // AnyFile accepts a name that does not exist yet, which saving needs; open_panel uses
  // ExistingFile instead.
  return run_dialog(parent_, QFileDialog::AnyFile, true, QStringLiteral("Save"), start_of({}, default_name),
                    QString());
}

std::optional<std::filesystem::path> DialogFileChooser::save_panel(const logic::FilePanel& panel) {
  return run_dialog(parent_, QFileDialog::AnyFile, true, QString::fromStdString(panel.title),
                    start_of(panel.start_folder, panel.suggested_name), name_filter(panel));
}

std::optional<std::filesystem::path> DialogFileChooser::open_panel(const logic::FilePanel& panel) {
  return run_dialog(parent_, QFileDialog::ExistingFile, false, QString::fromStdString(panel.title),
                    start_of(panel.start_folder, {}), name_filter(panel));
}

std::optional<std::filesystem::path> DialogFileChooser::folder_panel(const logic::FilePanel& panel) {
  return run_dialog(parent_, QFileDialog::Directory, false, QString::fromStdString(panel.title),
                    start_of(panel.start_folder, {}), QString());
}

logic::ClipboardOutcome SystemClipboard::set_text(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return logic::ClipboardOutcome::Unavailable;
  // The converted string is kept because the read-back is compared with it in the same form.
  const QString value = QString::fromStdString(text);
  clipboard->setText(value);
  // A clipboard that did not take the text (no owner on the display) says so by reading back.
  return clipboard->text() == value ? logic::ClipboardOutcome::Copied : logic::ClipboardOutcome::Rejected;
}

}  // namespace vek::app::ui::platform
