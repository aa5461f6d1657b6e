#pragma once

#include <cstdint>
#include <string>

class CFrelkAppDoc;

// What the control-file document asks of the windows around it.
class ControlFileHost {
public:
    // A message of the reading, shown with the title "FrelkApp V4.4 Control File Error".
    virtual void ShowControlFileError(const std::string& message) = 0;
    // A reading stopped on an error: the window title may have changed.
    virtual void UpdateTitle() = 0;
    // A reading has ended: the menus are built anew from the document.
    virtual void BuildApplicationsMenu(CFrelkAppDoc& document) = 0;
    // Runs the application of the command id, as its menu item would.
    virtual void PostApplicationCommand(int32_t commandId) = 0;

protected:
    ~ControlFileHost() = default;
};
