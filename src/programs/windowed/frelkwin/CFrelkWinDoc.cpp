#include "programs/windowed/frelkwin/CFrelkWinDoc.h"

#include <algorithm>

#include "programs/windowed/frelkwin/CFrelkWinView.h"

void CFrelkWinDoc::OnOpenDocument(const std::string& path, bool noExecute) {
    scriptPath = path;
    // A view may end a run, and so change the list, while it starts the next.
    const std::vector<CFrelkWinView*> current = views;
    for (CFrelkWinView* view : current) {
        view->ShowScriptTitle();
    }
    for (CFrelkWinView* view : current) {
        if (noExecute) {
            view->OnProgramInfo();
        } else {
            view->OnExecute();
        }
    }
}

void CFrelkWinDoc::RemoveView(CFrelkWinView& view) {
    std::erase(views, &view);
}
