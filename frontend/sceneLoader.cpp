/*
 * Passes the scene name from a bound control to the engine's scene loader.
 */
#include "frontend/sceneLoader.h"

#include "platform/core/engine.h"

void sceneLoader::describe(platform::ClassBuilder<sceneLoader>& c) { c.handler("Load", &sceneLoader::Load); }

void sceneLoader::Load(const std::string& nam) { engine().scenes().load(nam); }
