#pragma once

#include <QSqlRecord>
#include <QString>
#include <optional>

namespace flowcore {

// What running one query gave: whether it ran, and for a row-returning query
// whether a row came back and its first record.
struct QueryOutcome {
  bool executed = false;
  bool rowReturning = false;
  std::optional<QSqlRecord> firstRecord;
  QString error;  // why it did not run; empty after a success
  // It did not run because a connect or statement time-out ran out.
  bool timedOut = false;
};

}  // namespace flowcore
