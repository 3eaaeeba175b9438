#include "RemoteLogging.h"

namespace remote {

Q_LOGGING_CATEGORY(lcRemote, "ivr.remote")

}  // namespace remote
