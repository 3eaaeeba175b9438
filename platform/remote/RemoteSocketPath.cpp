#include "RemoteSocketPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "RemoteLogging.h"

namespace remote {
namespace {

const char kSocketName[] = "vexaivrs-callrunner.socket";

// A real folder (not a link) owned by this user that nobody else may enter.
bool isPrivateFolder(const QString& path) {
  struct stat info {};
  if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// The temporary folder is shared: the folder may already be there, left with
// loose rights by an earlier run or planted by someone else. Ours is narrowed
// to owner-only; anything else is not used.
QString fallbackFolder() {
  const QString folder = QDir::tempPath() + QStringLiteral("/vexaivrs-%1").arg(::getuid());
  const QByteArray name = QFile::encodeName(folder);
  ::mkdir(name.constData(), 0700);
  struct stat info {};
  if (::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
      (info.st_mode & 077) != 0) {
    ::chmod(name.constData(), 0700);
  }
  if (isPrivateFolder(folder)) return folder;
  qCWarning(lcRemote).noquote() << "Not using" << folder
                                << "for the socket: it is not a folder private to this user";
  return QString();
}

}  // namespace

QString remoteDefaultSocketPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString folder = isPrivateFolder(runtime) ? runtime : fallbackFolder();
  if (folder.isEmpty()) return QString();
  return folder + QLatin1Char('/') + QLatin1String(kSocketName);
}

}  // namespace remote
