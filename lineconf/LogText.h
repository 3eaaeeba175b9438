#pragma once

#include <QString>

namespace lineconf {

// How outside text appears in the log. Caller ids, database values, script
// texts and peers' reason phrases are written into log lines; a line break
// or other control character among them would forge a line of its own or
// hide what follows, so each is written as a visible escape instead.
class LogText {
 public:
  // "\r", "\n", "\t", "\0"; other control characters and the Unicode line
  // and paragraph separators as "\xHH" or "\u{HHHH}". Other text unchanged.
  static QString escaped(const QString& text);
};

}  // namespace lineconf
