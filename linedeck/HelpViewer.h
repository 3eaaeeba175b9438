#pragma once

#include <QWidget>

class QTextBrowser;

namespace linedeck {

// Shows the console's help topics (HTML pages in the application folder's
// "help" folder) in a window of its own.
class HelpViewer : public QWidget {
  Q_OBJECT

 public:
  explicit HelpViewer(QWidget* owner = nullptr);

  // The page's path in the application folder.
  static QString topicPath(const QString& topic);
  // Opens the topic and brings the window up; a missing page is reported.
  void showTopic(const QString& topic);

 private:
  QTextBrowser* browser_;
};

}  // namespace linedeck
