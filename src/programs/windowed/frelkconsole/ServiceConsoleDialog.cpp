/*
 * Runs the main window: a tree with a row for each service, a column of command buttons and a
 * timer that keeps the running state up to date. The model fills the tree through
 * ServiceTreeWidget, and each row carries a plain pointer to its ServiceDefinition. Commands on
 * one service go from SelectedItem through DefinitionOf to the model or to a dialog. Refresh has
 * the model fill the tree again, so an item or definition fetched before it should not be used
 * after it. OnTimer updates the existing rows in place instead.
 */
#include "programs/windowed/frelkconsole/ServiceConsoleDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <string>

#include "foundation/ExternalFile.h"
#include "platform/files/NamedFileOpen.h"
#include "programs/windowed/frelkconsole/ConsoleAboutDialog.h"
#include "programs/windowed/frelkconsole/LocationsDialog.h"
#include "programs/windowed/frelkconsole/QtTexts.h"
#include "programs/windowed/frelkconsole/ServiceDialog.h"
#include "programs/windowed/frelkconsole/ServiceImages.h"
#include "programs/windowed/frelkconsole/ServiceLogDialog.h"
#include "programs/windowed/frelkconsole/ServiceModel.h"
#include "programs/windowed/frelkconsole/UiPrompts.h"
#include "system/NtServiceControl.h"

namespace {

constexpr int kMillisecondsPerSecond = 1000;

// Reads back the pointer that InsertItem stored in column 0. The result is dereferenced without a
// test, so a row added in another way, without that pointer, must not reach this function.
ServiceDefinition& DefinitionOf(const QTreeWidgetItem& item) {
    return *static_cast<ServiceDefinition*>(item.data(0, Qt::UserRole).value<void*>());
}

void ShowState(QTreeWidgetItem& item, ServiceTree::Image image, bool bold) {
    item.setIcon(0, ServiceImage(image));
    // font() returns a copy, so the changed font has to be set on the item again.
    QFont font = item.font(0);
    font.setBold(bold);
    item.setFont(0, font);
}

// The tree widget as the model fills it.
class ServiceTreeWidget final : public ServiceTree {
public:
    explicit ServiceTreeWidget(QTreeWidget& tree) : tree(tree) {}

    // Deletes the rows but not the definitions, which the rows point to without owning.
    void DeleteAllItems() override { tree.clear(); }

    void InsertItem(const TextString& text, Image image, bool bold,
                    ServiceDefinition* definition) override {
        auto* item = new QTreeWidgetItem(QStringList{ToQString(text)});
        ShowState(*item, image, bold);
        // Stored as void* because DefinitionOf asks for exactly that type; a QVariant holding
        // another pointer type could come back as null.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(definition)));
        // The item was made without a parent; from here on the tree owns it.
        tree.addTopLevelItem(item);
    }

private:
    QTreeWidget& tree;
};

// The wait cursor while the console waits for a service.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Override cursors form a stack, so each set needs exactly one restore. A copy would restore a
    // second time when it is destroyed.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

bool CheckServiceManager(UiPrompts& prompts) {
    if (NtServiceControl::IsManagerAvailable()) {
        return true;
    }
    // The program calls this before it creates the console, so there may be no focus widget; the
    // warning then has no parent window.
    prompts.ShowWarning(QApplication::focusWidget(),
                        "Cannot process services on this platform: ", "FrelkConsole");
    return false;
}

ServiceConsoleDialog::ServiceConsoleDialog(ServiceModel& model, UiPrompts& prompts, QWidget* parent)
    : QDialog(parent), model(model), prompts(prompts) {
    setWindowTitle("Frelk Service Console");
    setWindowIcon(ProgramIcon());
    // The order matters: BuildControls creates the tree that treeView refers to, and Refresh fills
    // it through treeView. The timer starts last, when the rows and the check box that OnTimer
    // reads are there.
    BuildControls();
    treeView = std::make_unique<ServiceTreeWidget>(*tree);
    Refresh();
    connect(&refreshTimer, &QTimer::timeout, this, &ServiceConsoleDialog::OnTimer);
    refreshTimer.start(kRefreshSeconds * kMillisecondsPerSecond);
}

void ServiceConsoleDialog::BuildControls() {
    auto* grid = new QGridLayout(this);
    tree = new QTreeWidget(this);
    tree->setObjectName("services");
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setMinimumSize(260, 300);
    auto* buttons = new QVBoxLayout;
    // Makes a button, names it and connects it to a member function without arguments. It returns
    // the button so that a caller can go on setting it up, as the first call does to make Close
    // the default.
    const auto addButton = [&](const char* text, const char* name,
                               void (ServiceConsoleDialog::*command)()) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, command);
        return button;
    };
    addButton("&Close Console", "close", &QDialog::accept)->setDefault(true);
    addButton("&Add Service", "add", &ServiceConsoleDialog::OnAdd);
    addButton("Service &Info", "info", &ServiceConsoleDialog::OnShowInformation);
    addButton("&Delete Service", "delete", &ServiceConsoleDialog::OnDelete);
    addButton("&Start Service", "start", &ServiceConsoleDialog::OnStart);
    addButton("Sto&p Service", "stop", &ServiceConsoleDialog::OnStop);
    addButton("S&how Log", "showLog", &ServiceConsoleDialog::OnShowLog);
    addButton("Rese&t Log", "resetLog", &ServiceConsoleDialog::OnResetLog);
    addButton("A&bout", "about", &ServiceConsoleDialog::OnAbout);
    addButton("&Locations", "locations", &ServiceConsoleDialog::OnLocations);
    addButton("&Refresh", "refresh", &ServiceConsoleDialog::Refresh);
    addButton("Start A&ll Services", "startAll", &ServiceConsoleDialog::OnStartAll);
    addButton("Stop All S&ervices", "stopAll", &ServiceConsoleDialog::OnStopAll);
    buttons->addStretch();
    grid->addWidget(tree, 0, 0);
    grid->addLayout(buttons, 0, 1);
    refreshOnTimer = new QCheckBox(this);
    refreshOnTimer->setObjectName("refreshOnTimer");
    refreshOnTimer->setChecked(true);
    auto* refreshLabel =
        new QLabel(QString("Update screen every %1 seconds").arg(kRefreshSeconds), this);
    auto* refreshRow = new QHBoxLayout;
    refreshRow->addWidget(refreshOnTimer);
    refreshRow->addWidget(refreshLabel, 1);
    grid->addLayout(refreshRow, 1, 0, 1, 2);
}

void ServiceConsoleDialog::OnTimer() {
    // The timer keeps running while the box is cleared, so setting the box again takes effect at
    // the next tick, within ten seconds.
    if (!refreshOnTimer->isChecked()) {
        return;
    }
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem& item = *tree->topLevelItem(i);
        ServiceDefinition& definition = DefinitionOf(item);
        // Rows are redrawn only where UpdateRunning reports true. No row is added or removed here,
        // so the selection stays, and a service installed elsewhere does not appear until the next
        // Refresh.
        if (ServiceModel::UpdateRunning(definition)) {
            ShowState(item,
                      definition.running ? ServiceTree::kRunningImage : ServiceTree::kStoppedImage,
                      definition.running);
        }
    }
}

// Returns null after it has told the user that nothing is selected, so callers just return. The
// title names the command that was tried.
QTreeWidgetItem* ServiceConsoleDialog::SelectedItem(const char* errorTitle) {
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    if (selected.isEmpty()) {
        prompts.ShowWarning(this, "No service selected", errorTitle);
        return nullptr;
    }
    return selected.constFirst();
}

void ServiceConsoleDialog::Refresh() {
    model.FillServiceTree(*treeView);
}

void ServiceConsoleDialog::OnAdd() {
    // The null definition opens the dialog for a new service; OnShowInformation passes the
    // selected one instead.
    ServiceDialog dialog(model, prompts, nullptr, this);
    if (dialog.exec() == QDialog::Accepted) {
        Refresh();
    }
}

void ServiceConsoleDialog::OnShowInformation() {
    QTreeWidgetItem* item = SelectedItem("Update Frelk Service Error");
    if (item == nullptr) {
        return;
    }
    // The dialog works with the row's own definition while it is open. The refresh timer can still
    // fire in that time, but OnTimer leaves the rows in place, so the reference is not lost to a
    // refill.
    ServiceDialog dialog(model, prompts, &DefinitionOf(*item), this);
    if (dialog.exec() == QDialog::Accepted) {
        Refresh();
    }
}

void ServiceConsoleDialog::OnDelete() {
    QTreeWidgetItem* item = SelectedItem("Delete Frelk Service Error");
    if (item == nullptr) {
        return;
    }
    const QString question = "Do you really want to delete the service \"" + item->text(0) + "\" ?";
    if (!prompts.AskYesNo(this, question, "Delete Frelk Service")) {
        return;
    }
    TextString error;
    // The tree is filled again only after a successful delete; after a failure the rows and the
    // selection stay as they are.
    if (ServiceModel::DeleteService(DefinitionOf(*item).displayName, error)) {
        Refresh();
    } else {
        prompts.ShowWarning(this, "Cannot delete service: " + ToQString(error),
                            "Delete Frelk Service Error");
    }
}

void ServiceConsoleDialog::OnStart() {
    QTreeWidgetItem* item = SelectedItem("Start Frelk Service Error");
    if (item == nullptr) {
        return;
    }
    TextString error;
    bool started = false;
    {
        // The inner block ends the wait cursor before a warning is shown; otherwise the message
        // box would appear under the wait cursor.
        const WaitCursor wait;
        started = ServiceModel::StartService(DefinitionOf(*item).displayName, error);
    }
    if (!started) {
        prompts.ShowWarning(this, ToQString(error), "Start Frelk Service Error");
    }
    // Done after a failed start as well, so the tree shows the state the services are in now.
    Refresh();
}

void ServiceConsoleDialog::OnStop() {
    QTreeWidgetItem* item = SelectedItem("Stop Frelk Service Error");
    if (item == nullptr) {
        return;
    }
    TextString error;
    // Starts as failed and is replaced by the result of StopService. Only kFailed brings a
    // warning; other outcomes go straight to the refresh.
    NtServiceControl::StopOutcome outcome = NtServiceControl::StopOutcome::kFailed;
    {
        const WaitCursor wait;
        outcome = ServiceModel::StopService(DefinitionOf(*item).displayName, error);
    }
    // A stop that failed says why, as a start does; a service that was stopped already is no
    // failure.
    if (outcome == NtServiceControl::StopOutcome::kFailed) {
        prompts.ShowWarning(this, ToQString(error), "Stop Frelk Service Error");
    }
    Refresh();
}

void ServiceConsoleDialog::OnShowLog() {
    QTreeWidgetItem* item = SelectedItem("Show Service Log Error");
    if (item == nullptr) {
        return;
    }
    const TextString& logFile = DefinitionOf(*item).logFile;
    // Existence is tested first, so a missing log gets the plain message and the check below deals
    // only with names that exist.
    if (!ExternalFile::FileExists(logFile.GetText())) {
        prompts.ShowWarning(this, "Service has not written a log file", "Show Service Log Error");
        return;
    }
    // No service writes its log into a FIFO, whose reading would wait for a writer.
    if (const std::string refusal =
            platform::OwnOutputRefusal(ExternalFile::SystemPath(logFile.GetText()).c_str());
        !refusal.empty()) {
        prompts.ShowWarning(this, QString::fromStdString(refusal), "Show Service Log Error");
        return;
    }
    ServiceLogDialog dialog(logFile, this);
    dialog.exec();
}

void ServiceConsoleDialog::OnResetLog() {
    QTreeWidgetItem* item = SelectedItem("Show Service Log Error");
    if (item == nullptr) {
        return;
    }
    const ServiceDefinition& definition = DefinitionOf(*item);
    if (!ExternalFile::FileExists(definition.logFile.GetText())) {
        prompts.ShowWarning(this, "Service has not written a log file", "Show Service Log Error");
        return;
    }
    const QString question = "Do you really want to clear the current log for service '" +
                             ToQString(definition.displayName) + "' ?";
    // The question comes after the existence test, so the user is not asked to confirm clearing a
    // log that is not there.
    if (!prompts.AskYesNo(this, question, "Clear Service Log ?")) {
        return;
    }
    // The one regular file named, never what its name might match as a pattern, nor a link or
    // device of that name.
    const std::string notCleared = ExternalFile::ClearLogFile(definition.logFile.GetText());
    // An empty text means the log was cleared; otherwise it holds the reason, which is shown as it
    // stands. The tree shows nothing of the log, so no refresh follows.
    if (!notCleared.empty()) {
        prompts.ShowWarning(this, QString::fromStdString(notCleared), "Cannot reset log");
    }
}

void ServiceConsoleDialog::OnLocations() {
    LocationsDialog dialog(model, prompts, this);
    // The result is not needed: on OK the dialog has already written the paths into the model, and
    // on Cancel it has left them alone.
    dialog.exec();
}

void ServiceConsoleDialog::OnAbout() {
    ConsoleAboutDialog dialog(model, this);
    dialog.exec();
}

// Starts the services from the top row down. Errors are dropped so that one service that fails
// does not keep the rest from being tried; the refresh afterwards shows which are running.
void ServiceConsoleDialog::OnStartAll() {
    {
        const WaitCursor wait;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            TextString ignored;
            ServiceModel::StartService(DefinitionOf(*tree->topLevelItem(i)).displayName, ignored);
        }
    }
    Refresh();
}

void ServiceConsoleDialog::OnStopAll() {
    {
        const WaitCursor wait;
        // Goes from the bottom row up, the reverse of OnStartAll: three rows are started as 0, 1,
        // 2 and stopped as 2, 1, 0. With an empty tree i begins at -1 and the loop does not run.
        for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
            TextString ignored;
            ServiceModel::StopService(DefinitionOf(*tree->topLevelItem(i)).displayName, ignored);
        }
    }
    Refresh();
}
