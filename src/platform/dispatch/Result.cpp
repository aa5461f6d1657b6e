/*
 * Turns a result code into message text by searching a constant table, and formats the number
 * itself when the code isn't listed. The table is built at compile time and never changes, so
 * concurrent calls share no mutable state.
 */
#include "platform/dispatch/Result.h"

#include <array>
#include <cstdio>
#include <utility>

namespace platform {

std::string ResultMessage(HRESULT result) {
    // The array size is written out and has to grow with the list, since one initializer too many
    // doesn't compile. With too few, the rest become pairs of 0 and a null text; the search still
    // ends at S_OK for 0 because that entry comes first.
    static constexpr std::array<std::pair<HRESULT, const char*>, 32> kMessages{{
        {S_OK, "The operation completed successfully"},
        {S_FALSE, "The operation completed with a negative answer"},
        {E_NOTIMPL, "Not implemented"},
        {E_NOINTERFACE, "No such interface supported"},
        {E_POINTER, "Invalid pointer"},
        {E_FAIL, "Unspecified error"},
        {E_UNEXPECTED, "Catastrophic failure"},
        {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation"},
        {E_INVALIDARG, "The parameter is incorrect"},
        {DISP_E_UNKNOWNINTERFACE, "Unknown interface"},
        {DISP_E_MEMBERNOTFOUND, "Member not found"},
        {DISP_E_PARAMNOTFOUND, "Parameter not found"},
        {DISP_E_TYPEMISMATCH, "Type mismatch"},
        {DISP_E_UNKNOWNNAME, "Unknown name"},
        {DISP_E_NONAMEDARGS, "No named arguments"},
        {DISP_E_BADVARTYPE, "Bad variable type"},
        {DISP_E_EXCEPTION, "Exception occurred"},
        {DISP_E_OVERFLOW, "Out of present range"},
        {DISP_E_BADINDEX, "Invalid index"},
        {DISP_E_UNKNOWNLCID, "Unknown language"},
        {DISP_E_BADPARAMCOUNT, "Invalid number of parameters"},
        {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional"},
        {CLASS_E_NOAGGREGATION, "Class does not support aggregation"},
        {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
        {REGDB_E_READREGDB, "Could not read key from registry"},
        {REGDB_E_WRITEREGDB, "Could not write key to registry"},
        {REGDB_E_CLASSNOTREG, "Class not registered"},
        {CONNECT_E_NOCONNECTION, "No connection for this cookie"},
        {CONNECT_E_CANNOTCONNECT, "The object cannot connect to this sink"},
        {CO_E_CLASSSTRING, "Invalid class string"},
        {CO_E_DLLNOTFOUND, "DLL for class not found"},
        {CO_E_ERRORINDLL, "Error in the DLL"},
    }};
    for (const auto& [code, text] : kMessages) {
        if (code == result) {
            return text;
        }
    }
    // The longest text is 16 characters of prefix, 8 digits and the null, 25 in all.
    char text[32];
    // The cast shows the bit pattern rather than a signed number: -1 gives "Unknown error
    // 0xFFFFFFFF" and 5 gives "Unknown error 0x00000005".
    std::snprintf(text, sizeof text, "Unknown error 0x%08X", static_cast<unsigned>(result));
    return text;
}

}  // namespace platform
