// Channel masks. Bit n is bit n % 32 of word n / 32; users set and clear bits in the words.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct KXBitSet {
    std::vector<uint32_t> words;
};

using KXBitSetHolder = std::unique_ptr<KXBitSet>;

// 128 clear bits.
bool KX_BitSetCreate(KXBitSetHolder* holder);
bool KX_BitSetFree(KXBitSetHolder* holder);
// Clears every bit, also when the size stays.
bool KX_BitSetResize(KXBitSet* set, uint32_t bits);
void KX_BitSetClear(KXBitSet* set);
bool KX_BitSetCopy(KXBitSet* destination, const KXBitSet* source);
bool KX_BitSetTest(const KXBitSet* set, uint32_t bit);
bool KX_BitSetIsEmpty(const KXBitSet* set);
