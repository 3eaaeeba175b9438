#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "flowcore/script/ScriptError.h"

class ScriptCanvas;

namespace flowcore {
class clsModules;
class colIVRS;
}  // namespace flowcore

// The script a canvas shows, as a file: it loads a script onto the canvas
// (the default one or one read from a file), collects the canvas's boxes
// back into a script and saves it, and keeps the script's file name, its
// common module and whether it changed since it was loaded or saved.
// Nothing here asks or tells the author anything: a failed open or save
// answers so and leaves its reason in lastError().
class ScriptDocument : public QObject {
  Q_OBJECT

 public:
  using Node = std::shared_ptr<flowcore::clsModules>;

  enum class OpenResult { Opened, NoSuchFile, Refused };

  // Every change made on the canvas marks the document changed.
  explicit ScriptDocument(ScriptCanvas& canvas, QObject* parent = nullptr);

  QString fileName() const { return m_fileName; }
  void setFileName(const QString& fileName) { m_fileName = fileName; }
  bool isChanged() const { return m_changed; }
  void setChanged(bool changed) { m_changed = changed; }
  Node commonModule() const { return m_commonModule; }

  // Start and end joined by one arrow, a new common module, no file.
  void loadDefault();
  // Replaces the canvas's script with this one (its nodes go to the boxes).
  void load(const flowcore::colIVRS& script);
  // The boxes in index order, then the common module. Each box's text,
  // place and display mode go into its module first. Throws FlowcoreError
  // when two modules have one name.
  std::unique_ptr<flowcore::colIVRS> collect();

  // Writes the script to target, the script extension appended unless it
  // ends with it exactly; on success target is the file name and the
  // document is unchanged. The file name stays on failure.
  bool save(const QString& target);
  // Reads the script file and loads it; a file that does not exist leaves
  // the canvas as it is. In every case the document is then unchanged.
  OpenResult open(const QString& path);
  flowcore::ScriptError lastError() const { return m_lastError; }

 private:
  void resetCommonModule();

  ScriptCanvas& m_canvas;
  QString m_fileName;
  bool m_changed = false;
  Node m_commonModule;
  flowcore::ScriptError m_lastError;
};
