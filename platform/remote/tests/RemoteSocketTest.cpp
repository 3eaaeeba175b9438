// Where the socket lives, who may use it, and who may hold it.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <functional>
#include <memory>

#include "RemoteTestSupport.h"
#include "platform/remote/RemoteClient.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/RemoteSocketPath.h"
#include "tests/support/TestEnvironment.h"

using namespace remote;
using remotetest::waitUntil;

namespace {

// Returns 0 when the path cannot be examined, which fails every type and rights check; lstat
// reports a link as a link.
mode_t modeOf(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode;
}

// Leaves a socket file behind with nobody listening, as a crashed server does.
void leaveStaleSocket(const QString& path) {
  // Binding creates the socket file, and closing without unlinking leaves it there with no
  // listener.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

TEST(RemoteSocketTest, SocketIsOwnerOnly) {
  const QString path = remotetest::freshSocketPath();
  RemoteServer server;
  ASSERT_TRUE(server.listen(path));
  const mode_t mode = modeOf(path);
  EXPECT_TRUE(S_ISSOCK(mode));
  // Only the rights bits are compared; 0700 is owner-only.
  EXPECT_EQ(mode & 0777, mode_t(0700));
}

// The second server must refuse both a RemoteServer, which holds the lock, and a bare
// QLocalServer, which holds no lock and is found only by the probe.
TEST(RemoteSocketTest, SecondServerRefusesALiveSocket) {
  const struct {
    const char* name;
    std::function<std::unique_ptr<QObject>(const QString&)> startFirst;
  } holders[] = {
      {"our own server",
       [](const QString& path) {
         auto s = std::make_unique<RemoteServer>();
         EXPECT_TRUE(s->listen(path));
         return std::unique_ptr<QObject>(std::move(s));
       }},
      {"a bare local server",
       [](const QString& path) {
         auto s = std::make_unique<QLocalServer>();
         EXPECT_TRUE(s->listen(path));
         return std::unique_ptr<QObject>(std::move(s));
       }},
  };
  for (const auto& holder : holders) {
    SCOPED_TRACE(holder.name);
    const QString path = remotetest::freshSocketPath();
    const std::unique_ptr<QObject> first = holder.startFirst(path);

    RemoteServer second;
    remotetest::ServerRecorder secondRecorder(second);
    EXPECT_FALSE(second.listen(path));
    EXPECT_FALSE(second.errorString().isEmpty());
    EXPECT_FALSE(second.isListening());

    // The first still owns the path: a console reaches it, not the second.
    QLocalSocket probe;
    probe.connectToServer(path);
    EXPECT_TRUE(probe.waitForConnected(5000));
    // Only our server counts clients; for the bare one, the connected probe is enough.
    if (auto* ours = qobject_cast<RemoteServer*>(first.get())) {
      EXPECT_TRUE(waitUntil([&] { return ours->clientCount() == 1; }));
    }
    EXPECT_EQ(second.clientCount(), 0);
  }
}

// The first server's destructor calls close(), which releases the lock and stops listening, so the
// next listen on the same path succeeds.
TEST(RemoteSocketTest, ServerAfterAStoppedOneListensAndIsReached) {
  const QString path = remotetest::freshSocketPath();
  {
    RemoteServer first;
    ASSERT_TRUE(first.listen(path));
  }
  RemoteServer next;
  ASSERT_TRUE(next.listen(path)) << next.errorString().toStdString();
}

TEST(RemoteSocketTest, StaleSocketOfACrashedServerIsReplaced) {
  const QString path = remotetest::freshSocketPath();
  leaveStaleSocket(path);
  ASSERT_TRUE(QFile::exists(path));

  RemoteServer server;
  remotetest::ServerRecorder recorder(server);
  // Nobody answers the stale socket, so listen removes it and binds afresh.
  ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();
  RemoteClient client;
  client.connectToServer(path);
  client.createLine(2);
  ASSERT_TRUE(waitUntil([&] { return !recorder.requests.isEmpty(); }));
}

TEST(RemoteSocketTest, DefaultPathIsInTheUsersPrivateRuntimeFolder) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // Checks the environment: the default path uses the runtime folder only when it is owner-only.
  ASSERT_EQ(modeOf(runtime) & 0777, mode_t(0700));
  const QString path = remoteDefaultSocketPath();
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(runtime).absoluteFilePath());
  // Both calls give the same path, just as the console and the server each call it on their own.
  EXPECT_EQ(remoteDefaultSocketPath(), path);  // console and server agree
}

TEST(RemoteSocketTest, DefaultPathAvoidsARuntimeFolderOthersCanEnter) {
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray savedTemp = qgetenv("TMPDIR");
  qputenv("TMPDIR", testenv::scratchFolder().toLocal8Bit());  // keep the fallback in our folders
  const QString shared = testenv::scratchFolder() + "/shared-runtime";
  QDir().mkpath(shared);
  // Rights 0707 let others enter, so the default path must fall back to the folder under TMPDIR.
  QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                    QFileDevice::WriteOther | QFileDevice::ExeOther);
  qputenv("XDG_RUNTIME_DIR", shared.toLocal8Bit());
  const QString path = remoteDefaultSocketPath();
  // Restored at once, so later code sees the original values.
  qputenv("XDG_RUNTIME_DIR", saved);
  qputenv("TMPDIR", savedTemp);

  const QString folder = QFileInfo(path).absolutePath();
  // The socket's folder must sit directly in the scratch folder, which TMPDIR names.
  EXPECT_EQ(QFileInfo(folder).absolutePath(),
            QFileInfo(testenv::scratchFolder()).absoluteFilePath());
  EXPECT_TRUE(S_ISDIR(modeOf(folder)));
  EXPECT_EQ(modeOf(folder) & 0777, mode_t(0700));
}

// The shared temporary folder is the fall-back when the runtime folder is not
// private; what is already there under our folder's name decides.
TEST(RemoteSocketTest, FallbackFolderIsUsedOnlyWhenPrivateToTheUser) {
  enum class Outcome { UsedOwnerOnly, Refused };
  const struct {
    const char* name;
    std::function<void(const QString& folder)> prepare;
    Outcome outcome;
    bool needsRoot;
  } cases[] = {
      {"missing: created", [](const QString&) {}, Outcome::UsedOwnerOnly, false},
      {"ours with loose rights: narrowed",
       [](const QString& folder) {
         // chmod follows mkdir because the umask can narrow the mode mkdir gives.
         ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0);
         ::chmod(QFile::encodeName(folder).constData(), 0777);
       },
       Outcome::UsedOwnerOnly, false},
      {"a link to a private folder",
       [](const QString& folder) {
         const QString target = folder + "-target";
         ASSERT_EQ(::mkdir(QFile::encodeName(target).constData(), 0700), 0);
         // lstat sees the link and not the folder behind it, so the link is refused even though
         // its target is private.
         ASSERT_TRUE(QFile::link(target, folder));
       },
       Outcome::Refused, false},
      {"a plain file",
       [](const QString& folder) {
         QFile file(folder);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
       },
       Outcome::Refused, false},
      {"another user's",
       [](const QString& folder) {
         ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0);
         // Giving the folder to another uid makes st_uid differ from getuid(), so it must be
         // refused even with open rights.
         ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
       },
       Outcome::Refused, true},
  };
  const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray savedTemp = qgetenv("TMPDIR");
  int count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && ::geteuid() != 0) continue;  // only root can give a folder away
    const QString temp = testenv::scratchFolder() + QStringLiteral("/temp-%1").arg(++count);
    QDir().mkpath(temp);
    const QString folder = temp + QStringLiteral("/vexaivrs-%1").arg(::getuid());
    c.prepare(folder);
    qputenv("TMPDIR", QFile::encodeName(temp));
    // With the runtime variable unset, isPrivateFolder sees an empty path and the fallback is
    // used.
    qunsetenv("XDG_RUNTIME_DIR");
    const QString path = remoteDefaultSocketPath();
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTemp);

    if (c.outcome == Outcome::Refused) {
      EXPECT_TRUE(path.isEmpty()) << path.toStdString();
      RemoteServer server;
      // An empty path fails before takeLock, so no lock is made; an empty path plus ".lock" would
      // be ".lock" in the current folder, which is what is checked.
      EXPECT_FALSE(server.listen(path));
      EXPECT_FALSE(server.errorString().isEmpty());
      EXPECT_FALSE(QFile::exists(QStringLiteral(".lock")));
      continue;
    }
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(S_ISDIR(modeOf(folder)));
    EXPECT_EQ(modeOf(folder) & 0777, mode_t(0700));
  }
}

// A socket path mistyped onto a file of the user's is refused, not removed.
TEST(RemoteSocketTest, ServerLeavesAFileThatIsNoSocketAlone) {
  const QString path = remotetest::freshSocketPath();
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("notes");
  }
  RemoteServer server;
  // The probe finds no server behind a plain file, then isOtherThanSocket refuses it.
  EXPECT_FALSE(server.listen(path));
  EXPECT_TRUE(server.errorString().contains("not a socket")) << server.errorString().toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("notes"));

  // The refusal held no lock: once the file is gone the path can be used.
  ASSERT_TRUE(QFile::remove(path));
  // The same server object can listen again because each listen starts with close().
  EXPECT_TRUE(server.listen(path)) << server.errorString().toStdString();
}

}  // namespace
