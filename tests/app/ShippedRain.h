// ShippedRain -- rain laid over the shipped game's player by its world host, and what the client makes of it: the rain loop heard and the drops of the rain hung on the player.
#pragma once

#include "audio/SoundSystem.h"
#include "client/ClientApp.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/WeatherClient.h"
#include "core/MessageBuffer.h"
#include "resources/effects/EffectDefinition.h"
#include "resources/effects/EffectInstance.h"
#include "resources/effects/EffectSystem.h"
#include "server/Game.h"
#include "server/Weather.h"
#include "server/WeatherFront.h"

#include <cmath>
#include <gtest/gtest.h>

// A front of full rain and a steady wind standing over the place, as a saved world would bring
// it back.
inline void RainOver(const WorldPos& place)
{
    Weather& weather = gGame->GetWeather();
    WeatherFront front(weather.GetTuning());
    front.intensity = 1.0f;
    front.wind = {6.0f, -3.0f};
    front.lifeTimer.running = 1;
    front.lifeTimer.total = 1000.0f;
    front.lifeTimer.remaining = 1000.0f;
    front.position = place;
    front.innerRadius = 2000.0f;
    front.outerRadius = 4000.0f;
    MessageBuffer block;
    block.WriteInt(1);
    front.Write(block);
    block.SetReadPos(0);
    ASSERT_TRUE(weather.Read(block));
}

// The rain loop playing for the local player in either of its slots, or null.
inline SoundInstance* RainLoop()
{
    int32_t owner = gClientApp->GetLocalPlayer()->GetEntityNumber();
    SoundInstance* rain = gSoundSystem->FindOwnerChannel(owner, WeatherClient::kRainSlotA);
    return rain ? rain : gSoundSystem->FindOwnerChannel(owner, WeatherClient::kRainSlotB);
}

// The drops of the rain hung on the player's body: some have fallen, each with the share of the
// wind its definition asks, scaled by the weather of the player's area.
inline void ExpectTheRainFallsInTheWind()
{
    EntityClient* body = gClientApp->GetLocalPlayer()->GetBody();
    ASSERT_NE(body, nullptr);
    EffectInstance* rain = nullptr;
    for (EffectInstance* effect : gEffectSystem->GetLiveEffects())
        if (effect->GetOwner() == &body->GetEffectHost() && effect->definitionName == EffectSystem::kWorldEffect)
            rain = effect;
    ASSERT_NE(rain, nullptr);
    ASSERT_NE(rain->GetDefinition(), nullptr);
    EXPECT_GT(rain->particles.size(), 20u) << "the rain falls";
    const WeatherClient& weather = gGameClient->GetWeather();
    float share = rain->GetDefinition()->velocityAddWind * WeatherClient::GetPlayerAreaWeatherMult();
    Vector2 drift{share * weather.windX, share * weather.windY};
    ASSERT_GT(std::abs(drift.x), 1.0f) << "the wind reaches the player";
    // The definition's own sideways speed is within 0.4 either way.
    for (const Particle* drop : rain->particles) {
        EXPECT_NEAR(drop->velocity.x, drift.x, 0.41f);
        EXPECT_NEAR(drop->velocity.y, drift.y, 0.41f);
    }
}
