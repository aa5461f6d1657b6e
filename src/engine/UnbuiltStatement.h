#pragma once

class Action;

// Stops the running program because the statement, function or operator of the action is not
// part of this build: result 1 and "Statement not available in this build: " with the keyword.
// Every procedure still missing goes through here, so one search lists them all.
void StopUnbuiltStatement(Action& action, const char* keyword);
