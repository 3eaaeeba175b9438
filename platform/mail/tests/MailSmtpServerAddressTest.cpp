#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "platform/mail/MailSmtpServerAddress.h"

namespace {

struct ValidCase {
  const char* text;
  const char* host;
  quint16 port;
  const char* url;
};

const ValidCase kValid[] = {
    {"smtp.example.org", "smtp.example.org", 25, "smtp://smtp.example.org:25"},
    {"  smtp.example.org:2525 ", "smtp.example.org", 2525, "smtp://smtp.example.org:2525"},
    {"127.0.0.1:2525", "127.0.0.1", 2525, "smtp://127.0.0.1:2525"},
    {"smtp://mail.example.org", "mail.example.org", 25, "smtp://mail.example.org:25"},
    {"SMTP://mail.example.org:587/", "mail.example.org", 587, "smtp://mail.example.org:587"},
    {"smtps://mail.example.org", "mail.example.org", 465, "smtps://mail.example.org:465"},
    {"[::1]:2525", "::1", 2525, "smtp://[::1]:2525"},
    {"::1", "::1", 25, "smtp://[::1]:25"},
    {"localhost", "localhost", 25, "smtp://localhost:25"},
};

TEST(MailSmtpServerAddress, ReadsHostPortAndScheme) {
  for (const ValidCase& c : kValid) {
    SCOPED_TRACE(c.text);
    QString error;
    const auto address = MailSmtpServerAddress::parse(QString::fromUtf8(c.text), &error);
    ASSERT_TRUE(address.has_value()) << error.toStdString();
    EXPECT_EQ(address->host().toStdString(), c.host);
    EXPECT_EQ(address->port(), c.port);
    EXPECT_EQ(address->url().toStdString(), c.url);
    EXPECT_FALSE(address->hasCredentials());
  }
}

TEST(MailSmtpServerAddress, RefusesWhatIsNoSmtpServer) {
  const char* const invalid[] = {
      "",
      "   ",
      "http://mail.example.org",
      "mail.example.org:",
      "host:0",
      "host:65536",
      "host:25x",
      "host:-25",
      "two words",
      "host/path",
      "smtp://host/path",
      "[::1",
      "[::1]x",
      "[1.2.3.4]:25",
      "bad_host!",
      "host;rm -rf",
  };
  for (const char* text : invalid) {
    SCOPED_TRACE(text);
    QString error;
    EXPECT_FALSE(MailSmtpServerAddress::parse(QString::fromUtf8(text), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(MailSmtpServerAddress, KeepsCredentialsOutOfUrlAndMessages) {
  QString error;
  const auto address = MailSmtpServerAddress::parse(
      QStringLiteral("smtp://ivr%40site:s3cr%2Ft@mail.example.org:587"), &error);
  ASSERT_TRUE(address.has_value()) << error.toStdString();
  EXPECT_EQ(address->userName(), QStringLiteral("ivr@site"));
  EXPECT_EQ(address->password(), QStringLiteral("s3cr/t"));
  EXPECT_EQ(address->url(), QStringLiteral("smtp://mail.example.org:587"));
  EXPECT_EQ(address->displayName(), QStringLiteral("mail.example.org:587"));

  EXPECT_FALSE(MailSmtpServerAddress::parse(QStringLiteral("smtp://ivr:s3cret@bad host"), &error));
  EXPECT_FALSE(error.contains(QStringLiteral("s3cret"))) << error.toStdString();
}

}  // namespace
