#pragma once

#include <QtGlobal>

namespace flowcore {

// The outcome of reading a field of a query's first record.
enum ReturnRecord : qint32 {
  rrNoError = 0,       // the field was read from the first record
  rrNoRecord = 1,      // the result set is open but holds no record
  rrNoConnection = 2,  // kept for callers that test for it; never produced
  rrNotKnown = 3,      // no open result set, or the read failed
};

}  // namespace flowcore
