#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "BenchOptions.h"
#include "SippFleet.h"
#include "platform/remote/RemoteClient.h"

// A call server with one line per simultaneous call, started and driven
// through the console protocol, in an application folder of its own and a
// session of its own (the scheduler shares a session's time among its
// processes, so a server in the bench's session would compete with it).
class BenchServer {
 public:
  // Every line runs script; the first line runs firstLineScript when one is
  // given. "%APP%" in either stands for the application folder.
  BenchServer(int lines, const BenchOptions& options, const QString& script,
              const QString& firstLineScript = QString());
  ~BenchServer();

  // True when every line reported "Waiting for call ....".
  bool isReady() const { return waiting_ == lines_; }
  // From starting the process until every line waited for calls (or gave up).
  qint64 startupMs() const { return startupMs_; }
  // One call on every line at once, round `round`; returns once the
  // call-log rows of all calls so far are written (or after a time-out).
  SippFleet::Result placeCalls(int round);
  QList<QString> flowPaths() const;

  qint64 pid() const { return server_.processId(); }
  QString filePath(const QString& name) const { return app_.filePath(name); }

 private:
  void writeScript(const QString& name, QString text);
  void writeFiles(const QString& script, const QString& firstLineScript);

  QTemporaryDir app_;
  int lines_;
  BenchOptions options_;
  QProcess server_;
  remote::RemoteClient client_;
  int waiting_ = 0;
  int callsPlaced_ = 0;
  qint64 startupMs_ = 0;
};
