#include "kxbase/KXBitSet.h"

#include <algorithm>

namespace {

constexpr uint32_t kWordBits = 32;
constexpr uint32_t kDefaultBits = 128;

} // namespace

bool KX_BitSetCreate(KXBitSetHolder* holder)
{
    if (!holder)
        return false;
    *holder = std::make_unique<KXBitSet>();
    return KX_BitSetResize(holder->get(), kDefaultBits);
}

bool KX_BitSetFree(KXBitSetHolder* holder)
{
    if (holder)
        holder->reset();
    return holder != nullptr;
}

bool KX_BitSetResize(KXBitSet* set, uint32_t bits)
{
    if (set)
        set->words.assign(bits / kWordBits + (bits % kWordBits != 0), 0);
    return set != nullptr;
}

void KX_BitSetClear(KXBitSet* set)
{
    KX_BitSetResize(set, 0);
}

bool KX_BitSetCopy(KXBitSet* destination, const KXBitSet* source)
{
    if (!destination || !source)
        return destination == source;
    *destination = *source;
    return true;
}

bool KX_BitSetTest(const KXBitSet* set, uint32_t bit)
{
    return set && bit / kWordBits < set->words.size() && (set->words[bit / kWordBits] >> bit % kWordBits & 1);
}

bool KX_BitSetIsEmpty(const KXBitSet* set)
{
    return !set || std::all_of(set->words.begin(), set->words.end(), [](uint32_t word) { return word == 0; });
}
