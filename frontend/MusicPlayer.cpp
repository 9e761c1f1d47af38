/*
 * Makes the music object that outlives its scene; the lookup goes by tag alone, so the template
 * must itself carry that tag.
 */
#include "frontend/MusicPlayer.h"

#include "platform/core/engine.h"

void ensureMusicPlayer(const platform::Component& screen, const platform::Prefab& music) {
    platform::Engine& engine = screen.engine();
    if (!music || engine.findWithTag(kMusicTag)) return;
    if (platform::SceneObject* player =
            engine.instantiate(music, screen.transform().position(), platform::Quat(1, 0, 0, 0)))
        engine.keepAcrossScenes(*player);
}
