// Feeds arbitrary bytes to the SDP offer reader: it must never crash, an
// offer it accepts must name G.711 and a port, and the answer written for it
// must read back as the same choice.
#include <cstdlib>

#include "platform/telephony/detail/SdpOffer.h"

using telephony::SdpOffer;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray sdp(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const SdpOffer offer = SdpOffer::parse(sdp);
  if (!offer.acceptable()) {
    require(offer.payloadType == -1 && offer.telephoneEventPt == -1);
    return 0;
  }
  require(offer.payloadType == 0 || offer.payloadType == 8);
  require(offer.peerPort != 0);
  require(offer.telephoneEventPt >= -1 && offer.telephoneEventPt <= 127);
  require(!offer.peerAddress.isNull());

  const SdpOffer echoed = SdpOffer::parse(offer.answer(offer.peerAddress, 20000, 1));
  require(echoed.acceptable());
  require(echoed.payloadType == offer.payloadType);
  require(echoed.telephoneEventPt == offer.telephoneEventPt);
  require(echoed.peerPort == 20000);
  return 0;
}
