#include "RemotePeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalSocket>

namespace remote {

bool isPeerSameUser(const QLocalSocket& socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  const int fd = int(socket.socketDescriptor());
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::getuid();
}

}  // namespace remote
