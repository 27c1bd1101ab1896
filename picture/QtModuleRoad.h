#pragma once

#include "picture/QtRoad.h"

namespace velmira::picture {

// velmira-decode's Qt: the module built beside it (velmira-qt.so), loaded the first time a
// file needs Qt or poppler, from beside the program or, installed, from its directory under
// the library directory; never from where the environment or the current directory points.
// A module that cannot be loaded makes each file that needs it a PictureError naming why.
// This is also the program's QtRoadForReading.
QtRoad& ModuleQtRoad();

}  // namespace velmira::picture
