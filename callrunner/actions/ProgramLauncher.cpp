/*
 * Finds and starts the file a run-program module names, detached from this process. locate tries a
 * bare name on the executable search path, then resolves it against the application folder and
 * accepts only an existing file. start runs an executable directly, or hands any other file to the
 * default opener. It reports each failure as text.
 */
#include "ProgramLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "lineconf/PathResolver.h"

namespace {

const QString kDefaultOpener = QStringLiteral("xdg-open");

bool isBareName(const QString& name) {
  return !name.contains(u'/') && !name.contains(u'\\');
}

ProgramLauncher::Outcome startDetached(const QString& program, const QStringList& arguments,
                                       const QString& workingFolder) {
  // The object only configures the start; startDetached leaves the child running after it goes out
  // of scope, with every standard stream on the null device.
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(workingFolder);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  if (process.startDetached()) return {true, {}};
  return {false, QStringLiteral("\"%1\" could not start: %2").arg(program, process.errorString())};
}

}  // namespace

QString ProgramLauncher::locate(const QString& file, const QString& appFolder) {
  const QString name = file.trimmed();
  if (name.isEmpty()) return {};
  // A name with a slash or backslash skips the search path, so "tools/run" is only resolved
  // against the application folder.
  if (isBareName(name)) {
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty()) return onPath;
  }
  const QString path = lineconf::PathResolver::resolve(name, appFolder);
  return QFileInfo(path).isFile() ? path : QString();
}

ProgramLauncher::Outcome ProgramLauncher::start(const QString& file, const QStringList& arguments,
                                                const QString& appFolder) {
  if (file.trimmed().isEmpty()) return {false, QStringLiteral("No file is named")};
  const QString path = locate(file, appFolder);
  if (path.isEmpty())
    return {false, QStringLiteral("\"%1\" was not found").arg(file.trimmed())};
  // The application folder is the working folder both for a program and for the opener.
  if (QFileInfo(path).isExecutable()) return startDetached(path, arguments, appFolder);
  // Not a program: the desktop's default program for the file opens it.
  const QString opener = QStandardPaths::findExecutable(kDefaultOpener);
  if (opener.isEmpty())
    return {false, QStringLiteral("\"%1\" is not a program and there is no %2 to open it")
                       .arg(path, kDefaultOpener)};
  return startDetached(opener, {path}, appFolder);
}
