/*
 * Keeps the link matrix as a square grid of arrow indices with an existence flag per box, resized
 * by fitTo to the canvas's box count whenever a box is added or deleted. Add and Delete reset a
 * box's row and column, to 0 for a live box and -1 for a deleted one. RedefineModule reads that
 * row and column to lay out the box's arrows with clsSetDirPos and, after a rename, retargets the
 * links of boxes that point to it.
 */
#include "clsDrawLine.h"

#include <QWidget>
#include <stdexcept>

#include "BoxesAndArrows.h"
#include "flowblocks/VexaDirection.h"
#include "flowblocks/VexaModule.h"
#include "flowblocks/clsSetDirPos.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/script/clsModules.h"

void clsDrawLine::checkIndex(int index) const {
  if (index < 0 || index > UpperBound())
    throw std::out_of_range("link matrix index " + std::to_string(index) + " out of bounds");
}

qint16 clsDrawLine::LineMatrix(int FromIndex, int ToIndex) const {
  checkIndex(FromIndex);
  checkIndex(ToIndex);
  return rows_[FromIndex][ToIndex];
}

void clsDrawLine::setLineMatrix(int FromIndex, int ToIndex, qint16 LineIndex) {
  checkIndex(FromIndex);
  checkIndex(ToIndex);
  rows_[FromIndex][ToIndex] = LineIndex;
}

bool clsDrawLine::ModuleExist(int Index) const {
  checkIndex(Index);
  return exist_[Index];
}

void clsDrawLine::setModuleExist(int Index, bool blnExist) {
  checkIndex(Index);
  exist_[Index] = blnExist;
}

void clsDrawLine::fitTo(int upperBound) {
  // For example, an upper bound of 3 gives a 4x4 grid; new cells start at 0 and new boxes as not
  // existing, and -1 or below empties the matrix.
  const size_t size = static_cast<size_t>(std::max(upperBound + 1, 0));
  rows_.resize(size);
  for (auto& row : rows_) row.resize(size, 0);
  exist_.resize(size, false);
}

bool clsDrawLine::Add(int Index, const BoxesAndArrows& canvas) {
  fitTo(canvas.moduleUpperBound());
  if (Index < 0 || Index > UpperBound()) return false;
  exist_[Index] = true;
  // Row and column are cleared together, so a reused index starts with no links either way.
  for (int j = 0; j <= UpperBound(); ++j) rows_[Index][j] = rows_[j][Index] = 0;
  return true;
}

void clsDrawLine::Delete(int Index, const BoxesAndArrows& canvas) {
  fitTo(canvas.moduleUpperBound());
  if (Index < 0 || Index > UpperBound()) return;
  exist_[Index] = false;
  for (int j = 0; j <= UpperBound(); ++j) rows_[Index][j] = rows_[j][Index] = -1;
}

void clsDrawLine::RedefineModule(int Index, const BoxesAndArrows& canvas, int DirId,
                                 const QString& astrModulePrevName) {
  // There is no fitTo here: Index is checked against the matrix as last fitted.
  if (Index < 0 || Index > UpperBound()) return;
  QWidget* surface = canvas.picMain();
  // Updates stay off while the arrows move, so the surface repaints once at the end.
  surface->setUpdatesEnabled(false);
  const clsSetDirPos router;
  VexaModule* box = canvas.cmVexaModule(Index);
  for (int j = 0; j <= UpperBound(); ++j) {
    if (!exist_[j]) continue;
    VexaModule* other = canvas.cmVexaModule(j);
    const qint16 outgoing = rows_[Index][j];
    const qint16 incoming = rows_[j][Index];
    // Only values above 0 are arrows. For example, DirId 3 with outgoing 5 and incoming 0 lays out
    // arrow 5 from this box to the other and nothing back.
    if ((DirId == kArrowsLeaving || DirId == kArrowsBothWays) && outgoing > 0) {
      VexaDirection* arrow = canvas.VexaDirection1(outgoing);
      // An arrow is shown only when the router could lay it out.
      if (router.SetupLine(box, other, arrow)) arrow->show();
    }
    if ((DirId == kArrowsEntering || DirId == kArrowsBothWays) && incoming > 0) {
      VexaDirection* arrow = canvas.VexaDirection1(incoming);
      if (router.SetupLine(other, box, arrow)) arrow->show();
    }
    // A rename follows only boxes whose arrow enters this one.
    if (!astrModulePrevName.isEmpty() && incoming > 0 && box && box->ModuleClass())
      RetargetLinks(canvas, j, astrModulePrevName, box->ModuleClass()->ModuleName());
  }
  surface->setUpdatesEnabled(true);
}

void clsDrawLine::RetargetLinks(const BoxesAndArrows& canvas, int sourceIndex,
                                const QString& oldName, const QString& newName) {
  VexaModule* source = canvas.cmVexaModule(sourceIndex);
  if (source && source->ModuleClass())
    flowcore::ModuleLinks::retarget(*source->ModuleClass(), oldName, newName);
}
