#pragma once

#include <QString>
#include <memory>

#include "SofiaTypes.h"

namespace telephony {

// The process's one sofia-sip event root, attached to Qt's glib event loop so
// that every SIP callback arrives on the main thread. Shared by all lines;
// created with the first line and destroyed with the last.
class SofiaRoot {
 public:
  // The shared root, or nullptr (and *error) when Qt's event loop does not
  // run glib sources (then SIP would never be served).
  static std::shared_ptr<SofiaRoot> acquire(QString* error);
  ~SofiaRoot();

  su_root_t* root() const { return root_; }

  // Secrets (passwords) that sofia's log lines must never show; each is
  // replaced by "****" before a line reaches the project's log.
  static void addSecret(const QString& secret);
  static void removeSecret(const QString& secret);

 private:
  SofiaRoot(su_root_t* root, GSource* source);
  static void routeLogs();

  su_root_t* root_;
  GSource* source_;
};

}  // namespace telephony
