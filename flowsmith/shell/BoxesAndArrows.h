#pragma once

class QWidget;
class VexaDirection;
class VexaModule;

// What the link matrix needs of the canvas it describes: the boxes and
// arrows by the indices the matrix holds, and the surface they lie on.
class BoxesAndArrows {
 public:
  virtual ~BoxesAndArrows() = default;

  // The highest box index (-1 while there is no box).
  virtual int moduleUpperBound() const = 0;
  // An index without a box or arrow gives nullptr.
  virtual VexaModule* cmVexaModule(int index) const = 0;
  virtual VexaDirection* VexaDirection1(int index) const = 0;
  virtual QWidget* picMain() const = 0;
};
