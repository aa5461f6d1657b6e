#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// Sets the text for a socket error code (see platform/sockets/SocketError.h): the fixed English
// text of a known code, otherwise the system's wording with line breaks and tabs made blanks,
// and "TCP/IP error" when nothing is left.
void GetIpErrorMessage(TextString& text, int32_t code);

// Sets the text for a wait on a peer that ran out: the connect's time-out text while the
// connection was still being made, "No answer from the host in time" once it was made.
void GetTimeOutMessage(TextString& text, bool connected);
