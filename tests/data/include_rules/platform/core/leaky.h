#pragma once
// Not a GL file, yet it reaches GL through the backend header.
#include "mission/Stray.h"
#include "platform/render/gl_ok.h"
