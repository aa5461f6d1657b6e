#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "language/Actions.h"
#include "language/grammar/GrammarTables.h"

// The procedure factories, made in several translation units: making every procedure class in
// one unit needs more compiler memory than a build may use. Part p makes the classes whose id
// modulo kProcedureFactoryParts is p.
inline constexpr std::size_t kProcedureFactoryParts = 4;

using ProcedureFactoryFunction = std::unique_ptr<Action> (*)();
using ProcedureFactoryList = std::array<ProcedureFactoryFunction, kActionClassCount>;

// The factories of one part, null for the classes of other parts and for the option setters.
template <std::size_t Part>
const ProcedureFactoryList& ProcedureFactories();
template <>
const ProcedureFactoryList& ProcedureFactories<0>();
template <>
const ProcedureFactoryList& ProcedureFactories<1>();
template <>
const ProcedureFactoryList& ProcedureFactories<2>();
template <>
const ProcedureFactoryList& ProcedureFactories<3>();

template <class ActionClass>
std::unique_ptr<Action> MakeProcedureOf() {
    return std::make_unique<ActionClass>();
}

template <std::size_t Part, ActionClassId Id, class ActionClass>
constexpr ProcedureFactoryFunction FactoryInPart() {
    if constexpr (static_cast<std::size_t>(Id) % kProcedureFactoryParts == Part) {
        return &MakeProcedureOf<ActionClass>;
    } else {
        return nullptr;
    }
}
