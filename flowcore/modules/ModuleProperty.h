#pragma once

#include <QLatin1String>
#include <array>

namespace flowcore {

// The names of the module properties, each spelled once. Script files, the
// designer, the placeholders and the interpreter all reach a property by
// these names; the bag finds them without regard to letter case, so a file
// written with another spelling ("OnTimeout") still reads.
class ModuleProperty {
 public:
  // The common tail of every module.
  static constexpr QLatin1String Description{"Description"};
  static constexpr QLatin1String Top{"Top"};
  static constexpr QLatin1String Left{"Left"};
  static constexpr QLatin1String Compact{"Compact"};

  // The node's own two.
  static constexpr QLatin1String ModuleName{"ModuleName"};
  static constexpr QLatin1String ModuleType{"ModuleType"};

  // The prompt trio.
  static constexpr QLatin1String isTextMsg{"isTextMsg"};
  static constexpr QLatin1String FileName{"FileName"};
  static constexpr QLatin1String TextToPlay{"TextToPlay"};

  // Links.
  static constexpr QLatin1String NextModule{"NextModule"};
  static constexpr QLatin1String OnTimeOut{"OnTimeOut"};
  static constexpr QLatin1String OnSuccess{"OnSuccess"};
  static constexpr QLatin1String OnFail{"OnFail"};
  static constexpr QLatin1String OnNoRecord{"OnNoRecord"};
  static constexpr QLatin1String OnFinish{"OnFinish"};
  static constexpr QLatin1String OnStar{"OnStar"};
  static constexpr QLatin1String OnHash{"OnHash"};
  // A digit menu's links in key order: "OnDigit0" to "OnDigit9", "OnStar",
  // "OnHash".
  static constexpr std::array<QLatin1String, 12> KeyLinks{QLatin1String("OnDigit0"),
                                                          QLatin1String("OnDigit1"),
                                                          QLatin1String("OnDigit2"),
                                                          QLatin1String("OnDigit3"),
                                                          QLatin1String("OnDigit4"),
                                                          QLatin1String("OnDigit5"),
                                                          QLatin1String("OnDigit6"),
                                                          QLatin1String("OnDigit7"),
                                                          QLatin1String("OnDigit8"),
                                                          QLatin1String("OnDigit9"),
                                                          OnStar,
                                                          OnHash};

  // Input: the digit menu and the number input.
  static constexpr QLatin1String PlayBeep{"PlayBeep"};
  static constexpr QLatin1String TimeOut{"TimeOut"};
  static constexpr QLatin1String DigitBuffer{"DigitBuffer"};
  static constexpr QLatin1String MinLength{"MinLength"};
  static constexpr QLatin1String MaxLength{"MaxLength"};
  static constexpr QLatin1String PreDefBuffer{"PreDefBuffer"};

  // Play.
  static constexpr QLatin1String ReplayCount{"ReplayCount"};
  static constexpr QLatin1String PauseBetn{"PauseBetn"};

  // Transfer and condition.
  static constexpr QLatin1String DefaultExt{"DefaultExt"};
  static constexpr QLatin1String Condition{"Condition"};

  // Record.
  static constexpr QLatin1String RecordLen{"RecordLen"};
  static constexpr QLatin1String RecordFileName{"RecordFileName"};
  static constexpr QLatin1String StopOnDigit{"StopOnDigit"};

  // Query.
  static constexpr QLatin1String ConnectionString{"ConnectionString"};
  static constexpr QLatin1String QueryString{"QueryString"};
  static constexpr QLatin1String RTQueryString{"RTQueryString"};

  // E-mail.
  static constexpr QLatin1String UseSMTP{"UseSMTP"};
  static constexpr QLatin1String SMTPServer{"SMTPServer"};
  static constexpr QLatin1String MailFrom{"MailFrom"};
  static constexpr QLatin1String SendTo{"SendTo"};
  static constexpr QLatin1String Subject{"Subject"};
  static constexpr QLatin1String Message{"Message"};
  static constexpr QLatin1String Attachment{"Attachment"};

  // Fax and run-program.
  static constexpr QLatin1String FaxNumber{"FaxNumber"};
  static constexpr QLatin1String CommandLine{"CommandLine"};
  static constexpr QLatin1String RunMode{"RunMode"};

  // Open-script.
  static constexpr QLatin1String ScriptName{"ScriptName"};

  // The common module's beep; its number and month files are "FileName" or
  // "Month" followed by a number.
  static constexpr QLatin1String BeepFileName{"BeepFileName"};
  static constexpr QLatin1String Month{"Month"};
};

}  // namespace flowcore
