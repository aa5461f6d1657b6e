/*
 * Takes ownership of a parameter file under an upper-cased name.
 */
#include "datastores/ParmSet.h"

#include <utility>

ParmSet::ParmSet(const TextString& name, std::unique_ptr<ParameterFile> file)
    : name(name), file(std::move(file)) {
    this->name.MakeUpper();
}
