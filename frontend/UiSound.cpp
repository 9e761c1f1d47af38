/*
 * Plays a named clip at the main camera's position, or at the calling component's when there is no
 * main camera, with the volume read from the store at each call.
 */
#include "frontend/UiSound.h"

#include "platform/audio/sound_player.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/camera.h"
#include "state/keys.h"

void playUiSound(const platform::Component& from, const std::string& clip) {
    platform::Engine& engine = from.engine();
    const platform::Camera* camera = platform::findMainCamera(engine);
    const platform::Vec3 at = camera ? camera->transform().position() : from.transform().position();
    engine.services().get<platform::SoundPlayer>().playClipAtPoint(
        clip, at, engine.services().get<platform::PrefsStore>().getFloat(state::kSound));
}
