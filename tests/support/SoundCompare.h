// How closely played sound follows what it should be. Both are 16-bit mono samples.
#pragma once

#include <string_view>
#include <vector>

namespace test {

struct Likeness {
    // Of the piece and the reference where it fits best, with the gain that fits best.
    double correlation = 0;
    double snrDb = 0;
};

// Piece by piece, each piece of the heard sound where it fits best in the reference, near where the piece before it
// fitted: a loaded machine may leave gaps. The silence before and after the sound is left out, and so is a little of
// its start, which a decoder that joins a stream gives without what came before.
std::vector<Likeness> CompareSound(std::string_view heard, std::string_view reference, size_t pieceSamples);

// The worst of them, or nothing for none.
Likeness Worst(const std::vector<Likeness>& pieces);

} // namespace test
