/*
 * Keeps a run's parameter sets in one linked list and passes reading, setting and defining of
 * values on to the ParameterFile inside each set. Sets are found by upper-cased name, and opening
 * a name first closes the set that held it. A set is written back before it leaves the list, on
 * closing or when the list is destroyed, so that a failure can still be reported to the run.
 */
#include "datastores/statements/ParmSetList.h"

#include <memory>

#include "datastores/ParameterFile.h"
#include "language/ActionEnvironment.h"

// The body runs before the parmSets member is destroyed, so each set is still whole here. The
// environment must still accept output lines at this point.
ParmSetList::~ParmSetList() {
    for (ListItem* item = parmSets.GetFirst(); item != nullptr; item = item->GetNext()) {
        WriteBack(*static_cast<ParmSet*>(item));
    }
}

void ParmSetList::WriteBack(ParmSet& set) {
    ParameterFile& parameters = set.GetParameterFile();
    if (parameters.WriteBack()) {
        return;
    }
    // Deleting a set also writes back unless it is marked no-save. The mark therefore has to be
    // set here, or the deletion that follows would try the failed file again.
    parameters.SetNoSave(true);
    if (environment != nullptr) {
        TextString line("Parameter set '");
        line.Append(set.GetName());
        line.Append("' not saved: ");
        line.Append(parameters.GetErrorText());
        environment->WriteOutputLine(ActionEnvironment::kErrorLine, line);
    }
}

ParmSet* ParmSetList::FindParmSet(const TextString& name) const {
    TextString wanted(name);
    wanted.MakeUpper();
    for (ListItem* item = parmSets.GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* set = static_cast<ParmSet*>(item);
        // Only the wanted name is upper-cased, so "sales" finds a set stored as "SALES".
        if (set->GetName().IsEqual(wanted.GetText(), true)) {
            return set;
        }
    }
    return nullptr;
}

void ParmSetList::CloseParmSet(const TextString& name) {
    ParmSet* set = FindParmSet(name);
    if (set == nullptr) {
        return;
    }
    WriteBack(*set);
    // Remove hands over ownership, and the set is deleted when this pointer goes out of scope.
    std::unique_ptr<ListItem> closed = parmSets.Remove(set);
}

void ParmSetList::OpenParmSet(TextString& status, const TextString& name, const TextString& file,
                              const TextString& format, const TextString& group,
                              const TextString& comment, bool all, bool check, bool nocase,
                              bool quoted, bool nosave) {
    // The old set is written back before its replacement is built. Empty texts below leave the
    // ParameterFile defaults alone, while the flags are always set.
    CloseParmSet(name);
    auto parameters = std::make_unique<ParameterFile>();
    if (file.GetLength() > 0) {
        parameters->SetFileName(file);
    }
    if (format.GetLength() > 0) {
        parameters->SetParameterPattern(format);
    }
    if (group.GetLength() > 0) {
        parameters->SetGroupPattern(group);
    }
    if (comment.GetLength() > 0) {
        parameters->SetCommentMarker(comment);
    }
    parameters->SetAll(all);
    parameters->SetCheck(check);
    parameters->SetNoCase(nocase);
    parameters->SetQuoted(quoted);
    parameters->SetNoSave(nosave);
    parmSets.AddTail(std::make_unique<ParmSet>(name, std::move(parameters)));
    status = "OK";
}

void ParmSetList::DefineParm(const TextString& setName, const TextString& name,
                             const TextString& group, const TextString& value) {
    ParmSet* set = FindParmSet(setName);
    if (set == nullptr) {
        const TextString none;
        TextString status;
        OpenParmSet(status, setName, none, none, none, none, false, false, false, false, false);
        // The second search must succeed, as its result is used unchecked; it relies on the new
        // set being stored under a name that the upper-cased search matches.
        set = FindParmSet(setName);
    }
    set->GetParameterFile().Define(name, value, group);
}

void ParmSetList::SetParmValue(TextString& status, const TextString& setName,
                               const TextString& name, const TextString& group,
                               const TextString& value) {
    ParmSet* set = FindParmSet(setName);
    // Unlike DefineParm, an unknown set is reported and not opened.
    if (set == nullptr) {
        status = "Unknown Parm set '";
        status.Append(setName);
        status.Append("'");
        return;
    }
    ParameterFile& parameters = set->GetParameterFile();
    // ParameterFile takes the value before the group, the reverse of this method's own parameters.
    if (parameters.SetValue(name, value, group)) {
        status = "OK";
    } else {
        status = parameters.GetErrorText();
    }
}

TextString ParmSetList::GetParmValue(const TextString& setName, const TextString& name,
                                     const TextString& group) const {
    const ParmSet* set = FindParmSet(setName);
    return set != nullptr ? set->GetParameterFile().GetValue(name, group) : TextString();
}
