#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "CallServerProcess.h"

namespace remote {
class RemoteLine;
}  // namespace remote

// One call server among several: its own application folder (Lines.ini,
// CallLog.db, Log/), its own socket and a small console that starts its
// lines on one script, each answering at the first ring. Several of them
// stand behind a SIP proxy in a test.
class ProxiedCallServer {
 public:
  // index: this server's number in the test, from 0 (its folders).
  ProxiedCallServer(int index, int lineCount);
  ~ProxiedCallServer();
  ProxiedCallServer(const ProxiedCallServer&) = delete;
  ProxiedCallServer& operator=(const ProxiedCallServer&) = delete;

  // Writes Lines.ini and the script, starts the server and its lines; an
  // empty text or the reason it could not.
  QString start(const QStringList& scriptSections);
  // Ends the server at once, as a crash would (SIGKILL).
  void kill();

  QString appFolder() const { return appFolder_; }
  QString linesFile() const;
  // The lines' latest status texts (the status column of the console).
  QStringList lineStatuses() const;
  // How many lines are in a call now.
  int callsUp() const;
  int callLogRowCount() const;

 private:
  int index_;
  int lineCount_;
  QString appFolder_;
  CallServerProcess process_;
  QList<remote::RemoteLine*> lines_;
  QStringList statuses_;
  QList<bool> inCall_;
};
