#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QFont>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>

#include "programs/windowed/OutputLog.h"

class QPrinter;

// The scrolling log window of the windowed hosts: draws the lines of its OutputLog top to
// bottom (measuring each line once, drawing only those it shows), follows the newest line, scrolls
// by keys and scroll bars, reports clicks on link pieces to OnItemClick and prints. The hosts'
// views derive from it and feed it text. The view is its lines: it keeps the log's operations,
// finishing and clearing lines with a redraw. The lines that follow each other are drawn at most
// ten times a second, so that a script that logs fast is not held up by drawing.
class OutputView : public QAbstractScrollArea, private OutputLog {
    Q_OBJECT

public:
    explicit OutputView(QWidget* parent = nullptr);
    ~OutputView() override;

    using OutputLog::AddCharacter;
    using OutputLog::AddNumber;
    using OutputLog::AddReal;
    using OutputLog::AddText;
    // Finishes the line being built and follows it.
    void NewLine();
    void Clear();
    // Scrolls to the last line at the next drawing.
    void ScrollToEnd();

    // The least time between two drawings that follow new lines.
    static constexpr int kRedrawIntervalMs = 100;

    using OutputLog::SetLineFile;
    using OutputLog::SetMaxLines;
    using OutputLog::SetTextColour;
    using OutputLog::SetTimestamp;
    // The screen font, by name and size in tenths of a point.
    void SetLogFont(const QString& name, int tenthsOfPoint);
    // The caption given to the parent frame; none when empty.
    void SetTitle(const QString& text) { title = text; }
    const QString& GetTitle() const { return title; }

    using OutputLog::FirstLine;
    using OutputLog::GetLineCount;
    using OutputLog::NextLineText;
    using OutputLog::SaveToFile;
    const OutputLog& GetLog() const { return *this; }

    // Prints every line in the printer's default font.
    void Print(QPrinter& printer);

    int GetCharacterWidth() const { return characterWidth; }
    int GetLineHeight() const { return lineHeight; }
    const OutputExtent& GetTotalSize() const { return total; }

    // A click on a link piece; does nothing unless a subclass handles it.
    virtual void OnItemClick(const std::string& text, bool left, bool right, bool doubleClick,
                             int32_t value1, int32_t value2);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Draws at once when the last drawing is kRedrawIntervalMs old, else once it is.
    void RedrawSoon();
    const QFont& DrawingFont() const;
    void UpdateScrollSizes();
    void ScrollTo(int x, int y);
    void GiveTitleToFrame();
    // True when the press was on a link piece, which OnItemClick has been told of.
    bool ClickItem(QMouseEvent* event, bool doubleClick);

    std::optional<QFont> logFont;
    int characterWidth = 0;
    int lineHeight = 0;
    OutputExtent total;
    bool laidOut = false;
    bool scrollToEndPending = false;
    bool redrawRequested = false;
    bool paintingWholeView = false;
    QElapsedTimer sinceDrawn;
    QTimer redrawTimer;
    QString title = QStringLiteral("Log");
};
