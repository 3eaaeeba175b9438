/*
 * Drives the modal FrmWizard through its named child widgets to test navigation, messages,
 * keyboard handling, storing and failure handling. Each test writes Lines.ini and the settings
 * store, then builds a clsSettings that reads them. runWizard arms whenModal before Popup blocks,
 * so the steps run from inside the dialog's event loop. Popup's result shows whether Finish ended
 * the showing. Outcomes are checked through the RecordingPresenter's messages, the stored file
 * values, the settings object and the log text. FailingWizard overrides two protected steps to
 * throw, to test how errors are logged or shown.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <stdexcept>

#include "LinedeckTestSupport.h"
#include "lineconf/clsSettings.h"
#include "linedeck/ConsoleError.h"
#include "linedeck/FrmWizard.h"
#include "tests/support/TestEnvironment.h"

using linedeck::FrmWizard;
using namespace linedecktest;

namespace {

using Steps = std::function<void(FrmWizard*)>;

// child records a test failure and returns nullptr when no widget has the name.
QPushButton* button(FrmWizard* wizard, const char* name) {
  return child<QPushButton>(wizard, name);
}
void click(FrmWizard* wizard, const char* name) {
  QTest::mouseClick(button(wizard, name), Qt::LeftButton);
}
QTableWidget* portGrid(FrmWizard* wizard) { return child<QTableWidget>(wizard, "MSFlexGrid1"); }
QString portCell(FrmWizard* wizard, int row, int column) {
  // item() is null for a cell never filled, which is read as an empty string.
  const QTableWidgetItem* item = portGrid(wizard)->item(row, column);
  return item ? item->text() : QString();
}
void clickPortRow(FrmWizard* wizard, int row) {
  QTableWidget* grid = portGrid(wizard);
  // The click goes to the viewport at the centre of the row's column-1 cell, because the table
  // receives mouse input through its viewport.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(row, 1)).center());
}
// Chooses the address and script on the devices screen and adds the port.
void addPort(FrmWizard* wizard, const QString& address, const QString& script) {
  auto* devices = child<QComboBox>(wizard, "CmbDevices");
  // findText gives -1 for an unlisted address, which leaves no address selected.
  devices->setCurrentIndex(devices->findText(address));
  auto* scriptBox = child<QLineEdit>(wizard, "TxtScriptName");
  // The box is cleared first because keyClicks appends to whatever text is already there.
  scriptBox->clear();
  QTest::keyClicks(scriptBox, script);
  click(wizard, "CmdAdd");
}
QStringList portRows(FrmWizard* wizard) {
  QStringList rows;
  for (int row = 0; row < portGrid(wizard)->rowCount(); ++row)
    rows << portCell(wizard, row, 0) + "|" + portCell(wizard, row, 1) + "|" +
                portCell(wizard, row, 2);
  return rows;
}

class LinedeckWizard : public ::testing::Test {
 protected:
  // Shows the wizard modally over the settings and runs the steps in it; the
  // steps end with Finish or Cancel.
  bool runWizard(const Steps& steps) {
    // whenModal must be armed before Popup, because Popup does not return until the dialog closes.
    // The steps therefore have to end the showing themselves.
    whenModal<FrmWizard>([steps](FrmWizard* shown) { steps(shown); });
    return wizard.Popup(settings.get());
  }
  // The settings are recreated after the files are written, so they read the new contents.
  void loadSettings() { settings = std::make_unique<lineconf::clsSettings>(); }

  // Declared before the wizard, the presenter is constructed before it and destroyed after it, so
  // it is installed for the wizard's whole life.
  RecordingPresenter messages;
  std::unique_ptr<lineconf::clsSettings> settings;
  FrmWizard wizard;
};

TEST_F(LinedeckWizard, EnterPressesTheFocusedButton) {
  writeLines({"SIP Line 1"});
  loadSettings();
  bool onDevicesScreen = false;
  const bool finished = runWizard([&](FrmWizard* shown) {
    QPushButton* next = button(shown, "CmdNext");
    next->setFocus();
    // Return on the focused Next must move to the devices screen. Keypad Enter on the focused
    // Cancel must then cancel.
    QTest::keyClick(next, Qt::Key_Return);
    onDevicesScreen = child<QWidget>(shown, "FraDevices")->isVisible();
    QPushButton* cancel = button(shown, "CmdCancel");
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Enter, Qt::KeypadModifier);
  });
  EXPECT_TRUE(onDevicesScreen);
  EXPECT_FALSE(finished) << "Enter on Cancel cancelled";
}

struct MessageCase {
  const char* name;
  QStringList lines;
  Steps onDevicesScreen;
  QString text;
  QMessageBox::Icon icon;
};

TEST_F(LinedeckWizard, ShowsEachMessageWhereItBelongs) {
  // Each case runs on the devices screen and must produce exactly one message with the given text
  // and icon. The trailing space in "Please Select Device " is part of the expected text.
  const MessageCase cases[] = {
      {"no address and no script",
       {"H323 Line"},
       [](FrmWizard* w) { click(w, "CmdAdd"); },
       "Please Select Device and Corresponding Script",
       QMessageBox::NoIcon},
      {"no address",
       {"H323 Line"},
       [](FrmWizard* w) {
         QTest::keyClicks(child<QLineEdit>(w, "TxtScriptName"), "a.qvs");
         click(w, "CmdAdd");
       },
       "Please Select Device ",
       QMessageBox::NoIcon},
      {"blank script",
       {"SIP Line 1"},
       [](FrmWizard* w) {
         QTest::keyClicks(child<QLineEdit>(w, "TxtScriptName"), "   ");
         click(w, "CmdAdd");
       },
       "Please Select Script",
       QMessageBox::NoIcon},
      {"address taken",
       {"SIP Line 1"},
       [](FrmWizard* w) {
         addPort(w, "SIP Line 1", "a.qvs");
         // Adding the same address a second time produces the "another address" message.
         addPort(w, "SIP Line 1", "b.qvs");
       },
       "Please Select another address",
       QMessageBox::NoIcon},
      {"next without a port",
       {"SIP Line 1"},
       [](FrmWizard* w) { click(w, "CmdNext"); },
       "Please select a device and script and add it.",
       QMessageBox::Information},
      {"next after removing the only port",
       {"SIP Line 1"},
       [](FrmWizard* w) {
         addPort(w, "SIP Line 1", "a.qvs");
         clickPortRow(w, 0);
         click(w, "CmdRemove");
         click(w, "CmdNext");
       },
       "Please select a device and script and add it.",
       QMessageBox::Information},
      {"remove without a port",
       {"SIP Line 1"},
       [](FrmWizard* w) { click(w, "CmdRemove"); },
       "Select a valid row please",
       QMessageBox::NoIcon},
  };
  for (const MessageCase& each : cases) {
    SCOPED_TRACE(each.name);
    // Every case rewrites the lines and reloads the settings. The fixture's presenter lives across
    // cases, so its messages are cleared.
    writeLines(each.lines);
    loadSettings();
    messages.messages.clear();
    const bool finished = runWizard([&](FrmWizard* w) {
      click(w, "CmdNext");
      each.onDevicesScreen(w);
      // A message must leave the wizard on the devices screen.
      EXPECT_EQ(w->currentScreen(), FrmWizard::DevicesScreen);
      click(w, "CmdCancel");
    });
    EXPECT_FALSE(finished);
    // ASSERT_EQ returns from the whole test body, so a case with the wrong message count stops the
    // later cases.
    ASSERT_EQ(messages.messages.size(), 1) << messages.texts().join("; ").toStdString();
    EXPECT_EQ(messages.messages[0].text, each.text);
    EXPECT_EQ(messages.messages[0].icon, each.icon);
  }
}

TEST_F(LinedeckWizard, FinishStoresThePortsAndVoiceSettingsAtOnce) {
  writeLines({"SIP Line 1", "SIP Line 2"});
  // The store starts with one port. A second port is added and every setting is changed before
  // Finish.
  writeStore(2, 0, 50, 0, {{"SIP Line 1", "/srv/one.qvs"}});
  loadSettings();
  const bool finished = runWizard([](FrmWizard* w) {
    click(w, "CmdNext");
    addPort(w, "SIP Line 2", "/srv/two.qvs");
    screenshot(w, "wizard-devices");
    click(w, "CmdNext");
    EXPECT_TRUE(button(w, "CmdFinish")->isVisible());
    EXPECT_FALSE(button(w, "CmdNext")->isVisible());
    child<QSpinBox>(w, "SpnNoOfRings")->setValue(4);
    child<QSpinBox>(w, "SpnVoiceRate")->setValue(-3);
    child<QSpinBox>(w, "SpnVoiceVolume")->setValue(80);
    auto* voices = child<QComboBox>(w, "cmbVoice");
    // A second voice is chosen only when more than one exists. The KEY_VOICE check below mirrors
    // this, expecting 1 or 0.
    if (voices->count() > 1) voices->setCurrentIndex(1);
    screenshot(w, "wizard-settings");
    click(w, "CmdFinish");
  });
  EXPECT_TRUE(finished);
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join("; ").toStdString();

  // Read back from the file, as the next start of the console would.
  const QString expected[][2] = {
      {"KEY_PORTCOUNT", "2"},
      {"KEY_PORTNAME1", "SIP Line 1"},
      {"KEY_SCRIPT1", "/srv/one.qvs"},
      {"KEY_PORTNAME2", "SIP Line 2"},
      {"KEY_SCRIPT2", "/srv/two.qvs"},
      {"KEY_RINGS", "4"},
      {"KEY_RATE", "-3"},
      {"KEY_VOLUME", "80"},
  };
  for (const auto& pair : expected)
    EXPECT_EQ(storedValue(pair[0]), pair[1]) << pair[0].toStdString();
  EXPECT_EQ(storedValue("KEY_VOICE"),
            QString::number(child<QComboBox>(&wizard, "cmbVoice")->count() > 1 ? 1 : 0));
  const QString log = testenv::logText();
  // The log lines are matched exactly, including the leading space and the CRLF ending.
  for (const char* line :
       {" Wizard Popup Before Show \r\n", " Wizard Popup Form Load\r\n", " Set Voice Combo\r\n",
        " Show Screen : 2\r\n", " Wizard Popup After Show \r\n"})
    EXPECT_TRUE(log.contains(line)) << line;
}

TEST_F(LinedeckWizard, EmptyStoreShowsTheDefaultsAndFinishEndsIt) {
  writeLines({"SIP Line 1"});
  loadSettings();
  runWizard([](FrmWizard* w) {
    // With an empty store the defaults are 1 ring, rate 0 and volume 50. The voice index is 0, or
    // -1 when the list is empty.
    EXPECT_EQ(child<QSpinBox>(w, "SpnNoOfRings")->value(), 1);
    EXPECT_EQ(child<QSpinBox>(w, "SpnVoiceRate")->value(), 0);
    EXPECT_EQ(child<QSpinBox>(w, "SpnVoiceVolume")->value(), 50);
    auto* voices = child<QComboBox>(w, "cmbVoice");
    EXPECT_EQ(voices->currentIndex(), voices->count() > 0 ? 0 : -1);
    click(w, "CmdNext");
    addPort(w, "SIP Line 1", "main.qvs");
    click(w, "CmdNext");
    click(w, "CmdFinish");
  });
  EXPECT_EQ(storedValue("KEY_RINGS"), "1");
  EXPECT_EQ(storedValue("KEY_PORTCOUNT"), "1");
  // A new settings object no longer sees an empty store.
  lineconf::clsSettings reloaded;
  EXPECT_EQ(reloaded.NoofPort(), 1);
  EXPECT_EQ(reloaded.ScriptName(1), "main.qvs");
}

TEST_F(LinedeckWizard, VoiceBeyondTheListSelectsNoneAndIsStoredAsMinusOne) {
  writeLines({"SIP Line 1"});
  // Voice 32000 is past the end of the list, so no voice is selected and -1 is stored. Next works
  // without adding a port because the store already has one.
  writeStore(3, 0, 50, 32000, {{"SIP Line 1", "main.qvs"}});
  loadSettings();
  runWizard([](FrmWizard* w) {
    EXPECT_EQ(child<QComboBox>(w, "cmbVoice")->currentIndex(), -1);
    click(w, "CmdNext");
    click(w, "CmdNext");
    click(w, "CmdFinish");
  });
  EXPECT_EQ(storedValue("KEY_VOICE"), "-1");
}

TEST_F(LinedeckWizard, PortsFollowTheAddressListAndUnlistedAddressesAreDropped) {
  writeLines({"A", "B"});
  // The store lists B, A, then an unlisted "Gone". The grid follows the Lines.ini order A, B,
  // numbers them 1 and 2, and drops Gone.
  writeStore(2, 0, 50, 0, {{"B", "b.qvs"}, {"A", "a.qvs"}, {"Gone", "gone.qvs"}});
  loadSettings();
  runWizard([](FrmWizard* w) {
    click(w, "CmdNext");
    EXPECT_EQ(portRows(w), QStringList({"1|A|a.qvs", "2|B|b.qvs"}));
    click(w, "CmdNext");
    click(w, "CmdFinish");
  });
  // Finish updates the in-memory settings as well as the file.
  EXPECT_EQ(settings->NoofPort(), 2);
  EXPECT_EQ(storedValue("KEY_PORTNAME1"), "A");
  EXPECT_EQ(storedValue("KEY_SCRIPT1"), "a.qvs");
  EXPECT_EQ(storedValue("KEY_PORTNAME2"), "B");
  EXPECT_EQ(storedValue("KEY_SCRIPT2"), "b.qvs");
  EXPECT_EQ(storedValue("KEY_PORTCOUNT"), "2");
}

TEST_F(LinedeckWizard, RemovingARowRenumbersAndFreesItsAddress) {
  writeLines({"A", "B", "C"});
  loadSettings();
  runWizard([](FrmWizard* w) {
    click(w, "CmdNext");
    addPort(w, "A", "a.qvs");
    addPort(w, "B", "b.qvs");
    addPort(w, "C", "c.qvs");
    // Removing row 1 (B) renumbers C as 2. B can then be added again and is appended as row 3.
    clickPortRow(w, 1);
    click(w, "CmdRemove");
    EXPECT_EQ(portRows(w), QStringList({"1|A|a.qvs", "2|C|c.qvs"}));
    addPort(w, "B", "b2.qvs");
    EXPECT_EQ(portRows(w), QStringList({"1|A|a.qvs", "2|C|c.qvs", "3|B|b2.qvs"}));
    click(w, "CmdCancel");
  });
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join("; ").toStdString();
}

TEST_F(LinedeckWizard, RemoveWithoutPickingARowRemovesTheFirst) {
  writeLines({"A", "B"});
  writeStore(2, 0, 50, 0, {{"A", "a.qvs"}});
  loadSettings();
  runWizard([](FrmWizard* w) {
    click(w, "CmdNext");
    addPort(w, "B", "b.qvs");
    // With no row picked, Remove takes row 0. After adding B to the stored A, the first Remove
    // takes A and the second takes B.
    click(w, "CmdRemove");
    EXPECT_EQ(portRows(w), QStringList({"1|B|b.qvs"}));
    click(w, "CmdRemove");
    EXPECT_EQ(portRows(w), QStringList());
    // The first port added afterwards is current again.
    addPort(w, "A", "a2.qvs");
    click(w, "CmdRemove");
    EXPECT_EQ(portRows(w), QStringList());
    click(w, "CmdCancel");
  });
  // A row picked in an earlier showing does not carry over.
  writeStore(2, 0, 50, 0, {{"A", "a.qvs"}, {"B", "b.qvs"}});
  loadSettings();
  runWizard([](FrmWizard* w) {
    click(w, "CmdNext");
    // Row 1 is picked and the showing is cancelled. In the next showing, Remove must take row 0
    // (A) and leave B.
    clickPortRow(w, 1);
    click(w, "CmdCancel");
  });
  runWizard([](FrmWizard* w) {
    click(w, "CmdNext");
    click(w, "CmdRemove");
    EXPECT_EQ(portRows(w), QStringList({"1|B|b.qvs"}));
    click(w, "CmdCancel");
  });
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join("; ").toStdString();
}

TEST_F(LinedeckWizard, EveryWayOfClosingButFinishChangesNothing) {
  const struct {
    const char* name;
    Steps close;
  } ways[] = {
      {"cancel button", [](FrmWizard* w) { click(w, "CmdCancel"); }},
      {"close box", [](FrmWizard* w) { w->close(); }},
      {"escape key", [](FrmWizard* w) { QTest::keyClick(w, Qt::Key_Escape); }},
  };
  writeLines({"A", "B"});
  writeStore(2, 1, 60, 0, {{"A", "a.qvs"}});
  // The file's bytes are captured once. At the end they must be unchanged, so Finish with nothing
  // altered must write identical bytes.
  const QByteArray before = [] {
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  loadSettings();
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // A finished showing first, so the result is this closing's own.
    EXPECT_TRUE(runWizard([](FrmWizard* w) {
      click(w, "CmdNext");
      click(w, "CmdNext");
      click(w, "CmdFinish");
    }));
    const bool finished = runWizard([&](FrmWizard* w) {
      click(w, "CmdNext");
      addPort(w, "B", "b.qvs");
      click(w, "CmdNext");
      child<QSpinBox>(w, "SpnNoOfRings")->setValue(9);
      way.close(w);
    });
    EXPECT_FALSE(finished);
    // The added port B and the ring count of 9 must not reach the settings object.
    EXPECT_EQ(settings->NoofPort(), 1);
    EXPECT_EQ(settings->Rings(), 2);
  }
  QFile file(settingsFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

TEST_F(LinedeckWizard, BrowseFillsTheScriptAndACancelledBrowseKeepsThePreviousChoice) {
  writeLines({"A"});
  const QString chosen = testenv::scratchFolder() + "/chosen.qvs";
  writeFile(chosen, "script");
  loadSettings();
  runWizard([&](FrmWizard* w) {
    click(w, "CmdNext");
    QString filter;
    // The file dialog hook is armed before Browse is clicked, because Browse opens its own modal
    // loop.
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
      filter = dialog->nameFilters().join(";");
      dialog->selectFile(chosen);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    click(w, "CmdBrowse");
    EXPECT_EQ(filter, "Quorvel IVR Script(*.qvs)");
    auto* scriptBox = child<QLineEdit>(w, "TxtScriptName");
    EXPECT_EQ(scriptBox->text(), chosen);

    scriptBox->setText("typed.qvs");
    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    click(w, "CmdBrowse");
    // After a rejected browse the box holds the earlier browsed path again, not the typed
    // "typed.qvs".
    EXPECT_EQ(scriptBox->text(), chosen);
    click(w, "CmdCancel");
  });
}

TEST_F(LinedeckWizard, PreviousWalksBackAndHidesFinish) {
  writeLines({"A"});
  writeStore(2, 0, 50, 0, {{"A", "a.qvs"}});
  loadSettings();
  runWizard([](FrmWizard* w) {
    // Previous is disabled on the welcome screen. Stepping back from the settings screen hides
    // Finish and shows Next again.
    EXPECT_FALSE(button(w, "CmdPrevious")->isEnabled());
    click(w, "CmdNext");
    click(w, "CmdNext");
    ASSERT_EQ(w->currentScreen(), FrmWizard::SettingsScreen);
    click(w, "CmdPrevious");
    EXPECT_EQ(w->currentScreen(), FrmWizard::DevicesScreen);
    EXPECT_TRUE(child<QWidget>(w, "FraDevices")->isVisible());
    EXPECT_FALSE(child<QWidget>(w, "FraSetting")->isVisible());
    EXPECT_FALSE(button(w, "CmdFinish")->isVisible());
    EXPECT_TRUE(button(w, "CmdNext")->isVisible());
    click(w, "CmdPrevious");
    EXPECT_EQ(w->currentScreen(), FrmWizard::WelcomeScreen);
    EXPECT_FALSE(button(w, "CmdPrevious")->isEnabled());
    click(w, "CmdCancel");
  });
}

// Enter, pressed on whatever has the focus, walks forward: Next on the inner
// screens and Finish on the last, which is each time the default button.
TEST_F(LinedeckWizard, EnterOnTheFocusedWidgetGoesForwardThroughEveryScreen) {
  writeLines({"SIP Line 1"});
  writeStore(2, 0, 50, 0, {{"SIP Line 1", "/srv/ivr/a.qvs"}});
  loadSettings();
  struct Seen {
    int screen;
    QString focused;
    QString defaultButton;
  };
  QList<Seen> seen;
  auto defaultButton = [](FrmWizard* w) {
    // The helper returns the name of the visible default button, or an empty string if there is
    // none.
    for (auto* each : w->findChildren<QPushButton*>())
      if (each->isDefault() && each->isVisible()) return each->objectName();
    return QString();
  };
  const bool finished = runWizard([&](FrmWizard* w) {
    // The three presses visit the welcome, devices and settings screens. The stored port lets Next
    // pass the devices screen.
    for (int press = 0; press < 3; ++press) {
      QWidget* focused = w->focusWidget();
      // ASSERT_NE returns only from the lambda. The dialog is then left open, and whenModal's
      // safety timer closes it.
      ASSERT_NE(focused, nullptr);
      seen.append({w->currentScreen(), focused->objectName(), defaultButton(w)});
      if (press == 2) screenshot(w, "wizard-last-screen");
      QTest::keyClick(focused, Qt::Key_Return);
    }
  });
  EXPECT_TRUE(finished) << "Enter cancelled";
  ASSERT_EQ(seen.size(), 3);
  const Seen expected[] = {{FrmWizard::WelcomeScreen, "CmdNext", "CmdNext"},
                           {FrmWizard::DevicesScreen, "CmdNext", "CmdNext"},
                           {FrmWizard::SettingsScreen, "CmdFinish", "CmdFinish"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].screen, expected[i].screen);
    EXPECT_EQ(seen[i].focused, expected[i].focused);
    EXPECT_EQ(seen[i].defaultButton, expected[i].defaultButton);
  }
  // Finishing by Enter keeps the stored port and script unchanged.
  EXPECT_EQ(settings->NoofPort(), 1);
  EXPECT_EQ(settings->ScriptName(1), "/srv/ivr/a.qvs");
}

// Enter in a field presses the default button: the typed script moves on
// from the devices screen, the typed rings are finished with.
TEST_F(LinedeckWizard, EnterInAFieldPressesTheDefaultButton) {
  writeLines({"SIP Line 1"});
  writeStore(2, 0, 50, 0, {{"SIP Line 1", "/srv/ivr/a.qvs"}});
  loadSettings();
  const bool finished = runWizard([&](FrmWizard* w) {
    // Return on the initially focused Next moves to the devices screen. Return in the script field
    // presses Next. Keypad Enter in the rings box presses Finish, so 7 is stored.
    QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    auto* script = child<QLineEdit>(w, "TxtScriptName");
    script->setFocus();
    QTest::keyClick(script, Qt::Key_Return);
    // If this fails, only the lambda returns, and the safety timer closes the open dialog.
    ASSERT_EQ(w->currentScreen(), FrmWizard::SettingsScreen);
    auto* rings = child<QSpinBox>(w, "SpnNoOfRings");
    rings->setFocus();
    rings->selectAll();
    QTest::keyClicks(rings, "7");
    QTest::keyClick(rings, Qt::Key_Enter, Qt::KeypadModifier);
  });
  EXPECT_TRUE(finished);
  EXPECT_EQ(settings->Rings(), 7);
}

// However the last showing ended, the next one starts on the welcome screen
// with the focus on Next, so that its first Enter never cancels.
TEST_F(LinedeckWizard, EveryShowingStartsOnTheFirstScreenWithTheFocusOnNext) {
  const struct {
    const char* name;
    Steps end;
  } endings[] = {
      {"cancelled on the last screen",
       [](FrmWizard* w) {
         click(w, "CmdNext");
         click(w, "CmdNext");
         button(w, "CmdCancel")->setFocus();
         click(w, "CmdCancel");
       }},
      {"escape on the devices screen",
       [](FrmWizard* w) {
         click(w, "CmdNext");
         QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
       }},
      {"finished",
       [](FrmWizard* w) {
         click(w, "CmdNext");
         click(w, "CmdNext");
         click(w, "CmdFinish");
       }},
  };
  writeLines({"SIP Line 1"});
  writeStore(2, 0, 50, 0, {{"SIP Line 1", "/srv/ivr/a.qvs"}});
  loadSettings();
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    // Each ending is followed by a second showing, which must start on the welcome screen with the
    // focus on Next and end by Escape.
    runWizard(ending.end);
    int screen = -1;
    QString focused;
    bool onDevices = false;
    const bool finished = runWizard([&](FrmWizard* w) {
      screen = w->currentScreen();
      focused = w->focusWidget() ? w->focusWidget()->objectName() : QString();
      EXPECT_TRUE(button(w, "CmdNext")->isDefault());
      EXPECT_FALSE(button(w, "CmdFinish")->isVisible());
      // The keyboard-focus-change attribute must be set so that the focus mark is drawn on Next.
      EXPECT_TRUE(w->testAttribute(Qt::WA_KeyboardFocusChange)) << "focus mark not drawn";
      QTest::keyClick(w->focusWidget(), Qt::Key_Return);
      onDevices = w->currentScreen() == FrmWizard::DevicesScreen;
      QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(screen, FrmWizard::WelcomeScreen);
    EXPECT_EQ(focused, "CmdNext");
    EXPECT_TRUE(onDevices) << "the first Enter did not go forward";
    EXPECT_FALSE(finished) << "Escape did not cancel";
  }
}

// ---- failures inside the wizard ---------------------------------------------

// The wizard with a fault put into one of its steps: adding the port row of
// a given address, or showing a given screen.
class FailingWizard : public FrmWizard {
 public:
  // fault must be set whenever a failing address or screen is. Calling an empty std::function
  // throws std::bad_function_call.
  std::function<void()> fault;
  QString failingAddress;
  int failingScreen = -1;

 protected:
  void addPortRow(const QString& address, const QString& script, int entry) override {
    // The fault fires before the base call, so a throw means the row is never added.
    if (address == failingAddress) fault();
    FrmWizard::addPortRow(address, script, entry);
  }
  void showScreen(int screen) override {
    // When the fault throws here, the base call is skipped and the screen is not shown.
    if (screen == failingScreen) fault();
    FrmWizard::showScreen(screen);
  }
};

struct FaultCase {
  const char* name;
  std::function<void()> fault;
  QString described;  // the error number and text, as shown
};

// The described text is the error number, " : ", then the message. A ConsoleError carries its own
// number, and the tests expect 5 for a plain std::runtime_error.
const FaultCase kFaults[] = {
    {"numbered",
     [] { throw linedeck::ConsoleError(linedeck::ConsoleError::kObjectNotSet, "Object not set"); },
     "91 : Object not set"},
    {"without a number", [] { throw std::runtime_error("no such address"); },
     "5 : no such address"},
};

// A failure while the controls are filled is logged; the controls filled
// before it stay, and the wizard opens and works.
TEST(LinedeckWizardFailure, FillingTheControlsLogsTheFailureAndTheWizardStillOpens) {
  writeLines({"A", "B", "C"});
  // Rows are filled in address order. The fault on B therefore keeps row A and stops before B, and
  // C has no stored port.
  writeStore(2, 0, 50, 0, {{"A", "a.qvs"}, {"B", "b.qvs"}});
  for (const FaultCase& each : kFaults) {
    SCOPED_TRACE(each.name);
    RecordingPresenter messages;
    lineconf::clsSettings settings;
    FailingWizard wizard;
    wizard.fault = each.fault;
    wizard.failingAddress = "B";
    // Only the log written after this point is examined, so earlier cases cannot satisfy the
    // checks.
    const qsizetype logStart = testenv::logText().size();
    QStringList rows;
    bool opened = false;
    whenModal<FrmWizard>([&](FrmWizard* shown) {
      opened = true;
      EXPECT_EQ(shown->currentScreen(), FrmWizard::WelcomeScreen);
      click(shown, "CmdNext");
      rows = portRows(shown);
      click(shown, "CmdCancel");
    });
    // The showing was cancelled, so Popup is false. The failure goes only to the log, and no box
    // is shown.
    EXPECT_FALSE(wizard.Popup(&settings));
    EXPECT_TRUE(opened);
    EXPECT_EQ(rows, QStringList{"1|A|a.qvs"});
    const QString log = testenv::logText().mid(logStart);
    EXPECT_TRUE(log.contains("<<Error>> Wizard:InitializeControls : " + each.described + "\r\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains(" Wizard Popup After Initialize Control\r\n"));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join("; ").toStdString();
    EXPECT_EQ(settings.NoofPort(), 2) << "the cancelled wizard changed the settings";
  }
}

// A failure on the way to the next screen shows the error in a critical
// box; the wizard stays where it was and goes on working.
TEST(LinedeckWizardFailure, NextShowsTheFailureAndStaysOnItsScreen) {
  writeLines({"A"});
  writeStore(2, 0, 50, 0, {{"A", "a.qvs"}});
  for (const FaultCase& each : kFaults) {
    SCOPED_TRACE(each.name);
    RecordingPresenter messages;
    lineconf::clsSettings settings;
    FailingWizard wizard;
    wizard.fault = each.fault;
    // The fault fires when the settings screen is shown. The second Next therefore fails, the
    // wizard stays on the devices screen and Finish stays hidden.
    wizard.failingScreen = FrmWizard::SettingsScreen;
    int screen = -1;
    bool finishShown = true;
    whenModal<FrmWizard>([&](FrmWizard* shown) {
      click(shown, "CmdNext");
      click(shown, "CmdNext");
      screen = shown->currentScreen();
      finishShown = button(shown, "CmdFinish")->isVisible();
      screenshot(shown, "wizard-next-failed");
      click(shown, "CmdPrevious");
      click(shown, "CmdCancel");
    });
    EXPECT_FALSE(wizard.Popup(&settings));
    EXPECT_EQ(screen, FrmWizard::DevicesScreen);
    EXPECT_FALSE(finishShown);
    ASSERT_EQ(messages.messages.size(), 1);
    // The critical box text is "<<Error>> :: " followed by the number and message.
    EXPECT_EQ(messages.messages[0].text, "<<Error>> :: " + each.described);
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Critical);
    // Previous from the devices screen still works after the failure, so the wizard ends on the
    // welcome screen.
    EXPECT_EQ(wizard.currentScreen(), FrmWizard::WelcomeScreen);
  }
}

}  // namespace
