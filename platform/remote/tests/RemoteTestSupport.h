#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/remote/RemoteServer.h"

namespace remotetest {

// Waits (running the event loop) until the condition holds or 5 s pass.
bool waitUntil(const std::function<bool()>& condition);

// A fresh socket path in the test's scratch folder.
QString freshSocketPath();

// Writes down every request a server hands on, one line of text each, and
// keeps the last console connection that asked for something.
struct ServerRecorder {
  explicit ServerRecorder(remote::RemoteServer& server);

  QStringList requests;
  remote::RemoteConnection* lastClient = nullptr;
  QList<QList<qint32>> leftWithLines;  // open lines of each console that left
  int lastClientLeftCount = 0;
};

}  // namespace remotetest
