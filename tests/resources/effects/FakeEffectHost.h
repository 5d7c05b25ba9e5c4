// FakeEffectHost -- a client entity as live effects see it: attach points by name, a transform per index, owner, opacity and beam ends set by the test.
#pragma once

#include "core/SafeClass.h"
#include "resources/effects/EffectHost.h"

#include <array>
#include <map>
#include <string>

// A client entity: attach points by name, a transform per index (the entity itself at -1).
class FakeHost : public SafeClass, public EffectHost {
public:
    SafeClass& GetSafeObject() override { return *this; }
    EffectHost* GetEffectOwner() override { return owner; }
    float GetOpacity() override { return opacity; }
    bool IsDead() override { return dead; }
    bool IsHidden() override { return hidden; }
    int32_t FindAttachPoint(std::string_view name) override
    {
        auto found = points.find(std::string(name));
        return found == points.end() ? -1 : found->second;
    }
    void GetAttachPointTransform(int32_t index, AttachTransform& out) override { out = transforms[index]; }
    int32_t FindEquippedAttachPoint(int32_t location, std::string_view name) override
    {
        return location == equippedLocation ? FindAttachPoint(name) + 100 : -1;
    }
    void GetEquippedAttachPointTransform(int32_t, int32_t index, AttachTransform& out) override
    {
        out = transforms[index];
    }
    void GetBeamEndPoint(int32_t which, int32_t& entityNumber, int32_t& attachIndex) override
    {
        entityNumber = beamEnds[static_cast<size_t>(which)][0];
        attachIndex = beamEnds[static_cast<size_t>(which)][1];
    }
    int32_t GetItemTypeColorIndex() override { return itemColor; }
    int32_t GetCovenantColorIndex() override { return covenantColor; }

    // Puts attach point index at a place with the identity orientation.
    void Place(int32_t index, Vector3 point, int32_t level = 0)
    {
        AttachTransform& transform = transforms[index];
        transform.position = {level, point};
        transform.orientation = Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    }

    EffectHost* owner = nullptr;
    float opacity = 1.0f;
    bool dead = false;
    bool hidden = false;
    std::map<std::string, int32_t> points;
    std::map<int32_t, AttachTransform> transforms;
    int32_t equippedLocation = -2;
    // Entity number and attach-point index of each end.
    std::array<std::array<int32_t, 2>, 2> beamEnds = {{{-1, -1}, {-1, -1}}};
    int32_t itemColor = -1;
    int32_t covenantColor = -1;
};
