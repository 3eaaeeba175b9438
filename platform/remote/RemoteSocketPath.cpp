#include "RemoteSocketPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

namespace remote {
namespace {

const char kSocketName[] = "vexaivrs-callrunner.socket";

// A real folder (not a link) owned by this user that nobody else may enter.
bool isPrivateFolder(const QString& path) {
  struct stat info {};
  if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

QString fallbackFolder() {
  const QString folder = QDir::tempPath() + QStringLiteral("/vexaivrs-%1").arg(::getuid());
  ::mkdir(QFile::encodeName(folder).constData(), 0700);
  return folder;
}

}  // namespace

QString remoteDefaultSocketPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString folder = isPrivateFolder(runtime) ? runtime : fallbackFolder();
  return folder + QLatin1Char('/') + QLatin1String(kSocketName);
}

}  // namespace remote
