// ClientResourceTable -- the client's copy of the world host's resource name table: each slot's name and the client's own handle of it, named by model indices and sound slots.
#include "client/ClientResourceTable.h"

#include "core/DebugSystem.h"
#include "resources/ResourceManager.h"

bool ClientResourceTable::AreValid(const std::vector<NetResourceEntry>& entries)
{
    for (const NetResourceEntry& entry : entries)
        if (entry.index < 0 || entry.index >= NetMessages::kMaxResourceNames)
            return false;
    return true;
}

void ClientResourceTable::Apply(const std::vector<NetResourceEntry>& entries)
{
    for (const NetResourceEntry& entry : entries) {
        auto index = static_cast<size_t>(entry.index);
        if (index >= slots.size())
            slots.resize(index + 1);
        Slot& slot = slots[index];
        if (slot.name == entry.name && (slot.handle.IsValid() || !gResourceManager))
            continue;
        slot.name = entry.name;
        slot.handle.Reset();
        if (!gResourceManager || entry.name.empty())
            continue;
        // A host of another version (or a damaged datagram) may name what no file here holds:
        // loaded, it would end the game the first time it was drawn or heard.
        if (gResourceManager->CanLoad(entry.name))
            gResourceManager->Load(entry.name, slot.handle);
        else
            DebugSystem::Print(kPrintWarning, "Refused the world host's resource %s: no file holds it\n",
                               entry.name.c_str());
    }
}

const ClientResourceTable::Slot* ClientResourceTable::Find(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < slots.size() ? &slots[static_cast<size_t>(index)] : nullptr;
}

const std::string& ClientResourceTable::GetName(int32_t index) const
{
    static const std::string kNoName;
    const Slot* slot = Find(index);
    return slot ? slot->name : kNoName;
}
