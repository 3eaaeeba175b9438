#pragma once

#include <QString>

namespace flowcore {

// Why a script could not be read or saved: the file, the line (1-based; 0
// when the failure belongs to no line) and the reason. The designer shows
// it in its "Invalid Script" message box; the call server logs it.
class ScriptError {
 public:
  ScriptError() = default;
  ScriptError(const QString& fileName, int lineNumber, const QString& reason);

  // The caption of every script failure.
  static QString title() { return QStringLiteral("Invalid Script"); }

  QString fileName() const { return fileName_; }
  int lineNumber() const { return lineNumber_; }
  QString reason() const { return reason_; }

  // "Invalid Script: <file>, line <n>: <reason>" (the line left out when 0).
  QString text() const;

 private:
  QString fileName_;
  int lineNumber_ = 0;
  QString reason_;
};

}  // namespace flowcore
