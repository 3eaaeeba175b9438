#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A sipp caller written for one test: INVITE, then a list of steps
// ("pause:500", "key:1", "key:#"), then either the caller's BYE or waiting
// for the server's. It runs on ports of its own under `timeout`.
class CallerScenario {
 public:
  enum class Ending { CallerHangsUp, ServerHangsUp };

  CallerScenario(const QString& callerNumber, const QStringList& steps, Ending ending);
  ~CallerScenario();

  void start(quint16 targetPort);
  // Serves the event loop until sipp ends; true when its call succeeded.
  bool waitForSuccess(int timeoutMs = 40000);
  QString report() const;

  static QString scenarioText(const QString& callerNumber, const QStringList& steps, Ending ending);

 private:
  QString file_;
  QString errorFile_;
  QProcess process_;
};
