// Real calls through the modules that reach outside the call: a query on an
// SQLite file, a condition, a program started, a transfer and an e-mail;
// each call's flow path shows the link the module followed.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "CallServerFixture.h"
#include "CallerScenario.h"
#include "platform/mail/tests/FakeSendmail.h"
#include "platform/mail/tests/SmtpSink.h"
#include "tests/support/TestEnvironment.h"

// gtest looks this overload up for QString values, so a failed comparison of flow paths prints
// them as readable text.
void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

using Ending = CallerScenario::Ending;

// Appended to every script built here, so a module under test may link to [Yes], [No], [Broken] or
// [End Call]. Each outcome passes straight on to [End Call], so the flow path shows which link was
// taken.
const QString kOutcomes =
    "[Yes]\nType=3\nNextModule=[End Call]\n\n"
    "[No]\nType=3\nNextModule=[End Call]\n\n"
    "[Broken]\nType=3\nNextModule=[End Call]\n\n"
    "[End Call]\nType=0";

// An account number of four keys, then the module under test.
QString accountThen(const QString& module) {
  // MinLength and MaxLength are both 4, so the module is reached after exactly four keys. Too few
  // keys time out into [End Call] and never reach it. For example, "1234" shows in the flow path
  // as "[Account] : 1234".
  return "[Connected]\nType=1\nNextModule=[Account]\n\n"
         "[Account]\nType=5\nMinLength=4\nMaxLength=4\nTimeOut=20\nOnSuccess=" +
         module + "\nOnTimeOut=[End Call]";
}

// Caller steps for the digits, one key each. For example, "12" gives {"pause:300", "key:1",
// "key:2"}.
QStringList keysOf(const QString& digits) {
  QStringList steps{"pause:300"};
  for (const QChar digit : digits) steps << QStringLiteral("key:") + digit;
  return steps;
}

class E2eModule : public CallServerFixture {
 protected:
  // Runs one call that enters `digits` and ends when the server hangs up;
  // returns the call's flow path.
  QString callAndFlowPath(const QStringList& sections, const QString& digits,
                          const QStringList& extraSteps = {}) {
    // kOutcomes is added last, so the sections passed in need not define the outcome modules.
    const QString script = writeScript("Modules.qvs", sections + QStringList{kOutcomes});
    startServer(1);
    startLine(0, script);
    CallerScenario caller("5550100", keysOf(digits) + extraSteps, Ending::ServerHangsUp);
    caller.start(lines_[0].sipPort);
    EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
    // Returns a marker instead of indexing an empty list, so the caller's EXPECT_EQ fails and
    // shows why.
    if (!waitForRows(1)) return "(no call-log row)";
    // Column 2 of a call-log row is the flow path.
    return callLogRows().first()[2];
  }

  // QSettings writes the file when it goes out of scope at return. The tests call this before the
  // server starts.
  void writeMailSettings(const QString& relay, const QString& sendmail) {
    QSettings ini(QDir(appFolder_).filePath("Mail.ini"), QSettings::IniFormat);
    ini.setValue("Smtp/Relay", relay);
    ini.setValue("Sendmail/Program", sendmail);
  }
};

// ---- Query and condition: a real SQLite file -------------------------------

struct RouteCase {
  // Becomes the suffix of the instantiated test's name.
  const char* name;
  const char* module;  // the section of [Check], links to [Yes], [No], [Broken]
  // The four keys the caller enters, as the account module requires.
  const char* digits;
  const char* flowTail;  // the flow path after the account entry
};

class E2eRoute : public E2eModule, public testing::WithParamInterface<RouteCase> {
 protected:
  // Builds Accounts.db with two rows, '1234' owned by Ada and '12345' owned by Bea. The Like case
  // therefore matches only '12345': '1234%' with Owner = 'Bea'.
  void SetUp() override {
    E2eModule::SetUp();
    const QString path = QDir(appFolder_).filePath("Accounts.db");
    {
      // A named connection leaves Qt's default connection untouched.
      auto db = QSqlDatabase::addDatabase("QSQLITE", "e2e-accounts");
      db.setDatabaseName(path);
      ASSERT_TRUE(db.open());
      QSqlQuery query(db);
      ASSERT_TRUE(query.exec("CREATE TABLE Accounts (Id TEXT, Owner TEXT)"));
      ASSERT_TRUE(query.exec("INSERT INTO Accounts VALUES ('1234', 'Ada')"));
      ASSERT_TRUE(query.exec("INSERT INTO Accounts VALUES ('12345', 'Bea')"));
    }
    // The block above has destroyed db and query by now, so the connection is no longer in use
    // when it is removed.
    QSqlDatabase::removeDatabase("e2e-accounts");
  }
};

TEST_P(E2eRoute, FollowsTheLinkOfTheOutcome) {
  const RouteCase& c = GetParam();
  // %1 in the case's section becomes the database path, so ConnectionString names the file made in
  // SetUp.
  const QString module = QString(c.module).replace("%1", QDir(appFolder_).filePath("Accounts.db"));
  const QString flow = callAndFlowPath({accountThen("[Check]"), module}, c.digits);
  // Flow entries are separated by two spaces. For "1234" and the tail "[Check]  [Yes]  [End
  // Call]", the expected path is "[Connected]  [Account] : 1234  [Check]  [Yes]  [End Call]".
  EXPECT_EQ(flow, QStringLiteral("[Connected]  [Account] : %1  ").arg(c.digits) + c.flowTail);
}

// A condition has only OnSuccess and OnFail, so an unevaluable one lands on [No]. Digits compare
// as a number: 1234 > 5000 is false. Quoted digits compare as text, so '0042' keeps its zeros.
INSTANTIATE_TEST_SUITE_P(
    QueryAndCondition, E2eRoute,
    testing::Values(
        RouteCase{
            "QueryFindsTheCallersAccount",
            "[Check]\nType=8\nConnectionString=%1\nOnSuccess=[Yes]\nOnNoRecord=[No]\n"
            "OnFail=[Broken]\nQueryString=Select Owner From Accounts Where Id = '@VAR[Account]'",
            "1234", "[Check]  [Yes]  [End Call]"},
        RouteCase{
            "QueryWithoutARecord",
            "[Check]\nType=8\nConnectionString=%1\nOnSuccess=[Yes]\nOnNoRecord=[No]\n"
            "OnFail=[Broken]\nQueryString=Select Owner From Accounts Where Id = '@VAR[Account]'",
            "9999", "[Check]  [No]  [End Call]"},
        RouteCase{"QueryOnTheDigitsAsAPrefix",
                  "[Check]\nType=8\nConnectionString=%1\nOnSuccess=[Yes]\nOnNoRecord=[No]\n"
                  "OnFail=[Broken]\nQueryString=Select Owner From Accounts Where Id Like "
                  "'@VAR[Account]%' And Owner = 'Bea'",
                  "1234", "[Check]  [Yes]  [End Call]"},
        RouteCase{"QueryTheDatabaseRefuses",
                  "[Check]\nType=8\nConnectionString=%1\nOnSuccess=[Yes]\nOnNoRecord=[No]\n"
                  "OnFail=[Broken]\nQueryString=Select Owner From NoSuchTable",
                  "1234", "[Check]  [Broken]  [End Call]"},
        RouteCase{"ConditionTrue", "[Check]\nType=13\nCondition=1=1\nOnSuccess=[Yes]\nOnFail=[No]",
                  "1234", "[Check]  [Yes]  [End Call]"},
        RouteCase{
            "ConditionFalse",
            "[Check]\nType=13\nCondition=@VAR[Account] = '1111'\nOnSuccess=[Yes]\nOnFail=[No]",
            "1234", "[Check]  [No]  [End Call]"},
        RouteCase{
            "ConditionOnTheCallersDigits",
            "[Check]\nType=13\nCondition=@VAR[Account] = 4321\nOnSuccess=[Yes]\nOnFail=[No]",
            "4321", "[Check]  [Yes]  [End Call]"},
        RouteCase{
            "ConditionComparesDigitsAsANumber",
            "[Check]\nType=13\nCondition=@VAR[Account] > 5000\nOnSuccess=[Yes]\nOnFail=[No]",
            "1234", "[Check]  [No]  [End Call]"},
        RouteCase{"ConditionOnQuotedDigitsComparesText",
                  "[Check]\nType=13\nCondition='@VAR[Account]' = '0042'\nOnSuccess=[Yes]\n"
                  "OnFail=[No]",
                  "0042", "[Check]  [Yes]  [End Call]"},
        RouteCase{"ConditionTheEngineCannotEvaluate",
                  "[Check]\nType=13\nCondition=nonsense(\nOnSuccess=[Yes]\nOnFail=[No]", "1234",
                  "[Check]  [No]  [End Call]"}),
    [](const testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

// ---- Run program -----------------------------------------------------------

TEST_F(E2eModule, RunProgramStartsTheProgramWithTheCallersDigits) {
  // The script writes its second argument into the file named by its first. The owner-execute bit
  // lets it be started as a program.
  const QString program = QDir(appFolder_).filePath("touch.sh");
  QFile file(program);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\nprintf '%s\\n' \"$2\" > \"$1\"\n");
  file.close();
  file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  // @APPPATH[] and @VAR[Account] are expanded before the program starts. The flow path at 292
  // shows the expanded command.
  const QString flow = callAndFlowPath(
      {accountThen("[Run]"),
       "[Run]\nType=11\nFileName=@APPPATH[]/touch.sh\nCommandLine=@APPPATH[]/ran.txt "
       "@VAR[Account]\nRunMode=0\nOnSuccess=[Yes]\nOnFail=[No]"},
      "2468");
  EXPECT_EQ(flow, QStringLiteral("[Connected]  [Account] : 2468  [Run] : Run : %1 %2 2468  [Yes]  "
                                 "[End Call]")
                      .arg(program, QDir(appFolder_).filePath("ran.txt")));
  const QString ran = QDir(appFolder_).filePath("ran.txt");
  // An empty result means the program has not written the file yet.
  const auto written = [&ran] {
    QFile file(ran);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  // The file may appear only after the call has ended, so this polls for up to 10 s.
  EXPECT_TRUE(QTest::qWaitFor([&] { return written() == "2468\n"; }, 10000)) << written().data();
}

// ---- Transfer --------------------------------------------------------------

// Names are found as a shell finds them: a bare name on PATH, a file that
// is not a program opened by the desktop's default program; what cannot
// start follows OnFail and says why.
TEST_F(E2eModule, RunProgramFindsProgramsOnThePathAndOpensDocuments) {
  // Executables go in a scratch bin folder, which is put first on PATH at 320.
  const QString bin = QDir(testenv::scratchFolder()).filePath("bin");
  QDir().mkpath(bin);
  const auto writeProgram = [&bin](const QString& name, const QByteArray& body) {
    QFile file(QDir(bin).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  };
  // The test looks for args.txt in the app folder, so this program must run with that folder as
  // its working directory.
  writeProgram("recordargs", "printf '%s\\n' \"$@\" > args.txt\n");
  // An xdg-open earlier on PATH records what it was asked to open into opened.txt.
  writeProgram("xdg-open", "printf '%s\\n' \"$@\" > opened.txt\n");
  qputenv("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));
  // An empty file without execute permission, so it is handled as a document to open, not a
  // program.
  QFile notes(QDir(appFolder_).filePath("Notes.txt"));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.close();

  // Each success leads to the next step: Program, then Document, then Missing. Missing fails and
  // takes OnFail to [No].
  const QString flow = callAndFlowPath(
      {accountThen("[Program]"),
       "[Program]\nType=11\nFileName=recordargs\nCommandLine=one two\nOnSuccess=[Document]\n"
       "OnFail=[Broken]",
       "[Document]\nType=11\nFileName=Notes.txt\nCommandLine=\nOnSuccess=[Missing]\n"
       "OnFail=[Broken]",
       "[Missing]\nType=11\nFileName=no-such-program\nCommandLine=\nOnSuccess=[Yes]\n"
       "OnFail=[No]"},
      "1234");
  // An empty CommandLine leaves a trailing space after the file name. That space plus the
  // two-space separator gives three spaces.
  EXPECT_EQ(flow,
            "[Connected]  [Account] : 1234  [Program] : Run : recordargs one two  [Document] : Run "
            ": Notes.txt   [Missing] : Run : no-such-program   [No]  [End Call]");
  const auto contents = [this](const char* name) {
    QFile file(QDir(appFolder_).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return contents("args.txt") == "one\ntwo\n"; }, 10000));
  // opened.txt should hold the document's path exactly as the test created it.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return contents("opened.txt") == notes.fileName().toUtf8() + "\n"; }, 10000))
      << contents("opened.txt").data();
  // The reason for the failure is logged with the program's name in quotes.
  EXPECT_TRUE(logLines().contains(
      "Run Application :: Could not start :: \"no-such-program\" was not found"));
}

// DefaultExt takes the entered digits. The caller's "transfer:2010" step expects to be transferred
// to that extension.
TEST_F(E2eModule, TransferSendsTheCallerToTheExtensionEntered) {
  const QString flow =
      callAndFlowPath({accountThen("[Transfer]"), "[Transfer]\nType=6\nDefaultExt=@VAR[Account]"},
                      "2010", {"transfer:2010"});
  // The flow ends with "End Call " rather than "[End Call]", because the transfer ends the call
  // without running the script's end module.
  EXPECT_EQ(flow, "[Connected]  [Account] : 2010  [Transfer] : Extension :2010   End Call ");
  // The log keeps the unexpanded "@VAR[Account]" text of the extension, then shows the null module
  // and the disconnect.
  EXPECT_TRUE(containsInOrder(logLines(), {"Transfer Call :: Extension : @VAR[Account]",
                                           "Process Module :: Null ", "Disconnect Call "}));
}

// ---- E-mail ----------------------------------------------------------------

const QString kMail =
    "[Mail]\nType=9\nSendTo=office@example.com\nMailFrom=ivr@example.com\n"
    "Subject=Account @VAR[Account] Called\nMessage=Please Call Back\nAttachment=\n"
    "OnSuccess=[Yes]\nOnFail=[No]";

// The sink accepts SMTP and keeps each message parsed, so its recipients and headers can be
// checked.
TEST_F(E2eModule, EmailThroughTheRelayFollowsOnSuccess) {
  SmtpSink sink;
  ASSERT_TRUE(sink.isRunning());
  FakeSendmail sendmail;
  writeMailSettings(sink.address(), sendmail.program());
  const QString flow = callAndFlowPath({accountThen("[Mail]"), kMail}, "1357");
  EXPECT_EQ(flow, "[Connected]  [Account] : 1357  [Mail]  [Yes]  [End Call]");
  ASSERT_EQ(sink.messageCount(), 1);
  const QJsonObject message = sink.parsed(1);
  EXPECT_EQ(message["rcpt_tos"].toArray().first().toString(), "office@example.com");
  // Mail fields keep the author's letter case.
  EXPECT_EQ(message["headers"].toObject()["subject"].toString(), "Account 1357 Called");
  // The relay accepted the message, so the sendmail fallback never ran.
  EXPECT_FALSE(sendmail.wasRun());
  EXPECT_TRUE(containsInOrder(
      logLines(), {"Sending Email with SMTP", "Email has been Send with SMTP", "Send Email"}));
}

// freeTcpPort gives a port with no listener, so the SMTP attempt fails. Sendmail then exits 1, so
// every way of sending fails and OnFail is taken.
TEST_F(E2eModule, EmailWithNoWayOutFollowsOnFail) {
  FakeSendmail sendmail(/*exitCode*/ 1);
  writeMailSettings(QStringLiteral("127.0.0.1:%1").arg(testenv::freeTcpPort()), sendmail.program());
  const QString flow = callAndFlowPath({accountThen("[Mail]"), kMail}, "1357");
  EXPECT_EQ(flow, "[Connected]  [Account] : 1357  [Mail]  [No]  [End Call]");
  EXPECT_TRUE(sendmail.wasRun());
  QStringList prefixes;
  // Only the text before the first " :: " is compared, because the error details after it vary.
  for (const QString& line : logLines()) prefixes << line.section(" :: ", 0, 0);
  EXPECT_TRUE(containsInOrder(
      prefixes, {"Sending Email with SMTP", "Send Mail CDO <<Error>>", "Sending Email with Outlook",
                 "Send Mail <<Error>>", "Unable to send mail"}));
}

// The caller hangs up while the mail server has not answered: the mail goes
// on, its outcome is followed, and the call's one row comes after it with
// the whole flow path.
TEST_F(E2eModule, HangingUpWhileTheMailIsOnTheWayStillFollowsItsOutcome) {
  // Accepts connections but never replies, so the SMTP step waits until the test closes the
  // connection.
  QTcpServer silentServer;
  ASSERT_TRUE(silentServer.listen(QHostAddress::LocalHost));
  FakeSendmail sendmail(/*exitCode*/ 1);
  writeMailSettings(QStringLiteral("127.0.0.1:%1").arg(silentServer.serverPort()),
                    sendmail.program());
  const QString script =
      writeScript("Mail.qvs", {"[Connected]\nType=1\nNextModule=[Mail]", kMail, kOutcomes});
  startServer(1);
  startLine(0, script);

  CallerScenario caller("1001", {"pause:800"}, Ending::CallerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  // The mail step has connected to the silent server, so it is now blocked on it.
  ASSERT_TRUE(silentServer.hasPendingConnections() || silentServer.waitForNewConnection(10000));
  QTest::qWait(300);
  // The row is written only after the blocked step finishes, even though the caller has already
  // hung up.
  EXPECT_TRUE(callLogRows().isEmpty());  // the step still waits for the mail
  // Closing the connection fails SMTP. The sendmail fallback then exits 1, so [No] is followed.
  silentServer.nextPendingConnection()->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sendmail.wasRun(); }, 20000));
  ASSERT_TRUE(waitForRows(1));
  EXPECT_EQ(callLogRows()[0][2], "[Connected]  [Mail]  [No]  [End Call]");
  // After the late outcome, the line returns to waiting for the next call.
  EXPECT_TRUE(waitForStatus(0, "Waiting for Call .... "));
}

// ---- A caller who hangs up does not stop what needs no caller -------------

struct HangUpCase {
  const char* name;
  // Split on spaces into caller steps after %1 becomes the audio file's path.
  const char* steps;  // the caller's steps, then the caller hangs up
};

class E2eHangUp : public E2eModule, public testing::WithParamInterface<HangUpCase> {};

// A voice-mail script: record, thank the caller, mail the recording.
TEST_P(E2eHangUp, TheMessageIsMailedWithItsRecording) {
  SmtpSink sink;
  ASSERT_TRUE(sink.isRunning());
  FakeSendmail sendmail;
  writeMailSettings(sink.address(), sendmail.program());
  const QString audio = QDir(appFolder_).filePath("message.ulaw");
  QFile raw(audio);
  ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
  // 8000 bytes, which is one second of µ-law audio at 8000 samples per second.
  raw.write(QByteArray(8000, char(0x20)));
  raw.close();
  const QString script = writeScript(
      "VoiceMail.qvs",
      {"[Connected]\nType=1\nNextModule=[Message]",
       "[Message]\nType=7\nRecordLen=8\nPlayBeep=False\nStopOnDigit=True\nOnFinish=[Thanks]",
       "[Thanks]\nType=3\nNextModule=[Mail]\nisTextMsg=True\nTextToPlay=Thank you for your "
       "message. We will call you back as soon as we can. Goodbye, and have a nice day.",
       "[Mail]\nType=9\nSendTo=office@example.com\nMailFrom=ivr@example.com\n"
       "Subject=Voice mail\nMessage=A new message\nAttachment=@REC[Message]\n"
       "OnSuccess=[Yes]\nOnFail=[No]",
       kOutcomes});
  startServer(1);
  startLine(0, script);
  // DuringTheThanks stops the recording with key 1 (StopOnDigit=True) and hangs up during the
  // thanks. DuringTheRecording hangs up within the 8-second recording.
  CallerScenario caller("5550100",
                        QString::fromUtf8(GetParam().steps).arg(audio).split(u' '),
                        Ending::CallerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return sink.messageCount() == 1; }, 10000));
  const QJsonArray attachments = sink.parsed(1)["attachments"].toArray();
  ASSERT_EQ(attachments.size(), 1);
  EXPECT_TRUE(attachments[0].toObject()["filename"].toString().endsWith(".wav"));
  const QList<QStringList> rows = rowsBeforeALaterCall(0, "5550199");
  ASSERT_EQ(rows.size(), 1);
  // Column 3 holds the text recorded after "Message Recorded : ". It is empty for a call that
  // recorded nothing (see 500).
  EXPECT_TRUE(rows[0][2].startsWith("[Connected] : Message Recorded : " + rows[0][3]));
  EXPECT_TRUE(rows[0][2].endsWith("[Message]  [Thanks]  [Mail]  [Yes]  [End Call]"))
      << rows[0][2].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Voicemail, E2eHangUp,
    testing::Values(
        HangUpCase{"DuringTheThanks", "pause:300 audio:%1 pause:1200 key:1 pause:1000"},
        HangUpCase{"DuringTheRecording", "pause:300 audio:%1 pause:1500"}),
    [](const testing::TestParamInfo<HangUpCase>& info) { return info.param.name; });

// A recording belongs to the call that made it: the next caller's @REC[...]
// finds nothing.
TEST_F(E2eModule, ARecordingIsNotHandedToTheNextCall) {
  // Key 1 records for one second and goes on to [Check]. Key 2 goes to [Check] directly. [Check]
  // takes [Yes] only when @REC[Message] is empty.
  const QString script = writeScript(
      "Record.qvs",
      {"[Connected]\nType=1\nNextModule=[Menu]",
       "[Menu]\nType=4\nTimeOut=20\nOnTimeOut=[End Call]\nOnDigit1=[Message]\n"
       "OnDigit2=[Check]",
       "[Message]\nType=7\nRecordLen=1\nPlayBeep=False\nStopOnDigit=False\nOnFinish=[Check]",
       "[Check]\nType=13\nCondition='@REC[Message]' = ''\nOnSuccess=[Yes]\nOnFail=[No]",
       kOutcomes});
  startServer(1);
  startLine(0, script);
  // Each caller's number is its key: the first call records, the second does not.
  for (const QString& key : {"1", "2"}) {
    CallerScenario caller(key, {"pause:300", "key:" + key}, Ending::ServerHangsUp);
    caller.start(lines_[0].sipPort);
    ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  }
  ASSERT_TRUE(waitForRows(2));
  const QList<QStringList> rows = callLogRows();
  // The first call made a recording, so its condition is false and it ends in [No].
  EXPECT_TRUE(rows[0][2].endsWith("[Message]  [Check]  [No]  [End Call]")) << rows[0][2].toStdString();
  // The second call finds no recording left from the first and takes [Yes].
  EXPECT_EQ(rows[1][2], "[Connected]  [Menu] : Selected : 2  [Check]  [Yes]  [End Call]");
  EXPECT_EQ(rows[1][3], "");
}

}  // namespace
