#pragma once

#include <QString>

#include "callrunner/database/SqlStatement.h"

class CallControl;

// The log lines of a statement a module runs: its text, then its bound
// values after their caption when it has any.
class StatementLog {
 public:
  static void write(CallControl& call, const QString& valuesCaption,
                    const SqlStatement& statement);
};
