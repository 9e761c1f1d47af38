#pragma once
// The world's broadphase (backend: only bullet_* files include this). A course with a
// car on it is searched by Bullet's own tree of bounds. A pile of bodies in one place
// breaks that tree: every body's search meets every other body of the pile, even those
// its collision group can never pair with (a pile of a trap's kinematic beams pairs
// with nothing, yet each beam that swings looks at all of them), and a tree of thousands
// of equal bounds grows into a list that every insertion walks. So once the searches
// between two steps test more than PhysicsSystem::kSearchBudget pairs of bounds, the
// world counts as a crowd for the rest of its life: every body moves into bands, one
// per collision group, kept sorted along one axis, and a body looks only into the bands
// it can pair with, with at most that many tests a step between them all (a body left
// over searches first in the next step). Every world that never piles up keeps Bullet's
// tree and the order in which it finds pairs, which is what a level's replay depends on.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class CrowdBroadphase final : public btBroadphaseInterface {
public:
    CrowdBroadphase();
    ~CrowdBroadphase() override;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return pairs_.get(); }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return pairs_.get(); }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher* dispatcher) override;
    void printStats() override {}

    // Bullet's tree while it holds every body (the wheels' rays walk it themselves);
    // null once the world is a crowd.
    btDbvtBroadphase* tree() { return crowd_ ? nullptr : tree_.get(); }
    bool crowded() const { return crowd_; }
    // Pairs of bounds tested by the searches of the last step and of the bodies added
    // before it.
    std::uint64_t lastTested() const { return lastTested_; }

private:
    struct Member;
    struct Band;
    // Holds the pairs to PhysicsSystem::kMaxPairs and counts what the tree's searches test.
    struct PairFilter final : btOverlapFilterCallback {
        const btOverlappingPairCache* pairs = nullptr;
        mutable std::uint64_t tested = 0;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    };

    // Leaves the tree at a point where no search is under way: at the next call into
    // the broadphase after the tree's searches went over budget.
    void settle(btDispatcher* dispatcher);
    void becomeCrowd(btDispatcher* dispatcher);
    Member* addMember(const btVector3& aabbMin, const btVector3& aabbMax, void* userPtr, int group, int mask);
    void crowdPairs(btDispatcher* dispatcher);
    int search(Member& member);
    void sortBand(Band& band);

    PairFilter filter_;
    std::unique_ptr<btHashedOverlappingPairCache> pairs_;
    std::unique_ptr<btDbvtBroadphase> tree_;
    bool crowd_ = false;
    std::uint64_t lastTested_ = 0;

    // The crowd: every body in order of arrival (a body leaving takes the last one's
    // place), and the bands of each collision group in order of the group's first body.
    std::vector<std::unique_ptr<Member>> members_;
    std::vector<std::unique_ptr<Band>> bands_;
    std::size_t cursor_ = 0;  // where the next step's searches begin
    int nextId_ = 0;
    std::uint64_t tested_ = 0;      // by the bands' searches since the last step
    std::uint64_t treeTested_ = 0;  // by the tree's, in the step the world became a crowd
};

}  // namespace platform
