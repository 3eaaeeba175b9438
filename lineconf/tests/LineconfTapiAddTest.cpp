/*
 * Tests clsTapiAdd, which lists telephony lines read from the lines file at
 * telephony::LineConfig::filePath under the application folder. Entries are numbered from 1, and
 * groups named like the network address lines are skipped in any letter case. Groups that cannot
 * be used are logged and skipped, and a missing file is created holding one default line.
 * Selection flags, the visible count and the media type belong to each object, and a new media
 * type or cleared selections take effect only on Refresh.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "LineconfTestFiles.h"
#include "lineconf/clsTapiAdd.h"
#include "platform/telephony/LineConfig.h"
#include "tests/support/TestEnvironment.h"

using lineconf::clsTapiAdd;

namespace {

class LineconfTapiAdd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removing the lines file lets each test choose between a file it writes and the default
    // created when none exists.
    QFile::remove(linesFile());
    QDir(testenv::appFolder() + "/Log").removeRecursively();
  }

  static QString linesFile() { return telephony::LineConfig::filePath(testenv::appFolder()); }

  // Writes one [LineN] group per name, each on its own SIP port.
  static void writeLines(const QStringList& names) {
    // Ports are 5070 plus the group's zero-based index, so a test can tell which file group an
    // entry came from; the third group gets 5072.
    QByteArray text;
    for (int i = 0; i < names.size(); ++i)
      text += QString("[Line%1]\nName=%2\nSipPort=%3\n\n")
                  .arg(i + 1)
                  .arg(names[i])
                  .arg(5070 + i)
                  .toUtf8();
    ASSERT_TRUE(lineconftest::writeFile(linesFile(), text));
  }

  static QString logText() { return lineconftest::allLogText(testenv::appFolder() + "/Log"); }
};

TEST_F(LineconfTapiAdd, ListsLinesInFileOrderWithoutTheNetworkAddresses) {
  // "H323 Line" and "IPCONF LINE" are dropped in every letter case, so six groups yield four
  // entries. The kept entries stay in file order and carry their own group's SIP port.
  writeLines({"SIP Line 1", "H323 Line", "Front Desk", "IPCONF LINE", "h323 line", "IPConf Line"});
  clsTapiAdd addresses;

  ASSERT_EQ(addresses.Count(), 4);
  const char* expected[] = {"SIP Line 1", "Front Desk", "h323 line", "IPConf Line"};
  for (qint16 i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(addresses.getAddressName(i), expected[i - 1]);
    ASSERT_TRUE(addresses.getAddress(i).has_value());
    EXPECT_EQ(addresses.getAddress(i)->name, expected[i - 1]);
  }
  // Entry 2 is the third line of the file: its own settings, not its neighbour's.
  EXPECT_EQ(addresses.getAddress(2)->sipPort, 5072);
  EXPECT_EQ(addresses.getAddress(4)->sipPort, 5075);
}

// With nothing listed, every index, 0 included, gives the placeholder name, no address and no
// selection.
TEST_F(LineconfTapiAdd, OnlyNetworkAddressesGiveThePlaceholder) {
  writeLines({"H323 Line", "IPCONF LINE"});
  clsTapiAdd addresses;
  EXPECT_EQ(addresses.Count(), 0);
  for (qint16 index : {qint16(0), qint16(1), qint16(2)}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(addresses.getAddressName(index), "No Telephony Device Found");
    EXPECT_FALSE(addresses.getAddress(index).has_value());
    EXPECT_FALSE(addresses.IsAddSelected(index));
  }
}

TEST_F(LineconfTapiAdd, MissingConfigurationListsTheDefaultLine) {
  clsTapiAdd addresses;
  ASSERT_EQ(addresses.Count(), 1);
  EXPECT_EQ(addresses.getAddressName(1), "SIP Line 1");
  EXPECT_TRUE(QFile::exists(linesFile()));
}

// SelectAddress ignores indexes outside 1 to Count, and those read as unselected. Refresh rebuilds
// the list and clears every selection.
TEST_F(LineconfTapiAdd, SelectionFlagsStayInRangeAndRefreshClearsThem) {
  writeLines({"A", "B", "C"});
  clsTapiAdd addresses;
  for (qint16 outside : {qint16(0), qint16(4), qint16(-1), qint16(32767)})
    addresses.SelectAddress(outside, true);
  addresses.SelectAddress(2, true);

  const bool expected[] = {false, false, true, false, false};  // indexes 0 to 4
  for (qint16 i = 0; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(addresses.IsAddSelected(i), expected[i]);
  }
  addresses.SelectAddress(2, false);
  EXPECT_FALSE(addresses.IsAddSelected(2));

  addresses.SelectAddress(3, true);
  addresses.Refresh();
  EXPECT_EQ(addresses.Count(), 3);
  EXPECT_FALSE(addresses.IsAddSelected(3));
}

// The default media type 8 is the one that lists lines. Changing it does not relist until Refresh,
// and any other value leaves the list empty with the placeholder.
TEST_F(LineconfTapiAdd, OnlyTheAudioMediaTypeListsLines) {
  writeLines({"A", "B"});
  clsTapiAdd addresses;
  EXPECT_EQ(addresses.MediaType(), 8);

  addresses.setMediaType(0x10);  // data modem
  EXPECT_EQ(addresses.Count(), 2) << "the media type takes effect at the next listing";
  addresses.Refresh();
  EXPECT_EQ(addresses.Count(), 0);
  EXPECT_EQ(addresses.getAddressName(1), "No Telephony Device Found");

  addresses.setMediaType(8);
  addresses.Refresh();
  EXPECT_EQ(addresses.Count(), 2);
}

// setCount can only hide entries or restore them up to the number listed. Both 4, more than were
// listed, and -1 are ignored, leaving 3.
TEST_F(LineconfTapiAdd, CountCanOnlyHideListedEntries) {
  writeLines({"A", "B", "C"});
  clsTapiAdd addresses;
  addresses.setCount(1);
  EXPECT_EQ(addresses.Count(), 1);
  EXPECT_EQ(addresses.getAddressName(2), "No Telephony Device Found");
  addresses.setCount(3);
  EXPECT_EQ(addresses.getAddressName(3), "C");
  for (qint16 unsupported : {qint16(4), qint16(-1)}) {
    addresses.setCount(unsupported);
    EXPECT_EQ(addresses.Count(), 3);
  }
}

// The group with a non-numeric SipPort is skipped and logged by its section name. The kept entry
// still holds its password in memory, but neither password may appear in the log.
TEST_F(LineconfTapiAdd, SkippedEntriesAreLoggedWithoutPasswords) {
  ASSERT_TRUE(lineconftest::writeFile(linesFile(),
                                      "[Line1]\nName=Good\nSipPort=5080\n"
                                      "Registrar=sip:pbx.example.org\nUser=alice\n"
                                      "Password=GoodSecret42\n\n"
                                      "[Line2]\nName=Bad\nSipPort=notaport\n"
                                      "Password=BadSecret77\n"));
  clsTapiAdd addresses;
  ASSERT_EQ(addresses.Count(), 1);
  EXPECT_EQ(addresses.getAddressName(1), "Good");
  EXPECT_EQ(addresses.getAddress(1)->password, "GoodSecret42");

  const QString log = logText();
  EXPECT_TRUE(log.contains("clsTapiAdd :: Lines.ini :: [Line2]")) << log.toStdString();
  EXPECT_FALSE(log.contains("Secret")) << log.toStdString();
}

}  // namespace
