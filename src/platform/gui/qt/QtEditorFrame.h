#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/qt/QtEditorPictures.h"

class QFileDialog;
class QPainter;

namespace platform {

class EditorSurface;
class GuiObserver;

// The top-level widget of the object editor: a widget per editor widget, the painted texts
// on its background, and after every user action the widgets brought up to date with the
// editor (made anew after a move to another frame). A file the editor asks for is chosen in a
// chooser over the frame, which holds the frame alone while it is up. It ends once, when the
// editor has ended or the close box was used, closing its chooser, and deletes itself
// afterwards.
class QtEditorFrame final : public QWidget {
public:
    using Ended = std::function<void()>;

    QtEditorFrame(EditorSurface& surface, GuiObserver* observer, Ended ended);
    ~QtEditorFrame() override;

    // Builds the first frame, shows it and tells the observer.
    void Open();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab: the next or previous enabled widget that takes the focus, in layout
    // order and round; from the frame itself the first (or the last).
    bool focusNextPrevChild(bool next) override;

private:
    void Rebuild();
    void MakeWidgets();
    QWidget* MakeWidget(int32_t index);
    // After the editor handled an event: close, rebuild or copy its state to the widgets.
    void Follow();
    void Synchronise();
    void OpenRequestedChooser();
    void PlacePictures();
    void PaintPictures(QPainter& painter);
    // The widget that holds the focus; -1 for none.
    int FocusedWidget() const;
    void TellObserver();
    void Finish();

    EditorSurface& surface;
    GuiObserver* observer;
    Ended ended;
    bool finished = false;
    // Set while the widgets are brought up to date, so that their signals are not reported.
    bool synchronising = false;
    std::vector<QWidget*> widgets;
    // The chooser of the editor's file request while it is up.
    QPointer<QFileDialog> chooser;
    // The pictures of the frame shown, read anew when another frame is shown.
    std::unique_ptr<QtEditorPictures> pictures = MakeEditorPictures();
};

}  // namespace platform
