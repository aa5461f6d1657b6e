#pragma once

#include <cstdint>

#include "foundation/TextString.h"
#include "network/IpConnectionData.h"

// Reading the elements of a broker message from its front. A missing or mistyped element
// reads as an empty text or as the fallback number.
namespace ServiceMessage {

// The end of a variable's value run, and the end every sender writes.
inline constexpr int32_t kEndOfValue = -1;

TextString ReadText(IpConnectionData& message);
int32_t ReadLong(IpConnectionData& message, int32_t fallback = 0);
// The first element is a line or a piece of a value run (Text or Bin).
bool IsValueElement(const IpConnectionData& message);
// Takes the element that ends a value run when it is a Long.
void EndValueRun(IpConnectionData& message);

}  // namespace ServiceMessage
