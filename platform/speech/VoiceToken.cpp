/*
 * Stores a voice's identifier, name and language, moved in once.
 */
#include "VoiceToken.h"

namespace speech {

VoiceToken::VoiceToken(QString identifier, QString name, QString language)
    : identifier_(std::move(identifier)), name_(std::move(name)), language_(std::move(language)) {}

}  // namespace speech
