#pragma once

#include <QLoggingCategory>

namespace remote {

// Log lines of the console-to-server channel ("ivr.remote").
Q_DECLARE_LOGGING_CATEGORY(lcRemote)

}  // namespace remote
