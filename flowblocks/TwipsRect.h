#pragma once

// A box's place on the canvas in twips (15 twips a pixel).
struct TwipsRect {
  float Left = 0;
  float Top = 0;
  float Width = 0;
  float Height = 0;
};
