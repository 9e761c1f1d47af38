#pragma once
// A game header that reaches for the physics library directly.
#include <btBulletDynamicsCommon.h>
