/*
 * Tests MailMimeWriter::write, which turns a MailMessage into an envelope of sender, recipient
 * list and content, or gives no value plus an error text. The tests cover refusal of header
 * injection and unusable addresses, splitting of recipient lists, the default sender, 7-bit CRLF
 * output with lines of at most 998 characters, folding of long headers, unique Message-IDs and
 * checks on the attachment path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include "QtPrinters.h"
#include "platform/mail/MailMimeWriter.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A minimal message that write accepts; each test changes one field.
MailMessage plainMessage() {
  MailMessage message;
  message.from = QStringLiteral("ivr@example.org");
  message.to = QStringLiteral("desk@example.org");
  message.subject = QStringLiteral("new recording");
  message.body = QStringLiteral("a caller left a message");
  return message;
}

// Fails the test when write succeeds, and returns the error so its wording can be checked.
QString writeError(const MailMessage& message) {
  QString error;
  EXPECT_FALSE(MailMimeWriter::write(message, &error).has_value());
  return error;
}

QByteArray headerBlock(const QByteArray& content) {
  // Adding 2 keeps the CRLF that ends the last header and drops the blank line.
  return content.left(content.indexOf("\r\n\r\n") + 2);
}

struct InjectionCase {
  // A pointer to member, so one loop can set From, To or Subject.
  QString MailMessage::*field;
  const char* fieldName;
  const char* value;
};

TEST(MailMimeWriter, RefusesLineBreaksInHeaderFields) {
  // LF alone, CR alone and CRLF each count as a line break; the error must name the header it was
  // found in.
  const InjectionCase cases[] = {
      {&MailMessage::subject, "Subject", "hello\r\nBcc: victim@example.org"},
      {&MailMessage::subject, "Subject", "hello\nBcc: victim@example.org"},
      {&MailMessage::subject, "Subject", "hello\r\rX-Spam: no"},
      {&MailMessage::subject, "Subject", "hello\r\n\r\nforged body"},
      {&MailMessage::to, "To", "desk@example.org\r\nBcc: victim@example.org"},
      {&MailMessage::to, "To", "desk@example.org\nCc: victim@example.org"},
      {&MailMessage::from, "From", "ivr@example.org\r\nSubject: forged"},
      {&MailMessage::from, "From", "Ivr\n <ivr@example.org>"},
  };
  for (const InjectionCase& c : cases) {
    SCOPED_TRACE(c.value);
    MailMessage message = plainMessage();
    message.*(c.field) = QString::fromUtf8(c.value);
    const QString error = writeError(message);
    EXPECT_TRUE(error.contains(QLatin1String(c.fieldName))) << error.toStdString();
  }
}

TEST(MailMimeWriter, SplitsRecipientListsOnSemicolonsAndCommas) {
  struct Case {
    const char* to;
    QStringList recipients;
  };
  // Blanks and empty parts between separators are dropped, angle brackets give the address, a bare
  // local name such as root is accepted, and separators inside a quoted name do not split.
  const Case cases[] = {
      {"a@example.org", {"a@example.org"}},
      {"a@example.org;b@example.org", {"a@example.org", "b@example.org"}},
      {" a@example.org , b@example.org; c@example.org ;",
       {"a@example.org", "b@example.org", "c@example.org"}},
      {"Front Desk <desk@example.org>; root", {"desk@example.org", "root"}},
      {"\"Büro\" <office@example.org>", {"office@example.org"}},
      {"\"Desk; Front, Main\" <desk@example.org>, b@example.org",
       {"desk@example.org", "b@example.org"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    MailMessage message = plainMessage();
    message.to = QString::fromUtf8(c.to);
    QString error;
    const auto envelope = MailMimeWriter::write(message, &error);
    ASSERT_TRUE(envelope.has_value()) << error.toStdString();
    EXPECT_EQ(envelope->recipients, c.recipients);
  }
}

TEST(MailMimeWriter, RefusesUnusableAddresses) {
  // Empty text, only separators, a space or two '@' signs, an empty or unopened angle pair, a
  // missing local part, a non-ASCII local part and text after the closing bracket.
  const char* const invalidTo[] = {
      "",
      " ; , ",
      "two words@example.org",
      "a@b@example.org",
      "<>",
      "@example.org",
      "a@example.org>",
      "jörg@example.org",
      "Name <a@example.org> trailing",
  };
  for (const char* to : invalidTo) {
    SCOPED_TRACE(to);
    MailMessage message = plainMessage();
    message.to = QString::fromUtf8(to);
    EXPECT_FALSE(writeError(message).isEmpty());
  }
  MailMessage badSender = plainMessage();
  badSender.from = QStringLiteral("ivr at example.org");
  // The sender's error quotes the address as given.
  EXPECT_TRUE(writeError(badSender).contains(QStringLiteral("ivr at example.org")));
}

TEST(MailMimeWriter, SendsAsTheLocalAccountWithoutSender) {
  MailMessage message = plainMessage();
  // A blank sender is replaced by an address for the local account, which also becomes the From
  // header.
  message.from = QStringLiteral("  ");
  QString error;
  const auto envelope = MailMimeWriter::write(message, &error);
  ASSERT_TRUE(envelope.has_value()) << error.toStdString();
  EXPECT_TRUE(envelope->sender.contains(QLatin1Char('@')));
  EXPECT_TRUE(
      headerBlock(envelope->content).contains("From: " + envelope->sender.toLatin1() + "\r\n"));
}

TEST(MailMimeWriter, WritesSevenBitTextWithCrlfLineEnds) {
  MailMessage message = plainMessage();
  message.subject =
      QString::fromUtf8("Anruf von Jürgen – Nachricht ") + QString(60, QLatin1Char('x'));
  message.body = QString::fromUtf8("line one\nline two\r\nline three\rGrüße");
  message.highImportance = true;
  // The offset of 3600 seconds gives the "+0100" in the Date header.
  const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(3600));
  QString error;
  const auto envelope = MailMimeWriter::write(message, moment, &error);
  ASSERT_TRUE(envelope.has_value()) << error.toStdString();
  const QByteArray& content = envelope->content;

  for (char byte : content) ASSERT_LT(static_cast<unsigned char>(byte), 0x80);
  // Removing every CRLF must leave no lone LF or CR, so the body's mixed line ends were converted.
  EXPECT_FALSE(QByteArray(content).replace("\r\n", "").contains('\n'));
  EXPECT_FALSE(QByteArray(content).replace("\r\n", "").contains('\r'));
  // Splitting on LF leaves each line's CR, so 999 allows 998 characters plus the CR.
  for (const QByteArray& line : content.split('\n')) EXPECT_LE(line.size(), 999);

  const QByteArray headers = headerBlock(content);
  EXPECT_TRUE(headers.contains("Date: 05 Mar 2024 14:07:09 +0100\r\n")) << headers.constData();
  EXPECT_TRUE(headers.contains("\r\nMessage-ID: <")) << headers.constData();
  EXPECT_TRUE(headers.contains("\r\nMIME-Version: 1.0\r\n"));
  EXPECT_TRUE(headers.contains("\r\nImportance: high\r\n"));
  // The non-ASCII subject appears as a UTF-8 base64 encoded-word.
  EXPECT_TRUE(headers.contains("\r\nSubject: =?UTF-8?B?"));
}

// SMTP servers refuse lines over 998 characters: long header values are
// folded however long the text in them is.
TEST(MailMimeWriter, FoldsLongHeaderValues) {
  // One run of 2500 letters with no spaces, so folding cannot rely on existing blanks.
  const QString longText(2500, QLatin1Char('a'));
  const struct {
    const char* name;
    QString MailMessage::*field;
    QString value;
  } cases[] = {
      {"display name", &MailMessage::from, longText + QStringLiteral(" <ivr@example.org>")},
      {"quoted display name", &MailMessage::from,
       QLatin1Char('"') + longText + QStringLiteral("\" <ivr@example.org>")},
      {"subject", &MailMessage::subject, longText},
      {"many recipients", &MailMessage::to,
       QStringList(200, QStringLiteral("desk@example.org")).join(QLatin1Char(';'))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MailMessage message = plainMessage();
    message.*(c.field) = c.value;
    QString error;
    const auto envelope = MailMimeWriter::write(message, &error);
    ASSERT_TRUE(envelope.has_value()) << error.toStdString();
    for (const QByteArray& line : envelope->content.split('\n')) ASSERT_LE(line.size(), 999);
  }
}

TEST(MailMimeWriter, GivesEachMessageItsOwnId) {
  auto messageId = [] {
    QString error;
    const QByteArray content = MailMimeWriter::write(plainMessage(), &error)->content;
    const qsizetype start = content.indexOf("Message-ID: ");
    // Takes the whole "Message-ID: " line up to its CRLF, so two writes compare their IDs.
    return content.mid(start, content.indexOf("\r\n", start) - start);
  };
  EXPECT_NE(messageId(), messageId());
}

TEST(MailMimeWriter, AttachesNothingForBlankPath) {
  MailMessage message = plainMessage();
  // A path of blanks means no attachment, so the content stays single-part.
  message.attachmentPath = QStringLiteral("   ");
  QString error;
  const auto envelope = MailMimeWriter::write(message, &error);
  ASSERT_TRUE(envelope.has_value()) << error.toStdString();
  EXPECT_FALSE(envelope->content.contains("multipart"));
}

TEST(MailMimeWriter, RefusesAttachmentsThatAreNoRegularFile) {
  const QString folder = testenv::scratchFolder() + QStringLiteral("/attachments");
  QDir().mkpath(folder);
  const QString fifo = folder + QStringLiteral("/pipe");
  // Creates a named pipe in the scratch folder; the test stops if that fails.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  struct Case {
    QString path;
    const char* reason;
  };
  // A missing path, a folder, a pipe and a device; each error must give the path and the reason.
  const Case cases[] = {
      {folder + QStringLiteral("/missing.wav"), "does not exist"},
      {folder, "is not a regular file"},
      {fifo, "is not a regular file"},
      {QStringLiteral("/dev/zero"), "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    MailMessage message = plainMessage();
    message.attachmentPath = c.path;
    const QString error = writeError(message);
    EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
  }
}

}  // namespace
