#pragma once

struct clsFlowData;

// What one tick of a line's input timer does with the call record: count
// on, restart the count while the prompt is still spoken, play the beep that
// is due after the prompt, or end the input wait with a time-out.
class InputTimerRule {
 public:
  static constexpr int kIntervalMs = 500;
  static constexpr int kRecordIntervalMs = 100;

  enum class Tick { CountOn, RestartWhileSpeaking, PlayBeep, TimeOut };

  static Tick decide(const clsFlowData& record);
};
