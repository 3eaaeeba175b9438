// Calls the line places: a real callee (sipp as a server) that answers, and
// one that refuses.
#include <gtest/gtest.h>

#include <QTest>

#include "CallObserver.h"
#include "SipLineFixture.h"
#include "SippProcess.h"
#include "platform/telephony/TelephonyCall.h"

using telephony::TelephonyCall;

namespace {

class TelephonyDialOutTest : public SipLineFixture {
 protected:
  // Starts the line and places a call to the callee (sipp as a server),
  // recording the states the call reports.
  TelephonyCall* call(SippProcess& callee) {
    callee.start();
    EXPECT_TRUE(callee.waitUntilListening()) << callee.report().toStdString();
    startLine();
    QString error;
    TelephonyCall* placed =
        line->createCall(QStringLiteral("sip:callee@127.0.0.1:%1").arg(callee.sipPort()), &error);
    EXPECT_NE(placed, nullptr) << error.toStdString();
    if (!placed) return nullptr;
    QObject::connect(placed, &TelephonyCall::stateChanged,
                     [this](TelephonyCall::State state, int cause) {
                       states.append({state, cause});
                     });
    EXPECT_TRUE(placed->connectCall(&error)) << error.toStdString();
    return placed;
  }

  // The states the call reported, with their causes.
  QList<std::pair<TelephonyCall::State, int>> states;
};

TEST_F(TelephonyDialOutTest, AnAnsweredCallConnectsAndOurHangUpEndsIt) {
  SippProcess callee("callee_answers.xml");
  TelephonyCall* call = this->call(callee);
  ASSERT_NE(call, nullptr);
  // On its way as soon as the INVITE is out, before the callee has answered.
  ASSERT_FALSE(states.isEmpty());
  EXPECT_EQ(states.first(), std::make_pair(TelephonyCall::State::InProgress, 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 2; }, 10000))
      << callee.report().toStdString();
  EXPECT_EQ(states[1].first, TelephonyCall::State::Connected);
  EXPECT_NE(call->mediaSession(), nullptr);
  // The line carries one call at a time, placed or taken.
  QString error;
  EXPECT_EQ(line->createCall("sip:other@127.0.0.1:5999", &error), nullptr);
  call->hangUp();
  ASSERT_TRUE(callee.waitForSuccess()) << callee.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 4; }, 10000));
  EXPECT_EQ(states[2].first, TelephonyCall::State::Disconnected);
  EXPECT_EQ(states[3].first, TelephonyCall::State::Idle);
}

TEST_F(TelephonyDialOutTest, ARefusedCallEndsWithTheCalleesStatus) {
  SippProcess callee("callee_busy.xml");
  ASSERT_NE(call(callee), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 3; }, 10000))
      << callee.report().toStdString();
  EXPECT_EQ(states[0].first, TelephonyCall::State::InProgress);
  EXPECT_EQ(states[1], std::make_pair(TelephonyCall::State::Disconnected, 486));
  EXPECT_EQ(states[2].first, TelephonyCall::State::Idle);
  EXPECT_TRUE(callee.waitForSuccess()) << callee.report().toStdString();
}

TEST_F(TelephonyDialOutTest, NumbersThatAreNoAddressAreRefusedBeforeAnyInvite) {
  startLine();
  QString error;
  // Without a registrar a plain number has nowhere to go.
  for (const char* number : {"1234", "sip:a@b>;x", "sip:a@b\r\nTo: x", "", "sip:@host"}) {
    EXPECT_EQ(line->createCall(number, &error), nullptr) << number;
    EXPECT_FALSE(error.isEmpty());
  }
}

}  // namespace
