#include "MailSendmailTransport.h"

#include <QFileInfo>
#include <QProcess>

namespace {

constexpr int kStartTimeoutMs = 10000;
// Enough of the program's complaint to explain a failure.
constexpr qsizetype kShownErrorLength = 300;

}  // namespace

QByteArray MailSendmailTransport::localLineEnds(const QByteArray& content) {
  return QByteArray(content).replace("\r\n", "\n");
}

MailAttempt MailSendmailTransport::send(const QString& program, const MailEnvelope& envelope,
                                        int timeoutMs) {
  MailAttempt attempt;
  attempt.way = MailWay::Sendmail;
  const QFileInfo info(program);
  if (!info.isFile() || !info.isExecutable()) {
    attempt.errorCode = MailAttempt::ProgramNotStarted;
    attempt.errorText = QStringLiteral("The sendmail program \"%1\" was not found").arg(program);
    return attempt;
  }

  // Started with an argument list, never through a shell; -i keeps a line
  // holding a single dot from ending the message early.
  QProcess process;
  process.start(program, {QStringLiteral("-t"), QStringLiteral("-i")});
  if (!process.waitForStarted(kStartTimeoutMs)) {
    attempt.errorCode = MailAttempt::ProgramNotStarted;
    attempt.errorText = QStringLiteral("The sendmail program \"%1\" could not start: %2")
                            .arg(program, process.errorString());
    return attempt;
  }
  process.write(localLineEnds(envelope.content));
  process.closeWriteChannel();
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(kStartTimeoutMs);
    attempt.errorCode = MailAttempt::ProgramAborted;
    attempt.errorText =
        QStringLiteral("The sendmail program \"%1\" did not finish in time").arg(program);
    return attempt;
  }
  const QString complaint =
      QString::fromLocal8Bit(process.readAllStandardError()).trimmed().left(kShownErrorLength);
  if (process.exitStatus() != QProcess::NormalExit) {
    attempt.errorCode = MailAttempt::ProgramAborted;
    attempt.errorText = QStringLiteral("The sendmail program \"%1\" crashed").arg(program);
    return attempt;
  }
  if (process.exitCode() != 0) {
    attempt.errorCode = process.exitCode();
    attempt.errorText = QStringLiteral("The sendmail program \"%1\" failed with exit code %2")
                            .arg(program)
                            .arg(process.exitCode());
    if (!complaint.isEmpty()) attempt.errorText += QStringLiteral(": ") + complaint;
    return attempt;
  }
  attempt.ok = true;
  return attempt;
}
