#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "FakeSendmail.h"
#include "MailSender.h"
#include "SmtpSink.h"

namespace {

TEST(MailSender, ReportsOnTheCallersThreadAfterSendReturns) {
  SmtpSink sink;
  ASSERT_TRUE(sink.isRunning());
  FakeSendmail sendmail;
  MailSender sender;
  QThread* reportThread = nullptr;
  QObject::connect(&sender, &MailSender::finished, &sender,
                   [&] { reportThread = QThread::currentThread(); });
  QSignalSpy spy(&sender, &MailSender::finished);

  MailMessage message;
  message.to = QStringLiteral("desk@example.org");
  message.subject = QStringLiteral("async");
  MailDeliveryOptions options;
  options.smtpServer = sink.address();
  options.sendmailProgram = sendmail.program();
  const quint64 first = sender.send(message, options);
  const quint64 second = sender.send(message, options);
  EXPECT_NE(first, second);
  EXPECT_EQ(spy.count(), 0);

  ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 30000));
  EXPECT_EQ(reportThread, QThread::currentThread());
  QList<quint64> ids;
  for (const QList<QVariant>& arguments : spy) {
    ids.append(arguments[0].value<quint64>());
    const auto report = arguments[1].value<MailDeliveryReport>();
    EXPECT_TRUE(report.sent);
    EXPECT_EQ(report.way, MailWay::Smtp);
  }
  EXPECT_TRUE(ids.contains(first) && ids.contains(second));
  EXPECT_EQ(sink.messageCount(), 2);
}

}  // namespace
