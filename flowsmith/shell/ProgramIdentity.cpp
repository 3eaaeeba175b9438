/*
 * Builds the program icon from the image store's imgConnect picture.
 */
#include "ProgramIdentity.h"

#include "flowblocks/frmImage.h"

QIcon ProgramIdentity::icon() { return QIcon(frmImage::image(QStringLiteral("imgConnect"))); }
