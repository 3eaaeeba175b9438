/*
 * Passes program, arguments and working folder straight to QProcess::startDetached, returning
 * whether it started.
 */
#include "DetachedProgramLauncher.h"

#include <QProcess>

bool DetachedProgramLauncher::startDetached(const QString& program, const QStringList& arguments,
                                            const QString& workingFolder) {
  return QProcess::startDetached(program, arguments, workingFolder);
}
