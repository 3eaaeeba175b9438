#pragma once

#include <QString>

// The ways a message can leave the machine, in the order they are tried.
enum class MailWay { None, Smtp, Sendmail };

// The outcome of one way of sending.
struct MailAttempt {
  // Error codes that are not the transport's own (a curl code for SMTP, the
  // program's exit status for sendmail).
  static constexpr int InvalidMessage = -1;
  static constexpr int ProgramNotStarted = -2;
  static constexpr int ProgramAborted = -3;

  MailWay way = MailWay::None;
  bool ok = false;
  int errorCode = 0;
  // Why the way failed; never holds credentials.
  QString errorText;
};
