/*
 * A component keeps its own flags and reaches the engine through its object. A changed enabled
 * flag goes to enabledChanged, delayed calls and routines go to the scheduler. The object pointer
 * is followed unchecked in engine() and transform(), so neither may be called before the component
 * has an object.
 */
#include "platform/core/component.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace platform {

Component::Component() : token_(std::make_shared<LifeToken>()) {}
Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!object_) return;  // a component being built has no object yet
    engine().membershipChanged();
    // As with objects, switches made in a scene's first frame are how it starts.
    const Scene* owner = object_->scene();
    if (owner && owner->started() && engine().inWorld(*object_))
        engine().trace().emit("enabled", {{"path", object_->path()}, {"component", info().name}, {"value", enabled}});
    // The flag must be set by now, because the engine reads it to choose between waking and
    // sleeping; onEnabled or onDisabled can run before this returns.
    engine().enabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !dying_ && object_ && object_->activeInHierarchy() && !object_->isBeingDestroyed();
}

bool Component::runsBefore(const Component& a, const Component& b) {
    const int orderA = a.info().executionOrder, orderB = b.info().executionOrder;
    // With equal orders the lower sequence wins: order -5 runs before 0, and at order 0 sequence 3
    // runs before 7.
    return orderA != orderB ? orderA < orderB : a.sequence_ < b.sequence_;
}

// Destroying an object marks only objects at first, so the component's own flag is not enough.
bool Component::isBeingDestroyed() const { return dying_ || (object_ && object_->isBeingDestroyed()); }

void Component::invoke(std::string_view handler, double delay) { engine().scheduler().schedule(*this, handler, delay); }

void Component::invokeRepeating(std::string_view handler, double firstDelay, double period) {
    engine().scheduler().schedule(*this, handler, firstDelay, period);
}

void Component::cancelInvoke(std::string_view handler) { engine().scheduler().cancel(*this, handler); }
void Component::cancelInvoke() { engine().scheduler().cancelAll(*this); }
bool Component::isInvoking(std::string_view handler) const { return engine().scheduler().isScheduled(*this, handler); }

RoutineId Component::startRoutine(Routine routine) { return engine().scheduler().start(*this, std::move(routine)); }
void Component::stopRoutine(RoutineId id) { engine().scheduler().stop(id); }
void Component::stopAllRoutines() { engine().scheduler().stopAll(*this); }

bool Component::callHandler(std::string_view handler, const HandlerArg& arg) {
    const HandlerInfo* h = info().findHandler(handler);
    if (!h) return false;
    // An argument of another kind is not refused: a handler taking an int then gets 0.
    h->call(*this, arg);
    return true;
}

}  // namespace platform
