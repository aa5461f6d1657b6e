// The table tool's windows are tested with an application object on Qt's offscreen platform.
#include <clocale>

#include "support/OffscreenTestRun.h"

int main(int argc, char** argv) {
    return RunTestsOnOffscreenApplication(argc, argv, [] { std::setlocale(LC_NUMERIC, "C"); });
}
