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
  // index: this server's number in the test, from 0 (its folders);
  // lineKeys: Lines.ini keys ("Key=Value") every line is given besides its
  // own name and port.
  ProxiedCallServer(int index, int lineCount, const QStringList& lineKeys = {});
  ~ProxiedCallServer();
  ProxiedCallServer(const ProxiedCallServer&) = delete;
  ProxiedCallServer& operator=(const ProxiedCallServer&) = delete;

  // Writes Lines.ini and the script, starts the server and its lines; an
  // empty text or the reason it could not.
  QString start(const QStringList& scriptSections);
  // Ends the server at once, as a crash would (SIGKILL).
  void kill();
  // Starts a server again, after kill(), on the same folder and ports, and
  // its lines as they were.
  QString restart();

  QString appFolder() const { return appFolder_; }
  QString linesFile() const;
  // The lines' SIP ports, on 127.0.0.1.
  QList<quint16> sipPorts() const { return sipPorts_; }
  // The lines' latest status texts (the status column of the console).
  QStringList lineStatuses() const;
  // How many lines are in a call now.
  int callsUp() const;
  int callLogRowCount() const;

 private:
  QString writeFiles(const QStringList& scriptSections);
  QString startLines();
  QString scriptFile() const;

  int index_;
  int lineCount_;
  QStringList lineKeys_;
  QString appFolder_;
  QList<quint16> sipPorts_;
  CallServerProcess process_;
  QList<remote::RemoteLine*> lines_;
  QStringList statuses_;
  QList<bool> inCall_;
};
