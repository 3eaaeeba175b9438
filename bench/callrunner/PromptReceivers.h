#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// One UDP port per call where the server's RTP arrives (the caller's offer
// names it). The kernel stamps each packet as it arrives (SO_TIMESTAMPNS),
// so the figures hold even when the reading thread runs late, and counts
// what it dropped for a full buffer (SO_RXQ_OVFL), so a rig that loses
// packets shows it. Figures are read after stop().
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
  // For each "key <port> <sec> <usec>" line sipp logged when it sent the
  // key, the time until the first frame of the next prompt on that port;
  // infinity when none came after it. Calls on the ports in `skipped` are
  // left out.
  QList<double> keyToPromptMs(const QStringList& sippLogs, const QSet<quint16>& skipped = {}) const;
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

  void run();
  void readSocket(size_t index);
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
};
