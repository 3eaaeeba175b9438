#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace remote {
class RemoteClient;
}  // namespace remote

// A call server process (callrunner) on an application folder of its own,
// and a console's connection to it over a socket of its own. A test may run
// one or several.
class CallServerProcess {
 public:
  CallServerProcess(const QString& appFolder, const QString& socketPath);
  ~CallServerProcess();
  CallServerProcess(const CallServerProcess&) = delete;
  CallServerProcess& operator=(const CallServerProcess&) = delete;

  // The group of Lines.ini for line `number` (from 1): `name` on 127.0.0.1
  // at `sipPort`, an RTP range of the test's own and a ring interval of 4 s;
  // extraKeys ("Key=Value") follow, each in place of a default of its name.
  static QString lineGroup(int number, const QString& name, quint16 sipPort,
                           const QStringList& extraKeys = {});

  // Starts the server and connects the console; an empty text, or why not.
  QString start();
  // The console's connection (null before start).
  remote::RemoteClient* client() const { return client_; }

  // The console leaves; the server, which stops its lines and exits when its
  // last console has left, is waited for (the event loop runs meanwhile, so
  // the goodbye reaches it). False when it had to be killed.
  bool stop(int timeoutMs = 10000);
  // Ends the server at once, as a crash would (SIGKILL).
  void kill();

 private:
  QString appFolder_;
  QString socketPath_;
  QProcess process_;
  remote::RemoteClient* client_ = nullptr;
};
