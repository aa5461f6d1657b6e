/*
 * Ties one script view to an MDI sub window that refuses to close during a run and otherwise
 * deletes itself on closing, taking the view along as its child widget.
 */
#include "programs/windowed/frelkwin/CChildFrame.h"

#include <QCloseEvent>

#include "programs/windowed/frelkwin/CFrelkWinView.h"
#include "programs/windowed/frelkwin/FrelkWinPrompts.h"

CChildFrame::CChildFrame(CFrelkWinView& view, FrelkWinPrompts& prompts)
    : view(view), prompts(prompts) {
    setWidget(&view);
    setAttribute(Qt::WA_DeleteOnClose);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (view.IsRunning()) {
        prompts.ShowWarning(this, "Active Program", "Active program - Cannot close log window");
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
