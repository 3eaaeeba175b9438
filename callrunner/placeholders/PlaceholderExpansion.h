#pragma once

#include <QString>
#include <limits>

#include "ExpansionText.h"
#include "PlaceholderExpander.h"

// One text under expansion, done a slice at a time: a line expanding a long
// text gives the other lines their turn between slices (placeholders and
// the text grow without bound in a careless or hostile script, and
// expansion runs on the call server's one thread). The result is the same
// however the work is sliced.
class PlaceholderExpansion {
 public:
  // Steps per slice: placeholders replaced, or values given their final
  // form. About a millisecond of work.
  static constexpr int kSliceSteps = 500;
  static constexpr int kWhole = std::numeric_limits<int>::max();

  enum class Finish {
    None,       // the passes only: expanded() for a statement
    Text,       // text() with "@apppath[]" named, letter case kept
    LowerCase,  // text() with "@apppath[]" named, in lower case but the folder
  };

  // The expander is copied: its script and the call's values must outlive
  // the expansion.
  PlaceholderExpansion(const PlaceholderExpander& expander, const QString& text, Finish finish);

  // Goes on for at most `steps` steps; true once the text is expanded.
  bool advance(int steps = kSliceSteps);
  bool done() const { return stage_ == Stage::Done; }

  // Once done: the finished text, or (Finish::None) the passes' result.
  const QString& text() const { return finished_; }
  ExpansionText expanded() const;
  // The identity of the last value inserted.
  int lastIdentity() const { return expander_.lastIdentity_; }

 private:
  enum class Stage { Passes, Finishing, Done };

  void startPass();
  // One placeholder of the current pass; false when the pass has ended.
  bool replaceNext();
  void endPass();
  void abandonPass();
  void leavePass();
  bool finishNextValue();

  PlaceholderExpander expander_;
  Finish finish_;
  Stage stage_ = Stage::Passes;

  int pass_ = 0;
  bool passStarted_ = false;
  // The text between passes is output_ from textBegin_ to textEnd_: a pass
  // that replaces nothing hands its text on whole, with new bounds.
  qsizetype textBegin_ = 0;
  qsizetype textEnd_ = 0;

  ExpansionText input_;      // the text as the pass found it
  ExpansionText output_;     // the pass's result so far
  qsizetype passStart_ = 0;  // input_ without its blanks at both ends
  qsizetype passEnd_ = 0;
  qsizetype copied_ = 0;     // input_ from passStart_ up to this is in output_
  qsizetype authoredCommas_ = 0;

  qsizetype finishedUpTo_ = 0;  // output_ from textBegin_ up to this is in finished_
  QString finished_;
};
