/*
 * Tests EmailAction end to end against a local SMTP sink and a fake sendmail program, each test
 * writing its own Mail.ini into a temporary application folder. The helper send builds an action,
 * waits for its finished signal and checks the request number before returning the sent flag. The
 * tests check what the sink or the fake program received and the order of the log texts. Together
 * they cover the choice of server, the fallback to sendmail, total failure, refused line breaks in
 * headers, left-out attachments and passwords kept out of the log.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "callrunner/email/EmailAction.h"
#include "callrunner/email/EmailFields.h"
#include "flowcore/modules/clsEmailClass.h"
#include "platform/mail/tests/FakeSendmail.h"
#include "platform/mail/tests/SmtpSink.h"
#include "tests/support/TestEnvironment.h"

using callrunner::EmailAction;
using callrunner::EmailFields;

// Lets gtest print QString values in its failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// Upper bound for one send to finish; qWaitFor returns earlier once the signal arrives.
constexpr int kWaitMs = 60000;

// An address where nothing listens: SMTP there fails at once.
QString deadServer() { return QStringLiteral("127.0.0.1:%1").arg(testenv::freeTcpPort()); }

// The body holds a newline, so the tests also check that a multi-line body arrives intact.
EmailFields someMessage() {
  EmailFields fields;
  fields.sendTo = QStringLiteral("office@example.com");
  fields.mailFrom = QStringLiteral("ivr@example.com");
  fields.subject = QStringLiteral("new message on line 1");
  fields.message = QStringLiteral("a caller left a message.\nplease listen to it.");
  return fields;
}

class CallEmailTest : public ::testing::Test {
 protected:
  // Stops the test if the temporary application folder could not be created.
  void SetUp() override { ASSERT_TRUE(appDir.isValid()); }

  // Both keys are written, so each test decides the relay and the sendmail program; QSettings
  // writes the file when ini goes out of scope.
  void configure(const QString& relay, const QString& sendmail) {
    QSettings ini(appDir.filePath(QStringLiteral("Mail.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Smtp/Relay"), relay);
    ini.setValue(QStringLiteral("Sendmail/Program"), sendmail);
  }

  // Sends and waits for the outcome.
  bool send(const EmailFields& fields) {
    // A fresh action per send on the test's log, so each spy sees only its own request.
    EmailAction action(appDir.path(), log);
    QSignalSpy finished(&action, &EmailAction::finished);
    const quint64 id = action.SendMail(fields);
    // qWaitFor processes events while it waits, which lets the finished signal arrive on this
    // thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
    // Without the signal this returns false, so the caller's assertion fails too instead of
    // reading an empty spy.
    if (finished.count() != 1) return false;
    EXPECT_EQ(finished.first().at(0).toULongLong(), id);
    return finished.first().at(1).toBool();
  }

  // Created under the shared scratch folder and removed with the fixture.
  QTemporaryDir appDir{testenv::scratchFolder() + QStringLiteral("/app-XXXXXX")};
  lineconf::clsLog log;
};

}  // namespace

TEST_F(CallEmailTest, SendsOverSmtpWithHeadersBodyAndAttachment) {
  SmtpSink sink;
  ASSERT_TRUE(sink.isRunning());
  FakeSendmail sendmail;
  configure(sink.address(), sendmail.program());
  // The recording's real name has capitals; expanded texts are lower case.
  QDir(appDir.path()).mkpath(QStringLiteral("RecFiles"));
  // Four fixed leading bytes followed by 400 bytes of 0xFF, compared exactly with the decoded
  // attachment below.
  const QByteArray audio = QByteArray::fromHex("52494646") + QByteArray(400, char(0xFF));
  QFile recording(appDir.filePath(QStringLiteral("RecFiles/12-13-2026--1-20-53--PM-1.wav")));
  ASSERT_TRUE(recording.open(QIODevice::WriteOnly));
  recording.write(audio);
  recording.close();

  EmailFields fields = someMessage();
  fields.attachment = (appDir.path() + QStringLiteral("/recfiles/12-13-2026--1-20-53--pm-1.wav "));
  ASSERT_TRUE(send(fields));

  ASSERT_EQ(sink.messageCount(), 1);
  const QJsonObject mail = sink.parsed(1);
  EXPECT_EQ(mail["rcpt_tos"].toArray(), QJsonArray{"office@example.com"});
  EXPECT_EQ(mail["mail_from"].toString(), "ivr@example.com");
  const QJsonObject headers = mail["headers"].toObject();
  EXPECT_EQ(headers["subject"].toString(), "new message on line 1");
  EXPECT_EQ(headers["to"].toString(), "office@example.com");
  EXPECT_EQ(headers["from"].toString(), "ivr@example.com");
  // The message must carry no bcc header.
  EXPECT_FALSE(mail["header_names"].toArray().contains("bcc"));
  EXPECT_EQ(mail["body"].toString().trimmed(), fields.message);
  const QJsonArray attachments = mail["attachments"].toArray();
  ASSERT_EQ(attachments.size(), 1);
  const QJsonObject attachment = attachments.first().toObject();
  // The attachment keeps the real file name with its capitals, not the lower-case path given.
  EXPECT_EQ(attachment["filename"].toString(), "12-13-2026--1-20-53--PM-1.wav");
  EXPECT_EQ(QByteArray::fromBase64(attachment["data"].toString().toLatin1()), audio);
  EXPECT_TRUE(mail["defects"].toArray().isEmpty());
  // An SMTP attempt that succeeds leaves the sendmail way untried.
  EXPECT_FALSE(sendmail.wasRun());

  const QString text = testenv::logText();
  // The positions check the order start, SMTP success, final entry; the line end in the last
  // search matches only the whole "Send Email" entry.
  const qsizetype sending = text.indexOf("Sending Email with SMTP");
  const qsizetype sent = text.indexOf("Email has been Send with SMTP");
  const qsizetype done = text.indexOf("Send Email\r\n");
  EXPECT_TRUE(sending >= 0 && sending < sent && sent < done) << text.toStdString();
}

TEST_F(CallEmailTest, ModuleServerIsUsedOnlyWhenTheModuleAsksForIt) {
  SmtpSink moduleServer, relay;
  ASSERT_TRUE(moduleServer.isRunning());
  ASSERT_TRUE(relay.isRunning());
  FakeSendmail sendmail;
  configure(relay.address(), sendmail.program());
  struct Case {
    bool useSmtp;
    QString server;
    const SmtpSink* expected;
  };
  // The module's server when asked for, the relay when useSmtp is off despite a server, and the
  // relay when the server is blank.
  const Case cases[] = {
      {true, moduleServer.address(), &moduleServer},
      {false, moduleServer.address(), &relay},
      {true, QStringLiteral("  "), &relay},
  };
  int sentTo[2] = {0, 0};
  for (const Case& c : cases) {
    EmailFields fields = someMessage();
    fields.useSmtp = c.useSmtp;
    fields.smtpServer = c.server;
    ASSERT_TRUE(send(fields));
    // sentTo counts what each sink should hold so far, index 1 being the relay.
    ++sentTo[c.expected == &relay ? 1 : 0];
    EXPECT_EQ(moduleServer.messageCount(), sentTo[0]) << c.useSmtp << c.server.toStdString();
    EXPECT_EQ(relay.messageCount(), sentTo[1]) << c.useSmtp << c.server.toStdString();
  }
  EXPECT_FALSE(sendmail.wasRun());
}

TEST_F(CallEmailTest, FallsBackToSendmailWhenNoServerAnswers) {
  FakeSendmail sendmail;
  // Nothing listens at the relay's address, so SMTP fails and the sendmail program must carry the
  // message.
  configure(deadServer(), sendmail.program());
  ASSERT_TRUE(send(someMessage()));

  ASSERT_TRUE(sendmail.wasRun());
  const QByteArray input = sendmail.input();
  // The fake program's input shows the headers as lines ending in a single newline.
  EXPECT_TRUE(input.contains("To: office@example.com\n"));
  EXPECT_TRUE(input.contains("Subject: new message on line 1\n"));
  EXPECT_TRUE(input.contains("please listen to it."));
  const QString text = testenv::logText();
  // The SMTP failure must be logged before the second way starts and before it succeeds.
  const qsizetype smtpFailed = text.indexOf("Send Mail CDO <<Error>> :: ");
  const qsizetype trying = text.indexOf("Sending Email with Outlook");
  const qsizetype sent = text.indexOf("Email has been Send with Outlook");
  EXPECT_TRUE(smtpFailed >= 0 && smtpFailed < trying && trying < sent) << text.toStdString();
  EXPECT_TRUE(text.contains("Send Email\r\n"));
}

TEST_F(CallEmailTest, EveryWayFailingIsAFailure) {
  // The fake program here fails, and the log entries below expect its code 1.
  FakeSendmail sendmail(1);
  configure(deadServer(), sendmail.program());
  EXPECT_FALSE(send(someMessage()));
  EXPECT_TRUE(sendmail.wasRun());
  const QString text = testenv::logText();
  EXPECT_TRUE(text.contains("Send Mail CDO <<Error>> :: "));
  EXPECT_TRUE(text.contains("Send Mail <<Error>> :: 1 : "));
  EXPECT_TRUE(text.contains("Unable to send mail :: <<Error>> :: 1 :: "));
  // No success entry is logged when every way fails.
  EXPECT_FALSE(text.contains("Send Email\r\n"));
}

TEST_F(CallEmailTest, RefusesMessagesThatCannotBeSentSafely) {
  SmtpSink sink;
  ASSERT_TRUE(sink.isRunning());
  FakeSendmail sendmail;
  configure(sink.address(), sendmail.program());
  struct Case {
    const char* what;
    std::function<void(EmailFields&)> change;
  };
  // Each case adds a line break, followed by another header, to the subject, the recipient or the
  // sender.
  const Case cases[] = {
      {"line break in the subject",
       [](EmailFields& f) { f.subject = "hello\r\nbcc: everyone@example.com"; }},
      {"line break in the recipient",
       [](EmailFields& f) { f.sendTo = "office@example.com\nbcc: everyone@example.com"; }},
      {"line break in the sender", [](EmailFields& f) { f.mailFrom = "ivr@example.com\rx: y"; }},
  };
  for (const Case& c : cases) {
    EmailFields fields = someMessage();
    c.change(fields);
    EXPECT_FALSE(send(fields)) << c.what;
  }
  // Such messages are refused before either way sends anything.
  EXPECT_EQ(sink.messageCount(), 0);
  EXPECT_FALSE(sendmail.wasRun());
}

// An attachment that cannot be added fails the first way; the last way
// sends the message without it, and the log says so.
TEST_F(CallEmailTest, AnAttachmentThatCannotBeAddedIsLeftOutByTheLastWay) {
  SmtpSink sink;
  ASSERT_TRUE(sink.isRunning());
  QDir(appDir.path()).mkpath(QStringLiteral("afolder"));
  // A folder, a device file and a missing file: none of them can be attached.
  for (const QString& attachment :
       {appDir.filePath("afolder"), QStringLiteral("/dev/zero"), appDir.filePath("none.wav")}) {
    SCOPED_TRACE(attachment.toStdString());
    FakeSendmail sendmail;
    configure(sink.address(), sendmail.program());
    EmailFields fields = someMessage();
    fields.attachment = attachment;
    // The send still counts as sent, through the sendmail way and without the attachment.
    EXPECT_TRUE(send(fields));
    EXPECT_TRUE(sendmail.wasRun());
    EXPECT_FALSE(sendmail.input().contains("Content-Disposition: attachment"));
  }
  // The sink gets nothing, since for each of the three the attachment fails the SMTP way.
  EXPECT_EQ(sink.messageCount(), 0);
  EXPECT_TRUE(testenv::logText().contains("Send Mail :: Sent without the attachment :: "));
}

TEST_F(CallEmailTest, SmtpPasswordIsNeverLogged) {
  FakeSendmail sendmail(1);
  // A password in the relay address and then in the module's server; both addresses are dead, so
  // each send logs an SMTP error that must not contain the password.
  configure(QStringLiteral("smtp://ivr:Secret-Pass-7@") + deadServer(), sendmail.program());
  EmailFields fields = someMessage();
  EXPECT_FALSE(send(fields));
  fields.useSmtp = true;
  fields.smtpServer = QStringLiteral("smtp://ivr:Other-Secret-9@") + deadServer();
  EXPECT_FALSE(send(fields));
  const QString text = testenv::logText();
  EXPECT_TRUE(text.contains("Send Mail CDO <<Error>> :: "));
  EXPECT_FALSE(text.contains("Secret-Pass-7"));
  EXPECT_FALSE(text.contains("Other-Secret-9"));
}

TEST(CallEmailFields, AreReadFromTheModuleThroughTheExpansion) {
  flowcore::clsEmailClass module;
  // Mixed-case texts show that the expanded, lower-case output is used for the five texts.
  module.setSendTo("@VAR[Mailbox]");
  module.setMailFrom("IVR@Example.com");
  module.setSubject("Message From @VAR[Caller]");
  module.setMessage("Hello");
  module.setAttachment("@REC[Voicemail]");
  module.setUseSMTP(true);
  module.setSMTPServer("Mail.Example.com:2525");
  // Replaces the three placeholders and lower-cases the whole text.
  const auto expand = [](const QString& text) {
    return QString(text)
        .replace("@VAR[Mailbox]", "box@example.com")
        .replace("@VAR[Caller]", "5551234")
        .replace("@REC[Voicemail]", "/app/recfiles/a.wav")
        .toLower();
  };
  const EmailFields fields = EmailFields::fromModule(module, expand);
  EXPECT_EQ(fields.sendTo, "box@example.com");
  EXPECT_EQ(fields.mailFrom, "ivr@example.com");
  EXPECT_EQ(fields.subject, "message from 5551234");
  EXPECT_EQ(fields.message, "hello");
  EXPECT_EQ(fields.attachment, "/app/recfiles/a.wav");
  EXPECT_TRUE(fields.useSmtp);
  // The server is copied unexpanded, so its capitals remain.
  EXPECT_EQ(fields.smtpServer, "Mail.Example.com:2525");
}
