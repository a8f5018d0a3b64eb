// A view without a window that counts what its player decodes: pictures, sounds and the pictures that came damaged.
//     test::CountingView view;
//     view.Watch(server.Url("/cam"));
//     EXPECT_TRUE(view.Decodes(15));
#pragma once

#include "KXCore/player/MRVFilePlayerThread.h"
#include "KXCore/player/MRVPlayer.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

class CKXFileDescList;

namespace test {

class CountingView {
public:
    using Clock = std::chrono::steady_clock;

    CountingView();

    // Plays a live URL.
    void Watch(const std::string& url, bool withSound = false);
    // Plays the files and waits until their play has ended.
    void PlayToTheEnd(const CKXFileDescList& files, bool withSound = false);

    int State() const;
    int Pictures() const { return m_pictures; }
    int Sounds() const { return m_sounds; }
    int SoundsReceived() const { return m_soundsReceived; }
    [[nodiscard]] bool Decodes(int count) const;
    // The pictures once none has come for a second.
    int PicturesWhenStill() const;
    // Every sound that has come has been decoded.
    [[nodiscard]] bool HasDecodedAllSound() const;
    // Pictures that lost packets on the way.
    int Damaged() const { return m_damaged; }
    // The longest time without a new picture between the first and the last.
    Clock::duration LongestFreeze() const;

private:
    Clock::time_point LastPicture() const;
    // Called on the player's threads.
    void OnDecoded(void*, KXEvent code, void*, intptr_t);
    void OnPacket(void*, KXEvent code, void* data, intptr_t);
    void Ignore(void*, KXEvent, void*, intptr_t) {}

    IMRVFilePlayerThread m_group{1};
    // Guards the times of pictures.
    mutable std::mutex m_mutex;
    Clock::time_point m_lastPicture;
    Clock::duration m_longestFreeze{};
    std::atomic<int> m_damaged = 0;
    std::atomic<int> m_pictures = 0;
    std::atomic<int> m_sounds = 0;
    std::atomic<int> m_soundsReceived = 0;

public:
    // Last, so that it stops calling back before the counts go.
    IMRVPlayer player{nullptr, &m_group};
};

} // namespace test
