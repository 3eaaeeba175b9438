#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace linedeck {

// Failures the console's handlers do not expect: each is logged as
// "<<Error>> <operation> :: Error :: <text>" and shown in a critical message
// box, and the console goes on.
class ConsoleFailure {
 public:
  static void report(QWidget* parent, const QString& operation, const QString& text);
  // The same log line without the message box, for failures the console
  // deals with by itself.
  static void logOnly(const QString& operation, const QString& text);

  // Runs the handler; an exception escaping it is reported instead of ending
  // the program.
  static void guard(QWidget* parent, const QString& operation,
                    const std::function<void()>& handler);
};

}  // namespace linedeck
