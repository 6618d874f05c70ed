// The application icon: data/linefit.svg rendered at build time at the sizes of the hicolor
// icon theme (FIT_ICON_SIZES in the top-level CMakeLists.txt: 16 to 256 pixels), embedded
// as the resources ":/icons/linefit-<size>.png". The installed theme icons are the same renderings.
#pragma once

#include <QIcon>

namespace fit {

// Every embedded size; needs the application object (QIcon makes pixmaps).
QIcon ApplicationIcon();

}  // namespace fit
