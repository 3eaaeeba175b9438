#include "SippProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUdpSocket>

#include "tests/support/TestEnvironment.h"

QString SippProcess::scenarioPath(const QString& name) {
  if (QFileInfo(name).isAbsolute()) return name;
  return QStringLiteral(IVR_SOURCE_DIR "/platform/telephony/tests/scenarios/") + name;
}

QString SippProcess::filledScenario(const QString& templateName,
                                    const QList<QPair<QString, QString>>& replacements) {
  QFile in(scenarioPath(templateName));
  if (!in.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(in.readAll());
  for (const auto& [placeholder, value] : replacements) text.replace(placeholder, value);
  QString name = QFileInfo(templateName).fileName();
  name.chop(name.endsWith(QLatin1String(".in")) ? 3 : 0);
  const QString path = testenv::scratchFolder() + u'/' + name;
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0) return {};
  return path;
}

SippProcess::SippProcess(const QString& scenario, int boundSeconds)
    : scenario_(scenarioPath(scenario)), boundSeconds_(boundSeconds) {
  choosePorts();
  process_.setProcessChannelMode(QProcess::MergedChannels);
  QObject::connect(&process_, &QProcess::finished, &process_, [this] {
    if (bindRetries_ >= kMaxBindRetries || !failedToBind()) return;
    ++bindRetries_;
    choosePorts();
    launch();
  });
}

SippProcess::~SippProcess() { testenv::stopTimedProcess(process_); }

void SippProcess::choosePorts() {
  sipPort_ = testenv::freeUdpPort();
  // sipp binds its media port and the ports above it.
  mediaPort_ = testenv::freeUdpPortBlock(4);
  controlPort_ = testenv::freeUdpPort();
  errorFile_ = testenv::scratchFolder() + QStringLiteral("/sipp-%1-errors.log").arg(sipPort_);
}

void SippProcess::start(quint16 targetPort) {
  targetPort_ = targetPort;
  launch();
}

void SippProcess::launch() {
  QFile::remove(errorFile_);
  QStringList arguments = {QString::number(boundSeconds_),          QStringLiteral("sipp"),
                           QStringLiteral("-sf"),         scenario_,
                           QStringLiteral("-i"),          QStringLiteral("127.0.0.1"),
                           QStringLiteral("-mi"),         QStringLiteral("127.0.0.1"),
                           QStringLiteral("-p"),          QString::number(sipPort_),
                           QStringLiteral("-mp"),         QString::number(mediaPort_),
                           QStringLiteral("-cp"),         QString::number(controlPort_),
                           QStringLiteral("-m"),          QStringLiteral("1"),
                           QStringLiteral("-nostdin"),    QStringLiteral("-trace_err"),
                           QStringLiteral("-error_file"), errorFile_};
  arguments += extra_;
  if (targetPort_ != 0) arguments << QStringLiteral("127.0.0.1:%1").arg(targetPort_);
  process_.start(QStringLiteral("timeout"), arguments);
  process_.waitForStarted();
}

// sipp reports every port it could not bind as "errno = 98" in its error log.
bool SippProcess::failedToBind() const {
  QFile errors(errorFile_);
  return process_.exitCode() != 0 && errors.open(QIODevice::ReadOnly) &&
         errors.readAll().contains("errno = 98");
}

bool SippProcess::waitUntilListening(int timeoutMs) {
  return QTest::qWaitFor(
             [this] {
               QUdpSocket probe;
               return !isRunning() || !probe.bind(QHostAddress::LocalHost, sipPort_);
             },
             timeoutMs) &&
         isRunning();
}

bool SippProcess::waitForSuccess(int timeoutMs) {
  (void)QTest::qWaitFor([this] { return !isRunning(); }, timeoutMs);
  return !isRunning() && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

QString SippProcess::report() const {
  QFile errors(errorFile_);
  QString text = QStringLiteral("sipp exit code %1\n").arg(process_.exitCode());
  if (errors.open(QIODevice::ReadOnly)) text += QString::fromUtf8(errors.readAll().right(4000));
  return text;
}
