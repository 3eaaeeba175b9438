#pragma once

#include "ArrowDir.h"

// Route record handed from the router to a connector: the connector's size,
// which of its four segments show, where each ends and where the arrowhead
// sits. All values are twips relative to the connector's top-left corner.
// Segments 2 to 4 start where the previous segment ends.
struct clsControlPos {
  ArrowDir ArrowDirection = RightArrow;
  float ImgLeft = 0;
  float ImgTop = 0;
  float FirstLineX1 = 0;
  float FirstLineX2 = 0;
  float FirstLineY1 = 0;
  float FirstLineY2 = 0;
  float ControlWidth = 0;
  float ControlHeight = 0;
  bool FirstLineVisible = false;
  bool SecondLineVisible = false;
  bool ThirdLineVisible = false;
  bool FourthLineVisible = false;
  float SecondLineX2 = 0;
  float SecondLineY2 = 0;
  float ThirdLineX2 = 0;
  float ThirdLineY2 = 0;
  float FourthLineX2 = 0;
  float FourthLineY2 = 0;

  bool operator==(const clsControlPos&) const = default;
};
