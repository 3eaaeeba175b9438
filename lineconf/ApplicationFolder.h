#pragma once

#include <QString>

namespace lineconf {

// The folder that holds the programs, their data and what they write (logs,
// recordings, the call log, the line configuration). Every program asks here,
// so the console, the call server and the designer agree on it: the
// environment variable VEXAIVRS_APP_DIR when it is set, otherwise the folder
// of the running executable.
QString applicationFolder();

}  // namespace lineconf
