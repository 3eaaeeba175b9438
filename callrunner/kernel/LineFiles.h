#pragma once

#include <QString>

// The files a line works with across its calls: the script it runs, its
// application folder and the beep played before a caller's input. Set when
// the line starts (the beep by the script set, when it names one); every call
// on the line reads them, and each call-log row names the script.
struct LineFiles {
  QString strScriptFile;
  QString strClAppPath;
  QString strBeepFileName;
};
