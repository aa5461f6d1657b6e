#pragma once

#include <QMdiSubWindow>

class CFrelkWinView;
class FrelkWinPrompts;

// The frame of a script window: holds one script view and stays open while its run goes on.
class CChildFrame final : public QMdiSubWindow {
    Q_OBJECT

public:
    CChildFrame(CFrelkWinView& view, FrelkWinPrompts& prompts);

    CFrelkWinView& GetView() { return view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CFrelkWinView& view;
    FrelkWinPrompts& prompts;
};
