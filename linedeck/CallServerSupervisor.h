#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace linedeck {

class CallServerLink;

// Brings the call server back when the connection to it is lost while lines
// run: starts it again after a pause that grows with each attempt, with a
// log line per attempt, and gives up after the last attempt so that the
// console can end with a failure status and a service manager restart it.
//
// A server that comes back and is lost again before it has run steadily for
// a while continues the same series of attempts: a server that dies at every
// start is given up on, not restarted forever.
class CallServerSupervisor : public QObject {
  Q_OBJECT

 public:
  struct Policy {
    // The pause before each attempt; there are as many attempts as pauses.
    QList<int> pausesMs;
    // How long a server must stay up for its next loss to start a new series.
    int steadyMs = 0;

    static Policy standard();
  };

  // The console's exit status after giving up.
  static constexpr int kGaveUpExitStatus = 3;

  CallServerSupervisor(CallServerLink& link, Policy policy, QObject* parent = nullptr);

  // The connection was lost while lines ran: the first or next attempt.
  void serverLost();
  // Someone else takes over (the operator starts or stops the lines, or the
  // console ends): no further attempt.
  void standDown();
  // True from a loss until the server answers again or the series ends.
  bool isRestarting() const { return restarting_; }

 signals:
  // The server answers again: its lines are to be started as they were.
  void serverBack();
  // Every attempt failed.
  void gaveUp(int attempts);

 private:
  void scheduleAttempt();
  void attempt();
  void attemptFailed(const QString& error);
  void connected();

  CallServerLink& link_;
  Policy policy_;
  QTimer pause_;
  bool restarting_ = false;
  int attempts_ = 0;
  // When the server last came back within the current series.
  QElapsedTimer backSince_;
};

}  // namespace linedeck
