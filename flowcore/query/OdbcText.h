#pragma once

#include <sql.h>

#include <QString>

namespace flowcore {

// Text between QString and unixODBC's wide calls, whose SQLWCHAR is a
// UTF-16 code unit just as QString's.
class OdbcText {
 public:
  static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR is UTF-16");

  // The text's own buffer, terminated; valid while the text lives unchanged.
  // ODBC's input arguments are not declared const, though they are read only.
  static SQLWCHAR* of(const QString& text) {
    return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(text.utf16()));
  }

  // The code units as they are: no byte-order mark is taken off, no lone
  // surrogate (half of a pair that the driver split between two pieces)
  // replaced.
  static QString from(const SQLWCHAR* text, qsizetype length) {
    return QString(reinterpret_cast<const QChar*>(text), length);
  }
};

}  // namespace flowcore
