/*
 * A top-level help window, titled and iconed from ProgramIdentity, wrapping a margin-less text
 * browser that showPage points at a local file.
 */
#include "HelpViewer.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ProgramIdentity.h"

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpViewer"));
  setWindowTitle(ProgramIdentity::title() + QStringLiteral(" Help"));
  setWindowIcon(ProgramIdentity::icon());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_browser = new QTextBrowser(this);
  // Links to other sites are not followed from inside the designer.
  m_browser->setOpenExternalLinks(false);
  layout->addWidget(m_browser);
  resize(640, 560);
}

void HelpViewer::showPage(const QString& path) {
  m_browser->setSource(QUrl::fromLocalFile(path));
  show();
  // raise and activateWindow bring an already open viewer in front of the designer.
  raise();
  activateWindow();
}
