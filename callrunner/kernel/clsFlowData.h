#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The record of the call in hand, kept by the line's call session: what the
// interpreter, the event handlers and the call-log row share about the call.
// What the line keeps across calls (its script, application folder and beep)
// is its LineFiles.
struct clsFlowData {
  bool blnPlayBeep = false;
  bool blnDigitTimerEnabled = false;
  QString strCallerID;
  qint16 intRecordTime = 0;
  QDateTime DtCallTime;
  quint8 bytMaxLength = 0;
  quint8 bytMinLength = 0;
  qint32 intTimerIntervalCounter = 0;
  qint32 lngTimeoutInterval = 0;
  qint32 sMessageStatus = 0;
  QString strIvrsStatus;
  QString strDigitString;
  bool blnRecord = false;
  QString strRecordedFileName;
  QString strCallFlow;

  // Clears what belongs to one call, so an unanswered call's row never
  // carries the previous caller's values.
  void resetCallFields() {
    strCallerID.clear();
    DtCallTime = QDateTime();
    strCallFlow.clear();
    strRecordedFileName.clear();
    strDigitString.clear();
    strIvrsStatus.clear();
    bytMaxLength = 0;
    bytMinLength = 0;
    intTimerIntervalCounter = 0;
    lngTimeoutInterval = 0;
    blnPlayBeep = false;
    blnDigitTimerEnabled = false;
    sMessageStatus = 0;
  }
};
