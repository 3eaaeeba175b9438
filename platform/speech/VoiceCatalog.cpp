/*
 * Holds a list of voice tokens and looks them up by position or identifier; installed() builds it
 * from the speech engine's voices.
 */
#include "VoiceCatalog.h"

#include "SpeechEngine.h"

namespace speech {

VoiceCatalog VoiceCatalog::installed() { return VoiceCatalog(SpeechEngine::instance().voices()); }

VoiceCatalog::VoiceCatalog(QVector<VoiceToken> tokens) : tokens_(std::move(tokens)) {}

VoiceToken VoiceCatalog::Item(int index) const {
  // Out of range gives a default, null token.
  if (index < 0 || index >= tokens_.size()) return {};
  return tokens_[index];
}

int VoiceCatalog::indexOf(const QString& identifier) const {
  for (int i = 0; i < tokens_.size(); ++i)
    if (tokens_[i].identifier().compare(identifier, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace speech
