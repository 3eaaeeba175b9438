/*
 * Ties a ScriptCanvas to a script file. load and open turn a colIVRS's nodes into boxes and the
 * links between them, and collect and save gather the boxes back in index order with the common
 * module last. The common module never gets a box: it is kept apart, either taken from a loaded
 * script or made fresh for the default one. m_changed is set by the canvas's changed signal and
 * cleared after a default load, an open attempt or a successful save.
 */
#include "ScriptDocument.h"

#include <QHash>
#include <vector>

#include "ScriptCanvas.h"
#include "flowblocks/VexaModule.h"
#include "flowcore/script/ClsScript.h"
#include "flowcore/FlowcoreError.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/clsGeneral.h"
#include "flowcore/script/clsModules.h"
#include "flowcore/script/colIVRS.h"
#include "lineconf/ApplicationFolder.h"
#include "lineconf/PathResolver.h"
#include "lineconf/clsGeneral.h"

using namespace flowcore;

namespace {

// A reserved name without its brackets: "[Connected]" gives "Connected".
QString bare(const QString& bracketed) { return bracketed.mid(1, bracketed.size() - 2); }

// Links name their target as a script key: case-folded for the lookup.
QString boxKey(const QString& linkValue) { return linkValue.toCaseFolded(); }

}  // namespace

ScriptDocument::ScriptDocument(ScriptCanvas& canvas, QObject* parent)
    : QObject(parent), m_canvas(canvas) {
  // Any edit on the canvas marks the document changed until the next default load, open or save
  // clears it.
  connect(&canvas, &ScriptCanvas::changed, this, [this] { m_changed = true; });
}

void ScriptDocument::loadDefault() {
  m_fileName.clear();
  m_canvas.loadDefaultScript();
  resetCommonModule();
  // Cleared after the canvas is rebuilt, so a fresh default script counts as unchanged.
  m_changed = false;
}

void ScriptDocument::resetCommonModule() {
  m_commonModule = std::make_shared<clsModules>();
  m_commonModule->initClass(mtCommon);
  // Stored without brackets, as load stores every module name.
  m_commonModule->setModuleName(bare(clsGeneral::COMMON_NAME()));
  // The beep file is set only when the module really is a clsCommon; otherwise the cast yields
  // null and the module keeps its defaults.
  if (auto common = std::dynamic_pointer_cast<clsCommon>(m_commonModule->getModule()))
    common->setBeepFileName(lineconf::applicationFolder() + QStringLiteral("/Greeting/beep.wav"));
}

// Boxes first, then the links between them: a link may name a module that
// comes later in the file.
void ScriptDocument::load(const colIVRS& script) {
  m_canvas.clearScript();
  // QHash::insert replaces, so two modules whose link values fold to one key leave only the later
  // box reachable by links.
  QHash<QString, int> boxIndex;
  std::vector<std::pair<Node, int>> placed;
  for (const Node& node : script) {
    node->setModuleName(bare(node->ModuleName()));
    if (node->ModuleType() == mtCommon) {
      // A later common node in the same script replaces an earlier one; neither gets a box.
      m_commonModule = node;
      continue;
    }
    const int index = m_canvas.placeNode(node);
    boxIndex.insert(boxKey(ModuleLinks::linkValue(node->ModuleName())), index);
    placed.emplace_back(node, index);
  }
  for (const auto& [node, from] : placed) {
    const QStringList links = ModuleLinks::linkProperties(node->ModuleType());
    for (const QString& property : links) {
      // -1 when the link value names no loaded box (empty or unknown); such a link draws no arrow.
      const int to = boxIndex.value(boxKey(ModuleLinks::value(*node, property)), -1);
      if (to >= 0) m_canvas.linkBoxes(from, to);
    }
    // Routed once all of the box's arrows exist; kinds with no link properties have none to route.
    if (!links.isEmpty()) m_canvas.routeLinksFrom(from);
  }
}

std::unique_ptr<colIVRS> ScriptDocument::collect() {
  auto script = std::make_unique<colIVRS>();
  for (int i = 0; i <= m_canvas.moduleUpperBound(); ++i) {
    VexaModule* box = m_canvas.cmVexaModule(i);
    // Indices of deleted boxes, or boxes without a module, leave no gap in the script.
    if (!box || !box->ModuleClass()) continue;
    if (const auto module = box->ModuleClass()->getModule()) {
      module->setDescription(box->Text());
      module->setLeft(qRound(box->Left()));
      module->setTop(qRound(box->Top()));
      module->setCompact(box->Compact());
    }
    script->AddModule(box->ModuleClass());
  }
  script->AddModule(m_commonModule);
  return script;
}

bool ScriptDocument::save(const QString& target) {
  QString path = target;
  const QString ext = clsGeneral::VexaScriptExt();
  // A name ending in the extension with different case still gets it appended.
  if (!path.endsWith(ext, Qt::CaseSensitive)) path += ext;
  std::unique_ptr<colIVRS> script;
  try {
    script = collect();
  } catch (const FlowcoreError& error) {
    m_lastError = ScriptError(path, 0, error.message());
    return false;
  }
  ClsScript writer;
  if (!writer.SaveScript(path, *script)) {
    m_lastError = writer.lastError();
    return false;
  }
  m_fileName = path;
  m_changed = false;
  return true;
}

ScriptDocument::OpenResult ScriptDocument::open(const QString& path) {
  // Cleared first, so a missing or unreadable file also leaves the document unchanged.
  m_changed = false;
  if (!lineconf::clsGeneral::IsFileExists(path)) return OpenResult::NoSuchFile;
  ClsScript reader;
  // The file name keeps the path as given; only the read uses the resolved one.
  const auto script = reader.ReadScript(lineconf::PathResolver::resolve(path));
  if (!script) {
    m_lastError = reader.lastError();
    return OpenResult::Refused;
  }
  load(*script);
  m_fileName = path;
  m_changed = false;
  return OpenResult::Opened;
}
