#include "TestEnvironment.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace testenv {
namespace {

std::unique_ptr<QTemporaryDir>& root() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}

QString sub(const char* name) { return root()->filePath(QString::fromLatin1(name)); }

quint16 freePort(int type) {
  int fd = ::socket(AF_INET, type, 0);
  if (fd < 0) throw std::runtime_error("socket() failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("could not find a free port");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace

void setUp() {
  root() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/ivrtest-XXXXXX");
  if (!root()->isValid()) throw std::runtime_error("cannot create a temporary folder");
  for (const char* name : {"app", "config", "runtime", "scratch"}) QDir().mkpath(sub(name));
  QFile::setPermissions(sub("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
  setenv("VEXAIVRS_APP_DIR", appFolder().toLocal8Bit().constData(), 1);
  setenv("XDG_CONFIG_HOME", configFolder().toLocal8Bit().constData(), 1);
  setenv("XDG_RUNTIME_DIR", sub("runtime").toLocal8Bit().constData(), 1);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configFolder());
}

QString appFolder() { return sub("app"); }
QString configFolder() { return sub("config"); }
QString scratchFolder() { return sub("scratch"); }
quint16 freeUdpPort() { return freePort(SOCK_DGRAM); }
quint16 freeTcpPort() { return freePort(SOCK_STREAM); }

}  // namespace testenv
