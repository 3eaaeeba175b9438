/*
 * Shows the console's HTML help pages, found under "help/" in the application folder, in a
 * QTextBrowser inside a top-level window of its own. showTopic checks the file first: a missing
 * page is reported over the owner, and a found one is loaded and its window brought to the front.
 */
#include "HelpViewer.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "MessagePresenter.h"
#include "lineconf/PathResolver.h"
#include "lineconf/clsGeneral.h"

namespace linedeck {

HelpViewer::HelpViewer(QWidget* owner) : QWidget(owner, Qt::Window), browser_(new QTextBrowser) {
  setObjectName(QStringLiteral("HelpViewer"));
  setWindowTitle(QStringLiteral("Quorvel IVR Help"));
  // Closing the help window never ends the application, and an open help window does not keep it
  // running.
  setAttribute(Qt::WA_QuitOnClose, false);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  // Links to outside pages open in the system's browser, not inside the help window.
  browser_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(640, 520);
}

QString HelpViewer::topicPath(const QString& topic) {
  return lineconf::PathResolver::resolveInApplicationFolder(QStringLiteral("help/") + topic);
}

void HelpViewer::showTopic(const QString& topic) {
  const QString path = topicPath(topic);
  // The message goes over the owner, because the help window may not be shown yet.
  if (!lineconf::clsGeneral::IsFileExists(path)) {
    MessagePresenter::showMessage(parentWidget(), QMessageBox::Critical,
                                  QStringLiteral("File Not Found ") + path);
    return;
  }
  browser_->setSource(QUrl::fromLocalFile(path));
  show();
  raise();
  activateWindow();
}

}  // namespace linedeck
