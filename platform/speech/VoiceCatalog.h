#pragma once

#include <QVector>

#include "VoiceToken.h"

namespace speech {

// The installed voices in one fixed order, the same in every program and
// every run, because the `Voice` setting is a position in this list. The
// synthesiser's default voice (American English) comes first so that the
// setting's default, 0, speaks English; the others follow in the
// synthesiser's own order (by language).
class VoiceCatalog {
 public:
  // The voices of this machine; empty when the synthesiser cannot start.
  static VoiceCatalog installed();

  explicit VoiceCatalog(QVector<VoiceToken> tokens = {});

  int Count() const { return static_cast<int>(tokens_.size()); }
  // The voice at a 0-based position; a null token outside the list.
  VoiceToken Item(int index) const;
  bool isEmpty() const { return tokens_.isEmpty(); }
  // Position of the voice with this identifier, or -1.
  int indexOf(const QString& identifier) const;

 private:
  QVector<VoiceToken> tokens_;
};

}  // namespace speech
