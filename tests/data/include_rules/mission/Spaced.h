#pragma once

// A game header whose stray include comes after blank lines: they count as lines too.

#include <btBulletDynamicsCommon.h>
