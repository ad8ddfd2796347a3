/*
 * Blocks the calling thread while a child process runs, then hands back its exit code and raw
 * standard output in one value.
 */
#include "app/ui/kit/animation/qt_program_runner.h"

#include <QProcess>
#include <QStringList>

namespace vek::app::ui::animation {

QtProgramRunner::QtProgramRunner(std::chrono::milliseconds limit) : limit_(limit) {}

std::optional<app::animation::ProgramOutput> QtProgramRunner::run(
    const std::string& program, const std::vector<std::string>& args) const {
  QStringList arguments;
  for (const std::string& a : args) arguments << QString::fromStdString(a);
  QProcess process;
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(QString::fromStdString(program), arguments, QIODevice::ReadOnly);
  // The limit covers each wait separately, so at 2000 ms a call can block for almost 4000 ms
  // before the kill.
  if (!process.waitForStarted(static_cast<int>(limit_.count()))) return std::nullopt;
  if (!process.waitForFinished(static_cast<int>(limit_.count()))) {
    process.kill();
    process.waitForFinished();
    return std::nullopt;
  }
  // A non-zero exit code still counts as a normal exit and is passed to the caller.
  if (process.exitStatus() != QProcess::NormalExit) return std::nullopt;
  const QByteArray out = process.readAllStandardOutput();
  return app::animation::ProgramOutput{process.exitCode(),
                                       std::string(out.constData(), static_cast<size_t>(out.size()))};
}

}  // namespace vek::app::ui::animation
