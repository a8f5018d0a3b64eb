#include "kxbase/KXXml.h"

#include "kxbase/KXResult.h"
#include "kxbase/KXString.h"
#include "kxbase/KXText.h"
#include "os/File.h"

#include <algorithm>

namespace {

// Parsing and every walk of the tree recurse, so a file must not choose the depth of the stack.
constexpr int kDeepestElement = 256;

constexpr std::pair<std::string_view, char> kEntities[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

// An ampersand that starts no entity is dropped, like tabs and line breaks.
std::string DecodeText(std::string_view text)
{
    std::string decoded;
    while (!text.empty()) {
        const auto* entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                          [&](const auto& entry) { return text.starts_with(entry.first); });
        const bool isEntity = entity != std::end(kEntities);
        if (isEntity)
            decoded += entity->second;
        else if (std::string_view("&\t\r\n").find(text[0]) == text.npos)
            decoded += text[0];
        text.remove_prefix(isEntity ? entity->first.size() : 1);
    }
    return decoded;
}

std::string EncodeText(std::string_view text)
{
    return KX_Replaced(KX_Replaced(KX_Replaced(text, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

KXXmlProblem CheckText(std::string_view text)
{
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return KXXmlProblem::kUtf16;
    const bool isControl = std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
    });
    return isControl ? KXXmlProblem::kNotText : KXXmlProblem::kNone;
}

} // namespace

const char* KX_DescribeXmlProblem(KXXmlProblem problem)
{
    switch (problem) {
    case KXXmlProblem::kNone: return "it is read whole";
    case KXXmlProblem::kNoFile: return "it cannot be opened";
    case KXXmlProblem::kUtf16: return "it is UTF-16, not UTF-8";
    case KXXmlProblem::kNotText: return "it holds bytes that are no text";
    case KXXmlProblem::kNoElement: return "it holds no element";
    case KXXmlProblem::kTooDeep: return "its elements are nested too deep";
    case KXXmlProblem::kCutShort: return "it ends inside an element";
    }
    return "it cannot be read";
}

// Steps through a text's tags, passing over declarations and comments.
class CKXXmlNode::TagReader {
public:
    explicit TagReader(std::string_view text) : m_rest(text) {}

    bool Next()
    {
        m_textBefore.clear();
        for (size_t start; (start = m_rest.find('<')) != m_rest.npos;) {
            m_textBefore += m_rest.substr(0, start);
            m_rest.remove_prefix(start);
            const std::string_view closer = m_rest.starts_with("<!--") ? "-->" : ">";
            const size_t end = m_rest.find(closer);
            if (end == m_rest.npos)
                break;
            m_inside = m_rest.substr(1, end - 1);
            m_rest.remove_prefix(end + closer.size());
            if (!m_inside.starts_with('!') && !m_inside.starts_with("?xml"))
                return true;
        }
        return false;
    }

    // The current tag without its angle brackets.
    std::string_view Inside() const { return m_inside; }
    bool IsClosing() const { return m_inside.starts_with('/'); }
    std::string_view TextBefore() const { return m_textBefore; }

    // The first problem found, which decides what becomes of the tree.
    KXXmlProblem problem = KXXmlProblem::kNone;
    int Fail(KXXmlProblem found)
    {
        if (problem == KXXmlProblem::kNone)
            problem = found;
        return kFailed;
    }

private:
    std::string_view m_rest;
    std::string_view m_inside;
    std::string m_textBefore;
};

int CKXXmlAttr::Parse(std::string_view fragment)
{
    fragment = KX_Trim(fragment);
    name = KX_TakeUntil(fragment, '=');
    if (fragment.starts_with('"')) {
        fragment.remove_prefix(1);
        fragment = KX_TakeUntil(fragment, '"');
    }
    value = fragment;
    return name.empty() || value.empty() ? kFailed : kOk;
}

int CKXXmlNode::LoadFile(const std::string& path, KXXmlProblem* problem)
{
    if (path.empty())
        return kBadArgument;
    const auto text = os::ReadWholeFile(path);
    if (!text && problem)
        *problem = KXXmlProblem::kNoFile;
    return text ? LoadText(*text, problem) : kFileNotOpened;
}

int CKXXmlNode::LoadText(std::string_view text, KXXmlProblem* problem)
{
    Clear();
    TagReader tags(text);
    int result = kFailed;
    if (const KXXmlProblem found = CheckText(text); found != KXXmlProblem::kNone)
        tags.Fail(found);
    else if (!tags.Next())
        tags.Fail(KXXmlProblem::kNoElement);
    else
        result = ParseElement(tags, 0);
    if (problem)
        *problem = tags.problem;
    return result;
}

void CKXXmlNode::Clear()
{
    m_name.clear();
    m_prefix.clear();
    m_text.clear();
    m_parent = nullptr;
    m_children.clear();
    m_attributes.clear();
}

int CKXXmlNode::ParseElement(TagReader& tags, int depth)
{
    if (tags.IsClosing())
        return tags.Fail(KXXmlProblem::kNoElement);
    if (depth > kDeepestElement)
        return tags.Fail(KXXmlProblem::kTooDeep);
    const bool isEmpty = tags.Inside().ends_with('/');
    ParseStartTag(tags.Inside().substr(0, tags.Inside().size() - isEmpty));
    if (isEmpty)
        return kOk;

    while (tags.Next()) {
        if (tags.IsClosing()) {
            if (m_children.empty())
                m_text = DecodeText(tags.TextBefore());
            return kOk;
        }
        auto child = std::make_unique<CKXXmlNode>(this);
        const int result = child->ParseElement(tags, depth + 1);
        // Of a cut element, the start tag and the children before the cut are whole; its text is not there.
        if (result == kOk || tags.problem == KXXmlProblem::kCutShort)
            m_children.push_back(std::move(child));
        if (result != kOk)
            return result;
    }
    return tags.Fail(KXXmlProblem::kCutShort);
}

void CKXXmlNode::ParseStartTag(std::string_view inside)
{
    std::string_view name = KX_TakeUntil(inside, ' ');
    while (name.find(':') != name.npos)
        m_prefix = KX_TakeUntil(name, ':');
    m_name = name;
    ParseAttributes(KX_Trim(inside));
}

void CKXXmlNode::ParseAttributes(std::string_view text)
{
    for (size_t equals; (equals = text.find('=')) != text.npos;) {
        const bool isQuoted = text.substr(equals + 1).starts_with('"');
        const size_t last = isQuoted ? text.find('"', equals + 2) : std::min(text.find(' ', equals), text.size() - 1);
        if (last == text.npos)
            return;
        if (CKXXmlAttr attribute; attribute.Parse(text.substr(0, last + 1)) == kOk)
            m_attributes.push_back(std::move(attribute));
        text.remove_prefix(last + 1);
    }
}

int CKXXmlNode::Serialize(CKXString& out) const
{
    if (m_name.empty())
        return kFailed;
    const std::string name = m_prefix.empty() ? m_name : m_prefix + ":" + m_name;
    out.AppendFormat("<%s", name.c_str());
    for (const CKXXmlAttr& attribute : m_attributes)
        out.AppendFormat(" %s=\"%s\"", attribute.name.c_str(), attribute.value.c_str());
    if (m_text.empty() && m_children.empty()) {
        out.AppendText("/>\n");
        return kOk;
    }

    out.AppendText(">\n");
    if (!m_text.empty())
        out.AppendFormat("%s\n", EncodeText(m_text).c_str());
    for (const auto& child : m_children)
        child->Serialize(out);
    out.AppendFormat("</%s>\n", name.c_str());
    return kOk;
}

// Configuration may hold keys, so nothing of it goes to the log.
void CKXXmlNode::Dump() const {}

CKXXmlNode* CKXXmlNode::FindChild(size_t& position, std::string_view name) const
{
    while (position < m_children.size()) {
        CKXXmlNode* child = m_children[position++].get();
        if (KX_EqualNoCase(child->m_name, name))
            return child;
    }
    return nullptr;
}

CKXXmlNode* CKXXmlNode::FindDescendant(std::string_view name) const
{
    size_t position = 0;
    CKXXmlNode* found = FindChild(position, name);
    for (auto child = m_children.begin(); !found && child != m_children.end(); ++child)
        found = (*child)->FindDescendant(name);
    return found;
}

CKXXmlNode* CKXXmlNode::FindPath(std::string_view path) const
{
    if (const size_t dot = path.find('.'); dot != path.npos) {
        size_t position = 0;
        while (const CKXXmlNode* child = FindChild(position, path.substr(0, dot))) {
            if (CKXXmlNode* found = child->FindPath(path.substr(dot + 1)))
                return found;
        }
    }
    return FindDescendant(path);
}

const CKXXmlAttr* CKXXmlNode::FindLoadAttribute() const
{
    const auto found = std::find_if(m_attributes.begin(), m_attributes.end(),
                                    [](const CKXXmlAttr& attribute) { return attribute.name == "Load"; });
    return found != m_attributes.end() ? &*found : nullptr;
}

int CKXXmlNode::AddPathAttribute(const std::string& folder)
{
    if (m_name.empty() || folder.empty())
        return kFailed;
    CKXXmlAttr& attribute = *m_attributes.emplace(m_attributes.begin());
    attribute.name = "path";
    attribute.value = folder;
    return kOk;
}
