/*
 * Turns a class id into a new procedure object by looking the id up in the factory list of every
 * part.
 */
#include "engine/ProcedureFactory.h"

#include "engine/ProcedureFactoryTable.h"

namespace {

template <std::size_t... Parts>
ProcedureFactoryFunction FindFactory(std::size_t index, std::index_sequence<Parts...>) {
    // An id has a factory in one part at most, so the first entry found is kept.
    ProcedureFactoryFunction found = nullptr;
    ((found = found != nullptr ? found : ProcedureFactories<Parts>()[index]), ...);
    return found;
}

}  // namespace

std::unique_ptr<Action> MakeProcedure(ActionClassId id) {
    const auto index = static_cast<std::size_t>(id);
    if (index >= kActionClassCount) {
        return nullptr;
    }
    const ProcedureFactoryFunction factory =
        FindFactory(index, std::make_index_sequence<kProcedureFactoryParts>());
    return factory != nullptr ? factory() : nullptr;
}
