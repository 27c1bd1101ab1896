// The entry of velmira-decode's Qt module: the road built on Qt in it.

#include "picture/QtRoad.h"

extern "C" __attribute__((visibility("default"))) velmira::picture::QtRoad* velmira_qt_road() {
    return &velmira::picture::BuiltInQtRoad();
}
