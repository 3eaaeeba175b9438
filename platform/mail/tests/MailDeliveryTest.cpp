/*
 * Exercises MailDelivery::deliver end to end against a local SMTP sink and a fake sendmail. Each
 * test builds a message, points the options at the sink or at a closed port, and checks the
 * report's way and attempts against what actually arrived: the sink's parsed JSON of each received
 * message, numbered from 1, or the fake's recorded arguments and input. SMTP is tried first and
 * sendmail second; when SMTP succeeds sendmail must stay unused.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>

#include "FakeSendmail.h"
#include "QtPrinters.h"
#include "SmtpSink.h"
#include "platform/mail/MailDelivery.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Two recipients split by a semicolon, and a body with a line holding only a dot, which SMTP would
// otherwise read as the end of the data.
MailMessage recordingMessage() {
  MailMessage message;
  message.from = QStringLiteral("IVR Line 1 <ivr@example.org>");
  message.to = QStringLiteral("desk@example.org; boss@example.org");
  message.subject = QStringLiteral("new recording");
  message.body = QStringLiteral("a caller left a message\n.\nend of note");
  return message;
}

QString writeScratchFile(const QString& name, const QByteArray& data) {
  const QString path = testenv::scratchFolder() + QLatin1Char('/') + name;
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(data);
  return path;
}

// 40 rounds of 0 to 255 give 10240 bytes holding every byte value, so any change to the
// attachment's bytes shows.
QByteArray everyByteValue() {
  QByteArray data;
  for (int round = 0; round < 40; ++round)
    for (int value = 0; value < 256; ++value) data.append(static_cast<char>(value));
  return data;
}

// A port that refuses connections: nothing listens on it.
QString deadServer() { return QStringLiteral("127.0.0.1:%1").arg(testenv::freeTcpPort()); }

class MailDeliveryTest : public ::testing::Test {
 protected:
  // Without a running sink every SMTP check would fail, so each test stops here instead.
  void SetUp() override { ASSERT_TRUE(sink_.isRunning()) << "aiosmtpd did not start"; }

  // Every call uses the fixture's fake sendmail, so tests can check that it stayed unused.
  MailDeliveryOptions options(const QString& server) const {
    MailDeliveryOptions result;
    result.smtpServer = server;
    result.sendmailProgram = sendmail_.program();
    return result;
  }

  SmtpSink sink_;
  FakeSendmail sendmail_;
};

TEST_F(MailDeliveryTest, SendsOverSmtpWithHeadersAndBody) {
  MailMessage message = recordingMessage();
  message.highImportance = true;
  // With a working server exactly one attempt is expected.
  const MailDeliveryReport report = MailDelivery::deliver(message, options(sink_.address()));

  ASSERT_TRUE(report.sent);
  EXPECT_EQ(report.way, MailWay::Smtp);
  ASSERT_EQ(report.attempts.size(), 1);
  EXPECT_FALSE(sendmail_.wasRun());
  ASSERT_EQ(sink_.messageCount(), 1);
  const QJsonObject mail = sink_.parsed(1);
  EXPECT_EQ(mail[QLatin1String("mail_from")].toString(), QStringLiteral("ivr@example.org"));
  // The envelope recipients come from the semicolon list, while the To header joins them with a
  // comma.
  EXPECT_EQ(mail[QLatin1String("rcpt_tos")].toArray(),
            QJsonArray({QStringLiteral("desk@example.org"), QStringLiteral("boss@example.org")}));
  const QJsonObject headers = mail[QLatin1String("headers")].toObject();
  EXPECT_EQ(headers[QLatin1String("from")].toString(),
            QStringLiteral("IVR Line 1 <ivr@example.org>"));
  EXPECT_EQ(headers[QLatin1String("to")].toString(),
            QStringLiteral("desk@example.org, boss@example.org"));
  EXPECT_EQ(headers[QLatin1String("subject")].toString(), QStringLiteral("new recording"));
  EXPECT_EQ(headers[QLatin1String("importance")].toString(), QStringLiteral("high"));
  EXPECT_TRUE(headers.contains(QLatin1String("date")));
  EXPECT_TRUE(headers.contains(QLatin1String("message-id")));
  // The lone dot survives the SMTP dialogue instead of ending the message.
  EXPECT_EQ(mail[QLatin1String("body")].toString(),
            QStringLiteral("a caller left a message\n.\nend of note\n"));
  // The sink's parser found no defects, so the message is well formed.
  EXPECT_EQ(mail[QLatin1String("defects")].toArray(), QJsonArray());
}

TEST_F(MailDeliveryTest, SubjectArrivesAsWritten) {
  // A non-ASCII subject longer than one header line, text that only looks encoded, a subject far
  // beyond line length and an empty one; each must read back unchanged.
  const QString subjects[] = {
      QString::fromUtf8("Sprachnachricht für Zoë – 留言 ") + QString(80, QLatin1Char('z')),
      // Looks like an encoded-word but is the author's literal text.
      QStringLiteral("=?UTF-8?B?SGVsbG8=?="),
      // Longer than a header line may be.
      QString(300, QLatin1Char('x')) + QLatin1Char(' ') + QString(1200, QLatin1Char('y')),
      QString(),
  };
  int delivered = 0;
  for (const QString& subject : subjects) {
    SCOPED_TRACE(subject.left(40).toStdString());
    MailMessage message = recordingMessage();
    message.subject = subject;
    ASSERT_TRUE(MailDelivery::deliver(message, options(sink_.address())).sent);
    // delivered tracks how many messages the sink holds, so parsed reads the one just sent.
    const QJsonObject mail = sink_.parsed(++delivered);
    EXPECT_EQ(mail[QLatin1String("headers")].toObject()[QLatin1String("subject")].toString(),
              subject);
    EXPECT_EQ(mail[QLatin1String("defects")].toArray(), QJsonArray());
  }
}

TEST_F(MailDeliveryTest, CarriesNonAsciiNamesAndBody) {
  MailMessage message = recordingMessage();
  message.from = QString::fromUtf8("Zoë – Anrufbeantworter <ivr@example.org>");
  // A quoted display name that contains a comma must still give one recipient.
  message.to = QString::fromUtf8("\"Büro, Zentrale\" <office@example.org>");
  message.body = QString::fromUtf8("Grüße aus der Telefonanlage: ") + QString(1200, QChar(0x00e9));
  ASSERT_TRUE(MailDelivery::deliver(message, options(sink_.address())).sent);

  const QJsonObject mail = sink_.parsed(1);
  const QJsonObject headers = mail[QLatin1String("headers")].toObject();
  EXPECT_EQ(headers[QLatin1String("from")].toString(), message.from);
  EXPECT_EQ(mail[QLatin1String("rcpt_tos")].toArray(),
            QJsonArray({QStringLiteral("office@example.org")}));
  EXPECT_EQ(mail[QLatin1String("body")].toString(), message.body);
  EXPECT_EQ(mail[QLatin1String("defects")].toArray(), QJsonArray());
}

TEST_F(MailDeliveryTest, AttachmentArrivesByteForByte) {
  struct Case {
    const char* fileName;
    const char* contentType;
  };
  // The second name holds quotes and non-ASCII letters; the content type is expected to follow the
  // extension.
  const Case cases[] = {
      {"rec-0042.wav", "audio/x-wav"},
      {"Nachricht für \"Zoë\".bin", "application/octet-stream"},
  };
  const QByteArray data = everyByteValue();
  int delivered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    MailMessage message = recordingMessage();
    message.attachmentPath = writeScratchFile(QString::fromUtf8(c.fileName), data);
    ASSERT_TRUE(MailDelivery::deliver(message, options(sink_.address())).sent);

    const QJsonObject mail = sink_.parsed(++delivered);
    const QJsonArray attachments = mail[QLatin1String("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QJsonObject attachment = attachments[0].toObject();
    EXPECT_EQ(attachment[QLatin1String("filename")].toString(), QString::fromUtf8(c.fileName));
    EXPECT_EQ(attachment[QLatin1String("content_type")].toString(), QLatin1String(c.contentType));
    EXPECT_EQ(QByteArray::fromBase64(attachment[QLatin1String("data")].toString().toLatin1()),
              data);
    // The line break before a part's boundary belongs to the boundary.
    EXPECT_EQ(mail[QLatin1String("body")].toString(),
              QStringLiteral("a caller left a message\n.\nend of note"));
    EXPECT_EQ(mail[QLatin1String("defects")].toArray(), QJsonArray());
  }
}

TEST_F(MailDeliveryTest, FallsBackToSendmailWhenNoServerAnswers) {
  const MailDeliveryReport report =
      MailDelivery::deliver(recordingMessage(), options(deadServer()));

  ASSERT_TRUE(report.sent);
  EXPECT_EQ(report.way, MailWay::Sendmail);
  ASSERT_EQ(report.attempts.size(), 2);
  EXPECT_EQ(report.attempts[0].way, MailWay::Smtp);
  EXPECT_FALSE(report.attempts[0].ok);
  EXPECT_NE(report.attempts[0].errorCode, 0);
  EXPECT_FALSE(report.attempts[0].errorText.isEmpty());
  EXPECT_TRUE(report.attempts[1].ok);

  // sendmail is expected to take recipients from the headers (-t) and not to treat a lone dot as
  // end of input (-i).
  EXPECT_EQ(sendmail_.arguments(), QStringList({QStringLiteral("-t"), QStringLiteral("-i")}));
  const QByteArray input = sendmail_.input();
  // The input uses LF line ends only, and the To header is folded onto a continuation line
  // starting with a space.
  EXPECT_FALSE(input.contains('\r'));
  EXPECT_TRUE(input.contains("\nTo: desk@example.org,\n boss@example.org\n")) << input.constData();
  EXPECT_TRUE(input.contains("\nSubject: new recording\n"));
  // The body follows the blank line after the headers and keeps its lone dot.
  EXPECT_TRUE(input.endsWith("\n\na caller left a message\n.\nend of note\n"));
}

TEST_F(MailDeliveryTest, FallsBackToSendmailWhenServerRefusesRecipient) {
  MailMessage message = recordingMessage();
  // The sink is expected to refuse this recipient with reply code 550, which the attempt text must
  // show.
  message.to = QStringLiteral("refused@example.org");
  const MailDeliveryReport report = MailDelivery::deliver(message, options(sink_.address()));

  ASSERT_EQ(report.attempts.size(), 2);
  EXPECT_TRUE(report.attempts[0].errorText.contains(QStringLiteral("550")))
      << report.attempts[0].errorText.toStdString();
  EXPECT_EQ(report.way, MailWay::Sendmail);
  EXPECT_EQ(sink_.messageCount(), 0);
}

TEST_F(MailDeliveryTest, ReportsEachWayWhenBothFail) {
  // Exit code 75 becomes the sendmail attempt's error code, and the fake's standard error text
  // must appear in the attempt text.
  FakeSendmail refusing(75);
  MailDeliveryOptions failing = options(deadServer());
  failing.sendmailProgram = refusing.program();
  const MailDeliveryReport report = MailDelivery::deliver(recordingMessage(), failing);

  EXPECT_FALSE(report.sent);
  EXPECT_EQ(report.way, MailWay::None);
  ASSERT_EQ(report.attempts.size(), 2);
  EXPECT_FALSE(report.attempts[0].ok);
  EXPECT_EQ(report.attempts[1].way, MailWay::Sendmail);
  EXPECT_FALSE(report.attempts[1].ok);
  EXPECT_EQ(report.attempts[1].errorCode, 75);
  EXPECT_TRUE(report.attempts[1].errorText.contains(QStringLiteral("delivery refused")));
}

TEST_F(MailDeliveryTest, ReportsMissingSendmailProgram) {
  MailDeliveryOptions missing = options(deadServer());
  missing.sendmailProgram = testenv::scratchFolder() + QStringLiteral("/no-such-sendmail");
  const MailDeliveryReport report = MailDelivery::deliver(recordingMessage(), missing);

  EXPECT_FALSE(report.sent);
  ASSERT_EQ(report.attempts.size(), 2);
  // A program that cannot start gets the ProgramNotStarted code, and its path appears in the text.
  EXPECT_EQ(report.attempts[1].errorCode, MailAttempt::ProgramNotStarted);
  EXPECT_TRUE(report.attempts[1].errorText.contains(missing.sendmailProgram));
}

TEST_F(MailDeliveryTest, InvalidMessageReachesNoWay) {
  struct Case {
    const char* what;
    MailMessage message;
  };
  // A CRLF in the subject would add a Bcc header, and a blank To with a missing attachment leaves
  // no recipient; both must be refused before either way is contacted.
  MailMessage injected = recordingMessage();
  injected.subject = QStringLiteral("hi\r\nBcc: victim@example.org");
  MailMessage noRecipient = recordingMessage();
  noRecipient.to = QStringLiteral("  ");
  noRecipient.attachmentPath = testenv::scratchFolder() + QStringLiteral("/missing.wav");
  for (const Case& c :
       {Case{"header injection", injected}, Case{"no recipient, no attachment", noRecipient}}) {
    SCOPED_TRACE(c.what);
    const MailDeliveryReport report = MailDelivery::deliver(c.message, options(sink_.address()));
    EXPECT_FALSE(report.sent);
    // Both ways still get an attempt, each marked InvalidMessage.
    ASSERT_EQ(report.attempts.size(), 2);
    for (const MailAttempt& attempt : report.attempts) {
      EXPECT_EQ(attempt.errorCode, MailAttempt::InvalidMessage);
      EXPECT_FALSE(attempt.errorText.isEmpty());
    }
  }
  EXPECT_EQ(sink_.messageCount(), 0);
  EXPECT_FALSE(sendmail_.wasRun());
}

TEST_F(MailDeliveryTest, AnAttachmentThatCannotBeAddedGoesOutWithoutItByTheLastWay) {
  for (const QString& attachment :
       {testenv::scratchFolder() + QStringLiteral("/missing.wav"), testenv::scratchFolder()}) {
    SCOPED_TRACE(attachment.toStdString());
    FakeSendmail sendmail;
    MailMessage message = recordingMessage();
    message.attachmentPath = attachment;
    MailDeliveryOptions viaSink = options(sink_.address());
    viaSink.sendmailProgram = sendmail.program();
    const MailDeliveryReport report = MailDelivery::deliver(message, viaSink);
    ASSERT_TRUE(report.sent);
    EXPECT_EQ(report.way, MailWay::Sendmail);
    ASSERT_EQ(report.attempts.size(), 2);
    // The attachment makes the SMTP attempt invalid; the message then goes by sendmail without it,
    // and the report names what was left out.
    EXPECT_EQ(report.attempts[0].errorCode, MailAttempt::InvalidMessage);
    EXPECT_FALSE(report.attachmentLeftOut.isEmpty());
    EXPECT_FALSE(sendmail.input().contains("Content-Disposition: attachment"));
    EXPECT_TRUE(sendmail.input().contains("a caller left a message"));
  }
  EXPECT_EQ(sink_.messageCount(), 0);
}

TEST_F(MailDeliveryTest, KeepsCredentialsOutOfErrors) {
  // The credentials are put into a URL in front of the sink's address.
  const QString server = QStringLiteral("smtp://ivr:Sup3rSecret@") + sink_.address();
  const MailDeliveryReport report = MailDelivery::deliver(recordingMessage(), options(server));

  // The server offers no STARTTLS, so the password must not be sent at all.
  EXPECT_EQ(sink_.messageCount(), 0);
  ASSERT_FALSE(report.attempts.isEmpty());
  EXPECT_FALSE(report.attempts[0].ok);
  // The refusal must mention TLS, and no attempt's text may contain the password.
  EXPECT_TRUE(report.attempts[0].errorText.contains(QStringLiteral("TLS")))
      << report.attempts[0].errorText.toStdString();
  for (const MailAttempt& attempt : report.attempts)
    EXPECT_FALSE(attempt.errorText.contains(QStringLiteral("Sup3rSecret")));
}

}  // namespace
