#pragma once

#include <QLoggingCategory>

// Telephony's own log lines, and sofia-sip's (routed, secrets masked).
Q_DECLARE_LOGGING_CATEGORY(lcTelephony)
Q_DECLARE_LOGGING_CATEGORY(lcSofia)
