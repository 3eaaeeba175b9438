/*
 * Runs the call server as a child process pointed at its application folder through the
 * environment, then connects a console client over the given socket and waits for its connected
 * signal. Lines.ini groups are built statically, each line taking a fresh UDP port block for RTP.
 * Stopping lets the console leave first and waits for the server to exit by itself, killing it
 * past the timeout; the destructor calls stop, so the process and the client end with the object.
 */
#include "CallServerProcess.h"

#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>

#include "platform/remote/RemoteClient.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A line has one call at a time; eight even ports leave it room while the
// last call's sockets are still closing.
constexpr int kRtpPortsPerLine = 16;
constexpr int kConnectMs = 10000;

}  // namespace

CallServerProcess::CallServerProcess(const QString& appFolder, const QString& socketPath)
    : appFolder_(appFolder), socketPath_(socketPath) {}

CallServerProcess::~CallServerProcess() { stop(); }

QString CallServerProcess::lineGroup(int number, const QString& name, quint16 sipPort,
                                     const QStringList& extraKeys) {
  // If the block starts at 40000, the group gets RtpPortMin=40000 and RtpPortMax=40014, so the
  // block's top port stays outside the range.
  const quint16 rtpFirst = testenv::freeUdpPortBlock(kRtpPortsPerLine);
  QStringList keys = {QStringLiteral("Name=%1").arg(name), QStringLiteral("SipAddress=127.0.0.1"),
                      QStringLiteral("SipPort=%1").arg(sipPort),
                      QStringLiteral("RtpPortMin=%1").arg(rtpFirst),
                      QStringLiteral("RtpPortMax=%1").arg(rtpFirst + kRtpPortsPerLine - 2),
                      QStringLiteral("RingIntervalMs=4000")};
  // An extra key of the same name takes the default's place.
  for (const QString& extra : extraKeys) {
    // For "RingIntervalMs=500" the prefix is "RingIntervalMs=", so the default RingIntervalMs=4000
    // is removed and the extra key is appended at the end; a key with no default is simply
    // appended.
    const QString prefix = extra.section(u'=', 0, 0) + u'=';
    keys.removeIf([&](const QString& key) { return key.startsWith(prefix); });
    keys << extra;
  }
  return QStringLiteral("[Line%1]\n").arg(number) + keys.join(u'\n') + QStringLiteral("\n\n");
}

QString CallServerProcess::start() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VEXAIVRS_APP_DIR", appFolder_);
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.start(QStringLiteral(IVR_APP_DIR "/callrunner"), {"--socket", socketPath_});
  if (!process_.waitForStarted()) return process_.errorString();

  // Owned here and deleted in stop, which also nulls it.
  client_ = new remote::RemoteClient;
  // The spy exists before connectToServer, so a connection made during that call is still
  // recorded.
  QSignalSpy connected(client_, &remote::RemoteClient::connected);
  client_->connectToServer(socketPath_, kConnectMs);
  if (!connected.wait(kConnectMs)) return QStringLiteral("the console could not connect");
  return {};
}

bool CallServerProcess::stop(int timeoutMs) {
  if (client_) client_->disconnectFromServer();
  // qWaitFor runs the event loop while it polls, which lets the console's disconnect reach the
  // server; a process that never started is already NotRunning, so this returns at once.
  const bool exited =
      QTest::qWaitFor([this] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
  if (!exited) kill();
  delete client_;
  client_ = nullptr;
  return exited;
}

void CallServerProcess::kill() {
  process_.kill();
  process_.waitForFinished(5000);
}
