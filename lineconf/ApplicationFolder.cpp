#include "ApplicationFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>

namespace lineconf {

QString applicationFolder() {
  const char* variable = std::getenv("VEXAIVRS_APP_DIR");
  if (!variable || !*variable) return QCoreApplication::applicationDirPath();
  // Asked for every line logged: an absolute folder is cleaned up once, not
  // each time (a relative one depends on the working folder, so it is not kept).
  thread_local QByteArray given;
  thread_local QString cleaned;
  if (!given.isEmpty() && given == variable) return cleaned;
  const QString named = QFile::decodeName(variable);
  const QString folder = QDir(named).absolutePath();
  if (QDir::isAbsolutePath(named)) {
    given = variable;
    cleaned = folder;
  }
  return folder;
}

}  // namespace lineconf
