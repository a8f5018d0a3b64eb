#include "devicelib/net/OSWrappers.h"

namespace GX_LIB {

bool COSThread::Create(std::function<void()> body)
{
    Terminate();
    m_isStopping = false;
    m_wake.Reset();
    return m_thread.Start(std::move(body));
}

void COSThread::Terminate()
{
    m_isStopping = true;
    Wake();
    m_thread.Join();
}

bool COSThread::Rest(int milliseconds)
{
    if (!m_isStopping)
        m_wake.Wait(milliseconds);
    return !m_isStopping;
}

} // namespace GX_LIB
