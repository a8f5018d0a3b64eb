#pragma once

#include "KXPanel/captures/win/CapturePanel.h"
#include "KXPanel/captures/win/MRVSmartSnapView.h"
#include "kxbase/KXSignal.h"

// The snapshot strip: the newest captures of the video panel that is linked to it, in a row or in columns.
class IMRVSmartSnapPanel final : public CapturePanel<IMRVSmartSnapView, ISmartInfo> {
public:
    // The codes of its signal. Data and param are those of the message to the control, which has been sent before.
    enum class Click : int { Face = 0, Single = 1, HumanShape = 2, VehicleShape = 3 };

    // `size` is its thickness beside the video.
    IMRVSmartSnapPanel(int tileCount, const SmartSnapStyle& style, int size);
    ~IMRVSmartSnapPanel() override { Close(); }

    bool Create(int x, int y, int width, int height, HWND parent) override;
    void SetType(int type);
    IKXSignal& Signal() { return *m_signal; }

    int Thickness() const override { return m_size; }
    bool IsHorizontal() const override { return m_style.mode == kSnapRow; }

private:
    void ShowRecord(size_t place, std::shared_ptr<const ISmartInfo> record) override;
    std::vector<KXRect> PlaceItems(int count, KXSize size) const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Report(Click click, UINT hostMessage, WPARAM wParam, LPARAM lParam);

    const int m_tileCount;
    const int m_size;
    SmartSnapStyle m_style;
    const std::shared_ptr<IKXSignal> m_signal = std::make_shared<IKXSignal>();
};
