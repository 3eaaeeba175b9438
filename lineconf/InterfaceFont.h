#pragma once

#include <QApplication>
#include <QFont>

namespace lineconf {

// The one font of the designer's and the console's windows. Their layouts
// are fixed in twips for a small system font: captions such as
// "&Configuration" in a 1275-twip button, a box's name such as
// "Database Query 17" in bold in its 1320-twip label, a status such as
// "Incoming Call " and the date and time in its grid column. This narrow
// sans-serif at 8 points (11 pixels at 96 dots an inch, Debian package
// fonts-liberation) fits them all; the platform's default (DejaVu Sans at 9
// points) does not.
class InterfaceFont {
 public:
  static constexpr const char* kFamily = "Liberation Sans Narrow";
  static constexpr qreal kPointSize = 8;

  static QFont font() {
    QFont chosen(QString::fromLatin1(kFamily));
    chosen.setPointSizeF(kPointSize);
    chosen.setStyleHint(QFont::SansSerif);
    return chosen;
  }

  // Makes it the font of every window the program opens from now on.
  static void apply() { QApplication::setFont(font()); }
};

}  // namespace lineconf
