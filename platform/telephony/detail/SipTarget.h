#pragma once

#include <QString>

namespace telephony {

// Where a number or extension from a script goes. The text may hold caller
// input (placeholders): only a plain user part (taken at `domain`) or a
// sip:/sips: address without spaces or header syntax is accepted, so it can
// never add to or break out of the header it is written into.
class SipTarget {
 public:
  // The SIP address, or "" when the text is not one (or a user part comes
  // without a domain).
  static QString from(const QString& text, const QString& domain);
};

}  // namespace telephony
