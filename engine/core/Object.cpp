/*
 * Gives each Object a slot and a generation in the current World's registry on construction and
 * gives the slot back on destruction. Freed slots form a chain and are reused, last freed first,
 * under a new generation, so old handles stop matching. Event's liveness checks use the same slot
 * and generation pair.
 */
#include "engine/core/Object.h"

#include <atomic>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {
namespace {
// One counter for the process: a generation is never handed out twice.
std::uint32_t g_lastGeneration = 0;
}  // namespace

Object::Object() {
    World* world = World::CurrentOrNull();
    TOLM_ASSERT(world, "an Object was created with no current World");
    world->Registry().Add(*this);
}

Object::~Object() {
    if (World* world = World::CurrentOrNull()) world->Registry().Remove(*this);
}

ObjectRegistry::ObjectRegistry() = default;

ObjectRegistry::~ObjectRegistry() {
    // Frees the blocks only; the objects they point to are not deleted here.
    for (std::uint32_t i = 0; i < m_blockCount; ++i) delete m_blocks[i];
    std::free(m_blocks);
}

void ObjectRegistry::Add(Object& object) {
    std::uint32_t slot;
    if (m_freeHead != UINT32_MAX) {
        slot = m_freeHead;
        Block& b = *m_blocks[slot >> kBlockBits];
        m_freeHead = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(b.objects[slot & kBlockMask]));
    } else {
        slot = m_size++;
        // Blocks hold 4096 slots, so slot 4096 is the first to need block 1. Growing moves the
        // array of block pointers, not the blocks.
        if ((slot >> kBlockBits) >= m_blockCount) {
            auto** grown = static_cast<Block**>(std::realloc(m_blocks, sizeof(Block*) * (m_blockCount + 1)));
            TOLM_ASSERT(grown, "out of memory growing the object registry");
            m_blocks = grown;
            m_blocks[m_blockCount++] = new Block;
        }
    }
    std::uint32_t generation = ++g_lastGeneration;
    // Generation 0 marks a free slot, so a counter that wrapped round to it would make a live
    // object look free.
    TOLM_ASSERT(generation != 0, "object generations exhausted");
    Block& b = *m_blocks[slot >> kBlockBits];
    b.objects[slot & kBlockMask] = &object;
    b.generations[slot & kBlockMask] = generation;
    object.m_slot = slot;
    object.m_generation = generation;
    ++m_live;
}

void ObjectRegistry::Remove(Object& object) {
    std::uint32_t slot = object.m_slot;
    if (slot >= m_size) return;
    Block& b = *m_blocks[slot >> kBlockBits];
    // An object registered in a different World fails this match, which keeps its removal from
    // freeing another object's slot here.
    if (b.generations[slot & kBlockMask] != object.m_generation) return;
    b.generations[slot & kBlockMask] = 0;
    // Freeing slot 5 and then 9 leaves the head at 9 with 5 stored in its entry, so Add hands out
    // 9 first.
    b.objects[slot & kBlockMask] = reinterpret_cast<Object*>(static_cast<std::uintptr_t>(m_freeHead));
    m_freeHead = slot;
    --m_live;
}

void ObjectRegistry::ForEach(const std::function<void(Object&)>& fn) const {
    for (std::uint32_t slot = 0; slot < m_size; ++slot) {
        const Block& b = *m_blocks[slot >> kBlockBits];
        if (b.generations[slot & kBlockMask] != 0) fn(*b.objects[slot & kBlockMask]);
    }
}

namespace detail {

LiveToken MakeLiveToken(const Object* object) {
    Ref<const Object> ref(object);
    LiveToken token;
    std::uint64_t id = ref.Id();
    token.slot = static_cast<std::uint32_t>(id);
    // A null object gives generation 0, which IsLive reports as dead.
    token.generation = static_cast<std::uint32_t>(id >> 32);
    return token;
}

bool IsLive(LiveToken token) {
    const ObjectRegistry* r = CurrentRegistry();
    // The test for 0 must come first: a free slot also has generation 0, and Resolve would return
    // its chain index as a pointer.
    return r && token.generation != 0 && r->Resolve(token.slot, token.generation) != nullptr;
}

}  // namespace detail
}  // namespace engine
