// A flood of INVITEs that are never acknowledged, at a line or spread over
// several lines of one server, whose limit of kept refusals is lowered to a
// handful. What sipp receives tells what the
// stack kept: a refusal sent with state (486, or our 503 with Retry-After)
// is retransmitted until its ACK, the stack's stateless 503 is not and has
// no Retry-After.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <vector>

#include "CallObserver.h"
#include "LogCapture.h"
#include "SipLineFixture.h"
#include "SippProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using State = CallObserver::State;

// The server's bound of INVITEs held unanswered.
constexpr int kParkedLimit = 32;

struct FinalAnswer {
  int status = 0;
  bool retryAfter = false;
};

// The first final answer to each call of sipp's message log, by Call-ID.
QHash<QString, FinalAnswer> finalAnswers(const QString& messageLog) {
  QFile file(messageLog);
  QHash<QString, FinalAnswer> answers;
  if (!file.open(QIODevice::ReadOnly)) return answers;
  const QStringList messages = QString::fromUtf8(file.readAll()).split(QStringLiteral("message received"));
  static const QRegularExpression status(QStringLiteral("^SIP/2\\.0 (\\d{3}) "),
                                         QRegularExpression::MultilineOption);
  static const QRegularExpression callId(QStringLiteral("^Call-ID:\\s*(\\S+)"),
                                         QRegularExpression::MultilineOption |
                                             QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression retryAfter(QStringLiteral("^Retry-After:"),
                                             QRegularExpression::MultilineOption |
                                                 QRegularExpression::CaseInsensitiveOption);
  for (const QString& message : messages.mid(1)) {
    const auto s = status.match(message);
    const auto id = callId.match(message);
    if (!s.hasMatch() || !id.hasMatch() || s.captured(1).toInt() < 200) continue;
    if (answers.contains(id.captured(1))) continue;
    answers.insert(id.captured(1), {s.captured(1).toInt(), retryAfter.match(message).hasMatch()});
  }
  return answers;
}

struct AnswerCounts {
  int kept = 0;       // refused at once, with state (486, 488)
  int parked = 0;     // refused later with state: 503 with Retry-After
  int stateless = 0;  // the stack's 503, nothing kept
  int total = 0;
};

AnswerCounts countAnswers(const QString& messageLog) {
  AnswerCounts counts;
  const QHash<QString, FinalAnswer> answers = finalAnswers(messageLog);
  counts.total = int(answers.size());
  for (const FinalAnswer& answer : answers) {
    if (answer.status == 486 || answer.status == 488) ++counts.kept;
    else if (answer.status == 503 && answer.retryAfter) ++counts.parked;
    else if (answer.status == 503) ++counts.stateless;
  }
  return counts;
}

// Every INVITE of the flood got one final answer: a few refusals kept (up
// to the limit), a few held INVITEs (up to their bound), the rest refused
// by the stack keeping nothing.
void expectFloodAnswers(const QString& messageLog, int invites, int refusalLimit, int parkedLimit) {
  const AnswerCounts answers = countAnswers(messageLog);
  EXPECT_EQ(answers.total, invites);
  EXPECT_GE(answers.kept, 1);
  EXPECT_LE(answers.kept, refusalLimit);
  EXPECT_GE(answers.parked, 1);
  EXPECT_LE(answers.parked, parkedLimit);
  EXPECT_EQ(answers.kept + answers.parked + answers.stateless, invites);
}

class TelephonyInviteFloodTest : public SipLineFixture {};

// The line rings a real call while 200 INVITEs come at 400 a second. Only
// the first few refusals are kept by the stack (486); a few more wait
// unanswered and get 503 with Retry-After; the stack refuses all the others
// on its own, keeping nothing. The ringing call is answered afterwards, the
// overload is logged once when it starts and once when it ends, and a new
// call is taken as usual.
TEST_F(TelephonyInviteFloodTest, BeyondTheLimitInvitesAreRefusedWithoutState) {
  constexpr int kLimit = 5;
  constexpr int kInvites = 200;
  startLine();
  line->setRefusalLimit(kLimit);
  LogCapture log;
  CallObserver engine(line.data(), 0);
  SippProcess ringing("caller_waits_for_bye.xml");
  ringing.start(linePort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Offering); }, 10000))
      << ringing.report().toStdString();

  const QString messageLog = testenv::scratchFolder() + QStringLiteral("/flood-messages.log");
  SippProcess flood("flood_never_acks.xml");
  flood.addArguments({"-m", QString::number(kInvites), "-r", "400", "-trace_msg",
                      "-message_file", messageLog});
  flood.start(linePort);
  ASSERT_TRUE(flood.waitForSuccess(20000)) << flood.report().toStdString();

  expectFloodAnswers(messageLog, kInvites, kLimit, kParkedLimit);
  EXPECT_EQ(log.lines().filter("too many calls at once: refusing").size(), 1);

  // The ringing call was kept all along: answered now, it connects.
  ASSERT_TRUE(engine.call);
  EXPECT_EQ(engine.call->state(), State::Offering);
  engine.call->answer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Connected); }, 5000));
  engine.call->hangUp();
  EXPECT_TRUE(ringing.waitForSuccess()) << ringing.report().toStdString();

  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !log.lines().filter("no longer too many calls at once").isEmpty(); }, 10000));
  EXPECT_EQ(log.lines().filter("too many calls at once").size(), 2);
  SippProcess next("caller_keys_then_bye.xml");
  next.start(linePort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.notifications == 2 && engine.call; }, 10000))
      << next.report().toStdString();
  engine.call->answer();
  EXPECT_TRUE(next.waitForSuccess()) << next.report().toStdString();
}

// The same limit holds for the server as a whole: a flood rotated over 20
// lines (offers no line takes, so each is refused 488) has no more refusals
// kept than one at a single line. The INVITEs held unanswered are bounded
// for the server too, each line holding at most two, and those beyond the
// server's share are held until their callers would give them up. Each line
// logs the overload's start and end; afterwards every line takes calls as
// usual.
TEST_F(TelephonyInviteFloodTest, AFloodSpreadOverLinesKeepsNoMoreThanOneAtASingleLine) {
  constexpr int kLines = 20;
  constexpr int kLimit = 5;
  constexpr int kInvites = 1000;
  startLines(kLines);
  telephony::TelephonyAddress::setRefusalLimit(kLimit);
  LogCapture log;
  const QString targets = testenv::scratchFolder() + QStringLiteral("/flood-targets.csv");
  QFile targetFile(targets);
  ASSERT_TRUE(targetFile.open(QIODevice::WriteOnly));
  targetFile.write("SEQUENTIAL\n");
  for (quint16 port : linePorts) targetFile.write(QByteArray::number(port) + '\n');
  targetFile.close();

  const QString messageLog = testenv::scratchFolder() + QStringLiteral("/spread-messages.log");
  // The INVITE each line holds is answered when its caller would give it up.
  SippProcess flood("flood_spread_bad_offers.xml", 60);
  flood.addArguments({"-inf", targets, "-m", QString::number(kInvites), "-r", "1000", "-trace_msg",
                      "-message_file", messageLog});
  flood.start(linePort);
  ASSERT_TRUE(flood.waitForSuccess(50000)) << flood.report().toStdString();

  expectFloodAnswers(messageLog, kInvites, kLimit, kParkedLimit + 2 * kLines);
  EXPECT_EQ(log.lines().filter("too many calls at once: refusing").size(), kLines)
      << log.lines().join('\n').toStdString();

  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return log.lines().filter("no longer too many calls at once").size() == kLines; },
      10000))
      << log.lines().join('\n').toStdString();
  std::vector<std::unique_ptr<CallObserver>> engines;
  std::vector<std::unique_ptr<SippProcess>> callers;
  for (int i = 0; i < kLines; ++i) {
    engines.push_back(std::make_unique<CallObserver>(lines.at(i).data(), 1));
    callers.push_back(std::make_unique<SippProcess>("caller_keys_then_bye.xml"));
    callers.back()->start(linePorts.at(i));
  }
  for (int i = 0; i < kLines; ++i)
    EXPECT_TRUE(callers.at(i)->waitForSuccess())
        << "line " << i << ": " << callers.at(i)->report().toStdString();
}

// A flood at one line has the server overloaded; meanwhile another line,
// which has a call, refuses a second caller (its refusal is held with the
// flood's). That line was not flooded: once its call is over, its next
// caller is taken as usual, while the overload still lasts.
TEST_F(TelephonyInviteFloodTest, ALineThatRefusedACallDuringAnotherLinesFloodTakesItsNextCall) {
  constexpr int kLimit = 5;
  startLines(2);
  telephony::TelephonyAddress::setRefusalLimit(kLimit);
  LogCapture log;
  CallObserver flooded(lines[0].data(), 0);
  CallObserver other(lines[1].data(), 1);
  SippProcess ringing("caller_waits_for_bye.xml");
  ringing.start(linePorts[0]);
  SippProcess first("caller_waits_for_bye.xml");
  first.start(linePorts[1]);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return flooded.reached(State::Offering) && other.reached(State::Connected); }, 10000))
      << ringing.report().toStdString() << first.report().toStdString();

  SippProcess flood("flood_never_acks.xml");
  flood.addArguments({"-m", "200", "-r", "400"});
  flood.start(linePorts[0]);
  ASSERT_TRUE(flood.waitForSuccess(20000)) << flood.report().toStdString();
  const QString otherOverloaded = lines[1]->name() + QStringLiteral(": too many calls at once");
  SippProcess refused("caller_gets_busy.xml");
  refused.start(linePorts[1]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !log.lines().filter(otherOverloaded).isEmpty(); },
                              10000));

  other.call->hangUp();
  EXPECT_TRUE(first.waitForSuccess()) << first.report().toStdString();
  SippProcess next("caller_keys_then_bye.xml");
  next.start(linePorts[1]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.notifications == 2 && other.call; }, 10000))
      << next.report().toStdString();
  EXPECT_TRUE(log.lines().filter("no longer too many calls at once").isEmpty());
  EXPECT_TRUE(next.waitForSuccess()) << next.report().toStdString();
  flooded.call->answer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return flooded.reached(State::Connected); }, 5000));
  flooded.call->hangUp();
  EXPECT_TRUE(ringing.waitForSuccess()) << ringing.report().toStdString();
}

}  // namespace
