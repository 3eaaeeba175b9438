#pragma once

#include <QString>

// How a blind transfer ended: taken by the far end, or refused with the
// reason the log line of the failure carries.
struct TransferOutcome {
  bool succeeded = false;
  QString error;
};
