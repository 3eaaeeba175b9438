#pragma once

#include <QString>

struct clsFlowData;
struct LineFiles;

// The call-log row of one ended call, taken from the line's record and files
// at the moment the call ended, for writing later on another thread.
struct CallLogRow {
  QString appFolder;
  QString callerId;
  QString callTime;  // "DD/MM/YYYY HH:NN AMPM"
  QString flowPath;
  QString recordingPath;
  QString scriptName;

  static CallLogRow fromRecord(const clsFlowData& record, const LineFiles& line);
};
