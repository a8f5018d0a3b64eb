/*
 * Turns the events of one player into counts: the packet signal tells what was decoded, the stream
 * signal what arrived. The player's threads write the counts while the test's thread polls them,
 * so the counts are atomic and the times of pictures share a mutex.
 */
#include "support/CountingView.h"

#include "KXMedia/KXFileDesc.h"
#include "kxbase/KXCallback.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace test {

CountingView::CountingView()
{
    // Pictures are relayed only to two or more subscribers.
    player.PacketSignal().Connect(this, KXCallback<&CountingView::OnDecoded>);
    // Does nothing when called; it is there to be the second subscriber.
    player.PacketSignal().Connect(this, KXCallback<&CountingView::Ignore>);
    player.StreamSignal().Connect(this, KXCallback<&CountingView::OnPacket>);
}

void CountingView::Watch(const std::string& url, bool withSound)
{
    EXPECT_EQ(player.OpenUrl(url.c_str()), kOk);
    EXPECT_EQ(player.Play(), kOk);
    player.EnableAudio(withSound);
}

void CountingView::PlayToTheEnd(const CKXFileDescList& files, bool withSound)
{
    player.OpenFileList(&files);
    player.Play();
    player.EnableAudio(withSound);
    EXPECT_EQ(player.Seek(nullptr), kOk);
    EXPECT_TRUE(WaitFor([&] { return State() == kViewStopped; }));
}

int CountingView::State() const
{
    int state = 0, unused = 0;
    player.GetState(state, unused, unused, unused);
    return state;
}

bool CountingView::Decodes(int count) const
{
    return WaitFor([&] { return m_pictures >= count; });
}

int CountingView::PicturesWhenStill() const
{
    constexpr auto kStill = 1s;
    // A failed wait is recorded but does not end the test here, so the count is returned either
    // way.
    EXPECT_TRUE(WaitFor([&] { return Clock::now() - LastPicture() > kStill; }, 30s));
    return m_pictures;
}

bool CountingView::HasDecodedAllSound() const
{
    return WaitFor(
        [&] {
            // Read once, so that both comparisons see the same number. Without the first, zero
            // decoded of zero received would pass before any sound has come.
            const int decoded = m_sounds;
            return decoded > 0 && decoded == m_soundsReceived;
        },
        5s);
}

CountingView::Clock::duration CountingView::LongestFreeze() const
{
    const std::lock_guard lock(m_mutex);
    return m_longestFreeze;
}

CountingView::Clock::time_point CountingView::LastPicture() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastPicture;
}

void CountingView::OnDecoded(void*, KXEvent code, void*, intptr_t)
{
    m_sounds += code == KXEvent::AudioDecoded;
    if (code != KXEvent::FrameDecoded)
        return;
    const std::lock_guard lock(m_mutex);
    const Clock::time_point now = Clock::now();
    // The first picture has no earlier one to measure from. Pictures at 0, 40 and 240 ms give a
    // longest freeze of 200 ms.
    if (m_pictures++ > 0)
        m_longestFreeze = std::max(m_longestFreeze, now - m_lastPicture);
    m_lastPicture = now;
}

void CountingView::OnPacket(void*, KXEvent code, void* data, intptr_t)
{
    if (code != KXEvent::PacketReceived)
        return;
    // The data is read as a packet only after the event's code has been checked.
    const auto* packet = static_cast<const CPacket*>(data);
    m_damaged += packet->IsDamaged();
    m_soundsReceived += packet->IsAudioFrame();
}

} // namespace test
