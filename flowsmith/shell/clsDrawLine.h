#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class BoxesAndArrows;

// The canvas's link matrix: for every ordered pair of boxes whether the first
// box's module links to the second, and which arrow draws that link.
// LineMatrix values: 0 no link, above 0 the index of the arrow (a module
// dialog writes 1 for "a link is wanted here"), -1 the row or column of a
// deleted box. Indices outside the matrix throw std::out_of_range. The
// matrix tells nobody anything itself: what it refuses, its caller reports.
class clsDrawLine {
 public:
  qint16 LineMatrix(int FromIndex, int ToIndex) const;
  void setLineMatrix(int FromIndex, int ToIndex, qint16 LineIndex);

  bool ModuleExist(int Index) const;
  void setModuleExist(int Index, bool blnExist);

  // The highest index the matrix holds (-1 while empty).
  int UpperBound() const { return static_cast<int>(exist_.size()) - 1; }

  // Fits the matrix to the canvas's boxes and makes box Index live with an
  // empty row and column; false when the canvas has no such index (the
  // matrix is fitted all the same).
  bool Add(int Index, const BoxesAndArrows& canvas);

  // Fits the matrix to the canvas's boxes and marks box Index deleted.
  void Delete(int Index, const BoxesAndArrows& canvas);

  // Which arrows of a box RedefineModule routes.
  static constexpr int kArrowsLeaving = 1;
  static constexpr int kArrowsEntering = 2;
  static constexpr int kArrowsBothWays = 3;

  // Routes and shows the arrows of box Index that DirId names (above). With
  // a previous name, the links of the boxes that have an arrow to it are
  // renamed to its module's present name.
  void RedefineModule(int Index, const BoxesAndArrows& canvas, int DirId,
                      const QString& astrModulePrevName = QString());

 private:
  void fitTo(int upperBound);
  void checkIndex(int index) const;
  static void RetargetLinks(const BoxesAndArrows& canvas, int sourceIndex, const QString& oldName,
                            const QString& newName);

  std::vector<std::vector<qint16>> rows_;
  std::vector<bool> exist_;
};
