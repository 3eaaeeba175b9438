/*
 * Wraps a numbered console failure in std::runtime_error, and turns whatever exception is being
 * handled into one.
 */
#include "ConsoleError.h"

#include <exception>
#include <new>

namespace linedeck {

ConsoleError::ConsoleError(int number, const QString& text)
    : std::runtime_error(text.toStdString()), number_(number) {}

ConsoleError ConsoleError::current() {
  try {
    // Rethrows the active exception so the catch clauses below can sort it; with no active
    // exception this calls std::terminate.
    throw;
  } catch (const ConsoleError& error) {
    return error;
  } catch (const std::bad_alloc& error) {
    return ConsoleError(kOutOfMemory, QString::fromUtf8(error.what()));
  } catch (const std::exception& error) {
    return ConsoleError(kInvalidArgument, QString::fromUtf8(error.what()));
  } catch (...) {
    return ConsoleError(kInvalidArgument, QStringLiteral("unknown failure"));
  }
}

}  // namespace linedeck
