/*
 * Reports handler failures in one log line format, with or without a critical message box, and
 * guard() turns an escaping exception into such a report.
 */
#include "ConsoleFailure.h"

#include <exception>

#include "MessagePresenter.h"
#include "lineconf/clsLog.h"

namespace linedeck {

void ConsoleFailure::report(QWidget* parent, const QString& operation, const QString& text) {
  logOnly(operation, text);
  MessagePresenter::showMessage(parent, QMessageBox::Critical, text);
}

void ConsoleFailure::logOnly(const QString& operation, const QString& text) {
  lineconf::clsLog::instance().setLog(QStringLiteral("<<Error>> ") + operation +
                                      QStringLiteral(" :: Error :: ") + text);
}

void ConsoleFailure::guard(QWidget* parent, const QString& operation,
                           const std::function<void()>& handler) {
  try {
    // Every exception type is caught, including ones not derived from std::exception, so none
    // reaches the caller.
    handler();
  } catch (const std::exception& error) {
    report(parent, operation, QString::fromLocal8Bit(error.what()));
  } catch (...) {
    report(parent, operation, QStringLiteral("unknown failure"));
  }
}

}  // namespace linedeck
