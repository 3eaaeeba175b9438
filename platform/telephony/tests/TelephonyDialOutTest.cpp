// Calls the line places: a real callee (sipp as a server) that answers, and
// one that refuses.
#include <gtest/gtest.h>

#include <QTest>

#include "CallObserver.h"
#include "SipLineFixture.h"
#include "SippProcess.h"
#include "TelephonyCall.h"

using telephony::TelephonyCall;

namespace {

class TelephonyDialOutTest : public SipLineFixture {
 protected:
  // Records the states a call reports, with their causes.
  static void watch(TelephonyCall* call, QList<std::pair<TelephonyCall::State, int>>* states) {
    QObject::connect(call, &TelephonyCall::stateChanged,
                     [states](TelephonyCall::State state, int cause) {
                       states->append({state, cause});
                     });
  }
};

TEST_F(TelephonyDialOutTest, AnAnsweredCallConnectsAndOurHangUpEndsIt) {
  SippProcess callee("callee_answers.xml");
  callee.start();
  ASSERT_TRUE(callee.waitUntilListening()) << callee.report().toStdString();
  startLine();
  QString error;
  TelephonyCall* call =
      line->createCall(QStringLiteral("sip:callee@127.0.0.1:%1").arg(callee.sipPort()), &error);
  ASSERT_NE(call, nullptr) << error.toStdString();
  QList<std::pair<TelephonyCall::State, int>> states;
  watch(call, &states);
  ASSERT_TRUE(call->connectCall(&error)) << error.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !states.isEmpty(); }, 10000))
      << callee.report().toStdString();
  EXPECT_EQ(states.first().first, TelephonyCall::State::Connected);
  EXPECT_NE(call->mediaSession(), nullptr);
  // The line carries one call at a time, placed or taken.
  EXPECT_EQ(line->createCall("sip:other@127.0.0.1:5999", &error), nullptr);
  call->disconnect();
  ASSERT_TRUE(callee.waitForSuccess()) << callee.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 3; }, 10000));
  EXPECT_EQ(states[1].first, TelephonyCall::State::Disconnected);
  EXPECT_EQ(states[2].first, TelephonyCall::State::Idle);
}

TEST_F(TelephonyDialOutTest, ARefusedCallEndsWithTheCalleesStatus) {
  SippProcess callee("callee_busy.xml");
  callee.start();
  ASSERT_TRUE(callee.waitUntilListening()) << callee.report().toStdString();
  startLine();
  QString error;
  TelephonyCall* call =
      line->createCall(QStringLiteral("sip:callee@127.0.0.1:%1").arg(callee.sipPort()), &error);
  ASSERT_NE(call, nullptr) << error.toStdString();
  QList<std::pair<TelephonyCall::State, int>> states;
  watch(call, &states);
  ASSERT_TRUE(call->connectCall(&error)) << error.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 2; }, 10000))
      << callee.report().toStdString();
  EXPECT_EQ(states[0], std::make_pair(TelephonyCall::State::Disconnected, 486));
  EXPECT_EQ(states[1].first, TelephonyCall::State::Idle);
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
