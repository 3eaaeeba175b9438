/*
 * Tests clsSettings against the INI file it persists through QSettings in user scope. Each test
 * starts from a cleared store and log folder, seeds raw text with storeValues, constructs
 * clsSettings, and then checks both the getters and what was written back to disk. The tests pin
 * down four rules: a Rings value that reads as zero marks the store as empty, unconvertible values
 * fall back to defaults and are logged, decimal text rounds half to even, and ports are numbered
 * from 1 to NoofPort. Writes happen at construction, on save() and on release.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <functional>
#include <memory>

#include "LineconfTestFiles.h"
#include "lineconf/clsSettings.h"
#include "tests/support/TestEnvironment.h"

using lineconf::clsSettings;

namespace {

// Starts every test from an empty store and an empty log.
class LineconfSettings : public ::testing::Test {
 protected:
  // Some loops also call SetUp by hand so each case starts clean. It clears every key of the same
  // organization and application store the class uses, and syncs so the file is emptied before the
  // next object reads it. Removing the log folder keeps earlier messages out of allLogText checks.
  void SetUp() override {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "VexaIVRS", "VexaIVRS");
    settings.clear();
    settings.sync();
    QDir(logFolder()).removeRecursively();
  }

  // This is where QSettings in IniFormat and UserScope lands for this organization and application
  // pair. iniText reads the file raw, so tests can check exact line text such as
  // "KEY_AUTOSTART=False" and not only parsed values.
  static QString iniPath() { return testenv::configFolder() + "/VexaIVRS/VexaIVRS.ini"; }
  static QString iniText() { return QString::fromUtf8(lineconftest::readAll(iniPath())); }
  static QString logFolder() { return testenv::appFolder() + "/Log"; }

  // Writes raw text values, as an earlier run or a hand edit would leave them.
  static void storeValues(const QList<std::pair<QString, QString>>& values) {
    // Values are stored as strings, so text like "2.5" or " True " reaches clsSettings exactly as
    // given. sync puts it on disk before the object under test opens its own QSettings.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "VexaIVRS", "VexaIVRS");
    for (const auto& [key, value] : values) settings.setValue(key, value);
    settings.sync();
  }

  // A fresh QSettings shows what clsSettings flushed to the file, not any state held in memory.
  static QString storedText(const QString& key) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "VexaIVRS", "VexaIVRS");
    return settings.value(key).toString();
  }

  static bool storeHas(const QString& key) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "VexaIVRS", "VexaIVRS");
    return settings.contains(key);
  }
};

TEST_F(LineconfSettings, EmptyStoreGivesDefaultsAndWritesTheScalarKeysAtOnce) {
  clsSettings settings;
  EXPECT_EQ(settings.Rate(), 0);
  EXPECT_EQ(settings.Volume(), 50);
  EXPECT_EQ(settings.Voice(), 0);
  EXPECT_EQ(settings.Rings(), 0);
  EXPECT_EQ(settings.NoofPort(), 0);
  EXPECT_FALSE(settings.AutoStart());

  // Written on creation, before the object is released.
  const QString text = iniText();
  // QSettings puts ungrouped keys under [General], and this checks that the section opens the
  // file.
  EXPECT_TRUE(text.startsWith("[General]\n")) << text.toStdString();
  for (const char* line : {"KEY_RATE=0", "KEY_VOLUME=50", "KEY_VOICE=0", "KEY_RINGS=0",
                           "KEY_PORTCOUNT=0", "KEY_AUTOSTART=False"})
    EXPECT_TRUE(text.contains(QString(line) + "\n")) << line << " in\n" << text.toStdString();
  // With a port count of 0, no per-port keys are written at all.
  EXPECT_FALSE(text.contains("KEY_PORTNAME")) << text.toStdString();
  EXPECT_FALSE(text.contains("KEY_SCRIPT")) << text.toStdString();
}

// Values set inside the block are flushed when the object is destroyed at the closing brace. The
// script names hold a space, backslashes and a comma, so their text must round-trip.
TEST_F(LineconfSettings, ValuesSavedOnReleaseAreLoadedByTheNextObject) {
  {
    clsSettings settings;
    settings.setRings(3);
    settings.setRate(-5);
    settings.setVolume(80);
    settings.setVoice(2);
    settings.setAutoStart(true);
    settings.setNoofPort(2);
    settings.setPortName(1, "SIP Line 1");
    settings.setScriptName(1, "/scripts/main menu.qvs");
    settings.setPortName(2, "SIP Line 2");
    settings.setScriptName(2, "C:\\IVR\\Order, Status.qvs");
  }
  const QString text = iniText();
  // The raw-text check covers only the plain values; the two script names are compared after
  // reloading instead.
  for (const char* line :
       {"KEY_RINGS=3", "KEY_RATE=-5", "KEY_VOLUME=80", "KEY_VOICE=2", "KEY_PORTCOUNT=2",
        "KEY_AUTOSTART=True", "KEY_PORTNAME1=SIP Line 1", "KEY_PORTNAME2=SIP Line 2"})
    EXPECT_TRUE(text.contains(QString(line) + "\n")) << line << " in\n" << text.toStdString();

  clsSettings loaded;
  EXPECT_EQ(loaded.Rings(), 3);
  EXPECT_EQ(loaded.Rate(), -5);
  EXPECT_EQ(loaded.Volume(), 80);
  EXPECT_EQ(loaded.Voice(), 2);
  EXPECT_TRUE(loaded.AutoStart());
  ASSERT_EQ(loaded.NoofPort(), 2);
  EXPECT_EQ(loaded.PortName(1), "SIP Line 1");
  EXPECT_EQ(loaded.ScriptName(1), "/scripts/main menu.qvs");
  EXPECT_EQ(loaded.PortName(2), "SIP Line 2");
  EXPECT_EQ(loaded.ScriptName(2), "C:\\IVR\\Order, Status.qvs");
}

// save() reports success and writes to disk without waiting for the object's release.
TEST_F(LineconfSettings, SaveWritesBeforeRelease) {
  clsSettings settings;
  settings.setRings(4);
  ASSERT_TRUE(settings.save());
  EXPECT_EQ(storedText("KEY_RINGS"), "4");
}

// KEY_RINGS of 0 makes the object ignore the stored rate 7, volume 90, autostart True and port
// count 2. Those scalar keys load and are rewritten as defaults at construction, while
// KEY_PORTNAME1 and KEY_SCRIPT1 stay on disk untouched.
TEST_F(LineconfSettings, ZeroRingsLoadsAsEmptyAndKeepsOldPortKeys) {
  storeValues({{"KEY_RINGS", "0"},
               {"KEY_RATE", "7"},
               {"KEY_VOLUME", "90"},
               {"KEY_PORTCOUNT", "2"},
               {"KEY_AUTOSTART", "True"},
               {"KEY_PORTNAME1", "SIP Line 1"},
               {"KEY_SCRIPT1", "/a.qvs"}});
  clsSettings settings;
  EXPECT_EQ(settings.NoofPort(), 0);
  EXPECT_EQ(settings.Rate(), 0);
  EXPECT_EQ(settings.Volume(), 50);
  EXPECT_FALSE(settings.AutoStart());
  EXPECT_EQ(settings.PortName(1), "");

  EXPECT_EQ(storedText("KEY_PORTCOUNT"), "0");
  EXPECT_EQ(storedText("KEY_RATE"), "0");
  EXPECT_EQ(storedText("KEY_VOLUME"), "50");
  EXPECT_EQ(storedText("KEY_AUTOSTART"), "False");
  EXPECT_EQ(storedText("KEY_PORTNAME1"), "SIP Line 1");
  EXPECT_EQ(storedText("KEY_SCRIPT1"), "/a.qvs");
}

// A nonzero rings value marks the store as configured, yet keys absent from it still take the
// defaults of a new store. A port within the count that has no keys reads as empty strings.
TEST_F(LineconfSettings, MissingKeysOfAConfiguredStoreTakeTheirDefaults) {
  storeValues({{"KEY_RINGS", "2"}, {"KEY_PORTCOUNT", "1"}});
  clsSettings settings;
  EXPECT_EQ(settings.Rings(), 2);
  EXPECT_EQ(settings.Volume(), 50);
  EXPECT_EQ(settings.Rate(), 0);
  EXPECT_FALSE(settings.AutoStart());
  ASSERT_EQ(settings.NoofPort(), 1);
  EXPECT_EQ(settings.PortName(1), "");
  EXPECT_EQ(settings.ScriptName(1), "");
}

// Ports are numbered 1 to NoofPort. Index 0, one past the count, negatives and both qint16 limits
// all read as empty, and their setters change nothing. The spy is attached after the valid setup,
// so it must count zero emissions.
TEST_F(LineconfSettings, PortIndexesOutsideTheCountReadEmptyAndIgnoreWrites) {
  clsSettings settings;
  settings.setNoofPort(2);
  settings.setPortName(1, "A");
  settings.setScriptName(1, "a.qvs");
  settings.setPortName(2, "B");
  settings.setScriptName(2, "b.qvs");
  QSignalSpy changed(&settings, &clsSettings::settingsChanged);

  for (qint16 index : {qint16(0), qint16(3), qint16(-1), qint16(-32768), qint16(32767)}) {
    SCOPED_TRACE(index);
    settings.setPortName(index, "X");
    settings.setScriptName(index, "x.qvs");
    EXPECT_EQ(settings.PortName(index), "");
    EXPECT_EQ(settings.ScriptName(index), "");
  }
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(settings.NoofPort(), 2);
  EXPECT_EQ(settings.PortName(1), "A");
  EXPECT_EQ(settings.PortName(2), "B");
  EXPECT_EQ(settings.ScriptName(2), "b.qvs");
}

TEST_F(LineconfSettings, LoweringThePortCountKeepsRemainingPortsAndLeavesOldKeysInTheStore) {
  {
    clsSettings settings;
    // A nonzero rings value is needed here; otherwise the next object would see an empty store and
    // drop the three ports.
    settings.setRings(2);
    settings.setNoofPort(3);
    for (qint16 port = 1; port <= 3; ++port) {
      settings.setPortName(port, QString("Line %1").arg(port));
      settings.setScriptName(port, QString("s%1.qvs").arg(port));
    }
  }
  {
    clsSettings settings;
    settings.setNoofPort(1);
    EXPECT_EQ(settings.PortName(1), "Line 1");
    EXPECT_EQ(settings.ScriptName(1), "s1.qvs");
    // Port 2 now lies outside the count and reads empty, yet the test expects its keys, and those
    // of port 3, to remain in the file. The reloaded object reads only as many ports as
    // KEY_PORTCOUNT says.
    EXPECT_EQ(settings.PortName(2), "");
  }
  EXPECT_EQ(storedText("KEY_PORTCOUNT"), "1");
  EXPECT_EQ(storedText("KEY_PORTNAME2"), "Line 2");
  EXPECT_EQ(storedText("KEY_SCRIPT3"), "s3.qvs");

  clsSettings reloaded;
  EXPECT_EQ(reloaded.NoofPort(), 1);
  EXPECT_EQ(reloaded.PortName(2), "");
}

// Raising the count after port 1 is set keeps "A" and appends ports 2 and 3 with empty names and
// scripts, which can then be written.
TEST_F(LineconfSettings, RaisingThePortCountAddsEmptyPortsAfterTheExistingOnes) {
  clsSettings settings;
  settings.setNoofPort(1);
  settings.setPortName(1, "A");
  settings.setNoofPort(3);
  EXPECT_EQ(settings.PortName(1), "A");
  EXPECT_EQ(settings.PortName(3), "");
  EXPECT_EQ(settings.ScriptName(3), "");
  settings.setPortName(3, "C");
  EXPECT_EQ(settings.PortName(3), "C");
}

// A negative count is rejected outright, so both the count and the existing port names stay as
// they were.
TEST_F(LineconfSettings, NegativePortCountIsIgnored) {
  clsSettings settings;
  settings.setNoofPort(2);
  settings.setPortName(2, "B");
  settings.setNoofPort(-1);
  EXPECT_EQ(settings.NoofPort(), 2);
  EXPECT_EQ(settings.PortName(2), "B");
}

// A setter emits settingsChanged only when the new value differs from the current one. The first
// four calls repeat a new object's defaults, and each of the next eight calls changes one value,
// giving eight emissions.
TEST_F(LineconfSettings, ChangedSignalFiresOnlyForRealChanges) {
  clsSettings settings;
  QSignalSpy changed(&settings, &clsSettings::settingsChanged);
  settings.setRate(0);  // unchanged
  settings.setVolume(50);
  settings.setAutoStart(false);
  settings.setNoofPort(0);
  EXPECT_EQ(changed.count(), 0);

  settings.setRate(3);
  settings.setVolume(60);
  settings.setVoice(1);
  settings.setRings(2);
  settings.setAutoStart(true);
  settings.setNoofPort(1);
  settings.setPortName(1, "A");
  settings.setScriptName(1, "a.qvs");
  EXPECT_EQ(changed.count(), 8);
}

// AutoStart text is read without regard to letter case or surrounding spaces, and numeric text
// counts as true when nonzero, so "-1" is true. KEY_RINGS is 1 in each case so the store is not
// treated as empty and AutoStart is actually read.
TEST_F(LineconfSettings, BooleanTextForms) {
  struct Case {
    const char* text;
    bool expected;
  };
  const Case cases[] = {{"True", true}, {"False", false}, {"true", true}, {"FALSE", false},
                        {"1", true},    {"0", false},     {"-1", true},   {" True ", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    storeValues({{"KEY_RINGS", "1"}, {"KEY_AUTOSTART", c.text}});
    clsSettings settings;
    EXPECT_EQ(settings.AutoStart(), c.expected);
  }
}

// A value that cannot be converted is taken as missing and logged; the rest
// of the store still loads.
TEST_F(LineconfSettings, UnconvertibleValuesFallBackToTheirDefaultsAndAreLogged) {
  struct Case {
    const char* key;
    const char* text;
    std::function<int(const clsSettings&)> read;
    int expected;
  };
  // Each case seeds a full valid store and then overwrites one key with text that must be
  // rejected. "40000" for the voice, "32767.5" for the volume and "-2" for the port count are
  // refused just like words.
  const Case cases[] = {
      {"KEY_RATE", "fast", [](const clsSettings& s) { return s.Rate(); }, 0},
      {"KEY_VOLUME", "loud", [](const clsSettings& s) { return s.Volume(); }, 50},
      {"KEY_VOICE", "40000", [](const clsSettings& s) { return s.Voice(); }, 0},
      {"KEY_VOLUME", "32767.5", [](const clsSettings& s) { return s.Volume(); }, 50},
      {"KEY_RATE", "2.0.0", [](const clsSettings& s) { return s.Rate(); }, 0},
      {"KEY_VOICE", "nan", [](const clsSettings& s) { return s.Voice(); }, 0},
      {"KEY_PORTCOUNT", "-2", [](const clsSettings& s) { return s.NoofPort(); }, 0},
      {"KEY_PORTCOUNT", "two", [](const clsSettings& s) { return s.NoofPort(); }, 0},
      {"KEY_AUTOSTART", "maybe", [](const clsSettings& s) { return int(s.AutoStart()); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text);
    SetUp();
    storeValues({{"KEY_RINGS", "4"},
                 {"KEY_RATE", "3"},
                 {"KEY_VOLUME", "70"},
                 {"KEY_VOICE", "1"},
                 {"KEY_PORTCOUNT", "1"},
                 {"KEY_AUTOSTART", "True"},
                 {"KEY_PORTNAME1", "A"}});
    storeValues({{c.key, c.text}});

    std::unique_ptr<clsSettings> settings;
    // Loading must not throw on bad text. The read key gives its default, while Rings keeps the
    // seeded 4 to show the other keys still loaded, and the log must name both the key and the
    // rejected text.
    ASSERT_NO_THROW(settings = std::make_unique<clsSettings>());
    EXPECT_EQ(c.read(*settings), c.expected);
    EXPECT_EQ(settings->Rings(), 4);
    const QString log = lineconftest::allLogText(logFolder());
    EXPECT_TRUE(log.contains(c.key) && log.contains(c.text)) << log.toStdString();
  }
}

// Integer keys take decimal text as the nearest whole number, halves going
// to the even neighbour; nothing about it is logged.
TEST_F(LineconfSettings, DecimalTextReadsAsTheNearestWholeNumber) {
  struct Case {
    const char* key;
    const char* text;
    std::function<int(const clsSettings&)> read;
    int expected;
  };
  const auto rings = [](const clsSettings& s) { return int(s.Rings()); };
  const auto volume = [](const clsSettings& s) { return int(s.Volume()); };
  // Traced: "2.5" goes to the even 2, "3.5" to 4, "-2.5" to -2 and "7.5" to 8. "1e1" is read as
  // 10, and " 4 " ignores its spaces.
  const Case cases[] = {
      {"KEY_RINGS", "2.0", rings, 2},
      {"KEY_RINGS", "2.5", rings, 2},
      {"KEY_RINGS", "3.5", rings, 4},
      {"KEY_RINGS", " 4 ", rings, 4},
      {"KEY_RINGS", "1e1", rings, 10},
      {"KEY_VOLUME", "7.5", volume, 8},
      {"KEY_VOLUME", "80.49", volume, 80},
      {"KEY_RATE", "-2.5", [](const clsSettings& s) { return int(s.Rate()); }, -2},
      {"KEY_VOICE", "1.00", [](const clsSettings& s) { return int(s.Voice()); }, 1},
      {"KEY_PORTCOUNT", "2.0", [](const clsSettings& s) { return int(s.NoofPort()); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text);
    SetUp();
    storeValues({{"KEY_RINGS", "3"},
                 {"KEY_PORTCOUNT", "2"},
                 {"KEY_PORTNAME2", "B"},
                 {"KEY_SCRIPT2", "/ivr/b.qvs"}});
    storeValues({{c.key, c.text}});
    {
      clsSettings settings;
      EXPECT_EQ(c.read(settings), c.expected);
      // Port 2 still loading shows that rounding one key leaves the ports intact.
      EXPECT_EQ(settings.PortName(2), "B");
    }
    // The rounded value is written back as plain integer text, so "2.5" leaves "2" in the file,
    // and no "Invalid value" message is logged.
    EXPECT_EQ(storedText(c.key), QString::number(c.expected));
    EXPECT_FALSE(lineconftest::allLogText(logFolder()).contains("Invalid value"));
  }
}

// Rings that read as 0 mark an empty store, however the 0 is written.
TEST_F(LineconfSettings, RingsThatReadAsZeroLoadAsAnEmptyStore) {
  // "0.4" rounds to 0, and " -0.5" goes to the even neighbour 0, so each acts like KEY_RINGS=0.
  // The scalar defaults are rewritten, volume returns to 50 and the port count to 0, while
  // KEY_PORTNAME1 stays on disk.
  for (const char* rings : {"0.0", "0.4", " -0.5"}) {
    SCOPED_TRACE(rings);
    SetUp();
    storeValues({{"KEY_RINGS", rings},
                 {"KEY_VOLUME", "90"},
                 {"KEY_PORTCOUNT", "1"},
                 {"KEY_PORTNAME1", "A"}});
    clsSettings settings;
    EXPECT_EQ(settings.Rings(), 0);
    EXPECT_EQ(settings.NoofPort(), 0);
    EXPECT_EQ(storedText("KEY_RINGS"), "0");
    EXPECT_EQ(storedText("KEY_VOLUME"), "50");
    EXPECT_EQ(storedText("KEY_PORTNAME1"), "A");
  }
}

TEST_F(LineconfSettings, HandWrittenValueWithACommaKeepsItsText) {
  // The hand-written script value has an unquoted comma, which QSettings INI parsing treats as a
  // list separator. ScriptName must still return the whole text.
  ASSERT_TRUE(lineconftest::writeFile(
      iniPath(), "[General]\nKEY_RINGS=2\nKEY_PORTCOUNT=1\nKEY_SCRIPT1=/ivr/orders,2024.qvs\n"));
  clsSettings settings;
  EXPECT_EQ(settings.ScriptName(1), "/ivr/orders,2024.qvs");
}

// A rings value that cannot be used affects that key only: the ports and
// their scripts load, and are written back, as they were.
TEST_F(LineconfSettings, UnusableRingsKeepsThePortsAndTakesOneRing) {
  // Unlike values that read as zero, these are rejected outright; "-0.6" rounds to -1. Rings
  // becomes 1 and KEY_RINGS is rewritten as "1", while both ports load and are written back
  // unchanged.
  for (const char* rings : {"many", "40000", "-1", "-0.6"}) {
    SCOPED_TRACE(rings);
    storeValues({{"KEY_RINGS", rings},
                 {"KEY_PORTCOUNT", "2"},
                 {"KEY_PORTNAME1", "A"},
                 {"KEY_SCRIPT1", "/ivr/a.qvs"},
                 {"KEY_PORTNAME2", "B"},
                 {"KEY_SCRIPT2", "/ivr/b.qvs"}});
    {
      clsSettings settings;
      EXPECT_EQ(settings.Rings(), 1);
      EXPECT_EQ(settings.NoofPort(), 2);
      EXPECT_EQ(settings.PortName(2), "B");
      EXPECT_EQ(settings.ScriptName(1), "/ivr/a.qvs");
    }
    EXPECT_EQ(storedText("KEY_PORTCOUNT"), "2");
    EXPECT_EQ(storedText("KEY_RINGS"), "1");
    EXPECT_TRUE(lineconftest::allLogText(logFolder()).contains("KEY_RINGS"));
  }
}

}  // namespace
