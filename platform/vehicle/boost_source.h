#pragma once
// Whatever on the HUD asks for a boost: the input feeder reads its level every frame
// and turns it into the car's boost input. The game's boost button implements it.

namespace platform {

class BoostSource {
public:
    // 0 (no boost wanted) .. 1 (full boost).
    virtual float boostLevel() const = 0;

protected:
    ~BoostSource() = default;
};

}  // namespace platform
