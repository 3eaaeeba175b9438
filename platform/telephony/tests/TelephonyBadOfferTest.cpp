#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "CallObserver.h"
#include "LogCapture.h"
#include "SipLineFixture.h"
#include "SippProcess.h"
#include "TestEnvironment.h"

namespace {

// An INVITE whose offer cannot be answered gets an error response and a
// log line; the engine never hears of it.
struct BadOffer {
  const char* label;
  const char* body;
  int status;
  const char* logged;
};

class TelephonyBadOfferTest : public SipLineFixture,
                              public ::testing::WithParamInterface<BadOffer> {};

QString writeScenario(const BadOffer& offer) {
  QFile in(SippProcess::scenarioPath("caller_bad_offer.xml.in"));
  EXPECT_TRUE(in.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(in.readAll());
  text.replace("@BODY@", offer.body).replace("@STATUS@", QString::number(offer.status));
  const QString path = testenv::scratchFolder() + "/bad_offer.xml";
  QFile out(path);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text.toUtf8());
  return path;
}

TEST_P(TelephonyBadOfferTest, IsRefusedWithAnErrorResponseAndALogLine) {
  const BadOffer& offer = GetParam();
  LogCapture log;
  startLine();
  CallObserver engine(line, 1);
  SippProcess caller(writeScenario(offer));
  caller.start(linePort);
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  EXPECT_EQ(engine.notifications, 0);
  EXPECT_TRUE(log.contains(offer.logged)) << log.lines().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelephonyBadOfferTest,
    ::testing::Values(
        BadOffer{"garbage", "      this is not a session description", 400, "unreadable SDP"},
        BadOffer{"no audio",
                 "      v=0\n      o=c 1 1 IN IP4 127.0.0.1\n      s=-\n      c=IN IP4 "
                 "127.0.0.1\n      t=0 0\n      m=video [media_port] RTP/AVP 31",
                 488, "no RTP audio"},
        BadOffer{"no common codec",
                 "      v=0\n      o=c 1 1 IN IP4 127.0.0.1\n      s=-\n      c=IN IP4 "
                 "127.0.0.1\n      t=0 0\n      m=audio [media_port] RTP/AVP 18 101\n"
                 "      a=rtpmap:18 G729/8000\n      a=rtpmap:101 telephone-event/8000",
                 488, "neither PCMU nor PCMA"},
        BadOffer{"no body", "", 488, "no SDP offer"}),
    [](const auto& info) {
      QString name = info.param.label;
      return name.replace(' ', '_').toStdString();
    });

}  // namespace
