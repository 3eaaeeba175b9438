/*
 * Logs a statement's text, then its bound values after the caller's caption, only when any exist.
 */
#include "StatementLog.h"

#include "callrunner/interpreter/CallControl.h"

void StatementLog::write(CallControl& call, const QString& valuesCaption,
                         const SqlStatement& statement) {
  call.log(statement.text);
  if (!statement.values.isEmpty()) call.log(valuesCaption + statement.valuesText());
}
