#pragma once

#include <QtGlobal>

class QLocalSocket;

namespace remote {

// True when the process at the other end of a connected local socket runs
// as this process's user. The socket file's permissions keep other users
// out; this also keeps a console from talking to a server someone else
// planted at the path.
bool isPeerSameUser(const QLocalSocket& socket);

}  // namespace remote
