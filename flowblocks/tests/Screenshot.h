#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Renders a widget into an image and saves it as "<name>.png" in the test's
// scratch folder, and also in $FLOWBLOCKS_SHOT_DIR when that is set, so the
// pictures can be looked at after the run (there also four times enlarged).
QImage saveScreenshot(QWidget& widget, const QString& name);
