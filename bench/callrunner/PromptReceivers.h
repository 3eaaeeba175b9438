#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// One UDP port per call where the server's prompts arrive (the caller's
// offer names it), read on a thread of its own that timestamps every RTP
// packet as it arrives, so the bench's own event loop adds nothing to the
// figures.
class PromptReceivers {
 public:
  PromptReceivers(quint16 firstPort, int count);
  ~PromptReceivers();
  void stop();

  // For each "key <port> <sec> <usec>" line sipp logged when it sent the
  // key, the time until the first non-silent packet on that port after it.
  // Calls on the ports in `skipped` are left out.
  QList<double> keyToPromptMs(const QString& sippLog, const QSet<quint16>& skipped = {}) const;
  // The time between successive packets of each stream, all streams
  // together (the server sends one every 20 ms, silence included).
  QList<double> packetGapsMs() const;
  // For each "answer <port> <sec> <usec> <sec> <usec>" line sipp logged, the
  // time from sending the INVITE to receiving the 200 OK.
  static QList<double> answerMs(const QString& sippLog);
  static double percentile(QList<double> values, double percent);

 private:
  void run();

  quint16 firstPort_;
  std::vector<int> sockets_;
  std::atomic<bool> running_{true};
  std::thread reader_;
  mutable std::mutex mutex_;
  QHash<quint16, QList<qint64>>
      heardUs_;  // port -> arrival times of sound (microseconds, wall clock)
  std::vector<std::vector<qint64>> arrivalsUs_;  // per socket: arrival times of every packet
};
