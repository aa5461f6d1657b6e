// Mornik's message pane takes N lines in a shown window, offscreen.
//
//     mornik_pane_bench N
#include <stdlib.h>

#include <QApplication>
#include <string>

#include "LogViewBench.h"
#include "programs/mornik/window/CMornikView.h"
#include "programs/mornik/window/WindowPrompts.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return ReportFailure("usage: mornik_pane_bench N");
    }
    const long lines = atol(argv[1]);
    QApplication application(argc, argv);
    mornik::WindowPrompts prompts;
    mornik::CMornikView view(prompts);
    view.resize(800, 600);
    view.show();
    QElapsedTimer clock;
    clock.start();
    std::string text;
    for (long line = 1; line <= lines; ++line) {
        text = "line " + std::to_string(line);
        view.Document().Pane().AddLine(text, 2);
    }
    QCoreApplication::processEvents();
    return ReportLines(lines, clock);
}
