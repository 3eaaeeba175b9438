/*
 * Exercises LineConfig::load against a real Lines.ini in a scratch folder per test. It covers the
 * defaults when the file is missing, file-order parsing with per-key defaults, tightening the
 * file's permissions, and skipping each invalid [LineN] group with one error that names the group
 * but never its password. SetUp clears the file and writeFile replaces it whole, so each case sees
 * only the text it wrote. Later tests load the same folder repeatedly to check that each call sees
 * edits and reports problems again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "platform/telephony/LineConfig.h"
#include "tests/support/TestEnvironment.h"

using telephony::LineConfig;
using telephony::LineSettings;

namespace {

// Owner, group and other permission bits, without Qt's "current user" copies.
QFile::Permissions modeBits(const QString& path) {
  // The mask works out to 0x7077: the owner, group and other nibbles stay and the 0x0700 user
  // nibble is cleared, so a file of mode 0600 compares equal to kPrivate.
  return QFile::permissions(path) & QFile::Permissions(0x7777 & ~0x0700);
}
// Owner read and write only; any group or other bit makes a comparison with this fail.
const QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner;

class TelephonyLineConfigTest : public ::testing::Test {
 protected:
  // The folder is named after the running test, so tests never share a file. Removing the file
  // means each test starts without Lines.ini, even when an earlier run left one.
  void SetUp() override {
    folder = testenv::scratchFolder() + "/" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    QDir().mkpath(folder);
    QFile::remove(LineConfig::filePath(folder));
  }
  // Truncate lets a shorter text fully replace a longer one, which the loops below rely on. A
  // failed open ends only this helper, not the calling test.
  void writeFile(const QByteArray& text) {
    QFile file(LineConfig::filePath(folder));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  QString folder;
};

TEST_F(TelephonyLineConfigTest, MissingFileIsCreatedPrivateWithTheDefaultLine) {
  QStringList errors;
  const auto lines = LineConfig::load(folder, &errors);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  ASSERT_EQ(lines.size(), 1);
  const LineSettings& line = lines.first();
  EXPECT_EQ(line.name, "SIP Line 1");
  EXPECT_EQ(line.sipAddress, "127.0.0.1");
  EXPECT_EQ(line.sipPort, 5060);
  EXPECT_TRUE(line.registrar.isEmpty());
  EXPECT_EQ(line.rtpPortMin, 10000);
  EXPECT_EQ(line.rtpPortMax, 10999);
  EXPECT_EQ(line.ringIntervalMs, 4000);

  const QString path = LineConfig::filePath(folder);
  EXPECT_EQ(path, folder + "/Lines.ini");
  // Even the file that load creates itself must end up with owner-only access.
  EXPECT_EQ(modeBits(path), kPrivate);
  // A second load reads the file it created and finds the same line.
  EXPECT_EQ(LineConfig::load(folder).size(), 1);
}

// Groups come back in file order, not by the number in their names: Line2, Line10, Line1 give
// Front desk, Sales, Back office.
TEST_F(TelephonyLineConfigTest, SeveralLinesInFileOrderWithDefaultsForMissingKeys) {
  writeFile(
      "[Line2]\nName=Front desk\nSipPort=5070\n"
      "[Line10]\nName=Sales\nSipAddress=0.0.0.0\nSipPort=5080\nRegistrar=sip:pbx.example.org\n"
      "User=sales,east\nPassword=\"pw;with=odd chars\"\nRtpPortMin=20000\nRtpPortMax=20099\n"
      "RingIntervalMs=250\n"
      "[Line1]\nName=Back office\nSipPort=5090\n");
  QStringList errors;
  const auto lines = LineConfig::load(folder, &errors);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0].name, "Front desk");
  EXPECT_EQ(lines[1].name, "Sales");
  EXPECT_EQ(lines[2].name, "Back office");

  // Front desk sets only Name and SipPort, so its address and ring interval fall back to the
  // defaults of the missing-file case.
  EXPECT_EQ(lines[0].sipAddress, "127.0.0.1");
  EXPECT_EQ(lines[0].sipPort, 5070);
  EXPECT_EQ(lines[0].ringIntervalMs, 4000);

  const LineSettings& sales = lines[1];
  EXPECT_EQ(sales.sipAddress, "0.0.0.0");
  EXPECT_EQ(sales.sipPort, 5080);
  EXPECT_EQ(sales.registrar, "sip:pbx.example.org");
  // The comma, and the semicolon and equals sign inside quotes, come back inside one plain string,
  // with the quotes removed.
  EXPECT_EQ(sales.user, "sales,east");
  EXPECT_EQ(sales.password, "pw;with=odd chars");
  EXPECT_EQ(sales.rtpPortMin, 20000);
  EXPECT_EQ(sales.rtpPortMax, 20099);
  EXPECT_EQ(sales.ringIntervalMs, 250);
}

TEST_F(TelephonyLineConfigTest, AnExistingFileReadableByOthersIsMadePrivate) {
  writeFile("[Line1]\nName=A\nPassword=secret\n");
  // Group and other read bits are added here, so only load can bring the mode back to kPrivate.
  QFile::setPermissions(LineConfig::filePath(folder),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  LineConfig::load(folder);
  EXPECT_EQ(modeBits(LineConfig::filePath(folder)), kPrivate);
}

struct BadEntry {
  const char* label;
  const char* group;   // the entry's keys, without Name's group header
  const char* reason;  // part of the error text
};

// Each bad entry sits between two good lines; it alone is skipped, and its
// password never appears in what is reported.
TEST_F(TelephonyLineConfigTest, BadEntriesAreSkippedAndDescribedWithoutThePassword) {
  // Line1 holds the name First and port 5070, and Line3 holds port 5072. The same-name and
  // same-port cases therefore clash only with Line1, while the other cases use 5071 or no SipPort
  // and clash with neither.
  const BadEntry cases[] = {
      {"no name", "SipPort=5071", "no Name"},
      {"port text", "Name=X\nSipPort=fifty", "SipPort"},
      {"port zero", "Name=X\nSipPort=0", "SipPort"},
      {"port too big", "Name=X\nSipPort=70000", "SipPort"},
      {"address", "Name=X\nSipAddress=not.an.address", "SipAddress"},
      {"rtp reversed", "Name=X\nSipPort=5071\nRtpPortMin=3000\nRtpPortMax=2000", "RtpPortMin"},
      {"ring zero", "Name=X\nSipPort=5071\nRingIntervalMs=0", "RingIntervalMs"},
      {"registrar scheme", "Name=X\nSipPort=5071\nRegistrar=http://pbx\nUser=u", "Registrar"},
      {"registrar no user", "Name=X\nSipPort=5071\nRegistrar=sip:pbx", "User"},
      {"same name", "Name=First\nSipPort=5071", "already used"},
      {"same port", "Name=X\nSipPort=5070", "already used"},
  };
  for (const BadEntry& bad : cases) {
    SCOPED_TRACE(bad.label);
    // The password key follows every bad group, so it is present in each invalid entry an error
    // message could quote.
    writeFile(QByteArray("[Line1]\nName=First\nSipPort=5070\n[Line2]\n") + bad.group +
              "\nPassword=Hunter2Secret\n[Line3]\nName=Third\nSipPort=5072\n");
    QStringList errors;
    const auto lines = LineConfig::load(folder, &errors);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].name, "First");
    EXPECT_EQ(lines[1].name, "Third");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("[Line2]")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(bad.reason)) << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains("Hunter2Secret"));
  }
}

TEST_F(TelephonyLineConfigTest, GroupsThatAreNotLinesAreReportedAndIgnored) {
  // [General] has a Name, so it is rejected for its header alone, not for missing keys.
  writeFile("[General]\nName=Nope\n[Line1]\nName=Only\n");
  QStringList errors;
  const auto lines = LineConfig::load(folder, &errors);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].name, "Only");
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("[General]"));
}

TEST_F(TelephonyLineConfigTest, UnwritableFolderGivesNoLinesAndAnError) {
  QStringList errors;
  // SetUp never creates this nested path. The result is empty rather than the default line, with a
  // single error.
  EXPECT_TRUE(LineConfig::load(folder + "/does/not/exist", &errors).isEmpty());
  EXPECT_EQ(errors.size(), 1);
}

}  // namespace

// Each line object of a server reads the file: what it reads again must be
// the file as it is now, with its problems reported on every reading.
TEST_F(TelephonyLineConfigTest, ReadingAgainFollowsEditsAndReportsProblemsEachTime) {
  const QByteArray broken = "[Line9]\nName=Broken\nSipPort=none\n";
  writeFile("[Line1]\nName=Alpha\nSipPort=5071\n" + broken);
  // Two loads of unchanged text must both report the broken group; an error is not reported once
  // and then kept quiet.
  for (int reading = 0; reading < 2; ++reading) {
    QStringList errors;
    const auto lines = LineConfig::load(folder, &errors);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].name, "Alpha");
    EXPECT_EQ(errors.size(), 1) << "reading " << reading;
  }
  // A renamed line, a changed port and a new group must all appear on the next load without
  // errors.
  writeFile("[Line1]\nName=Bravo line\nSipPort=5072\n[Line2]\nName=Charlie\nSipPort=5073\n");
  QStringList errors;
  const auto lines = LineConfig::load(folder, &errors);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].name, "Bravo line");
  EXPECT_EQ(lines[0].sipPort, 5072);
  EXPECT_EQ(lines[1].name, "Charlie");
}

// The file is read again only when it changed: an edit that keeps the
// file's size, made after a reading that took the file as settled, is
// still seen by the next reading.
TEST_F(TelephonyLineConfigTest, AnEditOfTheSameSizeAfterASettledReadingIsSeen) {
  writeFile("[Line1]\nName=Echo\nSipPort=5081\n");
  QThread::msleep(150);  // older than the file system clock's step
  for (int reading = 0; reading < 2; ++reading) {
    const auto lines = LineConfig::load(folder);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].sipPort, 5081);
  }
  // 5081 and 5082 have the same number of digits, so the file keeps its exact size and only its
  // content differs.
  writeFile("[Line1]\nName=Echo\nSipPort=5082\n");
  const auto lines = LineConfig::load(folder);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].sipPort, 5082);
}
