#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"
#include "support/FreeLoopbackPort.h"

namespace {

// LISTEN STOP with a port stops the listener of that port and no other. A SEND with a wrong key
// tells without the script's procedure whether a listener is there: it closes the connection.
TEST(MessagingStatements, ListenStopWithAPortStopsThatListenerAlone) {
    const std::string stopped = std::to_string(FreeLoopbackPort());
    const std::string kept = std::to_string(FreeLoopbackPort());
    InterpreterCoreScript script;
    const std::string text =
        "LISTEN CALL \"P\" PORT \"" + stopped + "\" STATUS S1; " +
        "LISTEN CALL \"P\" PORT \"" + kept + "\" STATUS S2; " +
        "LISTEN STOP PORT \"" + stopped + "\"; " +
        "SEND \"x\" PORT \"" + stopped + "\" KEY \"wrong\" STATUS S3; " +
        "SEND \"x\" PORT \"" + kept + "\" KEY \"wrong\" STATUS S4; " +
        "LISTEN STOP; "
        "R = S1 & \"|\" & S2 & \"|\" & S3 & \"|\" & S4; "
        "PROC P: X = 1; RETURN;";
    EXPECT_EQ(script.Evaluate(text, "R"),
              "OK|OK|The network could not make the connection|Server closed network connection");
}

}  // namespace
