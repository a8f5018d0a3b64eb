#include "KXCore/smart/MRVStreamSmart.h"

#include "KXCore/KXCore.h"
#include "KXMedia/KXMsg.h"
#include "KXMedia/KXPictureSize.h"
#include "kxbase/KXLog.h"

#include <utility>

namespace {

constexpr int kDecodeListLimit = 10;

// The pictures of one packet decode together to at most two of the largest picture. A small packet can carry many
// small JPEGs that each claim a large picture.
constexpr uint64_t kDecodedPixelsPerPacket = 2 * kLargestDecodedPicture / kDecodedBytesPerPixel;

// A result is reported as the first of these that it has objects of.
constexpr SmartKind kKindsByRank[] = {SmartKind::VehicleShape, SmartKind::HumanShape, SmartKind::LicensePlate,
                                      SmartKind::Face};

SmartKind ResultKind(const IKXSmartFrame& frame)
{
    for (SmartKind kind : kKindsByRank) {
        if (frame.GetCount(kind) > 0)
            return kind;
    }
    return SmartKind::Face;
}

// Only the decoder joins the pool, whose passes then do the receiver's work.
KXPtr<IKXVideoCodec> OpenJpegCodec(bool encoder)
{
    const KXPtr<IKXVideoCodec> codec = KXCore_Create<IKXVideoCodec>(IKXVideoCodec::kName, "smart");
    return codec && codec->Open(encoder, encoder, kCodecJpeg) == kOk ? codec : nullptr;
}

} // namespace

thread_local const IMRVStreamSmart* IMRVStreamSmart::t_streamCallOf = nullptr;

int IMRVStreamSmart::Open(const char* uri, const char* user, const char* password)
{
    if (m_stream)
        return kWrongState;
    if (m_url.Parse(uri) != kOk)
        return kConnectFailed;
    m_url.SetAuth(user ? user : "", password ? password : "");

    const KXPtr<IKXStreamSmart> stream = KXCore_Create<IKXStreamSmart>(IKXStreamSmart::kName, m_url.Scheme().c_str());
    const int result = stream ? stream->SetUrl(m_url) : kNotSupported;
    if (result == kOk)
        m_stream = stream;
    return result;
}

IMRVStreamSmart::~IMRVStreamSmart()
{
    // A pass that a stop left may still run, and has to be over before the receiver goes.
    m_isDestroying = true;
    Close();
}

int IMRVStreamSmart::Close()
{
    Stop();
    m_stream.Reset();
    return kOk;
}

int IMRVStreamSmart::Start()
{
    if (!m_stream || m_started)
        return kWrongState;
    // A teardown left to its own thread waits for this very emission: the receiver cannot start again inside it.
    if (!CanWait() && IsTearingDown())
        return kWrongState;
    JoinTeardown();
    if (m_started.exchange(true))
        return kWrongState;
    if (m_decode)
        StartDecoding();
    m_stream->Connect(this, KXCallback<&IMRVStreamSmart::OnStreamEvent>);
    const int result = m_stream->Start();
    if (result != kOk)
        Stop();
    return result;
}

// A stop that is not started still lets go of what an earlier stop from inside an emission left to the pass.
int IMRVStreamSmart::Stop()
{
    const bool canWait = CanWait();
    const bool wasStarted = m_started.exchange(false);
    if (wasStarted)
        StopStream(canWait);
    if (canWait)
        JoinTeardown();
    StopDecoding(canWait);
    return wasStarted ? kOk : kWrongState;
}

// The stream's call on this thread is the emission that the stop is inside, and a disconnect from within it waits
// for nothing. Elsewhere inside an emission, the stream's call may be waiting to emit: its teardown then runs on a
// thread of its own, and that call finds the receiver stopped and tells nothing.
void IMRVStreamSmart::StopStream(bool canWait)
{
    if (canWait || t_streamCallOf == this) {
        TearDown(m_stream);
        return;
    }
    const KXPtr<IKXStreamSmart> stream = m_stream;
    CKXGuard guard(m_teardownLock);
    // An earlier teardown has ended, as the receiver was started again since.
    m_teardown.Join();
    if (!m_teardown.Start([this, stream] { TearDown(stream); })) {
        KX_Log("%s(%d)---------->The stream's teardown did not start.\n", "IMRVStreamSmart::StopStream", __LINE__);
        m_streamLeft = stream;
    }
}

void IMRVStreamSmart::TearDown(const KXPtr<IKXStreamSmart>& stream)
{
    stream->Disconnect(this, KXCallback<&IMRVStreamSmart::OnStreamEvent>);
    stream->Stop();
}

// A teardown whose thread did not start is done here.
void IMRVStreamSmart::JoinTeardown()
{
    KXPtr<IKXStreamSmart> left;
    {
        CKXGuard guard(m_teardownLock);
        m_teardown.Join();
        left = std::move(m_streamLeft);
    }
    if (left)
        TearDown(left);
}

bool IMRVStreamSmart::IsTearingDown()
{
    CKXGuard guard(m_teardownLock);
    return m_teardown.IsJoinable() || m_streamLeft;
}

void IMRVStreamSmart::StartDecoding()
{
    {
        CKXGuard guard(m_decodeLock);
        // The pass has not yet let go of the decoder that a stop left to it: it goes on with this run.
        if (m_decoder) {
            m_isDecoding = true;
            return;
        }
    }
    const KXPtr<IKXVideoCodec> decoder = OpenJpegCodec(false);
    if (!decoder)
        return;
    KXPtr<IKXVideoCodec> encoder = OpenJpegCodec(true);
    {
        CKXGuard guard(m_decodeLock);
        m_decoder = decoder;
        m_encoder = std::move(encoder);
        m_isDecoding = true;
    }
    decoder->Connect(this, KXCallback<&IMRVStreamSmart::DecodeWork>);
}

// The pass may be waiting to tell its result, for an emission that this thread is inside: then it is not waited
// for, and lets go of the decoder itself.
void IMRVStreamSmart::StopDecoding(bool canWait)
{
    KXPtr<IKXVideoCodec> decoder;
    {
        CKXGuard guard(m_decodeLock);
        m_isDecoding = false;
        ++m_stops;
        m_decodeList.RemoveAll();
        if (canWait)
            decoder = m_decoder;
    }
    if (!decoder)
        return;
    // Waits for a running pass.
    decoder->Disconnect(this, KXCallback<&IMRVStreamSmart::DecodeWork>);
    CKXGuard guard(m_decodeLock);
    m_decoder.Reset();
    m_encoder.Reset();
}

bool IMRVStreamSmart::IsSameRun(uint64_t stops)
{
    CKXGuard guard(m_decodeLock);
    return m_stops == stops;
}

void IMRVStreamSmart::OnStreamEvent(void*, KXEvent code, void* data, intptr_t param)
{
    const IMRVStreamSmart* const outer = std::exchange(t_streamCallOf, this);
    if (code == KXEvent::PacketReceived)
        OnRecv(static_cast<CPacket*>(data));
    // A stop made while this call waited for its turn to emit does not wait for it.
    m_signal.EmitIf([this] { return m_started.load(); }, this, code, data, param);
    t_streamCallOf = outer;
}

void IMRVStreamSmart::OnRecv(CPacket* packet)
{
    if (!packet)
        return;
    CKXGuard guard(m_decodeLock);
    if (!m_isDecoding)
        return;
    if (m_decodeList.GetCount() >= kDecodeListLimit) {
        KX_Log("%s(%d)---------->Decode List is full.\n", "IMRVStreamSmart::OnRecv", __LINE__);
        m_decodeList.RemoveAll();
    }
    m_decodeList.Push(KXRetain(packet));
}

void IMRVStreamSmart::DecodeWork(void*, KXEvent, void*, intptr_t wait)
{
    KXPtr<CPacket> packet;
    uint64_t stops = 0;
    // What a stop that could not wait for this pass left to it. Its own unsubscription does not wait, and the last
    // reference of the decoder may go here.
    KXPtr<IKXVideoCodec> decoder;
    KXPtr<IKXVideoCodec> encoder;
    {
        CKXGuard guard(m_decodeLock);
        if (!m_isDecoding) {
            decoder = std::move(m_decoder);
            encoder = std::move(m_encoder);
        }
        packet = m_decodeList.Pop();
        stops = m_stops;
    }
    if (decoder)
        decoder->Disconnect(this, KXCallback<&IMRVStreamSmart::DecodeWork>);
    if (!packet)
        return;
    if (wait)
        *reinterpret_cast<int*>(wait) = 0;

    const KXPtr<IKXSmartFrame> frame = IKXSmartFrame::Create(packet.Get());
    if (!frame)
        return;
    MakePictures(*frame);
    CKXMsg message(int(ResultKind(*frame)));
    message.SetExtra(&m_url);
    // Nothing of the receiver is touched after the emission, as a subscriber may destroy it.
    m_signal.EmitIf([&] { return IsSameRun(stops); }, this, KXEvent::SmartResult, frame.Get(),
                    reinterpret_cast<intptr_t>(&message));
}

void IMRVStreamSmart::MakePictures(IKXSmartFrame& frame)
{
    DecodeBudget budget{.pixelsLeft = kDecodedPixelsPerPacket};
    if (!frame.HasOwnPictures() && frame.FramePicture())
        frame.SetPicture(Decode(frame.FramePicture(), budget).Get());
    if (m_encoder)
        MakeObjectPictures(frame, budget);
    if (budget.refused > 0)
        KX_Log("IMRVStreamSmart::MakePictures---------->%d pictures refused, the packet's pictures are too large\n",
               budget.refused);
}

void IMRVStreamSmart::MakeObjectPictures(IKXSmartFrame& frame, DecodeBudget& budget)
{
    for (int index = 0; index < frame.GetCount(SmartKind::Face); ++index) {
        if (IKXSmartFace* face = frame.GetFace(index); face && face->secondPicture)
            face->decodedSecondPicture = Decode(face->secondPicture.Get(), budget);
    }
    for (SmartKind kind : kKindsByRank) {
        for (const std::unique_ptr<IKXSmartObject>& object : frame.GetObjects(kind)) {
            if (object)
                CompletePictures(*object, frame.FramePicture(), budget);
        }
    }
}

// An object is shown from its decoded picture and saved from its JPEG; it comes here with at most one of the two.
void IMRVStreamSmart::CompletePictures(IKXSmartObject& object, const CPacket* framePicture, DecodeBudget& budget)
{
    if (object.hasOwnPicture) {
        object.SetCropPicture(Decode(object.picture.Get(), budget).Get());
        return;
    }
    KXPtr<CPacket> jpeg;
    if (!object.cropPicture || m_encoder->EncodeCrop(object.cropPicture.Get(), nullptr, jpeg) != kOk)
        return;
    jpeg->ReplaceTime(framePicture->GetTime());
    object.SetPicture(jpeg.Get());
}

KXPtr<CKXPacketPIC> IMRVStreamSmart::Decode(const CPacket* jpeg, DecodeBudget& budget)
{
    // A device may send any size, and a picture larger than a screen needs is refused before it is decoded.
    if (!jpeg || !KX_IsPictureAllowed(jpeg->Payload()))
        return nullptr;
    const std::optional<KXPictureSize> size = KX_ReadPictureSize(jpeg->Payload());
    const uint64_t pixels = size ? uint64_t(size->width) * size->height : 0;
    if (pixels > budget.pixelsLeft) {
        ++budget.refused;
        return nullptr;
    }
    budget.pixelsLeft -= pixels;
    KXPtr<CKXPacketPIC> picture;
    return m_decoder->Decode(jpeg, picture) == kOk ? picture : nullptr;
}

int IMRVStreamSmart_Destroy(std::unique_ptr<IMRVStreamSmart> receiver)
{
    return receiver ? receiver->Close() : kNullObject;
}
