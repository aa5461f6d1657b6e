#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/TextString.h"
#include "language/FamilyState.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Ref.h"
#include "system/DynamicComObject.h"

class ScriptVariable;

// The COM statements' state of one run: the script's ids bound to automation objects, and what
// the steps of the running COM statement collect for it (arguments, return target, SET value,
// the type keyword given last). Each statement empties the collected state on every path.
class ComponentConnections : public FamilyState {
public:
    // The type keywords, which say how a text becomes a value and a value a text.
    enum ValueType : int32_t { kText = 0, kLong = 1, kBool = 2, kFloat = 3, kTime = 4 };

    // ---- Steps of a statement ----

    void SetPendingType(ValueType type) { pendingType = type; }
    void SetReturnComponent(const TextString& id);
    void SetReturnVariable(ScriptVariable* variable);
    // SET's value, which every SET gives before it runs.
    void SetSetValue(const TextString& text, bool isComponent);
    // A WITH argument: a text, or the id of a COM(...) argument.
    void AddArgument(const TextString& text, bool isComponent);
    // A WITH VAR(...) argument, which receives the argument's value after INVOKE.
    void AddVariableArgument(ScriptVariable* variable);

    // ---- The statements; failures go to the status variable when one is given ----

    void Connect(const TextString& id, const TextString& progId, ScriptVariable* status);
    void Disconnect(const TextString& id);
    void Get(const TextString& id, const TextString& property, ScriptVariable* status);
    void Set(const TextString& id, const TextString& property, ScriptVariable* status);
    void Invoke(const TextString& id, const TextString& method, ScriptVariable* status);

private:
    // One id bound to an object.
    struct ComponentConnection {
        TextString id;
        std::unique_ptr<DynamicComObject> object;
    };
    // One WITH argument of the running statement.
    struct ComponentArgument {
        ScriptVariable* variable = nullptr;  // VAR(...)
        TextString value;                    // the text, or the id of COM(...)
        ValueType type = kText;
        bool isComponent = false;
    };

    ValueType TakePendingType();
    // Ids compare without regard to case.
    DynamicComObject* Find(const TextString& id) const;
    DynamicComObject& FindOrCreate(const TextString& id);
    void Remove(const TextString& id);
    // Finds the statement's object; reports an unknown id, or sets the status to "OK".
    DynamicComObject* FindForStatement(const TextString& id, ScriptVariable* status) const;
    // Puts the collected arguments into the member's slots 1, 2, ...
    void SetArguments(DynamicComMember& member) const;
    // After a call: VAR arguments receive their slots, COM arguments' ids their slots' objects.
    void TakeArguments(DynamicComMember& member);
    void ClearClause();

    std::vector<ComponentConnection> connections;
    std::vector<ComponentArgument> arguments;
    size_t argumentCount = 0;  // the used entries of `arguments`, which are reused
    ScriptVariable* returnVariable = nullptr;
    // The COM(...) target, read only while a return is requested without a variable.
    TextString returnComponentId;
    bool returnRequested = false;
    TextString setValue;
    bool setValueIsComponent = false;
    ValueType pendingType = kText;
    // Objects INVOKE binds to ids once the called member is no longer used.
    std::vector<std::pair<TextString, platform::Ref<platform::Dispatch>>> attachments;
};
