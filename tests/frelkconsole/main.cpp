// The console's tests run with an application object on Qt's offscreen platform.
#include "support/OffscreenTestRun.h"

int main(int argc, char** argv) {
    return RunTestsOnOffscreenApplication(argc, argv);
}
