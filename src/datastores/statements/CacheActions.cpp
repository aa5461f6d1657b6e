// CACHE PUT, GET, ACCEPT, CLEAR and REMOVE, and CACHELINES, over cache files named by the
// script. A failure shows only in the STATUS variable; without one the program goes on.
#include <cstdint>
#include <ctime>

#include "datastores/cache/CacheFile.h"
#include "datastores/cache/CacheFileException.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"

namespace {

ScriptVariable* TakeStatus(ActionEnvironment& environment) {
    return environment.TakeSlot(OptionIndex::CacheMessageAction);
}

void ReportFailure(ScriptVariable* status, const CacheFileException& failure) {
    if (status == nullptr) {
        return;
    }
    TextString text("Cache file '");
    text.Append(failure.GetFileName());
    text.Append("' error: '");
    text.Append(failure.GetMessage());
    status->SetText(text);
}

}  // namespace

// CACHE name PUT text [STATUS s] [TIME t]: a TIME of 0 (or none) stamps the record with the
// current time; one that is not a whole number, or lies beyond the record's 32 bits, is refused.
void CachePutAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = TakeStatus(environment);
    const TextString& timeText = environment.TakeTextInPlace(OptionIndex::CachePutTimeAction);
    TextString record;
    PopText(record);
    TextString fileName;
    PopText(fileName);
    OptionNumbers numbers;
    const double given = numbers.AnySize(timeText, "TIME");
    if (numbers.IsRefused()) {
        SetClauseText(status, numbers.Refusal());
        return;
    }
    // The record keeps a 32-bit time: a time beyond it is refused, never moved.
    if (!(given > INT32_MIN && given < INT32_MAX)) {
        SetClauseText(status, "Time does not fit the cache record");
        return;
    }
    auto time = static_cast<int32_t>(given);
    if (time == 0) {
        time = static_cast<int32_t>(std::time(nullptr));
    }
    SetClauseText(status, "OK");
    try {
        CacheFile(fileName, &environment.StopSignal())
            .Put(record.GetText(), record.GetLength(), time, 0);
    } catch (const CacheFileException& failure) {
        ReportFailure(status, failure);
    }
}

// CACHE name GET target [STATUS s] [TIME t]: the oldest record's text up to its first zero
// byte, which stays in the file; STATUS "EMPTY" when there is none.
void CacheGetAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = TakeStatus(environment);
    ScriptVariable* timeVariable = environment.TakeSlot(OptionIndex::CacheGetTimeAction);
    ScriptVariable* target = PopReference();
    TextString fileName;
    PopText(fileName);
    // Emptied once the name is read, which TIME or the target may hold.
    if (timeVariable != nullptr) {
        timeVariable->Clear();
    }
    if (target != nullptr) {
        target->Clear();
    }
    try {
        TextString data;
        int32_t time = 0;
        int32_t secondNumber = 0;
        const bool found =
            CacheFile(fileName, &environment.StopSignal()).ReadFirst(data, time, secondNumber);
        SetClauseText(status, found ? "OK" : "EMPTY");
        if (found && target != nullptr) {
            target->SetText(TextString(data.GetText()));
        }
        if (timeVariable != nullptr) {
            timeVariable->SetInteger(time);
        }
    } catch (const CacheFileException& failure) {
        ReportFailure(status, failure);
    }
}

// CACHE name ACCEPT [STATUS s]: removes the oldest record.
void CacheAcceptAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = TakeStatus(environment);
    TextString fileName;
    PopText(fileName);
    SetClauseText(status, "OK");
    try {
        CacheFile(fileName, &environment.StopSignal()).Accept();
    } catch (const CacheFileException& failure) {
        ReportFailure(status, failure);
    }
}

// CACHE name CLEAR [STATUS s]
void CacheClearAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = TakeStatus(environment);
    TextString fileName;
    PopText(fileName);
    SetClauseText(status, "OK");
    try {
        CacheFile(fileName, &environment.StopSignal()).Clear();
    } catch (const CacheFileException& failure) {
        ReportFailure(status, failure);
    }
}

// CACHE name REMOVE pattern [STATUS s] [REMOVED n]
void CacheRemoveAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = TakeStatus(environment);
    ScriptVariable* removedVariable = environment.TakeSlot(OptionIndex::CacheRemovedAction);
    TextString pattern;
    PopText(pattern);
    TextString fileName;
    PopText(fileName);
    SetClauseText(status, "OK");
    int32_t removed = 0;
    try {
        removed = CacheFile(fileName, &environment.StopSignal()).RemoveMatching(pattern);
    } catch (const CacheFileException& failure) {
        ReportFailure(status, failure);
    }
    if (removedVariable != nullptr) {
        removedVariable->SetInteger(removed);
    }
}

// CACHELINES(name): the number of records; 0 when the file cannot be used.
void CachelinesAction::Perform(ActionEnvironment& environment) {
    TextString fileName;
    PopText(fileName);
    int32_t count = 0;
    try {
        count = CacheFile(fileName, &environment.StopSignal()).Count();
    } catch (const CacheFileException&) {
        count = 0;
    }
    PushInteger(count);
}
