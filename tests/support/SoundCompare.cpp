/*
 * Cuts the loud part of the heard sound into pieces, looks up each in the reference and rates how
 * well it matches there. The first piece is searched for everywhere, later ones only around the
 * shift of the last piece that fitted. Correlation picks the place; the noise ratio then shows how
 * much of the piece the reference leaves unexplained.
 */
#include "support/SoundCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace test {
namespace {

constexpr int kLoud = 1000;
constexpr size_t kStartSkipped = 2000;
// A gap or a drop moves the sound by less than this.
constexpr ptrdiff_t kLargestShift = 8000;

using Samples = std::vector<double>;

Samples ToSamples(std::string_view bytes)
{
    // An odd last byte is ignored. The samples are copied out with memcpy because a string view
    // need not be aligned for them.
    Samples samples(bytes.size() / sizeof(int16_t));
    for (size_t index = 0; index < samples.size(); ++index) {
        int16_t sample = 0;
        std::memcpy(&sample, bytes.data() + index * sizeof(int16_t), sizeof(sample));
        samples[index] = sample;
    }
    return samples;
}

struct Sums {
    double heard = 0, reference = 0, product = 0;

    Sums(const double* heardSamples, const double* referenceSamples, size_t count)
    {
        for (size_t index = 0; index < count; ++index) {
            heard += heardSamples[index] * heardSamples[index];
            reference += referenceSamples[index] * referenceSamples[index];
            product += heardSamples[index] * referenceSamples[index];
        }
    }

    // Silence on either side gives 0 instead of a division by zero.
    double Correlation() const { return heard > 0 && reference > 0 ? product / std::sqrt(heard * reference) : 0; }

    // With the reference scaled by the gain that leaves the least noise.
    double SnrDb() const
    {
        // The best gain is product / reference, so the scaled reference has the energy product² /
        // reference, and what is left of the heard energy is noise. Heard {2, 4} against {1, 2}
        // gives 100 / 5 = 20 of 20.
        const double signal = reference > 0 ? product * product / reference : 0;
        // Rounding can bring the noise to zero or below, which the logarithm cannot take. The
        // example above then gives about 103 dB.
        const double noise = std::max(heard - signal, 1e-9);
        return 10 * std::log10(std::max(signal, 1e-9) / noise);
    }
};

// The start in the reference where the piece fits best, searched within [first, last).
std::optional<size_t> BestFit(const Samples& reference, const double* piece, size_t count, ptrdiff_t first,
                              ptrdiff_t last)
{
    // A short probe finds the place; the whole piece is then compared there.
    constexpr size_t kProbe = 400;
    const size_t probe = std::min(count, kProbe);
    first = std::max<ptrdiff_t>(first, 0);
    // Keeps the whole piece inside the reference, not just the probe. A piece longer than the
    // reference leaves no start to try, and the result is empty.
    last = std::min<ptrdiff_t>(last, ptrdiff_t(reference.size()) - ptrdiff_t(count) + 1);
    std::optional<size_t> best;
    // Lies below any correlation, so the first start is taken even when all is silent. Ties keep
    // the earliest start.
    double bestCorrelation = -2;
    for (ptrdiff_t start = first; start < last; ++start) {
        const double correlation = Sums(piece, reference.data() + start, probe).Correlation();
        if (correlation > bestCorrelation) {
            bestCorrelation = correlation;
            best = size_t(start);
        }
    }
    return best;
}

} // namespace

std::vector<Likeness> CompareSound(std::string_view heardBytes, std::string_view referenceBytes, size_t pieceSamples)
{
    const Samples heard = ToSamples(heardBytes);
    const Samples reference = ToSamples(referenceBytes);
    const auto isLoud = [](double sample) { return std::abs(sample) > kLoud; };
    const auto begin = std::find_if(heard.begin(), heard.end(), isLoud);
    // One past the last loud sample. Without a loud sample the two ends cross, the difference is
    // not positive, and the check below returns nothing.
    const auto end = std::find_if(heard.rbegin(), heard.rend(), isLoud).base();
    if (end - begin <= ptrdiff_t(kStartSkipped))
        return {};

    std::vector<Likeness> pieces;
    std::optional<ptrdiff_t> shift;
    // A tail under 800 samples is dropped, unless whole pieces are shorter than that: of 8700
    // samples in pieces of 8000, the last 700 go unrated.
    for (auto piece = begin + kStartSkipped; end - piece >= ptrdiff_t(std::min<size_t>(pieceSamples, 800));
         piece += ptrdiff_t(pieceSamples)) {
        const size_t count = std::min<size_t>(pieceSamples, size_t(end - piece));
        const ptrdiff_t at = piece - heard.begin();
        const auto fit =
            shift ? BestFit(reference, &*piece, count, at + *shift - kLargestShift, at + *shift + kLargestShift)
                  : BestFit(reference, &*piece, count, 0, ptrdiff_t(reference.size()));
        if (!fit) {
            pieces.push_back({});
            continue;
        }
        // A piece at 10000 that fits at 9000 gives -1000, so the next one, at 18000, is tried at
        // starts from 9000 up to 25000.
        shift = ptrdiff_t(*fit) - at;
        const Sums sums(&*piece, reference.data() + *fit, count);
        pieces.push_back({sums.Correlation(), sums.SnrDb()});
    }
    return pieces;
}

// A piece that found no place counts as 0 dB, so one with a negative ratio is still worse.
Likeness Worst(const std::vector<Likeness>& pieces)
{
    const auto worst =
        std::min_element(pieces.begin(), pieces.end(), [](auto& a, auto& b) { return a.snrDb < b.snrDb; });
    return worst != pieces.end() ? *worst : Likeness{};
}

} // namespace test
