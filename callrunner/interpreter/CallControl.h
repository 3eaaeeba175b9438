#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "CallerMedia.h"
#include "OutcomeRequests.h"
#include "ScriptSelection.h"
#include "callrunner/kernel/StepMachine.h"
#include "callrunner/kernel/LineFiles.h"
#include "callrunner/kernel/StepTask.h"
#include "callrunner/kernel/clsFlowData.h"

// What the interpreter needs from the line and its call: the call record,
// the line's files, the log and the status cell, the pauses, the input
// timer, the call itself, and, as objects of their own, the caller's media
// (prompts and the recorder), the requests whose outcomes come later
// (transfers, mails, database work) and the scripts. The line's call session
// implements it; a test implements it to drive the interpreter without a
// telephone line.
//
// The waits it hands out suspend only this line's step; the line resumes
// the step when what it waits for has happened.
class CallControl {
 public:
  virtual ~CallControl() = default;

  virtual clsFlowData& record() = 0;
  // What the line keeps across calls: its script, folder and beep.
  virtual const LineFiles& lineFiles() const = 0;

  // One line of the line's log; several lines written as one entry.
  virtual void log(const QString& text) = 0;
  virtual void logLines(const QStringList& lines) = 0;
  // The status cell of the line's row in the console.
  virtual void writeStatus(const QString& text) = 0;

  // What the caller hears and what is recorded of the caller.
  virtual CallerMedia& media() = 0;
  // The step waits that long, or only until the events already queued have
  // been handled; neither waits once the caller has hung up.
  virtual StepMachine::Wait pause(int milliseconds) = 0;
  virtual StepMachine::Wait yieldToEvents() = 0;
  // The input timer ticks every 500 ms while it is on.
  virtual void setInputTimer(bool on) = 0;

  // The requests whose outcome the step waits for: transfers, mails,
  // database work.
  virtual OutcomeRequests& outcomes() = 0;
  // The script the call runs in, and the choice of another.
  virtual ScriptSelection& scripts() = 0;

  // Ends the call; whether the caller has hung up; whether the call is
  // still there and not disconnected.
  virtual void hangUp() = 0;
  virtual bool callerGone() const = 0;
  virtual bool callIsUp() const = 0;
};
