// WINHOST: a request to the program that hosts the engine, answered within the statement.
#include <algorithm>
#include <memory>

#include "engine/EngineApp.h"
#include "engine/Frelk.h"
#include "engine/ProgramEnvironment.h"
#include "foundation/TextItem.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"

namespace {

// The longest message of a failed request that stops the program.
constexpr size_t kMaxHostErrorLength = 2048;

// Forgets what an earlier request left, so that answers never carry over.
void ClearExchange(WinHostExchange& exchange) {
    exchange.status.Clear();
    exchange.resultLines.Clear();
    exchange.inputLines.Clear();
}

int32_t OfferLines(const ScriptVariable& list, WinHostExchange& exchange) {
    int32_t count = 0;
    for (const TextLine* line = list.GetFirstLine(); line != nullptr;
         line = static_cast<const TextLine*>(line->GetNext())) {
        exchange.inputLines.AppendItem(std::make_unique<TextItem>(line->GetText().GetText()));
        ++count;
    }
    return count;
}

}  // namespace

// WINHOST command [VALUE text] [LIST var] [STATUS var] [RESULT var]: fires the engine's WinHost
// event to every connected host, which may take the list's lines and set the status and the
// result lines. The status variable receives exactly what the hosts set (no "OK").
void WinHostAction::Perform(ActionEnvironment& environment) {
    TextString value;
    value = environment.TakeText(OptionIndex::WinHostValueAction);
    ScriptVariable* list = environment.TakeSlot(OptionIndex::WinHostListAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::WinHostStatusAction);
    ScriptVariable* result = environment.TakeSlot(OptionIndex::WinHostResultAction);
    TextString command;
    PopText(command);

    Frelk& engine = ProgramEnvironment::Of(environment).GetApplication().GetComObject();
    WinHostExchange& exchange = engine.GetWinHostExchange();
    ClearExchange(exchange);
    // The lines are offered before the result is emptied: RESULT may name the LIST.
    const int32_t lineCount = list != nullptr ? OfferLines(*list, exchange) : 0;
    if (result != nullptr) {
        result->Clear();
    }
    if (!engine.IsConsoleIoMode()) {
        platform::ExceptionInfo exception;
        if (engine.Fire_WinHost(command.GetText(), value.GetText(), lineCount, exception) ==
            platform::DISP_E_EXCEPTION) {
            ClearExchange(exchange);
            const std::string message = exception.description.substr(
                0, std::min(exception.description.size(), kMaxHostErrorLength));
            StopProgramWithError(message.c_str());
            return;
        }
    }
    if (status != nullptr) {
        status->SetText(exchange.status);
    }
    if (result != nullptr) {
        for (const ListItem* item = exchange.resultLines.GetFirst(); item != nullptr;
             item = item->GetNext()) {
            result->AppendLine(static_cast<const TextItem*>(item)->text);
        }
    }
    ClearExchange(exchange);
}
