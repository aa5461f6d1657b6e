// Feeds arbitrary parameter texts "Command&token&data" to the web extension's parameter
// splitting, token decoder and unscrambler, and checks that every list they accept scrambles
// and reads back unchanged under the token's key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "foundation/TextItem.h"
#include "programs/network/FrelkCgi/CgiExchange.h"
#include "programs/network/FrelkCgi/FrelkCgiRequest.h"

namespace {

// Walks both lists in step and compares texts by their full views, so a zero byte inside a text
// does not end the comparison.
bool SameStrings(const StringList& first, const StringList& second) {
    const ListItem* left = first.GetFirst();
    const ListItem* right = second.GetFirst();
    for (; left != nullptr && right != nullptr; left = left->GetNext(), right = right->GetNext()) {
        if (static_cast<const TextItem*>(left)->text.GetView() !=
            static_cast<const TextItem*>(right)->text.GetView()) {
            return false;
        }
    }
    // The loop stops at the end of the shorter list, so lists of two and three equal texts leave
    // one pointer set and count as different.
    return left == nullptr && right == nullptr;
}

// Needs a request whose key is already valid, since both directions run under the key that it
// holds. A refusal of its own scrambled text aborts just as a changed list does.
void CheckRoundTrip(FrelkCgiRequest& request, const StringList& strings) {
    TextString hexText;
    request.Scramble(strings, hexText);
    StringList again;
    if (!request.Unscramble(hexText.GetView(), again) || !SameStrings(strings, again)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TextString command;
    std::vector<TextString> parameters;
    CgiExchange::SplitParameters(text, command, parameters);
    if (parameters.empty()) {
        return 0;
    }
    // Taking the number from the input keeps a run repeatable: the same bytes give the same
    // request.
    FrelkCgiRequest request(static_cast<int64_t>(size));
    const bool accepted = request.ReadToken(parameters[0].GetText());
    // The key is checked apart from the token's acceptance, because the second parameter is tried
    // even after a refused token.
    if (!request.IsKeyValid()) {
        return 0;
    }
    if (accepted) {
        StringList names;
        names.AddString(request.identifier);
        names.AddString(request.tokenPassword);
        CheckRoundTrip(request, names);
    }
    StringList strings;
    // A refused list is a normal outcome here; only an accepted one has to survive the round trip.
    if (parameters.size() > 1 && request.Unscramble(parameters[1].GetView(), strings)) {
        CheckRoundTrip(request, strings);
    }
    return 0;
}
