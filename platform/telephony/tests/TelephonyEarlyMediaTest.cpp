// A caller may send its media as soon as it has our answer (RFC 3264),
// before its ACK has reached the line: nothing of it may be lost or refused.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

#include "CallObserver.h"
#include "LogCapture.h"
#include "SipLineFixture.h"
#include "SippProcess.h"

using State = telephony::TelephonyCall::State;

namespace {

class TelephonyEarlyMediaTest : public SipLineFixture {};

TEST_F(TelephonyEarlyMediaTest, KeysSentWithTheAckArriveAndNothingIsRefused) {
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess caller("caller_keys_with_ack.xml");
  caller.start(linePort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000));

  EXPECT_EQ(engine.states,
            (QList<State>{State::Offering, State::Connected, State::Disconnected, State::Idle}));
  EXPECT_EQ(engine.digits, "58");
  const QStringList refused = log.lines().filter(QRegularExpression(QStringLiteral(": RTP ")));
  EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
}

}  // namespace
