#pragma once
// A backend header: the only kind that may include GL.
#include <epoxy/gl.h>
