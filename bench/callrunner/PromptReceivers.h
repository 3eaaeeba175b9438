#pragma once

#include <netinet/in.h>

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <queue>
#include <thread>
#include <vector>

// One UDP port per call where the server's RTP arrives (the caller's offer
// names it). The kernel stamps each packet as it arrives (SO_TIMESTAMPNS),
// so the figures hold even when the reading thread runs late, and counts
// what it dropped for a full buffer (SO_RXQ_OVFL), so a rig that loses
// packets shows it. Figures are read after stop().
//
// The caller's keys go out from the same port, as RFC 4733 events the way a
// phone sends them, timed from the first packet of each of the server's
// streams (see kKeys). sipp's pcap play is not used for them: it opens a raw
// socket per key played, and the kernel offers every UDP packet delivered on
// the machine to every raw socket, so with a few hundred keys in flight the
// server's own sends paid for the rig, more with every call.
class PromptReceivers {
 public:
  // What counts as the first frame of the prompt after the menu key: any
  // sound (the menu itself is silent), or the high tone that only that
  // prompt plays (the menu plays a low one until the key cuts it).
  enum class NextPrompt { AnySound, HighTone };

  // The server's streams, each from its first to its last packet.
  struct StreamFigures {
    int streams = 0;
    int peakStreams = 0;   // streams running at the same moment, at most
    qint64 received = 0;   // packets that arrived
    qint64 due = 0;        // frames the streams' RTP clocks call for
    qint64 late = 0;       // arrived more than a frame time after due
    qint64 lostOnWay = 0;  // sequence numbers never seen (loss between server and here)
    qint64 dropped = 0;    // dropped by the kernel at a full receive buffer here
    QList<double> gapsMs;  // between successive packets of a stream
  };

  PromptReceivers(quint16 firstPort, int count, NextPrompt nextPrompt = NextPrompt::AnySound);
  ~PromptReceivers();
  void stop();

  // Ports that could not be bound (taken by another program).
  int bindFailures() const { return bindFailures_; }
  StreamFigures streamFigures() const;
  // For each call's menu key, the time from sending it until the first
  // frame of the next prompt on that port; infinity when none came after it.
  // Calls on the ports in `skipped` are left out.
  QList<double> keyToPromptMs(const QSet<quint16>& skipped = {}) const;
  // For each "answer <port> <sec> <usec> <sec> <usec>" line sipp logged, the
  // time from sending the INVITE to receiving the 200 OK.
  static QList<double> answerMs(const QStringList& sippLogs);
  static double percentile(QList<double> values, double percent);

 private:
  struct Packet {
    qint64 arrivalUs;  // wall clock, as sipp's logged times
    std::uint32_t timestamp;
    std::uint16_t sequence;
    bool nextPrompt;
  };

  // One call's side of its RTP session: where the server's stream comes
  // from and what our events carry.
  struct Caller {
    std::uint32_t serverSsrc = 0;  // the server's stream being answered
    bool streaming = false;
    qint64 streamStartUs = 0;
    sockaddr_in server{};
    std::uint16_t sequence = 0;
    std::uint32_t ssrc = 0;
    std::vector<qint64> menuKeysSentUs;  // one per call on this port
  };
  // One event packet due: the key's index in kKeys and the packet's within
  // the key's train.
  struct KeyPacket {
    qint64 dueUs;
    size_t socket;
    int key;
    int packet;
    qint64 streamStartUs;  // the stream it belongs to; a newer one drops it
    bool operator>(const KeyPacket& other) const { return dueUs > other.dueUs; }
  };

  void run();
  int msUntilNextKeyPacket() const;
  void readSocket(size_t index);
  void onServerPacket(size_t index, const sockaddr_in& from, std::uint32_t ssrc, qint64 arrivalUs);
  void sendDueKeyPackets();
  void sendKeyPacket(const KeyPacket& due);
  bool isNextPrompt(const unsigned char* payload, ssize_t size) const;
  static void addStream(const std::vector<Packet>& packets, StreamFigures* figures);

  quint16 firstPort_;
  NextPrompt nextPrompt_;
  int bindFailures_ = 0;
  int epoll_ = -1;
  std::vector<int> sockets_;
  std::atomic<bool> running_{true};
  std::thread reader_;
  std::vector<std::vector<Packet>> packets_;  // per socket, in arrival order
  std::vector<std::uint32_t> dropped_;        // per socket: the kernel's drop counter
  std::vector<Caller> callers_;               // per socket
  std::priority_queue<KeyPacket, std::vector<KeyPacket>, std::greater<KeyPacket>> keyPackets_;
};
