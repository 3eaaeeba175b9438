#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

#include "callrunner/call/CallSession.h"
#include "callrunner/interpreter/Interpreter.h"
#include "callrunner/line/LineAddress.h"
#include "callrunner/line/LineStatusRow.h"
#include "lineconf/clsLog.h"
#include "platform/remote/RemoteLineSettings.h"

// One telephone line of the call server, as the console and the server's
// dispatcher see it: it opens its SIP address, answers calls after the
// configured rings, runs the line's script on each call and reports the
// line's state in its status-grid row.
//
// It is made of two parts: the line (LineAddress and LineStatusRow: the
// address, its registration, the settings, the rings and the row, which last
// across calls) and the call session (CallSession: the caller in hand, its
// events, its steps and its call-log row, on which the interpreter runs the
// script). This object wires the line's address to the session and hands
// the console's requests to the part they concern.
class clsTapi : public QObject {
  Q_OBJECT

 public:
  // Writes one cell of the line's status-grid row in the console.
  using CellWriter = LineStatusRow::CellWriter;

  explicit clsTapi(CellWriter grid, QObject* parent = nullptr);
  ~clsTapi() override;

  void setSettings(const remote::RemoteLineSettings& settings) { line_.setSettings(settings); }
  remote::RemoteLineSettings Settings() const { return line_.settings(); }

  void InitTAPI(const QString& sAddress, int iRowNo, const QString& sClAppPt,
                const QString& strScriptName = QString());

  // Stops the line: a call in progress is hung up without a call-log row.
  // done runs once the line has freed its SIP port.
  void release(std::function<void()> done);

  // Places an outgoing call to `number` (a user part at the line's
  // registrar, or a sip: address); it is connected asynchronously and runs
  // the line's script when answered. The result is always empty.
  QVariant dialout(const QString& number);

 private:
  void connectLine();

  LineStatusRow row_;
  lineconf::clsLog log_;
  // The address, its registration, the settings and the rings: what lasts
  // across calls.
  LineAddress line_{log_, row_};
  // The caller in hand; declared last, as it works on the line above.
  CallSession session_{line_, row_, log_};
};
