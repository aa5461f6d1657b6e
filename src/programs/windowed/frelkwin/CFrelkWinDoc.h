#pragma once

#include <string>
#include <vector>

class CFrelkWinView;

// One script document: a reference to a script file, which is never read or written here, and
// the views that show its runs.
class CFrelkWinDoc {
public:
    // The full path of the script; empty for a new document.
    const std::string& GetScriptPath() const { return scriptPath; }
    void SetScriptPath(std::string path) { scriptPath = std::move(path); }
    // The name of the application the last run of a view of this document reported.
    const std::string& GetApplicationName() const { return applicationName; }
    void SetApplicationName(std::string name) { applicationName = std::move(name); }

    // Takes the file's path and has every view show the script's program information, or run
    // it at once when noExecute is not set.
    void OnOpenDocument(const std::string& path, bool noExecute);

    void AddView(CFrelkWinView& view) { views.push_back(&view); }
    void RemoveView(CFrelkWinView& view);
    const std::vector<CFrelkWinView*>& GetViews() const { return views; }

private:
    std::string scriptPath;
    std::string applicationName;
    std::vector<CFrelkWinView*> views;
};
