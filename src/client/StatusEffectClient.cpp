// StatusEffectClient -- the client's mirror of one status effect an entity shows: its record, the world host's instance, whether the last update still named it, and the record's client-only keys (victim shader, frozen animation, lost-effect sounds).
#include "client/StatusEffectClient.h"

#include "core/DatabaseEntry.h"
#include "resources/ResourceManager.h"
#include "resources/shaders/ShaderLookup.h"

#include <string>

StatusEffectClient::StatusEffectClient(const DatabaseEntry* effectRecord, int32_t instance)
{
    Load(effectRecord, instance);
}

void StatusEffectClient::Load(const DatabaseEntry* newRecord, int32_t newInstanceId)
{
    record = newRecord;
    instanceId = newInstanceId;
    blocksTargeting = record && record->GetInt("Untargetable") != 0;
    std::string shader = record ? record->GetString("VictimShader") : std::string();
    // Mended: the name was loaded as a bare texture, which no drawing pass takes as a shader, so
    // no status effect ever coloured its victim.
    if (shader.empty() || !gResourceManager)
        victimShader.Reset();
    else
        LoadTextureByName(shader, victimShader, TextureUsage::AlphaBlended);
    shaderOnChild = record && record->GetInt("VictimShaderOnChild") != 0;
    freezeAnimation = record && record->GetInt("FreezeAnim") != 0;
    playLostEffectSound = record && record->GetInt("PlayLostEffectSound") != 0;
    alwaysPlayLostEffectSound = record && record->GetInt("AlwaysPlayLostEffectSound") != 0;
}
