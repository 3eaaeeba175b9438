#pragma once

#include <QPointer>
#include <QTimer>

namespace telephony {

// Gives memory the SIP stack freed back to the system. An INVITE flood makes
// the stack allocate a transaction and a handle per request; once they have
// expired the memory is free but stays with the process (the C library's
// heap keeps freed pages), 150 MB after 30,000 INVITEs. Some time after SIP
// work (TelephonyService::kMemoryReturnDelayMs), and again while work goes
// on, free heap pages are returned. No timer runs while the lines are quiet.
class AllocatorTrim {
 public:
  // Notes SIP work of the process (on the main thread).
  static void noteWork();

 private:
  static AllocatorTrim& instance();
  void onTimeout();

  // Belongs to the application object, so it never outlives the event loop.
  QPointer<QTimer> timer_;
  bool workSinceStart_ = false;
};

}  // namespace telephony
