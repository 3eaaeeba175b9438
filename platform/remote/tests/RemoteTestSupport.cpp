/*
 * Helpers for the remote server tests: a bounded wait that keeps the event loop running, a new
 * socket path per call, and a recorder that turns each server signal into one text line so a test
 * can compare the requests it saw in order. Each recorder lambda captures the recorder by pointer,
 * so the recorder must outlive any signal the server emits.
 */
#include "RemoteTestSupport.h"

#include <QTest>

#include "tests/support/TestEnvironment.h"

namespace remotetest {

bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

QString freshSocketPath() {
  // Shared by every call in the process, so each path is new: the first call gives
  // remote-1.socket, the next remote-2.socket.
  static int count = 0;
  return testenv::scratchFolder() + QStringLiteral("/remote-%1.socket").arg(++count);
}

ServerRecorder::ServerRecorder(remote::RemoteServer& server) {
  using remote::RemoteConnection;
  QObject::connect(&server, &remote::RemoteServer::lineCreated,
                   [this](RemoteConnection* client, qint32 id, int port) {
                     // Only a created line updates lastClient; the other requests leave it as it
                     // is.
                     lastClient = client;
                     requests << QStringLiteral("create %1 port %2").arg(id).arg(port);
                   });
  QObject::connect(&server, &remote::RemoteServer::settingsReceived,
                   [this](RemoteConnection*, qint32 id, const remote::RemoteLineSettings& s) {
                     requests << QStringLiteral("settings %1 rings %2 rate %3 volume %4 voice %5")
                                     .arg(id)
                                     .arg(s.Rings)
                                     .arg(s.Rate)
                                     .arg(s.Volume)
                                     .arg(s.Voice);
                   });
  QObject::connect(&server, &remote::RemoteServer::initTapiRequested,
                   [this](RemoteConnection*, qint32 id, const remote::RemoteInitTapi& a) {
                     requests << QStringLiteral("init %1 %2|%3|%4|%5")
                                     .arg(id)
                                     .arg(a.addressName)
                                     .arg(a.rowNumber)
                                     .arg(a.appFolder, a.scriptPath);
                   });
  QObject::connect(
      &server, &remote::RemoteServer::releaseRequested,
      [this](RemoteConnection*, qint32 id) { requests << QStringLiteral("release %1").arg(id); });
  QObject::connect(&server, &remote::RemoteServer::clientLeft, [this](RemoteConnection* client) {
    QList<qint32> ids = client->lineIds();
    // Sorted so the recorded list does not depend on the order lineIds returns.
    std::sort(ids.begin(), ids.end());
    leftWithLines << ids;
    // Cleared so a test never holds a pointer to a connection that has left.
    if (client == lastClient) lastClient = nullptr;
  });
  QObject::connect(&server, &remote::RemoteServer::lastClientLeft,
                   [this] { ++lastClientLeftCount; });
}

}  // namespace remotetest
