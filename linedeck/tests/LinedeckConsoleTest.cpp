/*
 * Drives the console main window against a fake call server that listens on the test socket, with
 * the line names written in SetUp and the two-port store written by writeTwoPorts. Tests open the
 * window through openConsole, wait for the server's recorded requests (create, settings, init and
 * release per port), and read the status grid, whose rows match port numbers. Call server programs
 * are shell scripts written into the application folder, and each run leaves lines in a marker
 * file for the tests to read. The last part checks message boxes, command-line parsing and the
 * splash window without opening a console.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>
#include <QStyle>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <optional>

#include "LinedeckTestSupport.h"
#include "lineconf/InterfaceFont.h"
#include "linedeck/CallServerLink.h"
#include "linedeck/CallServerSupervisor.h"
#include "linedeck/ConsoleIcon.h"
#include "linedeck/FrmCallLog.h"
#include "linedeck/FrmSplash.h"
#include "linedeck/FrmWizard.h"
#include "linedeck/HelpViewer.h"
#include "linedeck/ModGeneral.h"
#include "linedeck/ModMain.h"
#include "linedeck/frmAppMain.h"
#include "platform/remote/RemoteLine.h"
#include "tests/support/TestEnvironment.h"

using linedeck::CallServerLink;
using linedeck::CallServerSupervisor;
using linedeck::frmAppMain;
using linedeck::FrmWizard;
using namespace linedecktest;

namespace {

// SetUp writes two line names and two script files but no store, so a test that skips
// writeTwoPorts starts with an empty store.
class LinedeckConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    writeLines({"SIP Line 1", "SIP Line 2"});
    writeFile(scriptOne, "script one");
    writeFile(scriptTwo, "script two");
  }

  // Tests that delete the window themselves reset the pointer so that this does not delete it a
  // second time.
  void TearDown() override { delete window; }

  // The console over the fake server, loaded and shown with the command line.
  // A lost server is brought back in three quick attempts.
  void openConsole(const QString& commandLine = {}) {
    // The policy's list holds one pause in milliseconds before each restart attempt; the restart
    // log's "attempt 1 of 3, after a pause of 0 ms" shows this.
    window = new frmAppMain(std::make_unique<CallServerLink>(socketPath(), true, 500),
                            CallServerSupervisor::Policy{{0, 50, 100}, 60000});
    // Keeps the status the console gave up with; it is read by the tests that lose the server for
    // good.
    QObject::connect(window, &frmAppMain::gaveUpOnCallServer,
                     [this](int status) { exitStatus = status; });
    window->ShowMe(commandLine);
  }

  void writeTwoPorts() {
    // Both ports share the same four settings values, which reach each line unchanged; each port
    // also gets its line name and its own script.
    writeStore(3, -2, 70, 1, {{"SIP Line 1", scriptOne}, {"SIP Line 2", scriptTwo}});
  }

  QTableWidget* grid() { return child<QTableWidget>(window, "MSFlexGrid1"); }
  QPushButton* startStop() { return child<QPushButton>(window, "CmdStartStop"); }
  QString cell(int row, int column) {
    // Rows are taken 1-based, as port numbers, so row 1 is the grid's first row.
    const QTableWidgetItem* item = grid()->item(row - 1, column);
    return item ? item->text() : QString();
  }
  bool bothPortsStarted(const FakeCallServer& server) {
    // At least one init each, because restarts add more.
    return server.count("init 1") >= 1 && server.count("init 2") >= 1;
  }

  const QString scriptOne = testenv::scratchFolder() + "/one.qvs";
  const QString scriptTwo = testenv::scratchFolder() + "/two.qvs";
  RecordingPresenter messages;
  frmAppMain* window = nullptr;
  // The status the console asked to end with, once it gave up on its server.
  std::optional<int> exitStatus;
};

TEST_F(LinedeckConsole, LoadingStartsEveryPortOnTheServer) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  openConsole();

  ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
  // Ports are set up one after another, each as create, settings and init, and nothing else is
  // sent.
  EXPECT_EQ(server.requests,
            QStringList({"create 1", "settings 1", "init 1", "create 2", "settings 2", "init 2"}));
  const struct {
    int port;
    QString address;
    QString script;
  } expected[] = {{1, "SIP Line 1", scriptOne}, {2, "SIP Line 2", scriptTwo}};
  for (const auto& port : expected) {
    SCOPED_TRACE(port.port);
    const FakeCallServer::Line* line = server.lineOfPort(port.port);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->settings.size(), 1);
    // The stored values reach the server unchanged, and init carries the line name, the port, the
    // application folder and that port's script.
    EXPECT_EQ(line->settings[0], (remote::RemoteLineSettings{3, -2, 70, 1}));
    ASSERT_EQ(line->inits.size(), 1);
    EXPECT_EQ(line->inits[0],
              (remote::RemoteInitTapi{port.address, port.port, testenv::appFolder(), port.script}));
  }
  // The console counts as running, with the button offering Stop and one grid row per port.
  EXPECT_EQ(window->runState(), frmAppMain::Running);
  EXPECT_EQ(startStop()->text(), "&Stop");
  EXPECT_EQ(grid()->rowCount(), 2);
  EXPECT_EQ(grid()->horizontalHeaderItem(2)->text(), "Status");
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join("; ").toStdString();

  const QString log = testenv::logText();
  const QStringList inOrder = {"Main Form Show me before Show ",
                               "Main Form at Load",
                               "Main Form Start IVR ",
                               "Main Form After Unload Tapi ",
                               "Main Form Start IVR No of Ports : 2",
                               "Script Path : " + scriptOne,
                               "Start Port No : 1",
                               "Create Object : ",
                               "Check Setting: " + scriptOne,
                               "Check Setting complete : " + scriptOne,
                               "Start Port No : 2",
                               "Main Form End Start IVR",
                               "Main Form Show me After Show "};
  // Each expected line must appear whole, ending in CRLF, at or after the place where the previous
  // line was found. A missing line is reported but does not move the search start, so the lines
  // after it are still checked.
  qsizetype at = 0;
  for (const QString& line : inOrder) {
    const qsizetype found = log.indexOf(line + "\r\n", at);
    EXPECT_GE(found, 0) << "missing or out of order: " << line.toStdString();
    if (found >= 0) at = found;
  }
}

TEST_F(LinedeckConsole, EachLineWritesOnlyItsOwnRow) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  openConsole();
  ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
  const qint32 first = server.lineOfPort(1)->id;
  const qint32 second = server.lineOfPort(2)->id;

  // Each write names a line id, a row, a column and text; the first line's write to row 2 must be
  // dropped, so row 2 keeps what the second line wrote.
  server.writeCell(first, 1, 0, "1");
  server.writeCell(first, 1, 1, "SIP Line 1");
  server.writeCell(second, 2, 2, "Device not found");
  server.writeCell(first, 2, 2, "not my row");
  server.writeCell(first, 1, 2, "Waiting for call ....");

  // Waits on the last write sent; the checks after it rely on the earlier writes arriving before
  // it.
  ASSERT_TRUE(waitUntil([&] { return cell(1, 2) == "Waiting for call ...."; }));
  EXPECT_EQ(cell(1, 0), "1");
  EXPECT_EQ(cell(1, 1), "SIP Line 1");
  EXPECT_EQ(cell(2, 2), "Device not found");
  // Column 0 of row 2 was never written, so it stays empty.
  EXPECT_EQ(cell(2, 0), "");
  screenshot(window, "console-running");
}

TEST_F(LinedeckConsole, StopReleasesTheLinesAndStartCreatesThemAgain) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  openConsole();
  ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
  const qint32 first = server.lineOfPort(1)->id;
  server.writeCell(first, 1, 2, "Call Connected ....");
  ASSERT_TRUE(waitUntil([&] { return cell(1, 2) == "Call Connected ...."; }));

  QTest::mouseClick(startStop(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return window->runState() == frmAppMain::Stopped; }));
  // Stop sends exactly one release per port.
  EXPECT_EQ(server.count("release 1"), 1);
  EXPECT_EQ(server.count("release 2"), 1);
  EXPECT_EQ(startStop()->text(), "&Start");
  // Stop keeps the rows but clears their status.
  EXPECT_EQ(grid()->rowCount(), 2);
  EXPECT_EQ(cell(1, 2), "");
  // A late write of the released line reaches the console after the next
  // start has cleared the grid, and before anything the new lines write.
  server.writeCell(first, 1, 2, "Idle ....");
  // The second start sends create and init for both ports again; a second "init 2" means the whole
  // start was sent.
  QTest::mouseClick(startStop(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.count("init 2") == 2; }));
  EXPECT_EQ(server.count("create 1"), 2);
  EXPECT_EQ(window->runState(), frmAppMain::Running);
  // Port 2's line has a new id. By the time its write shows, the old line's late write has arrived
  // too, and row 1 must still be empty.
  const qint32 renewed = server.lineOfPort(2)->id;
  server.writeCell(renewed, 2, 2, "Waiting for call ....");
  ASSERT_TRUE(waitUntil([&] { return cell(2, 2) == "Waiting for call ...."; }));
  EXPECT_EQ(cell(1, 2), "");
}

TEST_F(LinedeckConsole, FinishingTheWizardRestartsOnlyAfterTheServerStoppedTheLines) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  openConsole();
  ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
  // Leaves releases unanswered until answerPendingReleases, so the console is held between
  // releasing the old lines and starting new ones.
  server.answerReleasesAtOnce = false;

  // Runs when the wizard shows modally: two Next presses and then Finish, without changing any
  // field.
  whenModal<FrmWizard>([](FrmWizard* wizard) {
    auto* next = child<QPushButton>(wizard, "CmdNext");
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(wizard, "CmdFinish"), Qt::LeftButton);
  });
  QTest::mouseClick(child<QPushButton>(window, "CmdConfigration"), Qt::LeftButton);

  ASSERT_TRUE(waitUntil([&] { return server.count("release 2") == 1; }));
  EXPECT_TRUE(window->isReleasing());
  // Port 1 is still at its single create while the releases wait.
  EXPECT_EQ(server.count("create 1"), 1) << "a new line started before the old one stopped";

  // Once the releases are answered, the console restarts both ports and shows Stop again.
  server.answerPendingReleases();
  ASSERT_TRUE(waitUntil([&] { return server.count("init 2") == 2; }));
  EXPECT_EQ(window->runState(), frmAppMain::Running);
  EXPECT_EQ(startStop()->text(), "&Stop");
}

TEST_F(LinedeckConsole, EmptyStoreOpensTheWizardBeforeTheWindowShows) {
  // No writeTwoPorts here: the empty store makes the console open the wizard while loading, and
  // the handler records whether the window was already visible before it cancels.
  FakeCallServer server(socketPath());
  bool windowVisibleWithWizard = true;
  whenModal<FrmWizard>([&](FrmWizard* wizard) {
    windowVisibleWithWizard = window->isVisible();
    screenshot(wizard, "wizard-welcome");
    child<QPushButton>(wizard, "CmdCancel")->click();
  });
  openConsole();

  EXPECT_FALSE(windowVisibleWithWizard);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->runState(), frmAppMain::Stopped);
  EXPECT_EQ(startStop()->text(), "&Start");
  EXPECT_TRUE(testenv::logText().contains("Main Form Start IVR No of Ports : 0\r\n"));
  EXPECT_TRUE(testenv::logText().contains("Before Show Wizard \r\n"));
  // Cancelled with no ports, so nothing at all was sent to the server.
  EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(LinedeckConsole, FinishingTheWizardWhileStoppedStartsTheLines) {
  // The store starts empty. In the wizard a script path is typed and added, and Finish must start
  // port 1 on the first line name from SetUp with that script, even though the console was
  // stopped.
  FakeCallServer server(socketPath());
  whenModal<FrmWizard>([](FrmWizard* wizard) {
    auto* next = child<QPushButton>(wizard, "CmdNext");
    QTest::mouseClick(next, Qt::LeftButton);
    child<QLineEdit>(wizard, "TxtScriptName")->setText("/srv/ivr/main.qvs");
    QTest::mouseClick(child<QPushButton>(wizard, "CmdAdd"), Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(wizard, "CmdFinish"), Qt::LeftButton);
  });
  openConsole();

  ASSERT_TRUE(waitUntil([&] { return server.count("init 1") == 1; }));
  EXPECT_EQ(server.lineOfPort(1)->inits[0].addressName, "SIP Line 1");
  EXPECT_EQ(server.lineOfPort(1)->inits[0].scriptPath, "/srv/ivr/main.qvs");
  EXPECT_EQ(window->runState(), frmAppMain::Running);
}

TEST_F(LinedeckConsole, CommandLineScriptReplacesEveryPortsScriptAndIsKept) {
  writeTwoPorts();
  const QString given = testenv::scratchFolder() + "/given.qvs";
  writeFile(given, "given");
  FakeCallServer server(socketPath());
  openConsole(given);
  ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));

  // The given script replaces both stored scripts in what init sends.
  for (int port : {1, 2}) EXPECT_EQ(server.lineOfPort(port)->inits[0].scriptPath, given);
  const QString log = testenv::logText();
  // The log still shows the stored path read first and then the given one checked.
  EXPECT_TRUE(log.contains("Script Path : " + scriptOne + "\r\n"));
  EXPECT_TRUE(log.contains("Check Setting: " + given + "\r\n"));

  // Exit hides the window and writes the given script into the store for both ports.
  QTest::mouseClick(child<QPushButton>(window, "CmdExit"), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(storedValue("KEY_SCRIPT1"), given);
  EXPECT_EQ(storedValue("KEY_SCRIPT2"), given);
}

TEST_F(LinedeckConsole, ClosingByTheTitleBarSavesTheSettingsWhenTheProgramEnds) {
  writeTwoPorts();
  const QString given = testenv::scratchFolder() + "/given.qvs";
  writeFile(given, "given");
  FakeCallServer server(socketPath());
  openConsole(given);
  ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
  // Closing by the title bar only hides the window and leaves the store as it was.
  window->close();
  EXPECT_EQ(storedValue("KEY_SCRIPT1"), scriptOne);
  delete window;
  window = nullptr;
  // Destroying the window writes the settings with the given script, and the server then loses its
  // client.
  EXPECT_EQ(storedValue("KEY_SCRIPT1"), given);
  // The server hears that the lines are gone.
  EXPECT_TRUE(waitUntil([&] { return server.server.clientCount() == 0; }));
}

TEST_F(LinedeckConsole, CommandLinePathThatDoesNotExistIsIgnored) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  openConsole(testenv::scratchFolder() + "/missing.qvs");
  ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
  // A command-line path to no file is dropped, so each port keeps its stored script.
  EXPECT_EQ(window->commandLineScript(), "");
  EXPECT_EQ(server.lineOfPort(1)->inits[0].scriptPath, scriptOne);
  EXPECT_EQ(server.lineOfPort(2)->inits[0].scriptPath, scriptTwo);
}

TEST_F(LinedeckConsole, UnreachableServerIsReportedAndTheConsoleGoesOn) {
  writeTwoPorts();
  // No FakeCallServer listens, so connecting fails: a critical message and an error log line
  // appear, yet the console carries on.
  openConsole();
  ASSERT_TRUE(waitUntil([&] { return !messages.messages.isEmpty(); }));
  EXPECT_EQ(messages.messages[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(messages.messages[0].text.startsWith("Cannot connect to the call server"));
  EXPECT_TRUE(testenv::logText().contains("<<Error>> Call Server :: Error :: Cannot connect"));

  // Stop still works on the lines that never reached a server.
  QTest::mouseClick(startStop(), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return window->runState() == frmAppMain::Stopped; }));
}

// ---- the call server lost while the lines run -------------------------------

// Writes a program into the application folder that appends its working
// folder and arguments to the marker file at each start and ends: the fake
// server of the test answers on the socket in its place.
void writeStartCountingServer(const QString& marker) {
  const QString program = testenv::appFolder() + "/callrunner";
  // Appends with >>, unlike writeNotingProgram's >, so the number of lines is the number of
  // starts.
  ASSERT_TRUE(writeFile(program, ("#!/bin/sh\necho \"$(pwd) $*\" >> '" + marker + "'\n").toUtf8()));
  // Owner-only permissions including execute, so the console can run the script.
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList markerLines(const QString& marker) {
  QFile file(marker);
  // No marker file means no start; empty parts are skipped so the trailing newline adds no line.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST_F(LinedeckConsole, LostServerIsStartedAgainAndItsLinesAsTheyWere) {
  writeTwoPorts();
  const QString given = testenv::scratchFolder() + "/given.qvs";
  writeFile(given, "given");
  const QString marker = testenv::scratchFolder() + "/server-starts";
  writeStartCountingServer(marker);
  FakeCallServer server(socketPath());
  openConsole(given);
  ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
  server.writeCell(server.lineOfPort(1)->id, 1, 2, "Call Connected ....");
  ASSERT_TRUE(waitUntil([&] { return cell(1, 2) == "Call Connected ...."; }));
  // The log checks below look only at what is written after this point.
  const qsizetype logStart = testenv::logText().size();

  // Drops every console connection, which the console takes as a lost server.
  server.dropConsoles();
  ASSERT_TRUE(waitUntil([&] { return server.count("init 1") == 2 && server.count("init 2") == 2; }))
      << server.requests.join(", ").toStdString();
  // One line only: the program ran once, in the application folder, with --socket and the socket
  // path; the opening connection wrote nothing to the marker.
  EXPECT_EQ(markerLines(marker), QStringList{testenv::appFolder() + " --socket " + socketPath()});
  // The same ports on the same rows, scripts and settings as before.
  const QList<qint32> ids = server.lineIds();
  ASSERT_EQ(ids.size(), 4);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const FakeCallServer::Line& before = server.line(ids[i]);
    const FakeCallServer::Line& again = server.line(ids[i + 2]);
    EXPECT_EQ(again.port, before.port);
    ASSERT_EQ(again.inits.size(), 1);
    EXPECT_EQ(again.inits[0], before.inits[0]);
    EXPECT_EQ(again.inits[0].scriptPath, given);
    EXPECT_EQ(again.settings, before.settings);
  }
  EXPECT_EQ(window->runState(), frmAppMain::Running);
  EXPECT_EQ(startStop()->text(), "&Stop");
  EXPECT_EQ(grid()->rowCount(), 2);
  EXPECT_EQ(cell(1, 2), "") << "the lost call's status stays";
  // The restart is over and nothing was shown or given up on.
  EXPECT_FALSE(window->isRestartingServer());
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join("; ").toStdString();
  EXPECT_FALSE(exitStatus.has_value());
  const QString log = testenv::logText().mid(logStart);
  // Each of these log lines must appear after the loss.
  for (const char* line :
       {"<<Error>> Call Server :: Error :: The connection to the call server was lost\r\n",
        "Call Server Restart : attempt 1 of 3, after a pause of 0 ms\r\n",
        "Call Server Restart : the call server answers again\r\n",
        "Call Server Restart : starting the lines again, No of Ports : 2\r\n"})
    EXPECT_TRUE(log.contains(line)) << line << "\nin:\n" << log.toStdString();

  // Stopping now releases the lines started again.
  QTest::mouseClick(startStop(), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return server.count("release 2") == 1; }));
  EXPECT_TRUE(waitUntil([&] { return window->runState() == frmAppMain::Stopped; }));
}

// A server that cannot be brought back ends the console with a failure
// status after the last attempt, whether its program does not start or
// starts and never answers; no message box waits for a person.
TEST_F(LinedeckConsole, ServerThatCannotBeStartedAgainEndsTheConsoleWithAFailure) {
  // Each case removes or rewrites the program and then opens a new console on a new fake server.
  // That server is closed after its clients are dropped, so no restart attempt finds anything
  // listening.
  const struct {
    const char* name;
    const char* program;  // the call server program, or none
  } cases[] = {
      {"no program", nullptr},
      {"a program that ends without listening", "#!/bin/sh\nexit 1\n"},
  };
  writeTwoPorts();
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const QString program = testenv::appFolder() + "/callrunner";
    QFile::remove(program);
    if (each.program) {
      ASSERT_TRUE(writeFile(program, each.program));
      QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    auto server = std::make_unique<FakeCallServer>(socketPath());
    exitStatus.reset();
    openConsole();
    ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(*server); }));
    const qsizetype logStart = testenv::logText().size();

    server->dropConsoles();
    server->server.close();
    // The attempts follow the fixture policy's three pauses; after the last one the console emits
    // its give-up status.
    ASSERT_TRUE(waitUntil([&] { return exitStatus.has_value(); }));
    EXPECT_EQ(*exitStatus, CallServerSupervisor::kGaveUpExitStatus);
    const QString log = testenv::logText().mid(logStart);
    // Three attempts are logged, and four restart errors, one of which is the final give-up line
    // checked below.
    EXPECT_EQ(log.count("Call Server Restart : attempt "), 3) << log.toStdString();
    EXPECT_EQ(log.count("<<Error>> Call Server Restart :: Error :: "), 4) << log.toStdString();
    EXPECT_TRUE(
        log.contains("<<Error>> Call Server Restart :: Error :: The call server could "
                     "not be started again after 3 attempts; the console ends with "
                     "status 3\r\n"))
        << log.toStdString();
    // Only when no program exists does the log name the program path that could not be started.
    if (!each.program)
      EXPECT_TRUE(log.contains("The call server program could not be started: " + program));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join("; ").toStdString();
    // Port 1 stays at the single create from opening.
    EXPECT_EQ(server->count("create 1"), 1);
    // Nothing starts again afterwards.
    QTest::mouseClick(startStop(), Qt::LeftButton);
    EXPECT_EQ(server->count("create 1"), 1);
    // The window is deleted on each pass so that the next case opens a new console; the fake
    // server goes at the end of the pass.
    delete window;
    window = nullptr;
  }
}

// A server that comes back and dies again before it has run steadily does
// not reset the count: a server that dies at every start is given up on.
TEST_F(LinedeckConsole, ServerThatDiesAtEveryStartIsGivenUpOn) {
  writeTwoPorts();
  writeStartCountingServer(testenv::scratchFolder() + "/server-starts");
  FakeCallServer server(socketPath());
  openConsole();
  // Four starts in all, the opening one and three restarts, each dropped as soon as port 2 is
  // initialised.
  for (int starts = 1; starts <= 4; ++starts) {
    SCOPED_TRACE(starts);
    ASSERT_TRUE(waitUntil([&] { return server.count("init 2") == starts; }));
    server.dropConsoles();
  }
  ASSERT_TRUE(waitUntil([&] { return exitStatus.has_value(); }));
  EXPECT_EQ(*exitStatus, CallServerSupervisor::kGaveUpExitStatus);
  EXPECT_EQ(server.count("init 2"), 4);
  // Only the three restarts run the program, hence three marker lines, and then the console gives
  // up.
  EXPECT_EQ(markerLines(testenv::scratchFolder() + "/server-starts").size(), 3);
}

// Only running lines bring their server back: lines the operator stopped
// (before or while the server is brought back) and a console that exits
// start nothing.
TEST_F(LinedeckConsole, StoppedOrExitingConsolesDoNotBringTheServerBack) {
  writeTwoPorts();
  const QString marker = testenv::scratchFolder() + "/server-starts";
  {
    SCOPED_TRACE("stopped while the server is brought back");
    writeStartCountingServer(marker);
    FakeCallServer server(socketPath());
    // Built without openConsole, with two attempts that each wait 300 ms, which leaves time to
    // press Stop during the first pause; the give-up signal is not connected here.
    window = new frmAppMain(std::make_unique<CallServerLink>(socketPath(), true, 500),
                            CallServerSupervisor::Policy{{300, 300}, 60000});
    window->ShowMe({});
    ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
    server.dropConsoles();
    ASSERT_TRUE(waitUntil([&] { return window->isRestartingServer(); }));
    // Stopping while a restart waits cancels it at once.
    QTest::mouseClick(startStop(), Qt::LeftButton);
    EXPECT_EQ(window->runState(), frmAppMain::Stopped);
    EXPECT_FALSE(window->isRestartingServer());
    QTest::qWait(500);  // past the pause before the first attempt
    EXPECT_TRUE(markerLines(marker).isEmpty());
    // Neither the program nor a new line was started.
    EXPECT_EQ(server.count("create 1"), 1);
    delete window;
    window = nullptr;
  }
  {
    SCOPED_TRACE("stopped before the server was lost");
    // Uses the fixture policy; lines that were stopped before the loss turn it into a plain
    // message instead of a restart.
    FakeCallServer server(socketPath());
    openConsole();
    ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
    QTest::mouseClick(startStop(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->runState() == frmAppMain::Stopped; }));
    server.dropConsoles();
    ASSERT_TRUE(waitUntil([&] { return !messages.messages.isEmpty(); }));
    EXPECT_EQ(messages.messages[0].text, "The connection to the call server was lost");
    EXPECT_FALSE(window->isRestartingServer());
    EXPECT_EQ(startStop()->text(), "&Start");
    // Start starts a server and every line anew.
    QTest::mouseClick(startStop(), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return server.count("init 1") == 2 && server.count("init 2") == 2; }));
    EXPECT_EQ(window->runState(), frmAppMain::Running);
    delete window;
    window = nullptr;
  }
  {
    SCOPED_TRACE("exit");
    messages.messages.clear();
    // Removes the marker so the starts of the earlier cases do not count.
    QFile::remove(marker);
    FakeCallServer server(socketPath());
    openConsole();
    ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
    // Exit comes first and the loss after it: the exiting console must neither start the program
    // nor show a message.
    QTest::mouseClick(child<QPushButton>(window, "CmdExit"), Qt::LeftButton);
    server.dropConsoles();
    QTest::qWait(300);
    EXPECT_FALSE(window->isRestartingServer());
    EXPECT_TRUE(markerLines(marker).isEmpty());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join("; ").toStdString();
    EXPECT_FALSE(exitStatus.has_value());
  }
}

// Writes a program into the application folder that notes its working
// folder and arguments in the marker file.
void writeNotingProgram(const QString& name, const QString& marker) {
  const QString program = testenv::appFolder() + "/" + name;
  // Overwrites with >, so the marker holds only the latest run.
  ASSERT_TRUE(writeFile(program, ("#!/bin/sh\necho \"$(pwd) $*\" > '" + marker + "'\n").toUtf8()));
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString waitForMarker(const QString& marker) {
  // Empty if the marker stays empty while waitUntil waits; otherwise its text without the trailing
  // newline.
  if (!waitUntil([&] { return QFile(marker).size() > 0; })) return {};
  QFile written(marker);
  return written.open(QIODevice::ReadOnly) ? QString::fromUtf8(written.readAll()).trimmed()
                                           : QString();
}

TEST_F(LinedeckConsole, StartsTheCallServerOnItsSocketWhenNotYetStarted) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  const QString marker = testenv::scratchFolder() + "/server-started";
  writeNotingProgram("callrunner", marker);
  // Built with false as the link's second argument and the default policy; unlike in the other
  // tests, the program in the application folder is run while the console opens.
  window = new frmAppMain(std::make_unique<CallServerLink>(socketPath(), false, 500));
  window->ShowMe({});

  // Run from the application folder with --socket and the socket path as its arguments.
  EXPECT_EQ(waitForMarker(marker), testenv::appFolder() + " --socket " + socketPath());
  EXPECT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
}

// A server that keeps running until told to stop, like the real one.
void writeWaitingServer() {
  const QString program = testenv::appFolder() + "/callrunner";
  // Never ends by itself, so whether it is still alive shows whether anything stopped it.
  ASSERT_TRUE(writeFile(program, "#!/bin/sh\nwhile :; do sleep 1; done\n"));
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Reads Linux's /proc: a missing entry or a zombie state both count as gone, because a zombie has
// exited but has not been reaped yet.
bool processGone(qint64 id) {
  QFile status(QStringLiteral("/proc/%1/status").arg(id));
  if (!status.open(QIODevice::ReadOnly)) return true;
  return status.readAll().contains("\nState:\tZ");
}

// The server the start routine started waits for its first client; a
// console that ends without ever reaching it takes it along, and one that
// did reach it leaves it to end by itself.
TEST_F(LinedeckConsole, EndingWithoutEverReachingTheStartedServerStopsIt) {
  writeWaitingServer();
  // Pass one has no ports and rejects the wizard, so the window is deleted before the server ever
  // had a client, and the program must end with it. Pass two starts both ports, so the program
  // outlives the window and the test ends it with SIGTERM.
  for (const bool withPorts : {false, true}) {
    SCOPED_TRACE(withPorts ? "ports started" : "no port");
    if (withPorts)
      writeTwoPorts();
    else
      writeStore(0, 0, 50, 0, {});
    auto server = std::make_unique<FakeCallServer>(socketPath());
    // Starts the program the way the start routine does and hands its process id to the link.
    const qint64 started = CallServerLink::startServerProgram(socketPath());
    ASSERT_GT(started, 0);
    auto link = std::make_unique<CallServerLink>(socketPath(), true, 500);
    link->adoptStartedServer(started);
    if (!withPorts) whenModal<FrmWizard>([](FrmWizard* wizard) { wizard->reject(); });
    window = new frmAppMain(std::move(link));
    window->ShowMe({});
    if (withPorts) ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(*server); }));
    delete window;
    window = nullptr;
    if (withPorts) {
      // 200 ms gives a stopping program time to go, so being alive after that means it was left
      // running.
      QTest::qWait(200);
      EXPECT_FALSE(processGone(started)) << "a server the console reached ends by itself";
      ::kill(pid_t(started), SIGTERM);
    }
    EXPECT_TRUE(waitUntil([&] { return processGone(started); }));
  }
}

TEST_F(LinedeckConsole, DesignerButtonStartsTheDesignerFromTheApplicationFolder) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  const QString marker = testenv::scratchFolder() + "/designer-started";
  writeNotingProgram("flowsmith", marker);
  openConsole();

  // The designer program in the application folder runs with that folder as its working folder and
  // no arguments.
  QTest::mouseClick(child<QPushButton>(window, "CmdDesigner"), Qt::LeftButton);
  EXPECT_EQ(waitForMarker(marker), testenv::appFolder());
}

TEST_F(LinedeckConsole, HelpShowsTheConsolePage) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  // Copies the real help page from the source tree into the help folder under the application
  // folder, where the console looks for it.
  QFile page(QStringLiteral(IVR_SOURCE_DIR) + "/data/help/qvc_i_ivr.htm");
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  writeFile(testenv::appFolder() + "/help/qvc_i_ivr.htm", page.readAll());
  openConsole();

  QTest::mouseClick(child<QPushButton>(window, "CmdHelp"), Qt::LeftButton);
  auto* viewer = window->findChild<linedeck::HelpViewer*>("HelpViewer");
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  // The viewer is a child of the window, found by object name, and shows the page's text.
  EXPECT_TRUE(child<QTextBrowser>(viewer, "HelpBrowser")->toPlainText().contains("Start / Stop"));
  screenshot(viewer, "help");
}

TEST_F(LinedeckConsole, MissingHelpPageIsReported) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  openConsole();
  // No page was copied, so Help shows a single File Not Found message.
  QTest::mouseClick(child<QPushButton>(window, "CmdHelp"), Qt::LeftButton);
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].text.startsWith("File Not Found "));
}

TEST_F(LinedeckConsole, EnterOrF1OnTheWindowDoWhatTheirButtonsDo) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  openConsole();
  // Waits until the window is on screen before sending keys.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // No help page in the application folder: each way to Help reports it.
  auto* help = child<QPushButton>(window, "CmdHelp");
  help->setFocus();
  QTest::keyClick(help, Qt::Key_Return);
  ASSERT_EQ(messages.messages.size(), 1);
  // Keypad Enter counts the same as Return.
  QTest::keyClick(help, Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_EQ(messages.messages.size(), 2);
  QTest::keyClick(help, Qt::Key_Space);
  ASSERT_EQ(messages.messages.size(), 3);
  // Enter with a modifier held is left alone.
  QTest::keyClick(help, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_EQ(messages.messages.size(), 3);
  // F1 on the grid asks for help as the button does, making the fourth message.
  QTest::keyClick(child<QTableWidget>(window, "MSFlexGrid1"), Qt::Key_F1);
  ASSERT_EQ(messages.messages.size(), 4);
  for (const auto& shown : messages.messages)
    EXPECT_TRUE(shown.text.startsWith("File Not Found ")) << shown.text.toStdString();

  // Enter on Stop stops the lines.
  ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
  // Once the ports run, Return on the focused Start/Stop button stops them, and the caption turns
  // back to Start.
  startStop()->setFocus();
  QTest::keyClick(startStop(), Qt::Key_Return);
  EXPECT_TRUE(waitUntil([&] { return startStop()->text() == "&Start"; }));
}

TEST_F(LinedeckConsole, ConsoleWizardAndCallLogCarryTheWindowIcon) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  openConsole();
  EXPECT_FALSE(window->windowIcon().isNull());
  // The wizard and the call log are built on their own, without the console, and still carry an
  // icon.
  FrmWizard wizard;
  EXPECT_FALSE(wizard.windowIcon().isNull());
  linedeck::ModGeneral general;
  linedeck::FrmCallLog callLog(general);
  EXPECT_FALSE(callLog.windowIcon().isNull());
}

// The console's font fits its fixed layout: the button captions and a
// line's status with the date and time in the status column.
TEST_F(LinedeckConsole, CaptionsAndStatusTextFitTheirPlaces) {
  // Applied first, so the window is built with the console font.
  lineconf::InterfaceFont::apply();
  writeTwoPorts();
  FakeCallServer server(socketPath());
  openConsole();
  ASSERT_TRUE(waitUntil([&] { return bothPortsStarted(server); }));
  EXPECT_EQ(QFontInfo(window->font()).family(), lineconf::InterfaceFont::kFamily);
  // Every button's preferred size must fit its fixed size, so no caption is clipped.
  for (auto* button : window->findChildren<QPushButton*>()) {
    EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
    EXPECT_LE(button->sizeHint().height(), button->height()) << button->text().toStdString();
  }
  EXPECT_EQ(child<QPushButton>(window, "CmdConfigration")->text(), "&Configuration");

  // What the call server writes when a call comes in, at its widest hour.
  const QLocale locale = QLocale::system();
  const QDateTime late(QDate(2026, 12, 28), QTime(12, 58, 58));
  const QString status = QStringLiteral("Incoming Call ") +
                         locale.toString(late.date(), QLocale::ShortFormat) + u' ' +
                         locale.toString(late.time(), QLocale::LongFormat);
  server.writeCell(server.lineOfPort(1)->id, 1, 2, status);
  ASSERT_TRUE(waitUntil([&] { return cell(1, 2) == status; }));
  QTableWidget* table = grid();
  // margins = 2 × (focus frame margin + 1); this is added to the text width before the comparison
  // with column 2's width.
  const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                        table) + 1);
  EXPECT_LE(table->fontMetrics().horizontalAdvance(status) + margins, table->columnWidth(2))
      << status.toStdString();
  screenshot(window, "console-font");
}

// However small it is made, the window shows every button whole.
TEST_F(LinedeckConsole, TheWindowNeverCutsOffAButton) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  openConsole();
  // The window may refuse these sizes, so the check is only that every button lies inside whatever
  // size the window takes.
  for (const QSize asked : {QSize(10, 10), QSize(200, 300), QSize(600, 20)}) {
    window->resize(asked);
    const QRect inside(QPoint(0, 0), window->size());
    for (auto* button : window->findChildren<QPushButton*>()) {
      const QRect placed(button->mapTo(window, QPoint(0, 0)), button->size());
      EXPECT_TRUE(inside.contains(placed))
          << button->objectName().toStdString() << " at " << asked.width() << "x"
          << asked.height();
    }
  }
  screenshot(window, "console-smallest");
}

TEST_F(LinedeckConsole, ShrinkingBelowTheButtonRowKeepsTheGridHeight) {
  writeTwoPorts();
  FakeCallServer server(socketPath());
  openConsole();
  window->resize(600, 400);
  // Going from 400 down to 30 pixels high leaves the grid's height unchanged, while growing to 500
  // adds all 100 extra pixels to it.
  const int height = grid()->height();
  window->resize(600, 30);
  EXPECT_EQ(grid()->height(), height);
  window->resize(600, 500);
  EXPECT_EQ(grid()->height(), height + 100);
}

}  // namespace

namespace {

TEST(LinedeckMessageBox, RealBoxesCarryTheConsoleTitleAndTheIcon) {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The handler reads the real box when it appears modally, then presses OK so that showMessage
  // returns.
  whenModal<QMessageBox>([&](QMessageBox* box) {
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  linedeck::MessagePresenter::showMessage(nullptr, QMessageBox::Critical, "File Not Found ");
  EXPECT_EQ(title, "Quorvel IVR");
  EXPECT_EQ(text, "File Not Found ");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

// A box is at least as wide as a title bar showing the whole title beside
// its icon and buttons, and carries the console's icon, whatever its text.
TEST(LinedeckMessageBox, RealBoxesShowTheirWholeTitleAndTheConsoleIcon) {
  // The console's own narrow font is not what a window manager draws
  // titles in.
  lineconf::InterfaceFont::apply();
  // From an empty text to a long one-line text, so the width must hold even when the text alone
  // would make the box narrow.
  const QString texts[] = {"", "1", "File Not Found ",
                           "Cannot connect to the call server (/run/user/1000/x.socket): "
                           "the connection was refused by the peer"};
  // The console icon as a 32-pixel image, compared pixel by pixel with each box's icon.
  const QImage consoleIcon = linedeck::ConsoleIcon::icon().pixmap(32).toImage();
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    int width = 0;
    int needed = 0;
    QImage icon;
    whenModal<QMessageBox>([&](QMessageBox* box) {
      width = box->width();
      QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
      bold.setBold(true);
      // The title bar's icon and three buttons, its frame and some room
      // either side of the text.
      const QFontMetrics title(bold);
      const int bar = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
      const int frame = box->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, box);
      // needed = the title's width in the bold title font + four title-bar heights (the icon and
      // three buttons as squares) + both frames + two average characters.
      needed = title.horizontalAdvance(box->windowTitle()) + 4 * bar + 2 * frame +
               2 * title.averageCharWidth();
      icon = box->windowIcon().pixmap(32).toImage();
      if (text.isEmpty()) screenshot(box, "message-box-narrowest");
      box->button(QMessageBox::Ok)->click();
    });
    linedeck::MessagePresenter::showMessage(nullptr, QMessageBox::Information, text);
    EXPECT_GE(width, needed);
    EXPECT_EQ(icon, consoleIcon);
  }
}

TEST(LinedeckCommandLine, EverythingAfterTheProgramNameIsOnePath) {
  const struct {
    QStringList arguments;
    QString path;
  } cases[] = {
      {{"linedeck"}, ""},
      {{"linedeck", "/srv/ivr/main.qvs"}, "/srv/ivr/main.qvs"},
      {{"linedeck", "/srv/my scripts/main.qvs"}, "/srv/my scripts/main.qvs"},
      {{"linedeck", "/srv/my", "scripts/main.qvs"}, "/srv/my scripts/main.qvs"},
  };
  // Every argument after the first is joined with one space, so a path split at its space comes
  // back whole; with no argument the path is empty.
  for (const auto& each : cases)
    EXPECT_EQ(linedeck::ModMain::commandLineText(each.arguments), each.path)
        << each.arguments.join("|").toStdString();
}

TEST(LinedeckSplash, AnyKeyClosesIt) {
  linedeck::FrmSplash splash;
  // Kept on top it would hide the wizard that a first start opens under it.
  EXPECT_FALSE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  splash.show();
  screenshot(&splash, "splash");
  // A space press is enough to close it.
  QTest::keyClick(&splash, Qt::Key_Space);
  EXPECT_FALSE(splash.isVisible());
}

}  // namespace
