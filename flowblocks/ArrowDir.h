#pragma once

// Which way a connector's arrowhead points: right enters the target box from
// its left edge, down enters it from its top edge.
enum ArrowDir : int {
  RightArrow = 0,
  DownArrow = 1,
};
