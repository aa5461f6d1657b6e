#pragma once

#include <QString>
#include <cstdint>

#include "programs/windowed/ApplicationInfo.h"
#include "programs/windowed/OutputTextItem.h"

// The script view's side of a run: it receives the run's messages on the user-interface thread,
// in the order sent, in batches that the run fills while the view works.
class ScriptRunTarget {
public:
    // The command ids of a run's messages.
    enum : int32_t {
        kPlainLine = 1018,    // a log line of a message type other than 1, 2, 3
        kErrorLine = 1019,    // a log line of message type 3, or what ended the run
        kNoteLine = 1020,     // a log line of message type 1
        kSuccessLine = 1021,  // a log line of message type 2
        kRunEnded = 1022,     // always the run's last message; its text is empty
    };

    // The command id that carries a log line of the message type.
    static int32_t CommandOfMessageType(int32_t messageType);
    // The colour of the lines a command id carries.
    static OutputColour ColourOfCommand(int32_t commandId);

    virtual ~ScriptRunTarget() = default;

    virtual void OnRunCommand(int32_t commandId, const QString& text) = 0;
    // The application texts after a run that was not ended by a failure, before kRunEnded.
    virtual void OnApplicationInfo(const ApplicationInfo& info) = 0;
};
