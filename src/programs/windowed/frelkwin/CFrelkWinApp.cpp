/*
 * Starts the program, holds the settings and texts its windows share, and removes the tasks of
 * ended runs. InitInstance loads the settings before any window exists, because views read the
 * preferences while they are constructed. A view hands over its ended task through AddFinishedRun,
 * which queues it under a mutex. OnIdle takes out one task per call, driven either by ScheduleIdle
 * between events or by RemoveFinishedRuns in one go.
 */
#include "programs/windowed/frelkwin/CFrelkWinApp.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/MultiTaskingBase.h"
#include "programs/windowed/ScriptRunTask.h"
#include "programs/windowed/frelkwin/CFrelkWinView.h"
#include "programs/windowed/frelkwin/CMainFrame.h"
#include "programs/windowed/frelkwin/FrelkWinPrompts.h"
#include "programs/windowed/frelkwin/core/AboutTexts.h"

CFrelkWinApp::CFrelkWinApp(FrelkWinPrompts& prompts) : prompts(prompts) {}

CFrelkWinApp::~CFrelkWinApp() {
    // The views are what queue ended tasks, so they go before the queue is emptied for the last
    // time.
    mainFrame.reset();
    RemoveFinishedRuns();
}

bool CFrelkWinApp::InitInstance(const std::vector<std::string>& arguments) {
    preferences.LoadPreferences(profile);
    recentFiles.Load(profile);
    mainFrame = std::make_unique<CMainFrame>(*this);
    if (!mainFrame->Create()) {
        mainFrame.reset();
        return false;
    }
    std::string file;
    for (const std::string& argument : arguments) {
        // The first argument that is neither empty nor an option wins: "-x", "a.frk", "b.frk"
        // opens a.frk and ignores b.frk.
        if (!argument.empty() && argument[0] != '-') {
            file = argument;
            break;
        }
    }
    mainFrame->show();
    if (!file.empty()) {
        mainFrame->OpenDocumentFile(file);
    } else if (!Preferences().startEmpty) {
        mainFrame->NewDocument();
    }
    return true;
}

void CFrelkWinApp::AddFinishedRun(ScriptRunTask* task) {
    {
        std::lock_guard lock(finishedRunsLock);
        finishedRuns.push_back(task);
    }
    ScheduleIdle();
}

void CFrelkWinApp::ScheduleIdle() {
    // At most one timer is pending, however many runs end before it fires. Three queued tasks take
    // four passes, the last finding the queue empty, and other events get their turn in between.
    if (!idleScheduled) {
        idleScheduled = true;
        QTimer::singleShot(0, this, [this] {
            idleScheduled = false;
            if (OnIdle()) {
                ScheduleIdle();
            }
        });
    }
}

bool CFrelkWinApp::OnIdle() {
    ScriptRunTask* task = nullptr;
    {
        std::lock_guard lock(finishedRunsLock);
        if (finishedRuns.empty()) {
            return false;
        }
        task = finishedRuns.front();
        finishedRuns.pop_front();
    }
    // The lock is released by now, since waiting for the task's thread under it would block
    // AddFinishedRun.
    MultiTaskingBase::RemoveWorkTask(task);
    return true;
}

void CFrelkWinApp::RemoveFinishedRuns() {
    while (OnIdle()) {
    }
}

void CFrelkWinApp::CancelRuns() {
    if (mainFrame) {
        for (CFrelkWinView* view : mainFrame->AllViews()) {
            view->CancelRun();
        }
    }
}

bool CFrelkWinApp::HasRuns() const {
    if (!mainFrame) {
        return false;
    }
    const std::vector<CFrelkWinView*> views = mainFrame->AllViews();
    return std::any_of(views.begin(), views.end(),
                       [](const CFrelkWinView* view) { return view->HasRunTask(); });
}

void CFrelkWinApp::ShowAbout() {
    QDialog about(mainFrame.get());
    about.setWindowTitle("About FrelkWin");
    auto* layout = new QVBoxLayout(&about);
    std::vector<std::string> blocks = {HostAboutText(), DescriptionAboutText(engineTexts)};
    // The name stays empty until a run has reported its application, and the block is then left
    // out.
    if (!applicationTexts.name.empty()) {
        blocks.push_back(DescriptionAboutText(applicationTexts));
    }
    for (const std::string& block : blocks) {
        auto* label = new QLabel(QString::fromStdString(block), &about);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    prompts.ShowModal(about);
}
