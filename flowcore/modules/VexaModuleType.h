#pragma once

#include <QtGlobal>

namespace flowcore {

// The kinds of module a script is made of. The number is what a script file
// stores after "Type=". A node may carry any other number; such a node has no
// module object.
enum VexaModuleType : qint32 {
  mtTerminate = 0,
  mtConnected = 1,
  mtTimeout = 2,
  mtPlayClass = 3,
  mtDigitClass = 4,
  mtNumberClass = 5,
  mtTransferClass = 6,
  mtRecordClass = 7,
  mtQueryClass = 8,
  mtEmailClass = 9,
  mtSendFax = 10,
  mtExecuteApp = 11,
  mtOpenScript = 12,
  mtCondition = 13,
  mtCommon = 98,
  mtNothing = 99,
};

}  // namespace flowcore
