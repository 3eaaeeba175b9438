#pragma once

#include <QString>

namespace remote {

// The socket path the console and the call server agree on for this user:
// in $XDG_RUNTIME_DIR when that is a folder private to the user, otherwise in
// a folder "vexaivrs-<uid>" of the temporary folder, created owner-only.
// Empty when neither is a folder private to the user: no socket is better
// than one others can reach.
QString remoteDefaultSocketPath();

}  // namespace remote
