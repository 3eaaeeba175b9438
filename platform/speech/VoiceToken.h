#pragma once

#include <QString>

namespace speech {

// One installed voice: what a voice list hands out and a Voice is set to.
class VoiceToken {
 public:
  VoiceToken() = default;
  VoiceToken(QString identifier, QString name, QString language);

  // The readable name shown to the operator, e.g. "English (America)".
  QString GetDescription() const { return name_; }

  // The synthesiser's own name for the voice, e.g. "gmw/en-US".
  QString identifier() const { return identifier_; }
  QString language() const { return language_; }
  bool isNull() const { return identifier_.isEmpty(); }

  bool operator==(const VoiceToken& other) const = default;

 private:
  QString identifier_;
  QString name_;
  QString language_;
};

}  // namespace speech
