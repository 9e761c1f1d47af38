/*
 * Holds the splash scene for a moment, then loads the menu by a delayed call.
 */
#include "frontend/splash.h"

#include "platform/core/engine.h"

void splash::describe(platform::ClassBuilder<splash>& c) { c.handler("ld", &splash::ld); }

void splash::onFirstFrame() { invoke("ld", kSplashSeconds); }

void splash::ld() { engine().scenes().load("_Menu"); }
