#include "TestEnvironment.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>

namespace testenv {
namespace {

std::unique_ptr<QTemporaryDir>& root() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}

QString sub(const char* name) { return root()->filePath(QString::fromLatin1(name)); }

// Binds a socket of `type` to `port` on loopback (0: any free port) and
// returns the port bound, or 0 when the bind fails. The socket is closed.
quint16 bindAndRelease(int type, quint16 port) {
  int fd = ::socket(AF_INET, type, 0);
  if (fd < 0) throw std::runtime_error("socket() failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  socklen_t len = sizeof addr;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::close(fd);
  return bound ? ntohs(addr.sin_port) : 0;
}

quint16 freePort(int type) {
  const quint16 port = bindAndRelease(type, 0);
  if (port == 0) throw std::runtime_error("could not find a free port");
  return port;
}

}  // namespace

void setUp() {
  root() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/ivrtest-XXXXXX");
  if (!root()->isValid()) throw std::runtime_error("cannot create a temporary folder");
  for (const char* name : {"app", "config", "runtime", "scratch"}) QDir().mkpath(sub(name));
  QFile::setPermissions(sub("runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  setenv("VEXAIVRS_APP_DIR", appFolder().toLocal8Bit().constData(), 1);
  setenv("XDG_CONFIG_HOME", configFolder().toLocal8Bit().constData(), 1);
  setenv("XDG_RUNTIME_DIR", sub("runtime").toLocal8Bit().constData(), 1);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configFolder());
}

QString appFolder() { return sub("app"); }
QString configFolder() { return sub("config"); }
QString scratchFolder() { return sub("scratch"); }
QString logText() {
  QString text;
  const QDir folder(appFolder() + QStringLiteral("/Log"));
  for (const QString& name : folder.entryList({QStringLiteral("*.Log")}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
  }
  return text;
}

quint16 freeUdpPort() { return freePort(SOCK_DGRAM); }
quint16 freeTcpPort() { return freePort(SOCK_STREAM); }

quint16 freeUdpPortBlock(int count) {
  // 30000..32767: above the RTP ranges the tests give their lines
  // (20000..29999) and below the ephemeral range, so only other tests'
  // blocks can compete for it.
  constexpr int first = 30000, last = 32767;
  static std::mt19937 random(std::random_device{}() ^ unsigned(::getpid()));
  // Blocks start at multiples of their even size, so two never overlap in
  // part, and a block handed out once is not handed out again by this
  // process: the program it was meant for may not have bound it yet.
  static std::set<int> handedOut;
  if (handedOut.size() > 200) handedOut.clear();  // long since bound or given up
  const int step = (count + 1) / 2 * 2;
  std::uniform_int_distribution<int> pick(first / step + 1, (last - count) / step);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int base = pick(random) * step;
    if (handedOut.count(base)) continue;
    bool free = true;
    for (int i = 0; i < count && free; ++i)
      free = bindAndRelease(SOCK_DGRAM, quint16(base + i)) != 0;
    if (free) {
      handedOut.insert(base);
      return quint16(base);
    }
  }
  throw std::runtime_error("could not find a block of free ports");
}

quint16 closedUdpPort() {
  QSet<quint16> bound;
  for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
    QFile file(QString::fromLatin1(table));
    if (!file.open(QIODevice::ReadOnly)) continue;
    // "  sl  local_address rem_address ...": the local port is the hex after ':'.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines.mid(1)) {
      const QByteArray local = line.simplified().split(' ').value(1);
      bool ok = false;
      const uint port = local.mid(local.lastIndexOf(':') + 1).toUInt(&ok, 16);
      if (ok) bound.insert(quint16(port));
    }
  }
  for (quint16 port = 1023; port >= 600; --port)
    if (!bound.contains(port)) return port;
  throw std::runtime_error("every privileged UDP port from 600 up is bound");
}

void stopTimedProcess(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (process.waitForFinished(5000)) return;
  process.kill();
  process.waitForFinished(5000);
}

}  // namespace testenv
