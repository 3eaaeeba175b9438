#pragma once

#include <QString>

#include "SqlStatement.h"

// Evaluates a condition module's expression with the call-log database's
// engine ("Select " + the expression), on the calling thread and a
// connection of its own. The database is opened for reading only.
class ConditionEvaluator {
 public:
  struct Outcome {
    bool value = false;  // the first field of the first row, a null counting as false
    QString error;       // why it could not be evaluated; empty otherwise
  };

  static Outcome evaluate(const QString& appFolder, const SqlStatement& condition);
};
