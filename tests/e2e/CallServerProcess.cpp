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
  const quint16 rtpFirst = testenv::freeUdpPortBlock(kRtpPortsPerLine);
  QString group = QStringLiteral(
                      "[Line%1]\nName=%2\nSipAddress=127.0.0.1\nSipPort=%3\nRtpPortMin=%4\n"
                      "RtpPortMax=%5\nRingIntervalMs=4000\n")
                      .arg(number)
                      .arg(name)
                      .arg(sipPort)
                      .arg(rtpFirst)
                      .arg(rtpFirst + kRtpPortsPerLine - 2);
  for (const QString& key : extraKeys) group += key + u'\n';
  return group + u'\n';
}

QString CallServerProcess::start() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VEXAIVRS_APP_DIR", appFolder_);
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.start(QStringLiteral(IVR_APP_DIR "/callrunner"), {"--socket", socketPath_});
  if (!process_.waitForStarted()) return process_.errorString();

  client_ = new remote::RemoteClient;
  QSignalSpy connected(client_, &remote::RemoteClient::connected);
  client_->connectToServer(socketPath_, kConnectMs);
  if (!connected.wait(kConnectMs)) return QStringLiteral("the console could not connect");
  return {};
}

bool CallServerProcess::stop(int timeoutMs) {
  if (client_) client_->disconnectFromServer();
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
