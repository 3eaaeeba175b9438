#pragma once

#include "TwipsRect.h"
#include "clsControlPos.h"

class TwipsWidget;
class VexaDirection;

// Routes a connector between a source box and a target box: picks one of ten
// route shapes from the two boxes' places and sizes (twips), places the
// connector and hands it the route record.
class clsSetDirPos {
 public:
  // Where the connector goes and what it draws.
  struct Route {
    float Left = 0;
    float Top = 0;
    clsControlPos Record;
  };

  // The route from FromBox to ToBox; pure geometry.
  static Route ComputeRoute(const TwipsRect& FromBox, const TwipsRect& ToBox);

  // Reads both boxes' places, moves LineObject and applies the route record
  // to it. Returns false and changes nothing when any of the three is null.
  bool SetupLine(const TwipsWidget* FromControl, const TwipsWidget* ToControl,
                 VexaDirection* LineObject) const;
};
