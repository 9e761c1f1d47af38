// The world's broadphase: Bullet's tree until the world is a crowd, then bands by
// collision group (see bullet_broadphase.h).
#include "platform/physics/bullet_broadphase.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>

#include "platform/physics/physics_system.h"

namespace platform {

namespace {

// A crowd's body pairs with at most this many bodies of one band in one search, so a
// car that drives into a pile meets the first of its beams, not all of them.
constexpr int kBandPairs = 32;

// The comparison is exact, with no tolerance. setAabb relies on it to leave a resting body
// unsearched and its band sorted.
bool sameBounds(const btBroadphaseProxy& p, const btVector3& lo, const btVector3& hi) {
    for (int i = 0; i < 3; ++i)
        if (p.m_aabbMin[i] != lo[i] || p.m_aabbMax[i] != hi[i]) return false;
    return true;
}

// Bounds that only touch count as meeting.
bool boundsMeet(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
    return TestAabbAgainstAabb2(a.m_aabbMin, a.m_aabbMax, b.m_aabbMin, b.m_aabbMax);
}

}  // namespace

// A body of the crowd. Bullet holds it as the body's broadphase handle, so it derives from
// btBroadphaseProxy and is cast back when a handle comes in. Both slots exist so that destroyProxy
// can take the body out without looking for it.
struct CrowdBroadphase::Member final : btBroadphaseProxy {
    Member(const btVector3& lo, const btVector3& hi, void* user, int group, int mask)
        : btBroadphaseProxy(lo, hi, user, group, mask) {}
    std::size_t slot = 0;  // in members_
    Band* band = nullptr;
    std::size_t bandSlot = 0;
    bool moved = true;  // its bounds changed since its last search
};

// The bodies of one collision group, sorted by where their bounds begin along the axis
// the band spreads most along (a column of beams is sorted by height, a row by x).
struct CrowdBroadphase::Band {
    struct Entry {
        // A copy of the member's lower bound along the axis, meaningful only while the band is
        // sorted.
        btScalar from;
        int id;
        Member* member;
    };
    int group = 0;
    std::vector<Entry> entries;
    int axis = 0;
    // Tells a search how far below a body's own bounds an entry may begin and still reach it.
    btScalar widest = 0;  // the longest bounds along the axis
    bool sorted = true;
};

// Both bodies must accept each other's group. The pair cache asks this before it adds a pair, and
// refused pairs count as tested too, since the budget measures the work of searching.
bool CrowdBroadphase::PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    ++tested;
    const bool meet = (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
                      (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
    // A pair already held is found again without being made anew; refusing it leaves it be.
    return meet && pairs->getNumOverlappingPairs() < PhysicsSystem::kMaxPairs;
}

// The tree borrows the pair cache instead of owning it, so the pairs outlive the tree when the
// world becomes a crowd.
CrowdBroadphase::CrowdBroadphase()
    : pairs_(std::make_unique<btHashedOverlappingPairCache>()),
      tree_(std::make_unique<btDbvtBroadphase>(pairs_.get())) {
    filter_.pairs = pairs_.get();
    pairs_->setOverlapFilterCallback(&filter_);
}

CrowdBroadphase::~CrowdBroadphase() = default;

void CrowdBroadphase::settle(btDispatcher* dispatcher) {
    if (!crowd_ && filter_.tested > static_cast<std::uint64_t>(PhysicsSystem::kSearchBudget)) becomeCrowd(dispatcher);
}

// Moves every body out of the tree, once and for good. All proxies are listed before the first is
// destroyed, because destroying one unlinks it from the lists being walked.
void CrowdBroadphase::becomeCrowd(btDispatcher* dispatcher) {
    std::vector<btDbvtProxy*> old;
    for (btDbvtProxy* list : tree_->m_stageRoots)
        for (btDbvtProxy* p = list; p; p = p->links[1]) old.push_back(p);
    // Ids rise in order of creation, so the members line up in that order whichever of the tree's
    // lists held them.
    std::sort(old.begin(), old.end(), [](auto* a, auto* b) { return a->m_uniqueId < b->m_uniqueId; });
    // Continuing the tree's count gives the moved bodies ids above all those it handed out.
    nextId_ = tree_->m_gid;
    crowd_ = true;
    // Kept apart because the filter goes on counting when the bands' searches add pairs, and those
    // tests are already in tested_.
    treeTested_ = filter_.tested;
    // Each body moves over with its bounds; its pairs are found again by its first search.
    for (btDbvtProxy* p : old) {
        auto* object = static_cast<btCollisionObject*>(p->m_clientObject);
        // Copied out first, as destroyProxy frees the proxy and drops its pairs.
        const btVector3 lo = p->m_aabbMin, hi = p->m_aabbMax;
        const int group = p->m_collisionFilterGroup, mask = p->m_collisionFilterMask;
        tree_->destroyProxy(p, dispatcher);
        // The old handle is dead from here on; the object must carry the new one before anything
        // asks for it.
        object->setBroadphaseHandle(addMember(lo, hi, object, group, mask));
    }
    tree_.reset();
}

CrowdBroadphase::Member* CrowdBroadphase::addMember(const btVector3& aabbMin, const btVector3& aabbMax, void* userPtr,
                                                    int group, int mask) {
    // Allocated singly, so its address, which Bullet keeps as a handle, stays the same when
    // members_ grows or is reordered.
    auto made = std::make_unique<Member>(aabbMin, aabbMax, userPtr, group, mask);
    Member* m = made.get();
    m->m_uniqueId = ++nextId_;
    m->slot = members_.size();
    members_.push_back(std::move(made));
    // Bands are matched by the whole group value: a body of group 3 gets a band of its own and
    // joins neither band 1 nor band 2.
    auto band = std::find_if(bands_.begin(), bands_.end(), [&](auto& b) { return b->group == group; });
    if (band == bands_.end()) {
        bands_.push_back(std::make_unique<Band>());
        bands_.back()->group = group;
        band = bands_.end() - 1;
    }
    m->band = band->get();
    m->bandSlot = m->band->entries.size();
    // The 0 is a placeholder; sortBand fills in the real start before the band is searched.
    m->band->entries.push_back({0, m->m_uniqueId, m});
    m->band->sorted = false;
    return m;
}

btBroadphaseProxy* CrowdBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                btDispatcher* dispatcher) {
    settle(dispatcher);
    if (!crowd_)
        return tree_->createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask,
                                  dispatcher);
    return addMember(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
}

void CrowdBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (!crowd_) return tree_->destroyProxy(proxy, dispatcher);
    auto* m = static_cast<Member*>(proxy);
    // Must come before the member is freed, or the cache would keep pairs that point to it.
    pairs_->removeOverlappingPairsContainingProxy(m, dispatcher);
    // The last of its band and the last body take its places.
    Band& band = *m->band;
    // With four entries and slot 1 leaving, entry 3 moves into slot 1 and is told so. If the
    // leaving body is itself the last, it is copied onto itself and then popped.
    band.entries[m->bandSlot] = band.entries.back();
    band.entries[m->bandSlot].member->bandSlot = m->bandSlot;
    band.entries.pop_back();
    band.sorted = false;
    // Read before the swap, since pop_back frees the member.
    const std::size_t slot = m->slot;
    std::swap(members_[slot], members_.back());
    members_[slot]->slot = slot;
    members_.pop_back();
}

void CrowdBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    if (!crowd_) {
        // The body this proxy stands for, should the world become a crowd first.
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // This may destroy the very proxy passed in, which is why its object was fetched first and
        // the handle is read again below.
        settle(dispatcher);
        if (!crowd_) return tree_->setAabb(proxy, aabbMin, aabbMax, dispatcher);
        proxy = object->getBroadphaseHandle();
    }
    auto& m = static_cast<Member&>(*proxy);
    if (sameBounds(m, aabbMin, aabbMax)) return;
    m.m_aabbMin = aabbMin;
    m.m_aabbMax = aabbMax;
    m.moved = true;
    m.band->sorted = false;
}

void CrowdBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    if (!crowd_) return tree_->getAabb(proxy, aabbMin, aabbMax);
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void CrowdBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
    if (!crowd_) return tree_->rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    // A few rays a step: each looks at every body's bounds, widened by what it sweeps.
    for (auto& m : members_) {
        // Growing the body by the swept box lets a plain ray stand for the sweep: a body from 4 to
        // 6 swept by a box from -1 to 1 is tested as 3 to 7.
        const btVector3 bounds[2] = {m->m_aabbMin - aabbMax, m->m_aabbMax - aabbMin};
        btScalar enter = 0;
        if (btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, enter, 0,
                       rayCallback.m_lambda_max))
            rayCallback.process(m.get());
    }
}

void CrowdBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    if (!crowd_) return tree_->aabbTest(aabbMin, aabbMax, callback);
    for (auto& m : members_)
        if (TestAabbAgainstAabb2(aabbMin, aabbMax, m->m_aabbMin, m->m_aabbMax)) callback.process(m.get());
}

void CrowdBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    settle(dispatcher);
    if (crowd_)
        crowdPairs(dispatcher);
    else
        tree_->calculateOverlappingPairs(dispatcher);
    // In the step of the change this adds the tree's tests to the bands'; in later steps
    // treeTested_ is 0.
    lastTested_ = crowd_ ? treeTested_ + tested_ : filter_.tested;
    treeTested_ = tested_ = filter_.tested = 0;
}

void CrowdBroadphase::crowdPairs(btDispatcher* dispatcher) {
    // Pairs whose bounds parted leave first, making room for the pairs found below.
    struct Parted final : btOverlapCallback {
        // Returning true makes the cache remove the pair.
        bool processOverlap(btBroadphasePair& pair) override { return !boundsMeet(*pair.m_pProxy0, *pair.m_pProxy1); }
    } parted;
    pairs_->processAllOverlappingPairs(&parted, dispatcher);
    // Visits each body at most once a step. The budget is checked before each search, and a search
    // once begun runs to its end.
    for (std::size_t seen = 0;
         seen < members_.size() && tested_ < static_cast<std::uint64_t>(PhysicsSystem::kSearchBudget); ++seen) {
        // Also catches a cursor left past the end after bodies were removed.
        if (cursor_ >= members_.size()) cursor_ = 0;
        Member& m = *members_[cursor_++];
        // Two bodies at rest cannot begin to meet, so a new pair is always found from the side of
        // one that moved.
        if (!m.moved) continue;
        m.moved = false;
        tested_ += static_cast<std::uint64_t>(search(m));
    }
}

// Offers the cache the bodies whose bounds meet this one's, and returns how many entries it looked
// at, misses and the body itself included.
int CrowdBroadphase::search(Member& m) {
    int tested = 0;
    for (auto& band : bands_) {
        if ((band->group & m.m_collisionFilterMask) == 0) continue;
        sortBand(*band);
        const int axis = band->axis;
        // For a body from 10 to 12 and a widest of 3, only entries starting from 7 to 12 matter:
        // one starting at 6 ends at 9 at the latest.
        const btScalar from = m.m_aabbMin[axis] - band->widest, to = m.m_aabbMax[axis];
        auto it = std::lower_bound(band->entries.begin(), band->entries.end(), from,
                                   [](const Band::Entry& e, btScalar v) { return e.from < v; });
        int offered = 0;
        for (; it != band->entries.end() && it->from <= to && offered < kBandPairs; ++it) {
            ++tested;
            Member& other = *it->member;
            // The band check above covered this body's mask; here the other body's mask has its
            // say.
            if (&other == &m || (other.m_collisionFilterMask & m.m_collisionFilterGroup) == 0 || !boundsMeet(m, other))
                continue;
            pairs_->addOverlappingPair(&m, &other);
            ++offered;
        }
    }
    return tested;
}

// Sorting waits until a search needs the band, so many changes between two searches cost one sort.
void CrowdBroadphase::sortBand(Band& band) {
    if (band.sorted) return;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (const Band::Entry& e : band.entries) {
        lo.setMin(e.member->m_aabbMin);
        hi.setMax(e.member->m_aabbMin);
    }
    // Lower corners spread over 1, 40 and 2 choose axis 1. A band stays when its last body leaves,
    // so it can be empty here.
    band.axis = band.entries.empty() ? 0 : (hi - lo).maxAxis();
    band.widest = 0;
    for (Band::Entry& e : band.entries) {
        e.from = e.member->m_aabbMin[band.axis];
        band.widest = std::max(band.widest, e.member->m_aabbMax[band.axis] - e.from);
    }
    std::sort(band.entries.begin(), band.entries.end(), [](const Band::Entry& a, const Band::Entry& b) {
        // Equal starts fall back to the id, which keeps the search order, and so the pairs under
        // the cap, repeatable.
        return a.from < b.from || (a.from == b.from && a.id < b.id);
    });
    // Sorting moved the entries; with stale slots destroyProxy would overwrite another body's
    // entry.
    for (std::size_t i = 0; i < band.entries.size(); ++i) band.entries[i].member->bandSlot = i;
    band.sorted = true;
}

void CrowdBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    if (!crowd_) return tree_->getBroadphaseAabb(aabbMin, aabbMax);
    aabbMin = aabbMax = btVector3(0, 0, 0);
    for (std::size_t i = 0; i < members_.size(); ++i) {
        // Starting from the first body keeps the origin out of the result; only an empty crowd
        // gives the zero box.
        if (i == 0) {
            aabbMin = members_[i]->m_aabbMin;
            aabbMax = members_[i]->m_aabbMax;
        }
        aabbMin.setMin(members_[i]->m_aabbMin);
        aabbMax.setMax(members_[i]->m_aabbMax);
    }
}

// A crowd has no pool to reset, and its tree is gone.
void CrowdBroadphase::resetPool(btDispatcher* dispatcher) {
    if (!crowd_) tree_->resetPool(dispatcher);
}

}  // namespace platform
