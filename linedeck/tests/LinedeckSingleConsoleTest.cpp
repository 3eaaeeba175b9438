// One console per user: the running console takes the command line of a
// console started after it, and the later one ends without a server or
// settings of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTest>
#include <atomic>

#include "LinedeckTestSupport.h"
#include "linedeck/CallServerLink.h"
#include "linedeck/ConsoleInstance.h"
#include "linedeck/FrmWizard.h"
#include "linedeck/ModMain.h"
#include "linedeck/frmAppMain.h"
#include "platform/remote/RemoteSocketPath.h"
#include "tests/e2e/CallerScenario.h"
#include "tests/support/TestEnvironment.h"

using linedeck::ConsoleInstance;
using linedeck::frmAppMain;
using namespace linedecktest;

namespace {

using Claim = ConsoleInstance::Claim;

// Checks that only one console runs per user, at three levels. ConsoleInstance is tested alone: a
// first claim gets First and listens on a socket in the scratch folder, a later claim hands its
// command line over, and stale files, a non-socket file and a bad message are handled. Because
// each later claim runs on its own thread through claimElsewhere, this thread's event loop stays
// free to serve the running instance. The LinedeckLaterStart fixture drives
// frmAppMain::TakeCommandLine against a FakeCallServer, covering restarts, stops, the wizard and
// saving at exit. LinedeckSecondConsole then starts the real linedeck and callrunner programs and
// checks that a second process only hands over its script.
QString consoleSocket() { return testenv::scratchFolder() + "/console.socket"; }

// claim stays Failed unless the thread sets it, and error is copied from the later instance right
// after its claim.
struct ClaimResult {
  Claim claim = Claim::Failed;
  QString error;
};

// A later start claims from another thread, so this thread's event loop can
// serve the running console meanwhile.
ClaimResult claimElsewhere(const QString& commandLine, const QString& path = consoleSocket()) {
  ClaimResult result;
  std::atomic<bool> done = false;
  // The lambda captures result and done by reference; this is sound because thread->wait() joins
  // the thread before result is returned. The ConsoleInstance is built inside the lambda, so it
  // lives and dies on the new thread.
  std::unique_ptr<QThread> thread(QThread::create([&] {
    ConsoleInstance later(path);
    result.claim = later.claim(commandLine);
    result.error = later.errorString();
    done = true;
  }));
  thread->start();
  // qWaitFor processes this thread's events while it polls done, for up to 30 s. Only after that
  // does wait() join the thread that has already finished.
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 30000));
  thread->wait();
  return result;
}

// A socket file and a lock file such as a console killed mid-run leaves.
void leaveDeadConsolesFiles(const QString& path) {
  // A socket that is bound and then closed without listen() leaves its file on disk with nobody
  // accepting on it, as a killed console's socket would.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  // The address was zero-initialised, so copying name.size() bytes leaves sun_path terminated. The
  // assertion keeps room for that final zero.
  ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
  memcpy(address.sun_path, name.constData(), size_t(name.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  // The lock names a process that cannot be running: process ids stay
  // below the kernel's pid_max.
  QFile limit("/proc/sys/kernel/pid_max");
  ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
  // A pid_max file holding "32768\n" gives deadPid 32768, one past the largest possible id. The
  // lock then holds that id, the word linedeck and this host's name, one per line.
  const qint64 deadPid = limit.readAll().trimmed().toLongLong();
  ASSERT_GT(deadPid, 0);
  ASSERT_TRUE(writeFile(path + ".lock", QStringLiteral("%1\nlinedeck\n%2\n")
                                            .arg(deadPid)
                                            .arg(QSysInfo::machineHostName())
                                            .toUtf8()));
}

// The running claim must come first; every later claim then depends on its listening socket at
// consoleSocket().
TEST(LinedeckConsoleInstance, ALaterStartHandsItsCommandLineToTheRunningConsole) {
  ConsoleInstance running(consoleSocket());
  ASSERT_EQ(running.claim("/first.qvs"), Claim::First) << running.errorString().toStdString();
  ASSERT_TRUE(running.isListening());
  QStringList received;
  QObject::connect(&running, &ConsoleInstance::commandLineReceived,
                   [&](const QString& text) { received << text; });

  // The lines include an empty one and a path with a space and non-ASCII letters, so the hand-over
  // must carry any text unchanged.
  const QString lines[] = {"/srv/ivr/orders.qvs", "", "/srv/my scripts/Prüfung.qvs"};
  for (const QString& line : lines) {
    SCOPED_TRACE(line.toStdString());
    // Clearing before each claim makes the comparison below check that exactly this round's line
    // arrived, and arrived once.
    received.clear();
    const ClaimResult later = claimElsewhere(line);
    EXPECT_EQ(later.claim, Claim::HandedOver) << later.error.toStdString();
    // The signal fires only when this thread's event loop reads the connection, so the test polls
    // rather than checking at once.
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{line});
  }
  // Three hand-overs in a row must not stop the running instance from listening.
  EXPECT_TRUE(running.isListening());
}

TEST(LinedeckConsoleInstance, FilesLeftByADeadConsoleDoNotStopTheNextStart) {
  // The stale socket and lock are in place before the claim, so a First result means the claim got
  // past both.
  leaveDeadConsolesFiles(consoleSocket());
  ConsoleInstance next(consoleSocket());
  ASSERT_EQ(next.claim("/a.qvs"), Claim::First) << next.errorString().toStdString();
  QStringList received;
  QObject::connect(&next, &ConsoleInstance::commandLineReceived,
                   [&](const QString& text) { received << text; });
  // The hand-over only works if the claim replaced the dead socket with a live listener.
  EXPECT_EQ(claimElsewhere("/b.qvs").claim, Claim::HandedOver);
  EXPECT_TRUE(waitUntil([&] { return received == QStringList{"/b.qvs"}; }));
}

TEST(LinedeckConsoleInstance, AConsoleThatEndedLeavesThePlaceToTheNext) {
  {
    // The scope ends right after the claim, so the destructor runs before the checks below.
    ConsoleInstance ended(consoleSocket());
    ASSERT_EQ(ended.claim({}), Claim::First);
  }
  // The ended instance must remove its socket file, or the next claim would find a leftover file.
  EXPECT_FALSE(QFile::exists(consoleSocket()));
  EXPECT_EQ(claimElsewhere("/a.qvs").claim, Claim::First);
}

TEST(LinedeckConsoleInstance, AFileThatIsNotASocketIsNeitherUsedNorRemoved) {
  ASSERT_TRUE(writeFile(consoleSocket(), "someone's data"));
  ConsoleInstance console(consoleSocket());
  // The file sits at the socket path, so the claim must refuse it and, as the read below shows,
  // leave its bytes untouched.
  EXPECT_EQ(console.claim("/a.qvs"), Claim::Failed);
  EXPECT_TRUE(console.errorString().contains("is not a socket")) << console.errorString().toStdString();
  QFile kept(consoleSocket());
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "someone's data");
}

// What a peer sends that is no command line is dropped; the console goes on
// taking starts.
TEST(LinedeckConsoleInstance, AMessageThatIsNoCommandLineIsDropped) {
  ConsoleInstance running(consoleSocket());
  ASSERT_EQ(running.claim({}), Claim::First);
  QStringList received;
  QObject::connect(&running, &ConsoleInstance::commandLineReceived,
                   [&](const QString& text) { received << text; });

  // The variable's name calls these six bytes a message too long to be a command line.
  const QByteArray tooLong("\x7f\xff\xff\xff/x", 6);
  QLocalSocket peer;
  peer.connectToServer(consoleSocket());
  ASSERT_TRUE(peer.waitForConnected(2000));
  peer.write(tooLong);
  peer.flush();
  // The console is expected to close the connection on such a message. bytesAvailable of 0 shows
  // it also sent no reply.
  EXPECT_TRUE(waitUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
  EXPECT_EQ(peer.bytesAvailable(), 0);

  // After dropping that peer, the same instance still serves a well-formed hand-over.
  EXPECT_EQ(claimElsewhere("/after.qvs").claim, Claim::HandedOver);
  ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
  EXPECT_EQ(received, QStringList{"/after.qvs"});
}

TEST(LinedeckConsoleInstance, TheSocketLiesBesideTheCallServersSocket) {
  // Only the name changes, in the same folder: ".../vexaivrs-callrunner.socket" becomes
  // ".../vexaivrs-linedeck.socket". An empty path stays empty.
  EXPECT_EQ(ConsoleInstance::socketPathBeside("/run/user/1000/vexaivrs-callrunner.socket"),
            "/run/user/1000/vexaivrs-linedeck.socket");
  EXPECT_EQ(ConsoleInstance::socketPathBeside(""), "");
}

// The running console has its own working folder: a relative path that
// names a file goes to it in full, anything else as it was given.
TEST(LinedeckConsoleInstance, ARelativeScriptPathIsHandedOverInFull) {
  // here.qvs must exist, because only names of existing files are turned into full paths.
  // missing.qvs stays as given.
  ASSERT_TRUE(writeFile(testenv::scratchFolder() + "/here.qvs", "x"));
  const QString before = QDir::currentPath();
  // The current directory is process-wide. Only EXPECTs follow, so the restore below still runs if
  // one of them fails.
  QDir::setCurrent(testenv::scratchFolder());
  const struct {
    QString given;
    QString handed;
  } cases[] = {
      {"here.qvs", testenv::scratchFolder() + "/here.qvs"},
      {"./here.qvs", testenv::scratchFolder() + "/here.qvs"},
      {"missing.qvs", "missing.qvs"},
      {"/srv/ivr/a.qvs", "/srv/ivr/a.qvs"},
      {"", ""},
  };
  // For example, "./here.qvs" resolves against the scratch folder to scratchFolder()/here.qvs,
  // without the "./".
  for (const auto& each : cases)
    EXPECT_EQ(linedeck::ModMain::commandLineForRunningConsole(each.given), each.handed)
        << each.given.toStdString();
  QDir::setCurrent(before);
}

// ---- the running console window taking a later start's command line -------

class LinedeckLaterStart : public ::testing::Test {
 protected:
  // Each of the two lines has its own script in the store. given.qvs is the existing script a
  // later start hands over.
  void SetUp() override {
    writeLines({"SIP Line 1", "SIP Line 2"});
    writeFile(scriptOne, "script one");
    writeFile(scriptTwo, "script two");
    writeFile(given, "given");
    writeStore(2, 0, 80, 0, {{"SIP Line 1", scriptOne}, {"SIP Line 2", scriptTwo}});
  }
  // Tests that delete the window themselves set it to nullptr, so this delete does nothing for
  // them.
  void TearDown() override { delete window; }

  void openConsole() {
    // The link is aimed at the fixture's fake server socket, so every request the window sends is
    // recorded in server.
    window = new frmAppMain(
        std::make_unique<linedeck::CallServerLink>(socketPath(), true, 500));
    window->ShowMe({});
  }
  // portsStarted(2) means both ports were started a second time, which is how the tests see a
  // restart.
  bool portsStarted(int times) {
    return server.count("init 1") == times && server.count("init 2") == times;
  }

  const QString scriptOne = testenv::scratchFolder() + "/one.qvs";
  const QString scriptTwo = testenv::scratchFolder() + "/two.qvs";
  const QString given = testenv::scratchFolder() + "/given.qvs";
  RecordingPresenter messages;
  FakeCallServer server{socketPath()};
  frmAppMain* window = nullptr;
};

TEST_F(LinedeckLaterStart, ItsScriptRestartsEveryPortOnItAndIsSavedAtExit) {
  openConsole();
  ASSERT_TRUE(waitUntil([&] { return portsStarted(1); }));
  window->showMinimized();

  window->TakeCommandLine(given);
  // Both ports restarting shows the window gives the handed-over script to every port, not just
  // one.
  ASSERT_TRUE(waitUntil([&] { return portsStarted(2); }));
  // Every old line was released before the new ones were created.
  EXPECT_EQ(server.requests.mid(6, 2), QStringList({"release 1", "release 2"}));
  for (int port : {1, 2}) EXPECT_EQ(server.lineOfPort(port)->inits[0].scriptPath, given);
  EXPECT_EQ(window->runState(), frmAppMain::Running);
  // The hand-over also brings a minimized window back to the front.
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
  const QString log = testenv::logText();
  EXPECT_TRUE(log.contains("Main Form Command Line From Another Start : " + given + "\r\n"));
  EXPECT_TRUE(log.contains("Check Setting: " + given + "\r\n"));
  // The store keeps the old script while the console runs; only the exit click below writes the
  // new one.
  EXPECT_EQ(storedValue("KEY_SCRIPT1"), scriptOne) << "saved only at exit";

  QTest::mouseClick(child<QPushButton>(window, "CmdExit"), Qt::LeftButton);
  EXPECT_EQ(storedValue("KEY_SCRIPT1"), given);
  EXPECT_EQ(storedValue("KEY_SCRIPT2"), given);
  // messages collects message boxes; an empty list means the restart raised none.
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join("; ").toStdString();
}

TEST_F(LinedeckLaterStart, WithoutAnExistingScriptItOnlyComesToTheFront) {
  // An empty command line and a path that does not exist both count as no script.
  const QString cases[] = {"", testenv::scratchFolder() + "/missing.qvs"};
  openConsole();
  ASSERT_TRUE(waitUntil([&] { return portsStarted(1); }));
  for (const QString& commandLine : cases) {
    SCOPED_TRACE(commandLine.toStdString());
    window->showMinimized();
    window->TakeCommandLine(commandLine);
    // The short wait lets any restart requests reach the fake server before the count is checked.
    QTest::qWait(50);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(server.count("release 1"), 0);
    EXPECT_EQ(window->commandLineScript(), "");
  }
  // Deleting here, rather than in TearDown, lets the test read the store once the window is gone.
  // The nullptr keeps TearDown from deleting it again.
  delete window;
  window = nullptr;
  EXPECT_EQ(storedValue("KEY_SCRIPT1"), scriptOne);
}

TEST_F(LinedeckLaterStart, StoppedLinesStartOnItsScript) {
  openConsole();
  ASSERT_TRUE(waitUntil([&] { return portsStarted(1); }));
  QTest::mouseClick(child<QPushButton>(window, "CmdStartStop"), Qt::LeftButton);
  // The click stops the lines; the test waits for Stopped so the hand-over meets a stopped
  // console.
  ASSERT_TRUE(waitUntil([&] { return window->runState() == frmAppMain::Stopped; }));

  window->TakeCommandLine(given);
  ASSERT_TRUE(waitUntil([&] { return portsStarted(2); }));
  EXPECT_EQ(window->runState(), frmAppMain::Running);
  for (int port : {1, 2}) EXPECT_EQ(server.lineOfPort(port)->inits[0].scriptPath, given);
}

// A start that comes while a stop waits for the server is applied once the
// stop is over.
TEST_F(LinedeckLaterStart, ItWaitsForAStopInProgress) {
  openConsole();
  ASSERT_TRUE(waitUntil([&] { return portsStarted(1); }));
  // Releases are held back, so the stop stays in progress until answerPendingReleases.
  server.answerReleasesAtOnce = false;
  QTest::mouseClick(child<QPushButton>(window, "CmdStartStop"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return window->isReleasing(); }));

  window->TakeCommandLine(given);
  QTest::qWait(200);
  // A create count still at 1 after 200 ms shows no new line was made while the stop was pending.
  EXPECT_EQ(server.count("create 1"), 1);
  // Once the releases are answered the stop ends, and only then is the waiting script applied.
  server.answerPendingReleases();
  ASSERT_TRUE(waitUntil([&] { return portsStarted(2); }));
  for (int port : {1, 2}) EXPECT_EQ(server.lineOfPort(port)->inits[0].scriptPath, given);
}

// A start that comes while the wizard is open is applied when the wizard
// closes, by Finish or by Cancel, and the console says so; it is applied
// once, not again at a later showing of the wizard.
TEST_F(LinedeckLaterStart, ItWaitsForTheOpenWizardAndIsAppliedWhenItCloses) {
  const struct {
    const char* name;
    // "finish" clicks Next twice and then Finish. It is reused below for the later finished
    // showing.
    std::function<void(linedeck::FrmWizard*)> close;
  } cases[] = {
      {"cancel",
       [](linedeck::FrmWizard* wizard) {
         QTest::mouseClick(child<QPushButton>(wizard, "CmdCancel"), Qt::LeftButton);
       }},
      {"finish",
       [](linedeck::FrmWizard* wizard) {
         QTest::mouseClick(child<QPushButton>(wizard, "CmdNext"), Qt::LeftButton);
         QTest::mouseClick(child<QPushButton>(wizard, "CmdNext"), Qt::LeftButton);
         QTest::mouseClick(child<QPushButton>(wizard, "CmdFinish"), Qt::LeftButton);
       }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // Each case rewrites the store and starts its own server on a socket named after the case, so
    // cases share no requests or lines. This local server hides the fixture's.
    writeStore(2, 0, 80, 0, {{"SIP Line 1", scriptOne}, {"SIP Line 2", scriptTwo}});
    FakeCallServer server{socketPath() + "." + each.name};
    window = new frmAppMain(std::make_unique<linedeck::CallServerLink>(
        socketPath() + "." + each.name, true, 500));
    window->ShowMe({});
    messages.messages.clear();
    const auto started = [&](int times) {
      return server.count("init 1") == times && server.count("init 2") == times;
    };
    ASSERT_TRUE(waitUntil([&] { return started(1); }));
    // logStart limits the log checks to lines written during this case.
    const qsizetype logStart = testenv::logText().size();

    // It starts true, so if the wizard handler never runs, the EXPECT below fails.
    bool restartedWhileOpen = true;
    // The handler is set before the click that opens the wizard. While the wizard is up it hands
    // over the script, checks that no release was sent, and then closes the wizard.
    whenModal<linedeck::FrmWizard>([&](linedeck::FrmWizard* wizard) {
      window->TakeCommandLine(given);
      QTest::qWait(100);
      restartedWhileOpen = server.count("release 1") > 0;
      screenshot(wizard, QStringLiteral("wizard-with-script-handed-over-%1").arg(each.name));
      each.close(wizard);
    });
    QTest::mouseClick(child<QPushButton>(window, "CmdConfigration"), Qt::LeftButton);
    EXPECT_FALSE(restartedWhileOpen);
    ASSERT_TRUE(waitUntil([&] { return started(2); }));
    for (int port : {1, 2}) EXPECT_EQ(server.lineOfPort(port)->inits[0].scriptPath, given);
    EXPECT_EQ(window->runState(), frmAppMain::Running);
    // Exactly one message box is shown, and it is informational, for the delayed hand-over.
    ASSERT_EQ(messages.messages.size(), 1) << messages.texts().join("; ").toStdString();
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Information);
    EXPECT_EQ(messages.messages[0].text,
              "The script handed over while the wizard was open now runs on every port: " +
                  given);
    const QString log = testenv::logText().mid(logStart);
    EXPECT_TRUE(log.contains("Main Form Script From Another Start Waits For The Wizard : " +
                             given + "\r\n"));
    EXPECT_EQ(log.count("Main Form Script From Another Start Applied : " + given + "\r\n"), 1);

    // A later showing cancelled changes nothing; one finished restarts the
    // lines as configured, without the hand-over again.
    whenModal<linedeck::FrmWizard>([](linedeck::FrmWizard* wizard) { wizard->reject(); });
    QTest::mouseClick(child<QPushButton>(window, "CmdConfigration"), Qt::LeftButton);
    QTest::qWait(100);
    // Cancelling the second showing leaves the init count at 2, so nothing restarted.
    EXPECT_EQ(server.count("init 1"), 2);
    whenModal<linedeck::FrmWizard>(cases[1].close);
    QTest::mouseClick(child<QPushButton>(window, "CmdConfigration"), Qt::LeftButton);
    // A finished showing restarts the lines a third time. The message count and the single Applied
    // log line show the hand-over was not applied again.
    ASSERT_TRUE(waitUntil([&] { return started(3); }));
    EXPECT_EQ(messages.messages.size(), 1) << messages.texts().join("; ").toStdString();
    EXPECT_EQ(testenv::logText().mid(logStart).count("Main Form Script From Another Start Applied"),
              1);
    // The window is deleted at the end of each case, before the next case builds its own.
    delete window;
    window = nullptr;
  }
}

// ---- the programs themselves: a console running with its call server, and
// a second console started with a script -------------------------------------

class LinedeckSecondConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    // The callrunner binary is linked into the test's app folder, next to where the console's
    // files are written.
    ASSERT_TRUE(QFile::link(IVR_APP_DIR "/callrunner", testenv::appFolder() + "/callrunner"));
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert("QT_QPA_PLATFORM", "offscreen");
    environment_.insert("QT_LOGGING_RULES", "qt.qpa.*=false");
    // Removing VEXAIVRS_SOCKET from the inherited environment leaves both processes on the default
    // socket path, the same one TearDown and callServers use.
    environment_.remove("VEXAIVRS_SOCKET");
    first_.setProcessEnvironment(environment_);
    first_.setProcessChannelMode(QProcess::ForwardedChannels);
  }

  void TearDown() override {
    // Ends the first console and whatever is on the default call-server socket, so nothing carries
    // over to the next test.
    testenv::endConsole(first_, remote::remoteDefaultSocketPath());
  }

  // The call servers listening on this test's socket.
  static QList<qint64> callServers() {
    return testenv::callServersOn(remote::remoteDefaultSocketPath());
  }

  static QString writeScript(const QString& name, const QStringList& sections) {
    const QString path = testenv::appFolder() + "/" + name;
    // Sections are joined by blank lines and every "\n" becomes "\r\n": {"a","b"} is written as
    // "a\r\n\r\nb\r\n".
    EXPECT_TRUE(writeFile(path, sections.join("\n\n").replace("\n", "\r\n").toUtf8() + "\r\n"));
    return path;
  }

  void writeLine(quint16 sipPort) {
    // With a free block starting at 40000, the line gets RTP ports 40000 to 40014.
    const quint16 rtpBase = testenv::freeUdpPortBlock(16);
    ASSERT_TRUE(writeFile(testenv::appFolder() + "/Lines.ini",
                          QStringLiteral("[Line1]\nName=SIP Line 1\nSipAddress=127.0.0.1\nSipPort=%1\n"
                                         "RtpPortMin=%2\nRtpPortMax=%3\nRingIntervalMs=4000\n")
                              .arg(sipPort)
                              .arg(rtpBase)
                              .arg(rtpBase + 14)
                              .toUtf8()));
  }

  // Starts the first console and waits until its line waits for calls. The
  // SIP port is free when chosen; should another program take it before the
  // server binds it, the console starts again on another.
  void startFirstConsole() {
    // Each attempt picks a new SIP port and rewrites Lines.ini before starting the console.
    for (int attempt = 0; attempt < 3; ++attempt) {
      sipPort_ = testenv::freeUdpPort();
      writeLine(sipPort_);
      const qsizetype logStart = testenv::logText().size();
      first_.start(IVR_APP_DIR "/linedeck", {});
      ASSERT_TRUE(first_.waitForStarted());
      bool refused = false;
      // The predicate records which log line ended the wait, so refused tells a failed
      // registration from a successful one.
      ASSERT_TRUE(waitUntil([&] {
        const QString log = testenv::logText().mid(logStart);
        refused = log.contains("<<Error>> Register Tapi");
        return refused || log.contains("Registration Token :: ");
      })) << testenv::logText().mid(logStart).toStdString();
      if (!refused) return;
      // The refused console is ended first, so the next attempt starts with no process or server
      // left over.
      TearDown();
    }
    // Reached only after all three attempts were refused.
    FAIL() << "the line could not take a SIP port";
  }

  QProcessEnvironment environment_;
  QProcess first_;
  quint16 sipPort_ = 0;
};

TEST_F(LinedeckSecondConsole, HandsItsScriptToTheRunningConsoleWhoseLineThenRunsIt) {
  const QString first = writeScript(
      "First.qvs", {"[Connected]\nType=1\nNextModule=[A1]",
                    "[A1]\nType=3\nReplayCount=1\nNextModule=[End Call]\nisTextMsg=True\nTextToPlay=A",
                    "[End Call]\nType=0\nisTextMsg=True\nTextToPlay=Bye"});
  const QString second = writeScript(
      "Second.qvs", {"[Connected]\nType=1\nNextModule=[B1]",
                     "[B1]\nType=3\nReplayCount=1\nNextModule=[End Call]\nisTextMsg=True\nTextToPlay=B",
                     "[End Call]\nType=0\nisTextMsg=True\nTextToPlay=Bye"});
  writeStore(1, 0, 100, 0, {{"SIP Line 1", first}});
  startFirstConsole();
  // An ASSERT failure inside startFirstConsole returns only from that helper, so the test checks
  // for it and stops here.
  if (HasFatalFailure()) return;
  QFile settings(settingsFile());
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  // Kept to show later that the second start did not touch the settings.
  const QByteArray settingsBefore = settings.readAll();
  settings.close();

  QProcess later;
  later.setProcessEnvironment(environment_);
  later.setProcessChannelMode(QProcess::ForwardedChannels);
  later.start(IVR_APP_DIR "/linedeck", {second});
  // The later process must exit on its own within 20 s, with code 0, instead of staying up as a
  // second console.
  ASSERT_TRUE(later.waitForFinished(20000));
  EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(later.exitCode(), 0);

  ASSERT_TRUE(waitUntil([&] {
    return testenv::logText().contains("Processing Script :: " + second + "\r\n");
  })) << testenv::logText().toStdString();
  // A second registration token shows the line registered again after restarting on Second.qvs.
  ASSERT_TRUE(waitUntil([&] { return testenv::logText().count("Registration Token :: ") >= 2; }));

  CallerScenario caller("5551234", {}, CallerScenario::Ending::ServerHangsUp);
  caller.start(sipPort_);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  QList<QStringList> rows;
  auto readRows = [&] {
    rows.clear();
    // The database is opened read-only with a busy timeout because the running console may be
    // writing to it. The handle is cleared before removeDatabase so the named connection is no
    // longer in use when it is removed.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "second-console-log");
    db.setDatabaseName(testenv::appFolder() + "/CallLog.db");
    db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000");
    if (db.open()) {
      QSqlQuery query("SELECT FlowPath, ScriptName, CallerId FROM CallLog", db);
      while (query.next())
        rows << QStringList{query.value(0).toString(), query.value(1).toString(),
                            query.value(2).toString()};
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("second-console-log");
    return !rows.isEmpty();
  };
  ASSERT_TRUE(waitUntil(readRows));
  // Rows are written in the order they come: a second row of this call
  // would stand before the row of a later one.
  CallerScenario laterCaller("5559876", {}, CallerScenario::Ending::CallerHangsUp);
  laterCaller.start(sipPort_);
  ASSERT_TRUE(laterCaller.waitForSuccess()) << laterCaller.report().toStdString();
  ASSERT_TRUE(waitUntil([&] { return readRows() && rows.last()[2] == "5559876"; }));
  rows.removeLast();
  ASSERT_EQ(rows.size(), 1);
  // B1 in the flow path shows that the call ran Second.qvs, the script handed over.
  EXPECT_EQ(rows[0][0].toStdString(), "[Connected]  [B1]  [End Call]");
  EXPECT_EQ(rows[0][1], second);

  // One console, one server, one settings file, left as it was until the
  // running console saves it.
  const QString log = testenv::logText();
  // Each count of 1 means only the first console started a call server and took the hand-over.
  EXPECT_EQ(log.count("Main Before Execute Callrunner\r\n"), 1);
  EXPECT_EQ(log.count("Call Server Started\r\n"), 1);
  EXPECT_EQ(log.count("Main Form Command Line From Another Start : " + second + "\r\n"), 1);
  EXPECT_EQ(callServers().size(), 1);
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  EXPECT_EQ(settings.readAll(), settingsBefore);
  // The config folder holds only the running console's settings file; the later start wrote none
  // of its own.
  QStringList configFiles;
  for (QDirIterator it(testenv::configFolder(), QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    configFiles << QDir(testenv::configFolder()).relativeFilePath(it.next());
  EXPECT_EQ(configFiles, QStringList{"VexaIVRS/VexaIVRS.ini"});
  // The running console is still up after the hand-over and both calls.
  EXPECT_EQ(first_.state(), QProcess::Running);
}

}  // namespace
