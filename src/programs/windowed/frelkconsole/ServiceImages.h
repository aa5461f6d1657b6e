#pragma once

#include <QIcon>

#include "programs/windowed/frelkconsole/ServiceTree.h"

// The tree's 16 x 16 images of the service states, and the program's icon.
QIcon ServiceImage(ServiceTree::Image image);
QIcon ProgramIcon();
