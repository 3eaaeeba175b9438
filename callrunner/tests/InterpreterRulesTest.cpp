// The interpreter's rules, driven in-process through a call without a
// telephone line: menu keys ("*" and "#" too, and a key without a link),
// input time-outs, prompts repeated with pauses, the beep after a prompt,
// the bound on a circle of modules, a failed transfer, the fax module, the
// time-out module, a module of a kind without action, and a caller who
// hangs up during each kind of step. Each case is a script, the
// events of the call in order, and what the interpreter asked of the call.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "FakeCall.h"
#include "callrunner/scripts/ScriptLoader.h"
#include "tests/support/TestEnvironment.h"

namespace {

const QString kStart = "[Connected]\nType=1\nNextModule=[Menu]";
const QString kEnd = "[End Call]\nType=0\nisTextMsg=True\nTextToPlay=";
const QString kMenu =
    "[Menu]\nType=4\nTimeOut=1\nisTextMsg=True\nTextToPlay=press a key\nOnDigit1=[One]\n"
    "OnStar=[Star]\nOnHash=[Hash]\nOnTimeOut=[Late]";
QString play(const QString& name, const QString& text, const QString& next = "[End Call]") {
  return QStringLiteral("[%1]\nType=3\nisTextMsg=True\nTextToPlay=%2\nNextModule=%3")
      .arg(name, text, next);
}
const QStringList kMenuTargets = {play("One", "one"), play("Star", "star"), play("Hash", "hash"),
                                  play("Late", "too late")};
// Prompts are written in lower case: spoken text is expanded in lower case.
// The closing of every call: the end module speaks what is queued, waits
// for it, and hangs up.
const QStringList kClosing = {"say[0] ", "hang up"};
const QString kMenuPrompt = "say[1] press a key";

struct Case {
  const char* name;
  QStringList script;
  // answer, key <k>, tick [xN], prompt end, pause end, hang up,
  // transfer refused: <reason>, transfer taken, mail sent, database done
  QStringList events;
  QStringList requests;  // everything asked of the call, in order
  QString flow;          // the call's flow path afterwards
  QStringList log;       // lines that must appear in this order
  QStringList statuses = {};  // status texts that must appear in this order
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class InterpreterRules : public testing::TestWithParam<Case> {
 protected:
  std::unique_ptr<FakeCall> callOn(const QStringList& sections) {
    const QString path = QDir(folder_).filePath("Rules.qvs");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sections.join("\r\n\r\n").replace("\n", "\r\n").replace("\r\r\n", "\r\n").toUtf8() +
               "\r\n");
    file.close();
    const ScriptLoader::Result loaded =
        ScriptLoader::LoadScriptFile(path, folder_, [](const QString&) {});
    return std::make_unique<FakeCall>(loaded.scriptSet, loaded.mainKey, folder_);
  }

  static void feed(FakeCall& call, const QString& event) {
    if (event == "answer") return call.answer();
    if (event.startsWith("key ")) return call.press(event.at(4));
    if (event.startsWith("tick")) {
      const int times = event.startsWith("tick x") ? event.mid(6).toInt() : 1;
      for (int i = 0; i < times; ++i) call.tick();
      return;
    }
    if (event == "prompt end") return call.endPrompt();
    if (event == "pause end") return call.endPause();
    if (event == "hang up") return call.hangUpCaller();
    if (event.startsWith("transfer refused: ")) return call.answerTransfer(false, event.mid(18));
    if (event == "transfer taken") return call.answerTransfer(true, "200 OK");
    if (event == "mail sent") return call.finishMail(true);
    if (event == "database done") return call.finishDatabaseWork();
    FAIL() << "unknown event " << event.toStdString();
  }

  static bool inOrder(const QStringList& lines, const QStringList& expected) {
    qsizetype at = 0;
    for (const QString& line : expected) {
      at = lines.indexOf(line, at);
      if (at < 0) return false;
      ++at;
    }
    return true;
  }

  QString folder_ = testenv::scratchFolder();
};

TEST_P(InterpreterRules, AskTheCallForWhatTheScriptSays) {
  const Case& c = GetParam();
  QStringList script = c.script;
  if (script.join("").contains("@DB")) {
    // A data source with one row, for the query module.
    const QString database = QDir(folder_).filePath("accounts.db");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "rules");
      db.setDatabaseName(database);
      ASSERT_TRUE(db.open());
      QSqlQuery(db).exec("create table Accounts (Id text)");
      QSqlQuery(db).exec("insert into Accounts values ('1234')");
    }
    QSqlDatabase::removeDatabase("rules");
    script.replaceInStrings("@DB", database);
  }
  auto call = callOn(script);

  for (const QString& event : c.events) feed(*call, event);

  EXPECT_EQ(call->requests.join(" | ").toStdString(), c.requests.join(" | ").toStdString());
  EXPECT_EQ(call->record().strCallFlow.toStdString(), c.flow.toStdString());
  EXPECT_TRUE(inOrder(call->logged, c.log)) << call->logged.join("\n").toStdString();
  EXPECT_TRUE(inOrder(call->statuses, c.statuses)) << call->statuses.join(" | ").toStdString();
  EXPECT_TRUE(call->failures.isEmpty()) << call->failures.join("\n").toStdString();
  // Every case ends with the step over: nothing of the call is left waiting.
  EXPECT_FALSE(call->stepActive());
}

// clang-format off
const Case kCases[] = {
  {"MenuKeyFollowsItsLink",
   QStringList{kStart, kMenu, kEnd} + kMenuTargets,
   {"answer", "key 1", "prompt end", "prompt end"},
   QStringList{kMenuPrompt, "timer on", "stop speech", "timer off", "stop speech", "say[0] one"} +
       kClosing,
   "[Connected]  [Menu] : Selected : 1  [One]  [End Call]",
   {"[Menu] :: Timeout 1000", "Tapi Event :: Degit Receive : 1", "getNumber 1",
    "Process Module :: [Menu]", "Next Module :: [One]", "Play Message :: one",
    "Process Module :: [End Call]", "Module Type :: 0", "Disconnect Call "},
   {"[Menu]", "[One]", "[End Call]", "Waiting for Call"}},
  {"MenuStarFollowsOnStar",
   QStringList{kStart, kMenu, kEnd} + kMenuTargets,
   {"answer", "key *", "prompt end", "prompt end"},
   QStringList{kMenuPrompt, "timer on", "stop speech", "timer off", "stop speech", "say[0] star"} +
       kClosing,
   "[Connected]  [Menu] : Selected : *  [Star]  [End Call]",
   {"Tapi Event :: Degit Receive : *", "getNumber *", "Next Module :: [Star]"}},
  {"MenuHashFollowsOnHash",
   QStringList{kStart, kMenu, kEnd} + kMenuTargets,
   {"answer", "key #", "prompt end", "prompt end"},
   QStringList{kMenuPrompt, "timer on", "stop speech", "timer off", "stop speech", "say[0] hash"} +
       kClosing,
   "[Connected]  [Menu] : Selected : #  [Hash]  [End Call]",
   {"getNumber #", "Next Module :: [Hash]"}},
  // The key's entry goes into the flow path, the menu stays, and the next
  // tick times it out.
  {"MenuKeyWithoutALinkTimesOutAtTheNextTick",
   QStringList{kStart, kMenu, kEnd} + kMenuTargets,
   {"answer", "key 5", "tick", "prompt end", "prompt end"},
   QStringList{kMenuPrompt, "timer on", "stop speech", "timer off", "stop speech", "timer on",
               "timer off", "stop speech", "say[0] too late"} + kClosing,
   "[Connected]  [Menu] : Selected : 5  [Menu] : Selected :   [Late]  [End Call]",
   {"getNumber 5", "Process Module :: [Menu]", "IVR Timer :: Timeout ",
    "Process Module :: [Menu]", "Next Module :: [Late]"}},
  // A star is no digit for a number input: it is dropped.
  {"NumberInputCompletesAtItsMaximumLength",
   {"[Connected]\nType=1\nNextModule=[Account]",
    "[Account]\nType=5\nMinLength=2\nMaxLength=3\nTimeOut=10\nisTextMsg=True\n"
    "TextToPlay=your number\nOnSuccess=[Done]\nOnTimeOut=[End Call]",
    play("Done", "thanks"), kEnd},
   {"answer", "key 4", "key *", "key 2", "key 7", "prompt end", "prompt end"},
   QStringList{"say[1] your number", "timer on", "stop speech", "timer off", "stop speech",
               "say[0] thanks"} + kClosing,
   "[Connected]  [Account] : 427  [Done]  [End Call]",
   {"[Account] :: Length 2-3 :  : Timeout 10000", "Tapi Event :: Degit Receive : *",
    "getNumber 427", "Next Module :: [Done]"}},
  // While the prompt is spoken the count starts again at each tick; after
  // it, a one-second time-out takes two ticks.
  {"MenuTimesOutAfterItsPromptEnds",
   QStringList{kStart, kMenu, kEnd} + kMenuTargets,
   {"answer", "tick x3", "prompt end", "tick", "tick", "prompt end", "prompt end"},
   QStringList{kMenuPrompt, "timer on", "timer off", "stop speech", "say[0] too late"} + kClosing,
   "[Connected]  [Menu] : Selected :   [Late]  [End Call]",
   {"IVR Timer :: Timeout ", "Next Module :: [Late]"}},
  {"NumberInputTimesOutWithTooFewDigits",
   {"[Connected]\nType=1\nNextModule=[Account]",
    "[Account]\nType=5\nMinLength=4\nMaxLength=6\nTimeOut=2\nisTextMsg=True\n"
    "TextToPlay=your number\nOnSuccess=[Done]\nOnTimeOut=[Late]",
    play("Done", "thanks"), play("Late", "too late"), kEnd},
   {"answer", "prompt end", "key 1", "key 2", "tick x4", "prompt end", "prompt end"},
   QStringList{"say[1] your number", "timer on", "stop speech", "timer off", "stop speech",
               "say[0] too late"} + kClosing,
   "[Connected]  [Account] : 12  [Late]  [End Call]",
   {"IVR Timer :: Timeout ", "Next Module :: [Late]"}},
  {"NumberInputTimesOutWithEnoughDigits",
   {"[Connected]\nType=1\nNextModule=[Account]",
    "[Account]\nType=5\nMinLength=4\nMaxLength=6\nTimeOut=2\nisTextMsg=True\n"
    "TextToPlay=your number\nOnSuccess=[Done]\nOnTimeOut=[Late]",
    play("Done", "thanks"), play("Late", "too late"), kEnd},
   {"answer", "prompt end", "key 1", "key 2", "key 3", "key 4", "key 5", "tick x4", "prompt end",
    "prompt end"},
   QStringList{"say[1] your number", "timer on", "stop speech", "timer off", "stop speech",
               "say[0] thanks"} + kClosing,
   "[Connected]  [Account] : 12345  [Done]  [End Call]",
   {"IVR Timer :: Timeout ", "Next Module :: [Done]"}},
  // The beep plays once, at the first tick after the prompt, and the
  // time-out counts from its end.
  {"BeepAfterThePromptThenTheTimeOut",
   {"[Connected]\nType=1\nNextModule=[Account]",
    "[Account]\nType=5\nMinLength=1\nMaxLength=4\nTimeOut=2\nPlayBeep=True\nisTextMsg=True\n"
    "TextToPlay=your number\nOnSuccess=[End Call]\nOnTimeOut=[Late]",
    play("Late", "too late"), kEnd},
   {"answer", "tick", "prompt end", "tick", "prompt end", "tick x3", "tick", "prompt end",
    "prompt end"},
   QStringList{"say[1] your number", "timer on", "play[0] beep.wav", "timer off", "stop speech",
               "say[0] too late"} + kClosing,
   "[Connected]  [Account] :   [Late]  [End Call]",
   {"IVR Timer :: Play Beep beep.wav", "IVR Timer :: Timeout "}},
  // A time-out module speaks its prompt while it is entered, waiting for
  // its end, and again in its action without waiting, then moves on.
  {"TimeOutModulePlaysOnEntryAndAgainInItsAction",
   {"[Connected]\nType=1\nNextModule=[Sorry]",
    "[Sorry]\nType=2\nisTextMsg=True\nTextToPlay=sorry\nNextModule=[End Call]", kEnd},
   {"answer", "prompt end", "prompt end"},
   QStringList{"say[0] sorry", "say[1] sorry"} + kClosing,
   "[Connected]  [Sorry]  [End Call]",
   {"[Sorry]", "Play Message :: sorry", "Process Module :: [Sorry]", "Module Type :: 2",
    "Next Module :: [End Call]", "Play Message :: sorry", "Disconnect Call "}},
  // A step that begins in a module of a kind without an action (98, 99 or
  // any other number) logs so and goes to the end module.
  {"AStepInAModuleOfAKindWithoutActionEndsTheCall",
   {"[Connected]\nType=98", kEnd},
   {"answer", "prompt end"},
   kClosing,
   "[Connected]  [End Call]",
   {"Process Module :: [Connected]", "Module Type :: 98", "Unrecognized Call Flow",
    "Process Module :: [End Call]", "Disconnect Call "}},
  // Each play followed by its pause, the last one included.
  {"PromptRepeatedWithPauses",
   {"[Connected]\nType=1\nNextModule=[Welcome]",
    "[Welcome]\nType=3\nReplayCount=2\nPauseBetn=1\nisTextMsg=True\nTextToPlay=hello\n"
    "NextModule=[End Call]", kEnd},
   {"answer", "prompt end", "pause end", "prompt end", "pause end", "prompt end"},
   QStringList{"say[0] hello", "pause 1000", "say[0] hello", "pause 1000"} + kClosing,
   "[Connected]  [Welcome]  [End Call]",
   {"Play Message :: hello", "Play Message :: hello", "Disconnect Call "}},
  {"CircleOfSilentPlayModulesEndsAtTheGuard",
   {"[Connected]\nType=1\nNextModule=[A]", play("A", "", "[B]"), play("B", "", "[C]"),
    play("C", "", "[A]"), kEnd},
   {"answer"},
   {"hang up"},
   QString("[Connected]") + QString("  [A]  [B]  [C]").repeated(333),
   {"Process Module :: Stopped after 1000 modules without waiting for the caller; ending the "
    "call", "Disconnect Call "},
   {"Waiting for Call"}},
  // The caller is held three seconds, then the step ends the call.
  {"FailedTransferPausesThenTheScriptGoesOn",
   {"[Connected]\nType=1\nNextModule=[Transfer]", "[Transfer]\nType=6\nDefaultExt=200", kEnd},
   {"answer", "transfer refused: 486 Busy Here", "pause end"},
   {"transfer to 200", "pause 3000", "hang up"},
   "[Connected]  [Transfer] : Extension :200   End Call ",
   {"Transfer Call :: Extension : 200", "<<Error>> :: Transfer Call :: Error :: 5 : 486 Busy Here",
    "Process Module :: Null ", "Disconnect Call "},
   {"[Transfer]", "Error while tranferring call ...", "Waiting for Call"}},
  {"TransferTakenEndsTheLinesPart",
   {"[Connected]\nType=1\nNextModule=[Transfer]", "[Transfer]\nType=6\nDefaultExt=200", kEnd},
   {"answer", "transfer taken"},
   {"transfer to 200", "hang up"},
   "[Connected]  [Transfer] : Extension :200   End Call ",
   {"Transfer Call :: Extension : 200", "Process Module :: Null ", "Disconnect Call "}},
  {"FaxTakesItsFailureLink",
   {"[Connected]\nType=1\nNextModule=[Fax]",
    "[Fax]\nType=10\nFaxNumber=5551234\nFileName=invoice.tif\nOnSuccess=[Sent]\nOnFail=[NotSent]",
    play("Sent", "sent"), play("NotSent", "not sent"), kEnd},
   {"answer", "prompt end", "prompt end"},
   QStringList{"say[0] not sent"} + kClosing,
   "[Connected]  [Fax]  [NotSent]  [End Call]",
   {"Sending Fax :: File Name : invoice.tif : Fan Number : 5551234",
    "Next Module :: [NotSent]"}},
  // Hang-ups: what waits for the caller ends at once, other work goes on,
  // and the step ends before the first module that needs the caller; the
  // disconnection is handled once the step is over.
  {"HangUpDuringAPrompt",
   {"[Connected]\nType=1\nNextModule=[Welcome]", play("Welcome", "hello", "[Menu]"), kMenu, kEnd},
   {"answer", "hang up"},
   {"say[0] hello", "disconnected"},
   "[Connected]  [Welcome]",
   {"Play Message :: hello", "Caller Hung Up :: Stopped before [Menu]"}},
  {"HangUpDuringAPause",
   {"[Connected]\nType=1\nNextModule=[Welcome]",
    "[Welcome]\nType=3\nReplayCount=3\nPauseBetn=2\nisTextMsg=True\nTextToPlay=hello\n"
    "NextModule=[Menu]", kMenu, kEnd},
   {"answer", "prompt end", "hang up"},
   {"say[0] hello", "pause 2000", "disconnected"},
   "[Connected]  [Welcome]",
   {"Caller Hung Up :: Stopped before [Menu]"}},
  {"HangUpInAMenu",
   QStringList{kStart, kMenu, kEnd} + kMenuTargets,
   {"answer", "hang up", "tick"},
   {kMenuPrompt, "timer on", "disconnected", "timer off"},
   "[Connected]",
   {"[Menu] :: Timeout 1000"}},
  {"HangUpInANumberInput",
   {"[Connected]\nType=1\nNextModule=[Account]",
    "[Account]\nType=5\nMinLength=4\nMaxLength=4\nTimeOut=10\nisTextMsg=True\n"
    "TextToPlay=your number\nOnSuccess=[End Call]\nOnTimeOut=[End Call]", kEnd},
   {"answer", "prompt end", "key 1", "hang up", "tick"},
   {"say[1] your number", "timer on", "stop speech", "disconnected", "timer off"},
   "[Connected]",
   {"Tapi Event :: Degit Receive : 1"}},
  // The recording keeps what it has and the module takes its finish link,
  // without the caller: nothing more is played.
  {"HangUpDuringARecording",
   {"[Connected]\nType=1\nNextModule=[Message]",
    "[Message]\nType=7\nRecordLen=10\nPlayBeep=True\nisTextMsg=True\nTextToPlay=speak now\n"
    "OnFinish=[Saved]", play("Saved", "saved"), kEnd},
   {"answer", "prompt end", "prompt end", "hang up"},
   {"say[0] speak now", "play[0] beep.wav", "record 10 s", "save recording", "hang up",
    "disconnected"},
   "[Connected] : Message Recorded : RecFiles/message.wav  [Message]  [Saved]  [End Call]",
   {"[Message] :: Recording ", "Record :: The caller hung up", "Stop Recording",
    "Next Module :: [Saved]", "Disconnect Call "}},
  {"HangUpDuringATransfer",
   {"[Connected]\nType=1\nNextModule=[Transfer]", "[Transfer]\nType=6\nDefaultExt=200", kEnd},
   {"answer", "hang up"},
   {"transfer to 200", "hang up", "disconnected"},
   "[Connected]  [Transfer] : Extension :200   End Call ",
   {"<<Error>> :: Transfer Call :: Error :: 5 : The caller hung up", "Disconnect Call "}},
  {"HangUpWhileAMailIsSent",
   {"[Connected]\nType=1\nNextModule=[Mail]",
    "[Mail]\nType=9\nSendTo=office@example.com\nMailFrom=ivr@example.com\nOnSuccess=[Menu]\n"
    "OnFail=[End Call]", kMenu, kEnd},
   {"answer", "hang up", "mail sent"},
   {"mail to office@example.com", "disconnected"},
   "[Connected]  [Mail]",
   {"Next Module :: [Menu]", "Caller Hung Up :: Stopped before [Menu]"}},
  {"HangUpDuringAQuery",
   {"[Connected]\nType=1\nNextModule=[Lookup]",
    "[Lookup]\nType=8\nConnectionString=@DB\nQueryString=Select Id From Accounts\n"
    "OnSuccess=[Menu]\nOnNoRecord=[End Call]\nOnFail=[End Call]", kMenu, kEnd},
   {"answer", "hang up", "database done"},
   {"query Select Id From Accounts", "disconnected"},
   "[Connected]  [Lookup]",
   {"Select Id From Accounts", "Next Module :: [Menu]", "Caller Hung Up :: Stopped before [Menu]"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, InterpreterRules, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
