/*
 * Passes engine log lines to the owner's display queue and answers the two control-file requests
 * through the owner's control, all on the thread that raises the event.
 */
#include "programs/windowed/frelkapp/BackgroundWindow.h"

#include "foundation/TextString.h"
#include "programs/windowed/frelkapp/BackgroundThread.h"
#include "programs/windowed/frelkapp/DisplayQueue.h"

void BackgroundWindow::OnLogMessage(int32_t messageType, const std::string& logLine) {
    owner.GetDisplayQueue().Post(DisplayMessage::kLogLine, messageType, logLine);
}

void BackgroundWindow::OnWinHost(const std::string& command, const std::string& valueText,
                                 int32_t) {
    const TextString request(command.c_str());
    if (request.IsEqual("FRELKAPP_SET_CTL_FILE", false)) {
        // "OK" follows whatever the path is, as no result of storing it is looked at. A command
        // matching neither name leaves status and result untouched.
        owner.SetPendingControlFile(valueText);
        owner.GetControl().SetWinHostStatus("OK");
    } else if (request.IsEqual("FRELKAPP_GET_CTL_FILE", false)) {
        owner.GetControl().SetWinHostResult(owner.GetRunningControlFileName());
        owner.GetControl().SetWinHostStatus("OK");
    }
}
