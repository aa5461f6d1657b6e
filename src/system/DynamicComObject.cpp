/*
 * Connects a script to an automation object and hands out its members by name. Create or Attach
 * supplies the object, and FindMember needs one of them to have succeeded. It searches the members
 * already known before it asks the object for an identifier, so each name is resolved once per
 * held object.
 */
#include "system/DynamicComObject.h"

#include <string_view>
#include <utility>

#include "platform/dispatch/ClassRegistry.h"
#include "system/DynamicComException.h"

namespace {

[[noreturn]] void Throw(const char* text, const TextString& name) {
    TextString message(text);
    message.Append(name);
    throw DynamicComException(message.GetText());
}

}  // namespace

void DynamicComObject::Create(const TextString& newProgId) {
    platform::ClassLocation location;
    if (platform::Failed(platform::ClassRegistry::FindClass(newProgId.GetView(), location))) {
        Throw("Cannot find COM object: ", newProgId);
    }
    platform::Ref<platform::Dispatch> created;
    if (platform::Failed(platform::ClassRegistry::CreateInstance(location, created))) {
        Throw("Cannot create COM object: ", newProgId);
    }
    // Set only after both steps have succeeded, so a failed Create changes neither the object nor
    // the name.
    dispatch = std::move(created);
    progId = newProgId;
}

void DynamicComObject::Attach(platform::Ref<platform::Dispatch> object) {
    // Known members carry identifiers of, and references to, the old object. If they stayed,
    // FindMember would return them by name and calls would go to that object.
    members.clear();
    progId.Clear();
    dispatch = std::move(object);
}

DynamicComMember& DynamicComObject::FindMember(const TextString& name, size_t argumentCount) {
    if (!dispatch) {
        Throw("COM object not connected: ", progId);
    }
    for (const std::unique_ptr<DynamicComMember>& member : members) {
        if (member->GetName().IsEqual(name.GetText(), true)) {
            return *member;
        }
    }
    platform::DispId id = platform::DISPID_UNKNOWN;
    if (platform::Failed(dispatch->GetIDsOfNames(name.GetView(), id))) {
        TextString message("Cannot find entry point ");
        message.Append(name);
        message.Append(" in object ");
        message.Append(progId);
        throw DynamicComException(message.GetText());
    }
    // Each member is allocated on its own, so references handed out earlier stay valid when the
    // vector grows. They end when Attach clears the list or this object is destroyed.
    members.push_back(std::make_unique<DynamicComMember>(name, id, dispatch, argumentCount));
    return *members.back();
}
