#include <gtest/gtest.h>

#include "platform/telephony/detail/SdpOffer.h"

using telephony::SdpOffer;

namespace {

struct OfferCase {
  const char* label;
  const char* media;  // lines after the session's c= and t= lines
  int payloadType;
  int telephoneEventPt;
  const char* peer;
};

// The codec is the caller's first G.711 choice; its telephone-event type is
// kept whatever number it has; a media-level address wins.
TEST(TelephonySdpOfferTest, ChoosesTheCallersFirstG711AndItsEventType) {
  const OfferCase cases[] = {
      {"pcmu", "m=audio 4000 RTP/AVP 0 101\r\na=rtpmap:101 telephone-event/8000\r\n", 0, 101,
       "192.0.2.1"},
      {"pcma first", "m=audio 4000 RTP/AVP 18 8 0 96\r\na=rtpmap:96 telephone-event/8000\r\n", 8,
       96, "192.0.2.1"},
      {"no events", "m=audio 4000 RTP/AVP 0\r\n", 0, -1, "192.0.2.1"},
      {"media address", "m=audio 4000 RTP/AVP 8\r\nc=IN IP4 198.51.100.7\r\n", 8, -1,
       "198.51.100.7"},
      {"second stream", "m=video 5000 RTP/AVP 31\r\nm=audio 4000 RTP/AVP 0\r\n", 0, -1,
       "192.0.2.1"},
  };
  for (const OfferCase& c : cases) {
    SCOPED_TRACE(c.label);
    const SdpOffer offer = SdpOffer::parse(
        QByteArray("v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=-\r\nc=IN IP4 192.0.2.1\r\nt=0 0\r\n") +
        c.media);
    ASSERT_TRUE(offer.acceptable()) << offer.problem.toStdString();
    EXPECT_EQ(offer.payloadType, c.payloadType);
    EXPECT_EQ(offer.telephoneEventPt, c.telephoneEventPt);
    EXPECT_EQ(offer.peerAddress.toString(), c.peer);
    EXPECT_EQ(offer.peerPort, 4000);
  }
}

TEST(TelephonySdpOfferTest, TheAnswerCarriesOnlyTheChosenCodecAndEvents) {
  const SdpOffer offer = SdpOffer::parse(
      "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=-\r\nc=IN IP4 192.0.2.1\r\nt=0 0\r\n"
      "m=audio 4000 RTP/AVP 8 0 97\r\na=rtpmap:97 telephone-event/8000\r\n");
  const QByteArray answer = offer.answer(QHostAddress("10.0.0.5"), 20002, 42);
  const SdpOffer reread = SdpOffer::parse(answer);
  ASSERT_TRUE(reread.acceptable()) << answer.toStdString();
  EXPECT_TRUE(answer.contains("m=audio 20002 RTP/AVP 8 97\r\n")) << answer.toStdString();
  EXPECT_EQ(reread.peerAddress.toString(), "10.0.0.5");
  EXPECT_EQ(reread.telephoneEventPt, 97);
}

// The answer mirrors the offer's direction; a media line's own attribute wins
// over the session's, and the address 0.0.0.0 asks for nothing to be sent.
TEST(TelephonySdpOfferTest, TheAnswerMirrorsTheOffersDirectionAndHold) {
  struct Case {
    const char* label;
    const char* session;  // attribute lines before m=
    const char* media;    // attribute lines after m=
    const char* connection;
    bool holdsUs;
    const char* answered;
  };
  const Case cases[] = {
      {"none", "", "", "192.0.2.1", false, "a=sendrecv"},
      {"sendonly", "", "a=sendonly\r\n", "192.0.2.1", true, "a=recvonly"},
      {"inactive", "", "a=inactive\r\n", "192.0.2.1", true, "a=inactive"},
      {"recvonly", "", "a=recvonly\r\n", "192.0.2.1", false, "a=sendonly"},
      {"session level", "a=sendonly\r\n", "", "192.0.2.1", true, "a=recvonly"},
      {"media wins", "a=sendonly\r\n", "a=sendrecv\r\n", "192.0.2.1", false, "a=sendrecv"},
      {"zero address", "", "", "0.0.0.0", true, "a=recvonly"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const SdpOffer offer = SdpOffer::parse(
        QByteArray("v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=-\r\nc=IN IP4 ") + c.connection +
        "\r\nt=0 0\r\n" + c.session + "m=audio 4000 RTP/AVP 0\r\n" + c.media);
    ASSERT_TRUE(offer.acceptable()) << offer.problem.toStdString();
    EXPECT_EQ(offer.holdsUs(), c.holdsUs);
    const QByteArray answer = offer.answer(QHostAddress("10.0.0.5"), 20002, 42, 43);
    EXPECT_TRUE(answer.contains(QByteArray(c.answered) + "\r\n")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("o=- 42 43 IN IP4 10.0.0.5\r\n")) << answer.toStdString();
  }
}

// Offers that break the grammar are refused as unreadable (shapes that have
// sent SDP parsers into endless loops among them); a session name in UTF-8
// is still fine.
TEST(TelephonySdpOfferTest, MalformedOffersAreRefusedAsUnreadable) {
  const QByteArray head =
      "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=-\r\nc=IN IP4 192.0.2.1\r\nt=0 0\r\n";
  const struct {
    const char* label;
    QByteArray sdp;
  } refused[] = {
      {"odd byte in the transport", head + "m=audio 4000 RT\xd0/AVP 0\r\n"},
      {"control byte in the transport", head + "m=audio 4000 A\x01/B 0\r\n"},
      {"odd byte after the port", head + "m=audio 700 0 R\xac\xaf 0 94\r\n"},
      {"blank before a slash", head + "m=audio 5999 RTP /AVP 0 101\r\n"},
      {"port that is no number", head + "m=audio 40x0 RTP/AVP 0\r\n"},
      {"odd port and nothing after it", head + "m=audio 4v\xc3\xcf:9\r\n"},
      {"tabs after an unknown transport", head + "m=audio 4000 RTP/T\t\t\r\n"},
      {"line ended by a bare CR", head + "a=x\rm=audio 4000 RT\xd0/AVP 0\r\n"},
      {"media line led by a blank", head + " m=audio 408 G729/804000/2 =00\r\n"},
      {"not a description", "this is not a session description"},
      {"no version line first", "o=- 1 1 IN IP4 192.0.2.1\r\nm=audio 4000 RTP/AVP 0\r\n"},
      {"control byte elsewhere",
       "v=0\r\ns=a\x02"
       "b\r\n" +
           head.mid(5) + "m=audio 4000 RTP/AVP 0\r\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.label);
    const SdpOffer offer = SdpOffer::parse(c.sdp);
    EXPECT_FALSE(offer.acceptable());
    EXPECT_TRUE(offer.malformed);
    EXPECT_TRUE(offer.problem.startsWith("unreadable SDP")) << offer.problem.toStdString();
  }
  const SdpOffer utf8 = SdpOffer::parse(
      "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=Caf\xc3\xa9\r\nc=IN IP4 192.0.2.1\r\nt=0 0\r\n"
      "m=audio 4000 RTP/AVP 0\r\n");
  EXPECT_TRUE(utf8.acceptable()) << utf8.problem.toStdString();
}

// An offer may not send our audio to many hosts at once: broadcast and
// multicast connection addresses are refused (not as unreadable, so the
// caller gets 488), at session or media level and in either IP version.
// The addresses next to those ranges, and 0.0.0.0, are ordinary.
TEST(TelephonySdpOfferTest, BroadcastAndMulticastAddressesAreRefused) {
  const struct {
    const char* connection;
    bool refused;
  } cases[] = {
      {"IN IP4 224.1.2.3", true},
      {"IN IP4 224.0.0.0", true},
      {"IN IP4 239.255.255.250/16", true},
      {"IN IP4 255.255.255.255", true},
      {"IN IP6 ff02::1", true},
      {"IN IP6 ff0e::1:3", true},
      {"IN IP6 ::ffff:239.1.1.1", true},
      {"IN IP4 223.255.255.255", false},
      {"IN IP4 240.0.0.1", false},
      {"IN IP4 0.0.0.0", false},
      {"IN IP6 fe80::1", false},
      {"IN IP6 ::ffff:192.0.2.1", false},
  };
  for (const auto& c : cases) {
    for (const bool atMediaLevel : {false, true}) {
      SCOPED_TRACE(std::string(c.connection) + (atMediaLevel ? " (media)" : " (session)"));
      const QByteArray line = QByteArray("c=") + c.connection + "\r\n";
      const SdpOffer offer = SdpOffer::parse(
          "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=-\r\n" +
          (atMediaLevel ? QByteArray("c=IN IP4 192.0.2.1\r\n") : line) +
          "t=0 0\r\nm=audio 4000 RTP/AVP 0\r\n" + (atMediaLevel ? line : QByteArray()));
      EXPECT_EQ(offer.acceptable(), !c.refused) << offer.problem.toStdString();
      EXPECT_FALSE(offer.malformed);
      if (c.refused) {
        EXPECT_TRUE(offer.problem.contains("broadcast or multicast"))
            << offer.problem.toStdString();
        EXPECT_EQ(offer.payloadType, -1);
      }
    }
  }
}

}  // namespace
