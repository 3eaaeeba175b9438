// Hostile scripts, callers and peers against a running call server: what
// one line or one caller sends must never stall, crash or forge anything
// for the others.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include "CallServerFixture.h"
#include "CallerScenario.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Ending = CallerScenario::Ending;

const QString kStart = "[Connected]\nType=1\nNextModule=%1";
const QString kEnd = "[End Call]\nType=0\nisTextMsg=True\nTextToPlay=";

class E2eHostileInput : public CallServerFixture {};

// Line 1's script links a hundred and fifty thousand files that do not
// exist, which takes seconds to find out. Meanwhile line 2 starts and answers a call; line 1's
// first call then runs once its scripts are there, opening a linked script.
TEST_F(E2eHostileInput, ALineLoadingItsScriptsHoldsOnlyItself) {
  writeScript("Second.qvs", {kStart.arg("[End Call]"), kEnd});
  QString links = "[LinkScript]\nType=98\nAddScript=Second.qvs";
  for (int i = 0; i < 150000; ++i) links += QStringLiteral("\nAddScript=missing/m%1.qvs").arg(i);
  links += "\nAddScript=missing/last-of-the-links.qvs";
  const QString hostile = writeScript(
      "Hostile.qvs", {kStart.arg("[Open]"), "[Open]\nType=12\nScriptName=second.QVS", kEnd, links});
  const QString plain = writeScript("Plain.qvs", {kStart.arg("[End Call]"), kEnd});
  startServer(2);
  startLine(0, hostile);
  startLine(1, plain);

  CallerScenario second("222", {}, Ending::ServerHangsUp);
  second.start(lines_[1].sipPort);
  ASSERT_TRUE(second.waitForSuccess()) << second.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  const auto loadEnded = [this] { return logLines().filter("last-of-the-links").size() > 0; };
  EXPECT_FALSE(loadEnded()) << "line 2's call waited for line 1's scripts";

  CallerScenario first("111", {}, Ending::ServerHangsUp);
  first.start(lines_[0].sipPort);
  ASSERT_TRUE(first.waitForSuccess(90000)) << first.report().toStdString();
  ASSERT_TRUE(waitForRows(2));
  EXPECT_TRUE(loadEnded());
  const auto rows = callLogRows();
  EXPECT_EQ(rows[0][0], "222");
  EXPECT_EQ(rows[1][0], "111");
  EXPECT_EQ(rows[1][2], "[Connected]  [Open] : Script :second.QVS  [Connected]  [End Call]")
      << logLines().mid(0, 30).join("\n").toStdString();
}

// The From user part is the caller's to choose, escapes included.
TEST_F(E2eHostileInput, ACallerIdKeepsNoControlCharactersAndForgesNoLogLine) {
  const QString script = writeScript("Plain.qvs", {kStart.arg("[End Call]"), kEnd});
  startServer(1);
  startLine(0, script);
  CallerScenario caller("ca%00ller%0d%0aFORGED%0a%09x", {}, Ending::ServerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  EXPECT_EQ(callLogRows()[0][0], "callerFORGEDx");
  const QStringList log = logLines();
  EXPECT_TRUE(log.contains("Incoming call :: Caller Id : callerFORGEDx"))
      << log.join("\n").toStdString();
  EXPECT_TRUE(log.filter(QRegularExpression("^FORGED")).isEmpty());
  // The server's own two-line entries keep their line breaks.
  EXPECT_TRUE(containsInOrder(log, {QString(33, '-'), "Tapi Event :: State : Connected "}));
}

// Values with blanks, quotes or a leading "-" reach the program as the one
// argument their placeholder stood for.
TEST_F(E2eHostileInput, RunProgramGivesEachInsertedValueAsOneArgument) {
  const QString program = QDir(appFolder_).filePath("args.sh");
  QFile file(program);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\nout=$1; shift; printf '%s\\n' \"$#\" \"$@\" > \"$out\"\n");
  file.close();
  file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  const QString script = writeScript(
      "Run.qvs", {kStart.arg("[Run]"),
                  "[Run]\nType=11\nFileName=@APPPATH[]/args.sh\nCommandLine=@APPPATH[]/args.txt "
                  "@CUR[105] \"two words\" @DT[2026-12-13, dd mm yyyy] -x\nRunMode=0\n"
                  "OnSuccess=[End Call]\nOnFail=[End Call]",
                  kEnd});
  startServer(1);
  startLine(0, script);
  CallerScenario caller("333", {}, Ending::ServerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  const QString out = QDir(appFolder_).filePath("args.txt");
  const auto written = [&out] {
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return !written().isEmpty(); }, 10000));
  // Letter case is the expander's business; the argument count is at stake.
  EXPECT_EQ(written().toLower().toStdString(), "4\none hundred five\ntwo words\n13 12 2026\n-x\n");
}

// The log holds the digits callers enter; the call log and recordings hold
// who called and what they said.
TEST_F(E2eHostileInput, FilesAndFoldersTheServerCreatesArePrivateToItsUser) {
  const QString script = writeScript(
      "Record.qvs", {kStart.arg("[Message]"),
                     "[Message]\nType=7\nRecordLen=1\nPlayBeep=False\nStopOnDigit=False\n"
                     "OnFinish=[End Call]",
                     kEnd});
  QDir(appFolder_ + "/Log").removeRecursively();
  startServer(1);
  startLine(0, script);
  CallerScenario caller("444", {}, Ending::ServerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));

  const QFileDevice::Permissions file = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  const QFileDevice::Permissions folder = file | QFileDevice::ExeOwner;
  QStringList paths = {"Log", "RecFiles", "CallLog.db"};
  for (const QString& name : QDir(appFolder_ + "/Log").entryList(QDir::Files))
    paths << "Log/" + name;
  for (const QString& name : QDir(appFolder_ + "/RecFiles").entryList(QDir::Files))
    paths << "RecFiles/" + name;
  ASSERT_GE(paths.size(), 5) << paths.join(", ").toStdString();
  for (const QString& path : paths) {
    const QFileInfo info(QDir(appFolder_).filePath(path));
    // Only the owner's bits: the user's own ones and the owner ones coincide here.
    const auto others = info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                               QFileDevice::ExeUser | folder);
    EXPECT_EQ(others, QFileDevice::Permissions()) << path.toStdString();
    EXPECT_EQ(info.permissions() & folder, info.isDir() ? folder : file) << path.toStdString();
  }
}

// A line registered at a PBX (sipp as the registrar, with digest
// credentials) tells the operator in the hourly log how registering went.
struct RegistrationCase {
  const char* label;
  const char* password;
  const char* logged;
};

class E2eRegistration : public CallServerFixture,
                        public testing::WithParamInterface<RegistrationCase> {};

TEST_P(E2eRegistration, OutcomesReachTheHourlyLogWithoutThePassword) {
  const RegistrationCase& c = GetParam();
  QProcess registrar;
  registrar.setProcessChannelMode(QProcess::MergedChannels);
  const quint16 registrarPort = testenv::freeUdpPort();
  registrar.start("timeout", {"30", "sipp", "-sf",
                              QStringLiteral(IVR_SOURCE_DIR
                                             "/platform/telephony/tests/scenarios/registrar.xml"),
                              "-i", "127.0.0.1", "-p", QString::number(registrarPort), "-mp",
                              QString::number(testenv::freeUdpPortBlock(4)), "-cp",
                              QString::number(testenv::freeUdpPort()), "-m", "1", "-nostdin"});
  ASSERT_TRUE(registrar.waitForStarted());
  const auto stopRegistrar = qScopeGuard([&] { testenv::stopTimedProcess(registrar); });
  extraLineKeys_ = {QStringLiteral("Registrar=sip:127.0.0.1:%1").arg(registrarPort), "User=alice",
                    QStringLiteral("Password=%1").arg(c.password)};
  const QString script = writeScript("Plain.qvs", {kStart.arg("[End Call]"), kEnd});
  startServer(1);
  startLine(0, script);
  const QString expected = QStringLiteral("%1").arg(c.logged);
  EXPECT_TRUE(QTest::qWaitFor([&] { return logLines().contains(expected); }, 15000))
      << logLines().join("\n").toStdString();
  const QString everything = logLines().join("\n");
  EXPECT_FALSE(everything.contains(c.password));
  EXPECT_FALSE(everything.contains("FAILED to validate"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, E2eRegistration,
    testing::Values(RegistrationCase{"right_password", "secret",
                                     "Registration :: SIP Line 1 :: Registered : 200 OK"},
                    RegistrationCase{
                        "wrong_password", "Wr0ngPassw0rd",
                        "<<Error>> Registration :: SIP Line 1 :: Failed : 403 Forbidden"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
