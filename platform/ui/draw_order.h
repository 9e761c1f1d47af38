#pragma once
// The order in which a canvas's elements draw, which is also the order of hits: a
// later element lies on top. A flat canvas keeps hierarchy order. A canvas with a
// perspective draws back to front: at every level of its hierarchy the children are
// taken farthest first (ties keep hierarchy order), each with its whole subtree, so a
// button's own pictures and labels stay on top of it wherever it stands.
#include <vector>

namespace platform {

class Canvas;
class Graphic;

// The active graphics of `canvas` and its subtree, in drawing order.
std::vector<Graphic*> graphicsInDrawOrder(const Canvas& canvas);

}  // namespace platform
