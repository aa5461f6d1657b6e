// The windowed hosts' tests run with an application object on Qt's offscreen platform, so that
// the views can be drawn and worked without a display.
#include "support/OffscreenTestRun.h"

int main(int argc, char** argv) {
    return RunTestsOnOffscreenApplication(argc, argv);
}
