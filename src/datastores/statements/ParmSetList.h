#pragma once

#include "datastores/ParmSet.h"
#include "foundation/LinkedList.h"
#include "foundation/TextString.h"
#include "language/FamilyState.h"

class ActionEnvironment;

// The run's named parameter sets of the PARM statements and GETPARM. Deleting the list deletes
// every set, which writes its file back unless it is marked no-save. A file that cannot be
// written back is reported as an error line of the run, when the list has a run.
class ParmSetList : public FamilyState {
public:
    ParmSetList() = default;
    explicit ParmSetList(ActionEnvironment& environment) : environment(&environment) {}
    ~ParmSetList() override;

    // The set whose name equals the given one upper-cased; null when none.
    ParmSet* FindParmSet(const TextString& name) const;
    // Deletes the set, which writes its file back unless it is marked no-save.
    void CloseParmSet(const TextString& name);
    // Replaces a set of the same name by a new one; the texts are used when not empty. The
    // status becomes "OK".
    void OpenParmSet(TextString& status, const TextString& name, const TextString& file,
                     const TextString& format, const TextString& group, const TextString& comment,
                     bool all, bool check, bool nocase, bool quoted, bool nosave);
    // Defines the parameter, opening a set with the default settings and no flags when the
    // name has none.
    void DefineParm(const TextString& setName, const TextString& name, const TextString& group,
                    const TextString& value);
    // The status is "OK", the file's error text, or "Unknown Parm set '<name>'".
    void SetParmValue(TextString& status, const TextString& setName, const TextString& name,
                      const TextString& group, const TextString& value);
    // Empty when the set or the parameter does not exist.
    TextString GetParmValue(const TextString& setName, const TextString& name,
                            const TextString& group) const;

private:
    // Writes the set's file back when due; a failure is reported and not tried again.
    void WriteBack(ParmSet& set);

    ActionEnvironment* environment = nullptr;
    LinkedList parmSets;
};
