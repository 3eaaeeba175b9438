// Script files on disk: the exact bytes written, round trips of every kind,
// malformed files refused with their line, odd-but-valid files accepted,
// encodings, and saves that must leave the old file alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "flowcore/script/ClsScript.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/modules/clsConnectClass.h"
#include "flowcore/modules/clsExecAppClass.h"
#include "flowcore/modules/clsPlayClass.h"
#include "flowcore/modules/clsQueryClass.h"

using namespace flowcore;

namespace {

// Each test gets its own temporary directory, and path() names files inside it, so no two tests
// share a file and every file is removed along with the fixture.
class FlowcoreScriptFile : public testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }

  // The QFile closes when the function returns, so the bytes are on disk before the caller reads
  // them. A failed open is only an EXPECT, so the test carries on and fails at the later read.
  QString writeFile(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path(name);
  }

  // Gives an empty array when the file cannot be opened, so a missing file compares the same as an
  // empty one.
  static QByteArray readBytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Every call overwrites the same script.qvs and uses a fresh ClsScript, so lastError describes
  // only this read. The error is copied out only when the caller passes a place for it.
  std::shared_ptr<colIVRS> readText(const QByteArray& bytes, ScriptError* error = nullptr) {
    ClsScript reader;
    auto script = reader.ReadScript(writeFile("script.qvs", bytes));
    if (error) *error = reader.lastError();
    return script;
  }

  QTemporaryDir dir_;
};

// A script as the designer hands it over: bare names, links in brackets.
std::shared_ptr<colIVRS> designerScript() {
  // Module names are given bare and links in brackets. The reader hands names back bracketed, as
  // the round-trip test checks with "[" + name + "]".
  auto script = std::make_shared<colIVRS>();
  auto connected = script->Add("Connected", mtConnected);
  std::static_pointer_cast<clsConnectClass>(connected->getModule())->setNextModule("[Play 1]");
  auto play =
      std::static_pointer_cast<clsPlayClass>(script->Add("Play 1", mtPlayClass)->getModule());
  play->setReplayCount(2);
  play->setNextModule("[End Call]");
  // The text mixes CRLF, CR and LF breaks. The expected bytes show that each one, including the
  // two-byte CRLF, is written as a single ". ", because a value must stay on one line.
  play->setTextToPlay(QString::fromUtf8("Grüße\r\nline two\rthree\nfour"));
  play->setTop(1440);
  play->setCompact(false);
  script->Add("End Call", mtTerminate);
  auto exec =
      std::static_pointer_cast<clsExecAppClass>(script->Add("Run", mtExecuteApp)->getModule());
  // The blanks around the value and the inner '=' are written as they are: "CommandLine= -x = 1 ".
  exec->setCommandLine(" -x = 1 ");
  auto common =
      std::static_pointer_cast<clsCommon>(script->Add("LinkScript", mtCommon)->getModule());
  common->setBeepFileName("Greeting/beep.wav");
  // The two links are written as AddScript lines after the section's other properties.
  common->AddScript("Sales.qvs");
  common->AddScript("Support.qvs");
  return script;
}

}  // namespace

// Sections come in the order they were added, each made of a bracketed header, a Type line and the
// values, and each closed by an empty line. Fields that were never set still appear, as Top=0,
// Left=0 and Compact=True.
TEST_F(FlowcoreScriptFile, WritesTheExactBytes) {
  ClsScript writer;
  ASSERT_TRUE(writer.SaveScript(path("out.qvs"), *designerScript()));
  // The literal is split after the hex escapes because \x takes every hex digit that follows, and
  // 'e' is one. Without the split, "\x9Fe" would be read as a single escape.
  const QByteArray expected =
      "[Connected]\r\nType=1\r\nNextModule=[Play 1]\r\nTop=0\r\nLeft=0\r\nCompact=True\r\n\r\n"
      "[Play 1]\r\nType=3\r\nReplayCount=2\r\nPauseBetn=0\r\nNextModule=[End Call]\r\n"
      "isTextMsg=True\r\nTextToPlay=Gr\xC3\xBC\xC3\x9F"
      "e. line two. three. four\r\n"
      "Top=1440\r\nLeft=0\r\nCompact=False\r\n\r\n"
      "[End Call]\r\nType=0\r\nisTextMsg=True\r\nTop=0\r\nLeft=0\r\nCompact=True\r\n\r\n"
      "[Run]\r\nType=11\r\nCommandLine= -x = 1 \r\nTop=0\r\nLeft=0\r\nCompact=True\r\n\r\n"
      "[LinkScript]\r\nType=98\r\nBeepFileName=Greeting/beep.wav\r\nTop=0\r\nLeft=0\r\n"
      "Compact=True\r\nAddScript=Sales.qvs\r\nAddScript=Support.qvs\r\n\r\n";
  EXPECT_EQ(readBytes(path("out.qvs")), expected);
}

TEST_F(FlowcoreScriptFile, EveryKindReadsBackWithItsValues) {
  // There are fifteen kinds. Each one is added as "Module N", where N is the kind's number, so no
  // two names clash.
  const VexaModuleType kinds[] = {mtTerminate,  mtConnected,   mtTimeout,       mtPlayClass,
                                  mtDigitClass, mtNumberClass, mtTransferClass, mtRecordClass,
                                  mtQueryClass, mtEmailClass,  mtSendFax,       mtExecuteApp,
                                  mtOpenScript, mtCondition,   mtCommon};
  colIVRS script;
  script.Add("Connected", mtConnected);
  for (VexaModuleType kind : kinds) {
    auto module = script.Add(QStringLiteral("Module %1").arg(kind), kind)->getModule();
    // n counts the properties of this module. Properties with PropType 8 get text that contains "
    // = ", which checks that an '=' inside a value survives. Those with 11 get true and false in
    // turn, and all others get n as a qint16.
    int n = 0;
    for (int position = 1; position <= module->Properties().Count(); ++position) {
      VexaProperty& property = module->Properties().Item(position);
      ++n;
      switch (property.PropType()) {
        case 8:
          property.setValue(QStringLiteral("%1 = value %2").arg(property.Name()).arg(n));
          break;
        case 11:
          property.setValue(n % 2 == 0);
          break;
        default:
          property.setValue(QVariant::fromValue<qint16>(n));
          break;
      }
    }
    // The common module also gets two links, so AddScript lines go through the round trip as well.
    if (kind == mtCommon) {
      auto common = std::static_pointer_cast<clsCommon>(module);
      common->AddScript("One.qvs");
      common->AddScript("Two.qvs");
    }
  }
  ClsScript io;
  ASSERT_TRUE(io.SaveScript(path("all.qvs"), script));
  auto readBack = io.ReadScript(path("all.qvs"));
  ASSERT_NE(readBack, nullptr) << io.lastError().text().toStdString();
  ASSERT_EQ(readBack->Count(), script.Count());
  for (int i = 1; i <= script.Count(); ++i) {
    const auto original = script.Item(i);
    const auto read = readBack->Item(i);
    SCOPED_TRACE(original->ModuleName().toStdString());
    // Names come back bracketed, so "Connected" is read as "[Connected]".
    EXPECT_EQ(read->ModuleName(), "[" + original->ModuleName() + "]");
    EXPECT_EQ(read->ModuleType(), original->ModuleType());
    const colProperty& expectedBag = original->getModule()->Properties();
    const colProperty& readBag = read->getModule()->Properties();
    for (int position = 1; position <= expectedBag.Count(); ++position) {
      const QVariant value = readBag.Item(position).Value();
      // The reader keeps every value as text, so each value is compared with the text form of the
      // original, not with its typed value.
      EXPECT_EQ(value.typeId(), QMetaType::QString);  // the reader stores text
      EXPECT_EQ(value.toString(), ValueConversion::toText(expectedBag.Item(position).Value()));
    }
    if (read->ModuleType() == mtCommon) {
      auto common = std::static_pointer_cast<clsCommon>(read->getModule());
      ASSERT_EQ(common->ScriptCount(), 2);
      // ScriptName counts from 1, so index 2 is the second link added.
      EXPECT_EQ(common->ScriptName(2), "Two.qvs");
    }
  }
}

TEST_F(FlowcoreScriptFile, TypedGettersReadFileTextBack) {
  ClsScript io;
  ASSERT_TRUE(io.SaveScript(path("s.qvs"), *designerScript()));
  auto script = io.ReadScript(path("s.qvs"));
  ASSERT_NE(script, nullptr);
  // The lower-case "[play 1]" finds "[Play 1]", so lookup by name ignores letter case.
  // dynamic_pointer_cast gives null for a module of the wrong class, so the ASSERT fails instead
  // of the test reading a wrong object.
  auto play = std::dynamic_pointer_cast<clsPlayClass>(script->Item("[play 1]")->getModule());
  ASSERT_NE(play, nullptr);
  // After reading, the value is still the text "1440" while the declared PropType stays 3. Top()
  // converts the text when it is called.
  EXPECT_EQ(play->Properties().Item("Top").Value(), QVariant(QString("1440")));
  EXPECT_EQ(play->Properties().Item("Top").PropType(), 3);
  EXPECT_EQ(play->Top(), 1440);
  EXPECT_EQ(play->ReplayCount(), 2);
  EXPECT_FALSE(play->Compact());
  // A second round trip leaves the ". " separators alone, because they contain no line break.
  EXPECT_EQ(play->TextToPlay(), QString::fromUtf8("Grüße. line two. three. four"));
}

namespace {

struct RefusedFile {
  const char* why;
  QByteArray text;
  int line;  // the line the error names; 0 for the file as a whole
};

}  // namespace

TEST_F(FlowcoreScriptFile, RefusesMalformedFilesNamingTheLine) {
  const RefusedFile cases[] = {
      {"header is the last line", "[Connected]\r\nType=1\r\n\r\n[Other]", 4},
      {"kind line without =", "[Connected]\r\nType 1\r\n", 2},
      {"kind is no number", "[Connected]\r\nType=one\r\n", 2},
      {"kind is empty", "[Connected]\r\nType=\r\n", 2},
      {"kind above 255", "[Connected]\r\nType=256\r\n", 2},
      {"negative kind", "[Connected]\r\nType=-1\r\n", 2},
      {"same section twice in other case", "[Connected]\r\nType=1\r\n[CONNECTED]\r\nType=1\r\n", 3},
      {"property line without =", "[Connected]\r\nType=1\r\nNextModule\r\n", 3},
      {"property before the first header", "NextModule=[X]\r\n[Connected]\r\nType=1\r\n", 1},
      {"property the kind does not have", "[Connected]\r\nType=1\r\nReplayCount=3\r\n", 3},
      {"AddScript outside kind 98", "[Connected]\r\nType=1\r\nAddScript=x.qvs\r\n", 3},
      {"property in a kind without class",
       "[Connected]\r\nType=1\r\n[Note]\r\nType=99\r\nDescription=x\r\n", 5},
      {"no [Connected] section", "[Start]\r\nType=1\r\n", 0},
      {"blank before =", "[Connected]\r\nType=1\r\nNextModule =[X]\r\n", 3},
      {"empty line between header and kind", "[Connected]\r\n\r\nType=1\r\n", 2},
      {"start header with a trailing blank", "[Connected] \r\nType=1\r\n", 0},
      {"empty file", "", 0},
  };
  for (const RefusedFile& c : cases) {
    ScriptError error;
    EXPECT_EQ(readText(c.text, &error), nullptr) << c.why;
    EXPECT_EQ(error.lineNumber(), c.line) << c.why;
    EXPECT_FALSE(error.reason().isEmpty()) << c.why;
    EXPECT_TRUE(error.text().startsWith("Invalid Script")) << c.why;
  }
}

// The failed read names the file in lastError and does not create it.
TEST_F(FlowcoreScriptFile, RefusesAMissingFile) {
  ClsScript reader;
  EXPECT_EQ(reader.ReadScript(path("missing.qvs")), nullptr);
  EXPECT_EQ(reader.lastError().fileName(), path("missing.qvs"));
  EXPECT_FALSE(QFile::exists(path("missing.qvs")));
}

// Reads the file on a thread of its own; a read still waiting after ten
// seconds is let go by opening the pipe for writing, and counts as stalled.
std::optional<ScriptError> readWithin10s(const QString& fileName, const QString& pipe) {
  std::promise<ScriptError> result;
  std::future<ScriptError> outcome = result.get_future();
  // The thread captures locals by reference. That holds only because join() below always runs
  // before they go out of scope.
  std::thread reader([&] {
    ClsScript script;
    const bool refused = script.ReadScript(fileName) == nullptr;
    result.set_value(refused ? script.lastError() : ScriptError());
  });
  // A reader stuck in open() on a FIFO never returns by itself, so the wait is bounded.
  const bool returned = outcome.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!returned) {
    // With O_NONBLOCK, opening a FIFO for writing fails at once when no reader has it open. When
    // the reader is blocked in its read-side open(), this open succeeds and lets that open()
    // return, so join() below cannot hang.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  reader.join();
  // A read that needed the pipe opened to return counts as stalled, whatever it returned.
  if (!returned) return std::nullopt;
  return outcome.get();
}

TEST_F(FlowcoreScriptFile, RefusesWhatIsNotARegularFile) {
  // A pipe would hold the reader in open() until some writer came; so would
  // a symlink to one (scripts may be symlinks, so links are followed).
  const QString pipe = path("pipe.qvs");
  // The FIFO is created with mode 0600.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString link = path("link.qvs");
  ASSERT_EQ(::symlink(QFile::encodeName(pipe).constData(), QFile::encodeName(link).constData()), 0);
  // Both the FIFO and a symlink to it must be refused within ten seconds. The error must name the
  // path that was given, not the symlink's target.
  for (const QString& name : {pipe, link}) {
    const std::optional<ScriptError> error = readWithin10s(name, pipe);
    ASSERT_TRUE(error) << name.toStdString() << " stalled the reader";
    EXPECT_EQ(error->fileName(), name);
    EXPECT_EQ(error->reason(), "The file is not a regular file");
  }

  // A character device and a directory are refused too. Only the file name in the error is checked
  // here, not its reason.
  for (const QString& other : {QStringLiteral("/dev/null"), dir_.path()}) {
    ClsScript script;
    EXPECT_EQ(script.ReadScript(other), nullptr) << other.toStdString();
    EXPECT_EQ(script.lastError().fileName(), other);
  }
}

// What is checked is the file opened, not the name: a symlink flipped
// between a script and a pipe while it is read again and again is either
// read as the script or refused, and never holds the reader.
TEST_F(FlowcoreScriptFile, ASymlinkFlippedToAPipeNeverStallsTheReader) {
  const QString script = writeFile("script.qvs", "[Connected]\r\nType=1\r\n");
  const QString pipe = path("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString link = path("flipping.qvs");
  const QByteArray linkName = QFile::encodeName(link);
  // Two staging names are used in turn, and each symlink is made fresh before rename() puts it
  // over the link name. The link name therefore always exists and points at one target or the
  // other.
  const QByteArray toScript = QFile::encodeName(path("to-script"));
  const QByteArray toPipe = QFile::encodeName(path("to-pipe"));
  std::atomic<bool> reading{true};
  std::thread flipper([&] {
    // The loop flips on each turn until the main thread clears reading.
    for (bool even = true; reading; even = !even) {
      const QByteArray& from = even ? toScript : toPipe;
      ::unlink(from.constData());
      ::symlink(QFile::encodeName(even ? script : pipe).constData(), from.constData());
      ::rename(from.constData(), linkName.constData());  // replaces the link at once
    }
  });
  // Only the reader thread changes these counters. They are read after join(), so no atomics are
  // needed.
  int read = 0;
  int refused = 0;
  std::promise<void> done;
  std::future<void> readerDone = done.get_future();
  std::thread reader([&] {
    // At least 2000 reads, and on until both kinds of file were met: on a
    // loaded machine the flipper may not get a turn during the first ones.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    // With i counting from 0, the loop makes at least 2000 reads. After that it goes on only while
    // one outcome is still unseen and the 50 seconds have not passed.
    for (int i = 0; i < 2000 || ((read == 0 || refused == 0) &&
                                 std::chrono::steady_clock::now() < giveUp);
         ++i) {
      ClsScript loader;
      // A refusal with any other reason is counted in neither bucket, so it cannot make the test
      // pass.
      if (loader.ReadScript(link))
        ++read;
      else if (loader.lastError().reason() == "The file is not a regular file")
        ++refused;
    }
    done.set_value();
  });
  // The 60-second bound is longer than the reader's own 50-second limit, so only a stalled open()
  // hits it.
  const bool finished = readerDone.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  // Clearing reading stops the flipper, leaving the link at whichever target it last had.
  reading = false;
  flipper.join();
  // Let a reader that waits in open() go, so the test can end.
  while (readerDone.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  reader.join();
  // The test passes only if the reader finished in time and met both outcomes.
  EXPECT_TRUE(finished);
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

namespace {

using ScriptCheck = std::function<void(colIVRS&)>;

// Looks up the module by name, ignoring case as the lookups show, and gives the property's value
// as text.
QString valueOf(colIVRS& script, const char* module, const char* property) {
  return script.Item(module)->getModule()->Properties().Item(property).Value().toString();
}

struct AcceptedFile {
  const char* why;
  QByteArray text;
  ScriptCheck check;
};

}  // namespace

// Each case is read from a fresh script.qvs. The line after a header sets the kind from the text
// between the first and second '=' (so "Type=4=7" gives 4), with blanks around the number allowed
// and its key not checked. Property lines differ: a blank before '=' is refused there, yet blanks
// inside the value are kept. Empty lines are allowed anywhere except between a header and its kind
// line.
TEST_F(FlowcoreScriptFile, AcceptsOddButValidFiles) {
  const QByteArray start = "[Connected]\r\nType=1\r\n";
  const AcceptedFile cases[] = {
      {"value with several =",
       start + "[Q]\r\nType=8\r\nConnectionString=DRIVER={SQLite3};Database=a.db\r\n",
       [](colIVRS& s) {
         // The name "[q]" finds section "[Q]", and the value keeps every '=' after the first.
         EXPECT_EQ(valueOf(s, "[q]", "ConnectionString"), "DRIVER={SQLite3};Database=a.db");
       }},
      {"blanks around a value are kept", start + "Description=  two sides  \r\n",
       [](colIVRS& s) { EXPECT_EQ(valueOf(s, "[Connected]", "Description"), "  two sides  "); }},
      {"property names in any case", start + "nextmodule=[X]\r\n",
       [](colIVRS& s) { EXPECT_EQ(valueOf(s, "[Connected]", "NextModule"), "[X]"); }},
      {"kind line with another word", "[Connected]\r\nKind = 1 \r\n[P]\r\n=3\r\n",
       [](colIVRS& s) { EXPECT_EQ(s.Item("[P]")->ModuleType(), mtPlayClass); }},
      {"kind between the first and second =", start + "[D]\r\nType=4=7\r\n",
       [](colIVRS& s) { EXPECT_EQ(s.Item("[D]")->ModuleType(), mtDigitClass); }},
      {"linked script named twice in other case",
       start + "[LinkScript]\r\nType=98\r\nAddScript=B.qvs\r\naddscript=b.QVS\r\n",
       [](colIVRS& s) {
         EXPECT_EQ(std::static_pointer_cast<clsCommon>(s.Item("[LinkScript]")->getModule())
                       ->ScriptCount(),
                   1);
       }},
      {"a time-out link in the other spelling", start + "[N]\r\nType=5\r\nOnTimeout=[X]\r\n",
       [](colIVRS& s) { EXPECT_EQ(valueOf(s, "[N]", "OnTimeOut"), "[X]"); }},
      {"a later line replaces the earlier", start + "NextModule=[A]\r\nNextModule=[B]\r\n",
       [](colIVRS& s) { EXPECT_EQ(valueOf(s, "[Connected]", "NextModule"), "[B]"); }},
      {"blank lines and lines of blanks anywhere else",
       "\r\n   \r\n[Connected]\r\nType=1\r\n  \r\n\r\nTop=5\r\n",
       [](colIVRS& s) { EXPECT_EQ(valueOf(s, "[Connected]", "Top"), "5"); }},
      {"a section of a kind without class and no properties", start + "[Note]\r\nType=99\r\n",
       [](colIVRS& s) { EXPECT_EQ(s.Item("[Note]")->getModule(), nullptr); }},
      {"LF-only lines and no final line break", "[Connected]\nType=1\nNextModule=[X]",
       [](colIVRS& s) { EXPECT_EQ(valueOf(s, "[Connected]", "NextModule"), "[X]"); }},
      {"an empty value", start + "NextModule=\r\n",
       [](colIVRS& s) { EXPECT_EQ(valueOf(s, "[Connected]", "NextModule"), ""); }},
  };
  for (const AcceptedFile& c : cases) {
    ScriptError error;
    auto script = readText(c.text, &error);
    // The read's error text is printed when a case is refused.
    ASSERT_NE(script, nullptr) << c.why << ": " << error.text().toStdString();
    SCOPED_TRACE(c.why);
    c.check(*script);
  }
}

// Each of the three descriptions is read twelve times: with and without a UTF-8 byte order mark,
// times CRLF or LF, times the three cases. The UTF-8 bytes and the Windows-1252 bytes must both
// give the same string.
TEST_F(FlowcoreScriptFile, ReadsUtf8Windows1252AndByteOrderMarks) {
  const struct {
    const char* why;
    QByteArray description;
    QString expected;
  } cases[] = {
      {"UTF-8",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC",
       QString::fromUtf8("Grüße €")},
      {"Windows-1252",
       "Gr\xFC\xDF"
       "e \x80",
       QString::fromUtf8("Grüße €")},
      {"plain ASCII", "Hello", "Hello"},
  };
  for (const auto& c : cases) {
    for (const QByteArray& bom : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
      for (const QByteArray& eol : {QByteArray("\r\n"), QByteArray("\n")}) {
        const QByteArray text =
            bom + "[Connected]" + eol + "Type=1" + eol + "Description=" + c.description + eol;
        auto script = readText(text);
        ASSERT_NE(script, nullptr) << c.why;
        EXPECT_EQ(valueOf(*script, "[Connected]", "Description"), c.expected) << c.why;
      }
    }
  }
}

// Two scripts the writer must refuse: one with a single module, and one whose second node is of
// kind mtNothing and so has no module object.
TEST_F(FlowcoreScriptFile, FailedSavesLeaveTheOldFileUntouched) {
  const QByteArray old = "[Connected]\r\nType=1\r\n\r\n";
  const QString target = writeFile("keep.qvs", old);
  colIVRS tooSmall;
  tooSmall.Add("Connected", mtConnected);
  colIVRS withBareNode;
  withBareNode.Add("Connected", mtConnected);
  withBareNode.Add("Note", mtNothing);
  const struct {
    const char* why;
    const colIVRS& script;
  } cases[] = {{"fewer than two modules", tooSmall},
               {"a node without module object", withBareNode}};
  for (const auto& c : cases) {
    ClsScript writer;
    EXPECT_FALSE(writer.SaveScript(target, c.script)) << c.why;
    EXPECT_FALSE(writer.lastError().reason().isEmpty()) << c.why;
    // The target must keep its old bytes, so a refused save never writes over it.
    EXPECT_EQ(readBytes(target), old) << c.why;
  }
  // The only file left is the original, so no temporary or partial file remains either.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"keep.qvs"});  // no leftovers
}

// Saving where the folder does not exist must fail, name the target in lastError and create
// nothing.
TEST_F(FlowcoreScriptFile, SaveIntoAMissingFolderFails) {
  ClsScript writer;
  const QString target = path("no/such/folder/s.qvs");
  EXPECT_FALSE(writer.SaveScript(target, *designerScript()));
  EXPECT_EQ(writer.lastError().fileName(), target);
  EXPECT_FALSE(QFile::exists(target));
}

TEST_F(FlowcoreScriptFile, SaveReplacesAnExistingFile) {
  // The old content is 5000 bytes, more than the new script. Any 'x' left past the new end would
  // form a line with no '=', which the reader refuses, so a successful read shows the file was
  // fully replaced.
  const QString target = writeFile("replace.qvs", QByteArray(5000, 'x'));
  ClsScript writer;
  ASSERT_TRUE(writer.SaveScript(target, *designerScript()));
  EXPECT_TRUE(readBytes(target).startsWith("[Connected]\r\n"));
  EXPECT_NE(writer.ReadScript(target), nullptr);
}
