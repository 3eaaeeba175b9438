/*
 * Builds program paths in the application folder and starts a program detached only after checking
 * that its file exists and is executable.
 */
#include "ProgramStarter.h"

#include <QFileInfo>
#include <QProcess>

#include "lineconf/ApplicationFolder.h"

namespace linedeck {

QString ProgramStarter::programPath(const QString& programName) {
  return lineconf::applicationFolder() + QLatin1Char('/') + programName;
}

bool ProgramStarter::exists(const QString& programName) {
  const QFileInfo program(programPath(programName));
  // A folder or a non-executable file counts as missing, so startDetached returns false without
  // trying.
  return program.isFile() && program.isExecutable();
}

bool ProgramStarter::startDetached(const QString& programName, const QStringList& arguments,
                                   qint64* processId) {
  if (!exists(programName)) return false;
  return QProcess::startDetached(programPath(programName), arguments,
                                 lineconf::applicationFolder(), processId);
}

}  // namespace linedeck
