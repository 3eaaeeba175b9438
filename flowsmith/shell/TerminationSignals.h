#pragma once

#include <QObject>

class QSocketNotifier;

// TERM and HUP (as sent when the run command stops the system, or the
// terminal goes) reach the event loop as requested(), so the designer can
// close the way File > Exit does, asking about unsaved scripts, instead of
// ending on the spot.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Takes over both signals for the rest of the process; one instance.
  static TerminationSignals* install(QObject* parent);

 signals:
  void requested();

 private:
  explicit TerminationSignals(QObject* parent);
  static void onSignal(int number);
  void drain();

  QSocketNotifier* m_notifier = nullptr;
};
