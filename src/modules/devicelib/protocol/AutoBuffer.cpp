#include "devicelib/protocol/AutoBuffer.h"

#include <new>

namespace GX_LIB {

void IReferable::Release()
{
    if (--m_references == 0)
        delete this;
}

CAutoBufferPtr CAutoBuffer::Create(size_t size)
{
    try {
        return Create(Bytes(size));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CAutoBufferPtr CAutoBuffer::Create(Bytes bytes)
{
    return bytes.empty() ? nullptr : KXRetain(new (std::nothrow) CAutoBuffer(std::move(bytes)));
}

} // namespace GX_LIB
