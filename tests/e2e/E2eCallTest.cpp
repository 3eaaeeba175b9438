// Real calls from sipp through a running call server: the road of one call,
// a time-out, a call answered on its second ring, a caller hanging up
// mid-menu, a caller holding the call, the default script, and two lines in
// calls at once.
#include <QDateTime>
#include <algorithm>
#include <QRegularExpression>
#include <QTest>
#include <QUdpSocket>

#include "CallServerFixture.h"
#include "CallerScenario.h"
#include "platform/telephony/tests/SippProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Ending = CallerScenario::Ending;

// The first module of every script; %1 names the module it leads to.
const QString kStart = "[Connected]\nType=1\nNextModule=%1";
// The closing module that every flow path below ends with.
const QString kEnd = "[End Call]\nType=0\nisTextMsg=True\nTextToPlay=Goodbye";

// Builds a menu module. The timeout is given in seconds and logged in milliseconds (TimeOut=10
// gives "[Menu] :: Timeout 10000"); links are OnDigit lines inserted as given, leaving a blank
// line when empty. An unanswered menu goes to [End Call].
QString menu(const QString& name, int timeout, const QString& links) {
  return QStringLiteral(
             "%1\nType=4\nTimeOut=%2\nOnTimeOut=[End Call]\n%3\nisTextMsg=True\n"
             "TextToPlay=Make your choice")
      .arg(name)
      .arg(timeout)
      .arg(links);
}

// Each test gets the fixture's own server, socket and folder.
class E2eCall : public CallServerFixture {};

TEST_F(E2eCall, PlayMenuAndNumberInputGiveTheFlowPathRowStatusAndLog) {
  // Welcome plays once, key 2 in the menu leads to a four-digit account entry, and both its
  // success and its time-out end the call.
  const QString script = writeScript(
      "Road.qvs",
      {kStart.arg("[Welcome]"),
       "[Welcome]\nType=3\nReplayCount=1\nNextModule=[Menu]\nisTextMsg=True\nTextToPlay=Welcome",
       menu("[Menu]", 10, "OnDigit2=[Account]"),
       "[Account]\nType=5\nMinLength=4\nMaxLength=4\nTimeOut=10\nOnSuccess=[End Call]\n"
       "OnTimeOut=[End Call]\nisTextMsg=True\nTextToPlay=Your account number",
       kEnd});
  startServer(1);
  startLine(0, script);
  const QDateTime before = QDateTime::currentDateTime();
  // The caller waits 1.5 s for the welcome and the menu prompt, presses 2, then 1234; the server's
  // hangup follows the last key, so no pause is put after it.
  CallerScenario caller("0555123",
                        {"pause:1500", "key:2", "pause:300", "key:1", "key:2", "key:3", "key:4"},
                        Ending::ServerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  // The row is written after the call has ended, so it is waited for rather than read at once.
  ASSERT_TRUE(waitForRows(1));

  const QStringList row = callLogRows().first();
  // The leading 0 of 0555123 is absent from the row, just as in the log's caller id below.
  EXPECT_EQ(row[0], "555123");
  // CallTime holds a two-digit day and month, a four-digit year, hours and minutes, then AM or PM.
  EXPECT_TRUE(
      QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d (AM|PM)$").match(row[1]).hasMatch())
      << row[1].toStdString();
  // The date part is compared with the day taken just before the call began.
  EXPECT_EQ(row[1].left(10), before.toString("dd/MM/yyyy"));
  // Modules are joined by two spaces; a menu adds " : Selected : " and its key, and a number entry
  // adds " : " and its digits.
  EXPECT_EQ(row[2], "[Connected]  [Welcome]  [Menu] : Selected : 2  [Account] : 1234  [End Call]");
  // No recording took place, so RecFileName is empty.
  EXPECT_EQ(row[3], "");
  EXPECT_EQ(row[4], script);

  // Waits for the final waiting status, trailing dots and space included, so the status list read
  // next is complete.
  ASSERT_TRUE(waitForStatus(0, "Waiting for Call .... "));
  QStringList statuses = lines_[0].statuses();
  ASSERT_GE(statuses.size(), 2);
  // The incoming status carries more text after its fixed start, so it is cut down to that start
  // before the ordered comparison.
  EXPECT_TRUE(statuses[1].startsWith("Incoming Call "));
  statuses[1] = "Incoming Call";
  // Status texts are compared exactly as the server writes them, spelling and trailing spaces
  // included; other statuses may lie between them.
  EXPECT_TRUE(containsInOrder(
      statuses, {"Waiting for call ....", "Incoming Call", "Call Connected ....", "[Welcome]",
                 "[Menu]", "[Account]", "[End Call]", "Waiting for Call", "Call Diconnected .... ",
                 "Waiting for Call .... "}));
  EXPECT_EQ(lines_[0].cells.first().column, 0);
  EXPECT_EQ(lines_[0].cells.first().text, "1");

  // Other log lines may lie between these. Prompt texts are logged in lower case, and each key is
  // logged as received before the entry as a whole, as in "Degit Receive : 4" followed by
  // "getNumber 1234".
  EXPECT_TRUE(containsInOrder(logLines(), {"Tapi Initialised",
                                           "Address :: SIP Line 1",
                                           "Event Filter :: 98367",
                                           "Registration Token :: 1",
                                           "Token Number :: 1",
                                           "Processing Script :: " + script,
                                           "Tapi Event :: Call Notification ",
                                           "Tapi Event :: State : Offering",
                                           "Tapi Event :: Address ",
                                           "Ring Count :: 0",
                                           "Answering Call ",
                                           "Incoming call :: Caller Id : 555123",
                                           "Call Connected",
                                           "Script Name :: " + script,
                                           "Process Module :: [Connected]",
                                           "Module Type :: 1",
                                           "Next Module :: [Welcome]",
                                           "[Welcome]",
                                           "Process Module :: [Welcome]",
                                           "Module Type :: 3",
                                           "Play Message :: welcome",
                                           "Next Module :: [Menu]",
                                           "[Menu] :: Timeout 10000",
                                           "Play Message :: make your choice",
                                           "Tapi Event :: Degit Receive : 2",
                                           "getNumber 2",
                                           "Process Module :: [Menu]",
                                           "Module Type :: 4",
                                           "Next Module :: [Account]",
                                           "[Account] :: Length 4-4 :  : Timeout 10000",
                                           "Tapi Event :: Degit Receive : 4",
                                           "getNumber 1234",
                                           "Process Module :: [Account]",
                                           "Module Type :: 5",
                                           "Next Module :: [End Call]",
                                           "[End Call]",
                                           "Play Message :: goodbye",
                                           "Process Module :: [End Call]",
                                           "Module Type :: 0",
                                           "Disconnect Call ",
                                           "Save Call Info"}));
}

TEST_F(E2eCall, AMenuWithoutAKeyTimesOut) {
  // TimeOut=1 with no links: the menu waits one second and follows OnTimeOut to [End Call].
  const QString script =
      writeScript("Timeout.qvs", {kStart.arg("[Menu]"), menu("[Menu]", 1, ""), kEnd});
  startServer(1);
  startLine(0, script);
  // With no steps the caller only waits for and answers the server's BYE.
  CallerScenario caller("alice", {}, Ending::ServerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  const QStringList row = callLogRows().first();
  EXPECT_EQ(row[0], "alice");
  // A timed-out menu still writes its Selected label, with nothing after it.
  EXPECT_EQ(row[2], "[Connected]  [Menu] : Selected :   [End Call]");
  EXPECT_TRUE(containsInOrder(logLines(), {"[Menu] :: Timeout 1000", "IVR Timer :: Timeout ",
                                           "Process Module :: [Menu]", "Disconnect Call "}));
}

// Rings set to two: the call rings twice (the INVITE, then one ring
// interval later), is answered on the second ring and runs its script.
TEST_F(E2eCall, ACallIsAnsweredOnTheSecondRingWhenRingsIsTwo) {
  // Replaces the default 4000 ms ring interval, so the second ring comes half a second after the
  // INVITE.
  extraLineKeys_ = {"RingIntervalMs=500"};
  const QString script = writeScript("Rings.qvs", {kStart.arg("[End Call]"), kEnd});
  startServer(1);
  // With two rings, the call is answered after Ring Count 1; a third ring would have logged Ring
  // Count 2.
  startLine(0, script, /*rings*/ 2);
  CallerScenario caller("bob", {}, Ending::ServerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  EXPECT_EQ(callLogRows().first()[2], "[Connected]  [End Call]");
  const QStringList lines = logLines();
  EXPECT_TRUE(containsInOrder(lines, {"Tapi Event :: State : Offering", "Ring Count :: 0",
                                      "Ring Count :: 1", "Answering Call ", "Disconnect Call "}))
      << lines.join("\n").toStdString();
  // Answering stops the ringing, so no third ring count appears.
  EXPECT_FALSE(lines.contains("Ring Count :: 2")) << lines.join("\n").toStdString();
}

TEST_F(E2eCall, ACallerHangingUpMidMenuLeavesARowAndTheLineWaitsAgain) {
  // The menu waits 60 s, far longer than the caller's 800 ms, so the caller's BYE ends the call
  // inside the menu.
  const QString script = writeScript(
      "Hangup.qvs", {kStart.arg("[Menu]"), menu("[Menu]", 60, "OnDigit1=[End Call]"), kEnd});
  startServer(1);
  startLine(0, script);
  CallerScenario first("1001", {"pause:800"}, Ending::CallerHangsUp);
  first.start(lines_[0].sipPort);
  ASSERT_TRUE(first.waitForSuccess()) << first.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  // The menu had made no selection when the call ended, so it is absent from the flow path.
  EXPECT_EQ(callLogRows()[0][2], "[Connected]");
  // The row is saved before the disconnect is logged with cause 200.
  EXPECT_TRUE(containsInOrder(
      logLines(), {"Save Call Info", "Tapi Event :: State : Disconnected : Cause :200"}));

  // The next call starts clean, at the main script's start.
  CallerScenario second("1002", {"pause:800", "key:1"}, Ending::ServerHangsUp);
  second.start(lines_[0].sipPort);
  ASSERT_TRUE(second.waitForSuccess()) << second.report().toStdString();
  // Rows are appended in call order, so the second call's row has index 1.
  ASSERT_TRUE(waitForRows(2));
  EXPECT_EQ(callLogRows()[1][0], "1002");
  EXPECT_EQ(callLogRows()[1][2], "[Connected]  [Menu] : Selected : 1  [End Call]");
}

// A caller who puts the call on hold (a=inactive), refreshes the hold
// (a=sendonly) and takes the call back (a=sendrecv): the line writes the hold
// and the resumption once each, and the call goes on in the menu where it
// was (the caller's key after the resumption is taken there); the script is
// not started a second time.
TEST_F(E2eCall, HoldAndResumptionAreLoggedAndTheCallGoesOnWhereItWas) {
  const QString script = writeScript(
      "Hold.qvs", {kStart.arg("[Menu]"), menu("[Menu]", 20, "OnDigit1=[End Call]"), kEnd});
  startServer(1);
  startLine(0, script);
  // The hold and resumption come from a fixed scenario file run by SippProcess, which
  // CallerScenario's steps cannot express.
  SippProcess caller("caller_holds_and_resumes.xml");
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  EXPECT_EQ(callLogRows()[0][2], "[Connected]  [Menu] : Selected : 1  [End Call]");
  const QStringList lines = logLines();
  EXPECT_TRUE(containsInOrder(
      lines, {"Tapi Event :: State : Connected ", "Process Module :: [Connected]",
              "[Menu] :: Timeout 20000", "Tapi Event :: State : Hold",
              "Tapi Event :: State : Connected ", "Tapi Event :: Degit Receive : 1",
              "Process Module :: [End Call]", "Tapi Event :: State : Disconnected : Cause :200"}));
  // Hold is logged once though two hold offers came, and Connected twice: once for the answer and
  // once for the resumption.
  EXPECT_EQ(lines.count("Tapi Event :: State : Hold"), 1);
  EXPECT_EQ(lines.count("Tapi Event :: State : Connected "), 2);
  // [Connected] processed only once shows the script did not start again after the resumption.
  EXPECT_EQ(lines.count("Process Module :: [Connected]"), 1);
}

// A caller whose phone went away without a BYE: its media port refuses the
// call's audio and its SIP port the line's OPTIONS, so the line ends the
// call itself, logs why and writes the row, rather than holding the line
// until the menu times out.
TEST_F(E2eCall, AFarEndGoneWithoutAByeIsDisconnectedAndItsRowWritten) {
  const QString script = writeScript(
      "Gone.qvs", {kStart.arg("[Menu]"), menu("[Menu]", 60, "OnDigit1=[End Call]"), kEnd});
  startServer(1);
  startLine(0, script);
  // A port from testenv::closedUdpPort is offered as the caller's media port; the error line below
  // must name it.
  const quint16 closedMediaPort = testenv::closedUdpPort();
  // CallerVanishes sends no BYE, and with no steps sipp leaves right after its ACK.
  CallerScenario caller("1003", {}, Ending::CallerVanishes, closedMediaPort);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  EXPECT_EQ(callLogRows()[0][0], "1003");
  EXPECT_EQ(callLogRows()[0][2], "[Connected]");
  ASSERT_TRUE(waitForStatus(0, "Waiting for Call .... "));

  const QStringList lines = logLines();
  // Only the fixed start is matched, since the rest of the line names the refusing address.
  const QString prefix = "<<Error>> Tapi Event :: 16 :: Error :: -2147221471 : the far end is gone";
  const auto error = std::find_if(lines.begin(), lines.end(),
                                  [&](const QString& line) { return line.contains(prefix); });
  ASSERT_NE(error, lines.end());
  EXPECT_TRUE(error->contains(QStringLiteral("127.0.0.1:%1").arg(closedMediaPort)))
      << error->toStdString();
  // The line's BYE meets the closed SIP port too.
  EXPECT_TRUE(containsInOrder(lines, {"[Menu] :: Timeout 60000", *error, "Save Call Info",
                                      "Tapi Event :: State : Disconnected : Cause :503"}));
}

TEST_F(E2eCall, AMissingScriptFileGivesTheDefaultScript) {
  // This file is never written to the folder, so the line falls back to the default script.
  const QString missing = appFolder_ + "/NoSuch.qvs";
  startServer(1);
  startLine(0, missing);
  CallerScenario caller("42", {}, Ending::ServerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  // The default script goes from [Connected] straight to [End Call].
  EXPECT_EQ(callLogRows()[0][2], "[Connected]  [End Call]");
  // The row keeps the script path asked for, not a name of the default script.
  EXPECT_EQ(callLogRows()[0][4], missing);
  EXPECT_TRUE(containsInOrder(logLines(), {"Processing Script :: " + missing, "Script Not Found ",
                                           "Default Script Added"}));
}

// A line whose SIP port is taken cannot register: its row says so, and the
// line still logs its token and loads its script.
TEST_F(E2eCall, ALineThatCannotRegisterShowsItAndStillLoadsItsScript) {
  const QString script = writeScript("Busy.qvs", {kStart.arg("[End Call]"), kEnd});
  startServer(1);
  // Bound with DontShareAddress after the server starts but before the line does, so the server
  // cannot bind the line's SIP port; for that reason the steps of startLine are done by hand here,
  // cell handler included.
  QUdpSocket taken;
  ASSERT_TRUE(
      taken.bind(QHostAddress::LocalHost, lines_[0].sipPort, QAbstractSocket::DontShareAddress));
  LineUnderTest& line = lines_[0];
  line.proxy = client_->createLine(1);
  QObject::connect(line.proxy, &remote::RemoteLine::cellWritten, line.proxy,
                   [this](int row, int column, const QString& text) {
                     lines_[0].cells << Cell{row, column, text};
                   });
  line.proxy->setSettings({/*Rings*/ 1, /*Rate*/ 0, /*Volume*/ 100, /*Voice*/ 0});
  line.proxy->InitTAPI(line.name, 1, appFolder_, script);
  // A failed registration ends in this status, and the waiting status never comes.
  ASSERT_TRUE(waitForStatus(0, "Error In Initializing Device .... "))
      << line.statuses().join(" | ").toStdString();
  EXPECT_FALSE(line.statuses().contains("Waiting for call ...."));
  ASSERT_TRUE(QTest::qWaitFor([&] { return logLines().contains("Processing Script :: " + script); },
                              10000));
  QStringList prefixes;
  // Keeps the first two " :: " fields, so "<<Error>> Register Tapi :: Error :: …" is compared as
  // "<<Error>> Register Tapi :: Error", whatever detail follows.
  for (const QString& text : logLines()) prefixes << text.section(" :: ", 0, 1);
  // Token Number is 0 here, against 1 for a line that registered, and the script is still
  // processed after it.
  EXPECT_TRUE(
      containsInOrder(prefixes, {"Event Filter :: 98367", "<<Error>> Register Tapi :: Error",
                                 "Token Number :: 0", "Processing Script :: " + script}));
}

// The step fails at the next action, after its flow-path separator: the call
// stays without prompts until the caller hangs up.
TEST_F(E2eCall, OpeningAScriptTheSetLacksLeavesTheCallSilent) {
  // Type 12 opens another script, Nowhere.qvs, which is never written to the folder.
  const QString script = writeScript(
      "Open.qvs", {kStart.arg("[Open]"), "[Open]\nType=12\nScriptName=Nowhere.qvs", kEnd});
  startServer(1);
  startLine(0, script);
  // The caller hangs up after a second, since the line plays nothing more and the call would not
  // end otherwise.
  CallerScenario caller("9", {"pause:1000"}, Ending::CallerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  // The step's label and separator are written before its failing action, hence the two trailing
  // spaces.
  EXPECT_EQ(callLogRows()[0][2], "[Connected]  [Open] : Script :Nowhere.qvs  ");
  EXPECT_TRUE(containsInOrder(
      logLines(), {"Process Module :: [Open]", "Module Type :: 12", "Goto Next Script",
                   "New Script :: Nowhere.qvs",
                   "<<Error>> Tapi Event :: State :: Error :: 91 : The line has no current script",
                   "Save Call Info"}));
}

TEST_F(E2eCall, TwoLinesInCallsAtOnceKeepTheirOwnState) {
  // Key 1 leads to a two-digit entry and key 2 to a three-digit one, so each flow path shows which
  // route its line took.
  const QString script = writeScript(
      "Two.qvs",
      {kStart.arg("[Menu]"), menu("[Menu]", 20, "OnDigit1=[One]\nOnDigit2=[Two]"),
       "[One]\nType=5\nMinLength=2\nMaxLength=2\nTimeOut=20\nOnSuccess=[End Call]",
       "[Two]\nType=5\nMinLength=3\nMaxLength=3\nTimeOut=20\nOnSuccess=[End Call]", kEnd});
  startServer(2);
  startLine(0, script);
  startLine(1, script);
  // The calls overlap: 111 presses 1 at about 600 ms and 222 presses 2 at about 900 ms, each then
  // entering a different number of digits.
  CallerScenario one("111", {"pause:600", "key:1", "pause:900", "key:5", "key:6"},
                     Ending::ServerHangsUp);
  CallerScenario two("222", {"pause:900", "key:2", "key:7", "key:8", "key:9"},
                     Ending::ServerHangsUp);
  one.start(lines_[0].sipPort);
  two.start(lines_[1].sipPort);
  ASSERT_TRUE(one.waitForSuccess()) << one.report().toStdString();
  ASSERT_TRUE(two.waitForSuccess()) << two.report().toStdString();
  ASSERT_TRUE(waitForRows(2));
  QMap<QString, QString> flows;
  // Rows are keyed by caller, since their order depends on which call ends first.
  for (const QStringList& row : callLogRows()) flows[row[0]] = row[2];
  EXPECT_EQ(flows["111"], "[Connected]  [Menu] : Selected : 1  [One] : 56  [End Call]");
  EXPECT_EQ(flows["222"], "[Connected]  [Menu] : Selected : 2  [Two] : 789  [End Call]");
  // Every cell written for line i lands on row i + 1, so neither line wrote into the other's row.
  for (int i = 0; i < 2; ++i)
    for (const auto& cell : lines_[i].cells) EXPECT_EQ(cell.row, i + 1);
  // Statuses are kept per line: [One] appears only on the first line and [Two] on the second.
  EXPECT_TRUE(lines_[0].statuses().contains("[One]"));
  EXPECT_FALSE(lines_[0].statuses().contains("[Two]"));
  EXPECT_TRUE(lines_[1].statuses().contains("[Two]"));
}

// Lines that run one script file share what was read of it, never what a
// call wrote into it: while the first caller's digits are held, the second
// caller's @VAR[...] finds none, and the first still finds its own.
TEST_F(E2eCall, TwoLinesOnOneScriptKeepTheirCallersDigitsApart) {
  // [Check] tests whether the Account variable is empty: empty leads to [Empty] and set leads to
  // [Held], so each flow path shows what that line saw.
  const QString script = writeScript(
      "Shared.qvs",
      {kStart.arg("[Menu]"), menu("[Menu]", 20, "OnDigit1=[Account]\nOnDigit2=[Check]"),
       "[Account]\nType=5\nMinLength=4\nMaxLength=4\nTimeOut=20\nOnSuccess=[Hold]",
       menu("[Hold]", 20, "OnDigit9=[Check]"),
       "[Check]\nType=13\nCondition='@VAR[Account]' = ''\nOnSuccess=[Empty]\nOnFail=[Held]",
       "[Empty]\nType=3\nNextModule=[End Call]", "[Held]\nType=3\nNextModule=[End Call]", kEnd});
  startServer(2);
  startLine(0, script);
  startLine(1, script);
  // Timeline: after 300 ms this caller presses 1 then 1234, 250 ms apart, reaching [Hold] at about
  // 1.55 s, and presses 9 about 2.5 s later, near 4 s.
  CallerScenario holding(
      "111", {"pause:300", "key:1", "key:1", "key:2", "key:3", "key:4", "pause:2500", "key:9"},
      Ending::ServerHangsUp);
  // At about 2.2 s this caller presses 2 straight into [Check], while the first caller's 1234 is
  // held in [Hold].
  CallerScenario asking("222", {"pause:2200", "key:2"}, Ending::ServerHangsUp);
  holding.start(lines_[0].sipPort);
  asking.start(lines_[1].sipPort);
  ASSERT_TRUE(holding.waitForSuccess()) << holding.report().toStdString();
  ASSERT_TRUE(asking.waitForSuccess()) << asking.report().toStdString();
  ASSERT_TRUE(waitForRows(2));
  QMap<QString, QString> flows;
  for (const QStringList& row : callLogRows()) flows[row[0]] = row[2];
  // The holding caller still finds its own digits, so its check takes [Held].
  EXPECT_EQ(flows["111"],
            "[Connected]  [Menu] : Selected : 1  [Account] : 1234  [Hold] : Selected : 9  "
            "[Check]  [Held]  [End Call]");
  // The asking caller's check finds no Account, so it takes [Empty].
  EXPECT_EQ(flows["222"], "[Connected]  [Menu] : Selected : 2  [Check]  [Empty]  [End Call]");
}

// A line reads its script when it starts: one started after the file was
// edited runs the edited script, while a line started before keeps its own.
TEST_F(E2eCall, ALineStartedAfterItsScriptChangedRunsTheChangedScript) {
  // Both versions overwrite the one file Edited.qvs and differ only in the module that [Connected]
  // leads to.
  const auto writeVersion = [this](const QString& first) {
    return writeScript("Edited.qvs", {kStart.arg(first), "[First]\nType=3\nNextModule=[End Call]",
                                      "[Changed]\nType=3\nNextModule=[End Call]", kEnd});
  };
  // Each call waits 300 ms and ends with the server's hangup.
  const auto call = [this](int line, const QString& caller) {
    CallerScenario scenario(caller, {"pause:300"}, Ending::ServerHangsUp);
    scenario.start(lines_[line].sipPort);
    ASSERT_TRUE(scenario.waitForSuccess()) << scenario.report().toStdString();
  };
  startServer(2);
  startLine(0, writeVersion("[First]"));
  call(0, "1");  // the first line has read its script once its call ran it
  startLine(1, writeVersion("[Changed]"));
  call(1, "2");
  call(0, "3");
  ASSERT_TRUE(waitForRows(3));
  QMap<QString, QString> flows;
  for (const QStringList& row : callLogRows()) flows[row[0]] = row[2];
  EXPECT_EQ(flows["1"], "[Connected]  [First]  [End Call]");
  EXPECT_EQ(flows["2"], "[Connected]  [Changed]  [End Call]");
  EXPECT_EQ(flows["3"], "[Connected]  [First]  [End Call]");
}

// A hand-edited number beyond its property's range fails the step with the
// error line; it is never cut down to some other value.
struct RangeCase {
  // Becomes the instance's test name suffix.
  const char* name;
  // The module text for [Account]; each case holds a number beyond its property's range.
  const char* module;
};

class E2eRange : public E2eCall, public testing::WithParamInterface<RangeCase> {};

TEST_P(E2eRange, ANumberOutOfItsPropertysRangeFailsTheStep) {
  // The script goes straight from [Connected] to the out-of-range module.
  const QString script =
      writeScript("Range.qvs", {kStart.arg("[Account]"), GetParam().module, kEnd});
  startServer(1);
  startLine(0, script);
  CallerScenario caller("7", {"pause:800"}, Ending::CallerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  // The failed step adds nothing to the flow path.
  EXPECT_EQ(callLogRows().first()[2], "[Connected]");
  const QStringList log = logLines();
  // Only the fixed start of the error line is matched; the text after error 13 is not checked.
  EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [](const QString& line) {
    return line.startsWith("<<Error>> Tapi Event :: State :: Error :: 13 : ");
  })) << log.join("\n").toStdString();
}

// Two cases: MaxLength=300 on a number entry and RecordLen=70000 on a Type 7 module, each named by
// its name field.
INSTANTIATE_TEST_SUITE_P(
    Properties, E2eRange,
    testing::Values(
        RangeCase{
            "MaxLength",
            "[Account]\nType=5\nMinLength=1\nMaxLength=300\nTimeOut=10\nOnSuccess=[End Call]"},
        RangeCase{"RecordLen", "[Account]\nType=7\nRecordLen=70000\nOnFinish=[End Call]"}),
    [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

}  // namespace
