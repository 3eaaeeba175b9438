/*
 * Defines the abstract playout base's destructor out of line, defaulted.
 */
#include "AudioPlayout.h"

namespace telephony {

AudioPlayout::~AudioPlayout() = default;

}  // namespace telephony
