#include "InputTimerRule.h"

#include "clsFlowData.h"

InputTimerRule::Tick InputTimerRule::decide(const clsFlowData& record) {
  if (record.intTimerIntervalCounter >= record.lngTimeoutInterval) return Tick::TimeOut;
  // With digits already in hand, or no input wanted, the count simply runs.
  if (!record.strDigitString.isEmpty() || record.bytMaxLength == 0) return Tick::CountOn;
  if (record.sMessageStatus != 0) return Tick::RestartWhileSpeaking;
  if (record.blnPlayBeep) return Tick::PlayBeep;
  return Tick::CountOn;
}
