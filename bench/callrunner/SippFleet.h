#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "BenchOptions.h"

// The callers of one round: the calls split over several sipp processes,
// each with its own ports, a 4 MB socket buffer and a session of its own, so
// that neither a full socket buffer nor a shared share of the scheduler's
// time makes the rig lose or delay what the server sent in time.
class SippFleet {
 public:
  struct Result {
    QList<int> exitCodes;        // one per sipp; 0 when all its calls went as scripted
    double cpuMs = 0;            // all sipps together
    double busiestCpuShare = 0;  // the busiest sipp's CPU time per second it ran (1.0: a core)
    QStringList logs;            // their <log> lines, one file per sipp
  };

  // Call i goes to the line listening on firstSipPort + i, and names
  // firstReceiverPort + i as its media port. Files go into `folder`.
  SippFleet(const QString& folder, int calls, const BenchOptions& options);
  // Places every call once; returns when every sipp has ended (or was ended
  // after its time-out).
  Result run(int round);

 private:
  QStringList argumentsFor(int sipp, int calls, const QString& injection, const QString& log) const;
  QString writeInjection(int sipp, int firstCall, int calls, int round) const;

  QString folder_;
  int calls_;
  BenchOptions options_;
};
