#pragma once
// Not a GL file, yet it reaches GL through the backend header.
#include "platform/render/gl_ok.h"
#include "mission/Stray.h"
