/*
 * Lists the installed fonts for a window and renders a short text, with an optional arrow, into a
 * 16-bit bitmap file. CreateTextBmp widens the ANSI text, has RenderTextBmp draw it into a
 * TextPicture, converts the result and writes it to the temporary folder. Text and arrow are two
 * drawing passes over the same pixels, and the text must come first, because an arrow behind it is
 * placed by measuring what has been drawn. A step that fails ends the whole call with an empty
 * result.
 */
#include "KXPanel/win/TextBitmap.h"

#include "KXPanel/FontFamilies.h"
#include "KXPanel/TextPicture.h"
#include "KXPanel/win/GdiPlus.h"
#include "KXShow/win/Gdi.h"
#include "os/CodePage.h"
#include "os/File.h"

namespace {

constexpr wchar_t kArrowFont[] = L"Wingdings 3";
constexpr wchar_t kArrows[] = {197, 199, 198, 200};
constexpr int kFirstDirectionAfterText = 11;
constexpr int kArrowGap = 5;
constexpr int kOutlineWidth = 4;

// Not GenericSansSerif as the fallback: that may be missing, and is cached beyond a restart of GDI+.
std::unique_ptr<Gdiplus::FontFamily> FindFamily(const std::wstring& name)
{
    // The wanted name goes first, then two common Windows fonts; the first one available wins.
    for (const wchar_t* candidate : {name.c_str(), L"Microsoft Sans Serif", L"Arial"}) {
        if (auto family = std::make_unique<Gdiplus::FontFamily>(candidate); family->IsAvailable())
            return family;
    }
    const Gdiplus::InstalledFontCollection installed;
    // Holds at least one element, so that front() below is valid even when no family is reported.
    std::vector<Gdiplus::FontFamily> families(size_t(std::max(installed.GetFamilyCount(), 1)));
    int found = 0;
    wchar_t first[LF_FACESIZE] = {};
    installed.GetFamilies(int(families.size()), families.data(), &found);
    families.front().GetFamilyName(first);
    return std::make_unique<Gdiplus::FontFamily>(first);
}

// Draws texts as paths, so that they can be outlined.
class TextOutlineStrategy {
public:
    // The bitmap is laid over the picture's own pixels, four bytes each and without row padding,
    // so drawing needs no copy back. The picture must therefore outlive this object and must not
    // reallocate its pixels meanwhile.
    TextOutlineStrategy(TextPicture& picture, int size, int outlineWidth)
        : m_bitmap(picture.size.width, picture.size.height, picture.size.width * int(sizeof(uint32_t)),
                   PixelFormat32bppRGB, reinterpret_cast<BYTE*>(picture.pixels.data())),
          m_outline(Gdiplus::Color(0, 0, 0), float(outlineWidth)), m_size(size)
    {
        m_outline.SetLineJoin(Gdiplus::LineJoinMiter);
    }

    // The picture's pixels are up to date when this returns.
    bool DrawStringF(std::wstring_view text, const std::wstring& fontName, int style, int x)
    {
        if (text.empty())
            return true;
        const std::unique_ptr<Gdiplus::FontFamily> family = FindFamily(fontName);
        const Gdiplus::StringFormat format;
        Gdiplus::GraphicsPath path;
        if (path.AddString(text.data(), int(text.size()), family.get(), style, float(m_size), Gdiplus::Point(x, 0),
                           &format) != Gdiplus::Ok)
            return false;

        // Lives only for this call: its destruction completes the drawing, which RenderTextBmp
        // needs before it measures the pixels.
        Gdiplus::Graphics graphics(&m_bitmap);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        // The edge goes under the fill. The pen is centred on the path, so a width of 4 leaves
        // about 2 pixels visible outside each letter.
        graphics.DrawPath(&m_outline, &path);
        const Gdiplus::SolidBrush fill(Gdiplus::Color(255, 255, 255));
        return graphics.FillPath(&fill, &path) == Gdiplus::Ok;
    }

private:
    Gdiplus::Bitmap m_bitmap;
    Gdiplus::Pen m_outline;
    const int m_size;
};

// Gives one arrow character, or an empty view that DrawStringF accepts as nothing to draw.
// Directions 2 and 12 both lead to index 1 (2 - 1 and 12 - 11); 0 leads to -1 and so to no arrow.
std::wstring_view ArrowOf(int direction)
{
    const int index = direction >= kFirstDirectionAfterText ? direction - kFirstDirectionAfterText : direction - 1;
    return index >= 0 && index < int(std::size(kArrows)) ? std::wstring_view(&kArrows[index], 1) : std::wstring_view();
}

std::optional<TextPicture> RenderTextBmp(const std::wstring& text, const TextBitmapStyle& style)
{
    std::optional<TextPicture> picture = TextPicture::For(text.size(), style.size);
    if (!picture)
        return std::nullopt;

    const int direction = std::max(style.direction, 0);
    const bool arrowFirst = direction > 0 && direction < kFirstDirectionAfterText;
    const int fontStyle = (style.bold ? Gdiplus::FontStyleBold : 0) | (style.italic ? Gdiplus::FontStyleItalic : 0);
    TextOutlineStrategy strategy(*picture, style.size, style.outline ? kOutlineWidth : 0);
    // An arrow in front gets a column as wide as the font size, so the text starts at x = size.
    if (!strategy.DrawStringF(text, os::AnsiToWide(style.fontName), fontStyle, arrowFirst ? style.size : 0))
        return std::nullopt;
    const int arrowX = arrowFirst ? 0 : KX_MeasureBmpTextWidth(*picture) + kArrowGap;
    if (!strategy.DrawStringF(ArrowOf(direction), kArrowFont, Gdiplus::FontStyleBold, arrowX))
        return std::nullopt;
    return picture;
}

int CALLBACK FontEnumProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM families)
{
    reinterpret_cast<FontFamilies*>(families)->Add(font->lfFaceName);
    return TRUE;
}

} // namespace

std::string GetSystemFonts(HWND window)
{
    FontFamilies families;
    // The temporary DC lasts until the end of this statement, and so through the whole
    // enumeration.
    EnumFontFamiliesW(WindowDC(window), nullptr, &FontEnumProc, reinterpret_cast<LPARAM>(&families));
    return os::WideToFileCodePage(families.Joined());
}

std::optional<std::string> CreateTextBmp(const std::string& text, const TextBitmapStyle& style)
{
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(DWORD(std::size(folder)), folder);
    const std::optional<TextPicture> picture = RenderTextBmp(os::AnsiToWide(text), style);
    // A length above MAX_PATH means that the folder was not stored; it is checked before the
    // buffer is read.
    if (length == 0 || length > MAX_PATH || !picture)
        return std::nullopt;

    const std::string path = os::WideToFileCodePage(folder).append("Text.bmp");
    const std::vector<uint8_t> file = KX_ConvertBmpTo16Bit(*picture);
    if (!os::WriteWholeFile(path, {reinterpret_cast<const char*>(file.data()), file.size()}))
        return std::nullopt;
    return path;
}
