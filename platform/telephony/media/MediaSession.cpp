/*
 * Opens a call's RTP socket on an even port and wraps it in a MediaSession that passes each call
 * on to its MediaStream and emits, on the owner's thread, what the media thread left behind.
 * open() picks the socket family, walks the range's even ports from a rotating shared offset,
 * binds the first free one and attaches the new stream to the process's MediaEngine. The stream's
 * notify callback queues deliverPending() onto this object's thread. The destructor clears that
 * callback under the stream's lock before detaching, so the media thread cannot reach a session
 * that is being deleted.
 */
#include "MediaSession.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDebug>
#include <QPointer>
#include <atomic>
#include <cerrno>

#include "MediaEngine.h"
#include "MediaStream.h"
#include "SocketAddress.h"

namespace telephony {

namespace {

// Successive sessions take successive ports, so a port just freed is not
// handed out again at once (late packets of the old call would reach the new).
std::atomic<quint32> nextPortOffset{0};

int socketFamilyFor(const QHostAddress& address) {
  // Any (neither AnyIPv4 nor AnyIPv6) means both families: one IPv6 socket with IPV6_V6ONLY off
  // also serves IPv4 peers as mapped addresses.
  if (address == QHostAddress(QHostAddress::Any)) return AF_INET6;  // dual stack
  return address.protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET;
}

// An unconnected UDP socket hears of the ICMP errors its packets meet (the
// peer's port closed, its host unreachable) only when it asks for them.
void askForRefusals(int fd, int family) {
  const int on = 1;
  ::setsockopt(fd, SOL_IP, IP_RECVERR, &on, sizeof(on));  // IPv4, also mapped on IPv6
  if (family == AF_INET6) ::setsockopt(fd, SOL_IPV6, IPV6_RECVERR, &on, sizeof(on));
}

int bindUdp(const QHostAddress& localAddress, int family, quint16 port) {
  const int fd = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (family == AF_INET6) {
    // Only the dual-stack wildcard clears IPV6_V6ONLY; a specific IPv6 address keeps the socket
    // IPv6-only.
    const int v6Only = localAddress == QHostAddress(QHostAddress::Any) ? 0 : 1;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6Only, sizeof(v6Only));
  }
  // Any has no single family, so the dual-stack socket binds the IPv6 wildcard instead.
  const QHostAddress bindAddress = localAddress == QHostAddress(QHostAddress::Any)
                                       ? QHostAddress(QHostAddress::AnyIPv6)
                                       : localAddress;
  const SocketAddress address = SocketAddress::from(bindAddress, port, family);
  // An address the family cannot express, or a port already taken, closes the socket and gives -1,
  // and open() moves on to the next port.
  if (!address.isValid() || ::bind(fd, address.data(), address.size()) != 0) {
    ::close(fd);
    return -1;
  }
  askForRefusals(fd, family);
  return fd;
}

}  // namespace

std::unique_ptr<MediaSession> MediaSession::open(const QHostAddress& localAddress, quint16 portMin,
                                                 quint16 portMax, QString* error) {
  auto fail = [error](const QString& text) {
    if (error != nullptr) *error = text;
    return std::unique_ptr<MediaSession>();
  };
  if (localAddress.isNull()) return fail(QStringLiteral("no local address for RTP"));
  // The first even port at or above portMin, never below 2: portMin 1001 gives 1002&~1 = 1002,
  // 1000 gives 1001&~1 = 1000, and 0 gives 0, raised to 2.
  const quint32 first = std::max<quint32>(2, (portMin + 1u) & ~1u);
  if (first > portMax) {
    return fail(
        QStringLiteral("RTP port range %1-%2 holds no even port").arg(portMin).arg(portMax));
  }
  MediaEngine& engine = MediaEngine::instance();
  if (!engine.isRunning()) return fail(QStringLiteral("the media thread is not running"));

  const int family = socketFamilyFor(localAddress);
  // The even ports in [first, portMax]: first 10000 and portMax 10011 give 11/2+1 = 6 ports, 10000
  // to 10010.
  const quint32 portCount = (portMax - first) / 2 + 1;
  // With 6 ports and a shared counter at 7, the walk starts at index 1 (port 10002) and wraps
  // round to reach every port once.
  const quint32 offset = nextPortOffset.fetch_add(1) % portCount;
  for (quint32 i = 0; i < portCount; ++i) {
    const auto port = static_cast<quint16>(first + 2 * ((offset + i) % portCount));
    const int fd = bindUdp(localAddress, family, port);
    if (fd < 0) continue;
    auto stream = std::make_shared<MediaStream>(fd, family, port);
    // The stream goes out of scope here, and its destructor closes the bound socket.
    if (!engine.attach(stream)) return fail(QStringLiteral("the media thread is not running"));
    // The next session starts just past the port taken, so ports found busy in this walk are not
    // tried first again.
    nextPortOffset.store((offset + i + 1) % portCount);
    return std::unique_ptr<MediaSession>(new MediaSession(std::move(stream)));
  }
  return fail(QStringLiteral("no free RTP port in %1-%2 on %3")
                  .arg(portMin)
                  .arg(portMax)
                  .arg(localAddress.toString()));
}

MediaSession::MediaSession(std::shared_ptr<MediaStream> stream) : stream_(std::move(stream)) {
  // Called by the media thread with the stream locked; the stream drops it
  // (under the same lock) before this object goes away.
  stream_->setNotify([this] {
    // Queued, so the signals are emitted on the session's own thread and never while the media
    // thread holds the stream's lock.
    QMetaObject::invokeMethod(this, &MediaSession::deliverPending, Qt::QueuedConnection);
  });
}

MediaSession::~MediaSession() {
  // setNotify takes the stream's lock, so once it returns no media-thread call can queue another
  // delivery to this object.
  stream_->setNotify({});
  MediaEngine::instance().detach(stream_);
}

quint16 MediaSession::localPort() const { return stream_->localPort(); }

void MediaSession::expect(const QHostAddress& peer, quint16 peerPort) {
  stream_->expect(SocketAddress::from(peer, peerPort, stream_->family()));
}

void MediaSession::start(const QHostAddress& peer, quint16 peerPort, Codec codec,
                         int telephoneEventPt) {
  const SocketAddress address = SocketAddress::from(peer, peerPort, stream_->family());
  // The stream starts even so: its clock and playout run, but sendFrameLocked sends nothing while
  // the peer address is invalid.
  if (!address.isValid()) {
    qWarning("Media: peer %s cannot be reached from the RTP socket on port %u",
             qPrintable(peer.toString()), localPort());
  }
  stream_->start(address, static_cast<std::uint8_t>(codec), telephoneEventPt);
}

void MediaSession::setSending(bool on) { stream_->setSending(on); }

void MediaSession::stop() { stream_->stop(); }

void MediaSession::startRecording() { stream_->startRecording(); }

void MediaSession::stopRecording() {
  stream_->stopRecording();
  // Emits the audio already waiting before returning, as the header promises to callers of
  // stopRecording().
  deliverPending();
}

AudioPlayout::ItemId MediaSession::enqueue(QVector<qint16> samples) {
  return stream_->enqueue(std::move(samples));
}

void MediaSession::purge() { stream_->purge(); }

void MediaSession::deliverPending() {
  std::vector<MediaEvent> events;
  QByteArray recorded;
  // takePending empties the stream's queues and clears its notified flag, so the next event queues
  // a fresh delivery.
  stream_->takePending(&events, &recorded);
  // A slot may delete this session: stop as soon as it is gone.
  const QPointer<MediaSession> alive(this);
  if (!recorded.isEmpty()) emit recordedAudio(recorded);
  for (const MediaEvent& event : events) {
    // Checked before each event because any earlier slot, recordedAudio included, may have deleted
    // this session.
    if (!alive) return;
    switch (event.kind) {
      case MediaEvent::Kind::ItemStarted:
        emit itemStarted(event.item);
        break;
      case MediaEvent::Kind::ItemFinished:
        emit itemFinished(event.item, event.completed);
        break;
      case MediaEvent::Kind::Digit:
        emit digitReceived(QChar::fromLatin1(event.digit));
        break;
      case MediaEvent::Kind::Rejected:
        emit packetRejected(event.reason);
        break;
      case MediaEvent::Kind::PeerGone:
        emit peerGone(event.reason);
        break;
    }
  }
}

}  // namespace telephony
