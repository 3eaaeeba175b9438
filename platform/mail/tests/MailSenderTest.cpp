/*
 * Checks that MailSender::send returns at once with a distinct id per message and later reports
 * each delivery through the finished signal, with id and report as arguments, on the thread that
 * called send. One message reaches the sink by SMTP; the other, aimed at a closed port, falls back
 * to the fake sendmail.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "FakeSendmail.h"
#include "SmtpSink.h"
#include "platform/mail/MailSender.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(MailSender, ReportsEachSendOnTheCallersThread) {
  SmtpSink sink;
  ASSERT_TRUE(sink.isRunning());
  FakeSendmail sendmail;
  MailSender sender;
  QList<QThread*> reportThreads;
  QObject::connect(&sender, &MailSender::finished, &sender,
                   [&] { reportThreads.append(QThread::currentThread()); });
  QSignalSpy spy(&sender, &MailSender::finished);

  MailMessage message;
  message.to = QStringLiteral("desk@example.org");
  message.subject = QStringLiteral("async");
  MailDeliveryOptions toSink;
  toSink.smtpServer = sink.address();
  toSink.sendmailProgram = sendmail.program();
  MailDeliveryOptions toNobody = toSink;
  toNobody.smtpServer = QStringLiteral("127.0.0.1:%1").arg(testenv::freeTcpPort());

  const quint64 bySmtp = sender.send(message, toSink);
  const quint64 bySendmail = sender.send(message, toNobody);
  EXPECT_NE(bySmtp, bySendmail);
  // Neither report is emitted from within send itself.
  EXPECT_EQ(spy.count(), 0);

  // qWaitFor runs the event loop for up to 30 seconds until both reports have come.
  ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 30000));
  EXPECT_EQ(reportThreads, QList<QThread*>({QThread::currentThread(), QThread::currentThread()}));
  QMap<quint64, MailWay> ways;
  for (const QList<QVariant>& arguments : spy) {
    const auto report = arguments[1].value<MailDeliveryReport>();
    EXPECT_TRUE(report.sent);
    // Reports may arrive in either order, so they are matched by id.
    ways.insert(arguments[0].value<quint64>(), report.way);
  }
  EXPECT_EQ(ways.value(bySmtp), MailWay::Smtp);
  EXPECT_EQ(ways.value(bySendmail), MailWay::Sendmail);
  EXPECT_EQ(sink.messageCount(), 1);
  EXPECT_TRUE(sendmail.wasRun());
}

}  // namespace
