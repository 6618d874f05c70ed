// The application icon: data/linefit.svg rendered at build time at the sizes of the hicolor
// icon theme (16, 22, 24, 32, 48, 64, 128 and 256 pixels), embedded as the resources
// ":/icons/linefit-<size>.png". The installed theme icons are the same renderings.
#pragma once

#include <QIcon>

namespace fit {

// Every embedded size; needs the application object (QIcon makes pixmaps).
QIcon ApplicationIcon();

}  // namespace fit
