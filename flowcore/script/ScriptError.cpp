/*
 * Keeps the file, line and reason of a script failure and formats them into one message line.
 */
#include "ScriptError.h"

namespace flowcore {

ScriptError::ScriptError(const QString& fileName, int lineNumber, const QString& reason)
    : fileName_(fileName), lineNumber_(lineNumber), reason_(reason) {}

QString ScriptError::text() const {
  QString place = fileName_;
  // A line of 0 is left out, giving "Invalid Script: a.ivr: reason".
  if (lineNumber_ > 0) place += QStringLiteral(", line %1").arg(lineNumber_);
  return QStringLiteral("%1: %2: %3").arg(title(), place, reason_);
}

}  // namespace flowcore
