// Enough XML for configuration files: no validation, no character references, no mixed content.
#pragma once

#include "kxbase/KXObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CKXString;

// Why a text was not read whole.
enum class KXXmlProblem {
    kNone,
    kNoFile,
    kUtf16,     // we read UTF-8 only
    kNotText,   // a NUL or another control character
    kNoElement, // nothing, or a closing tag where an element should begin
    kTooDeep,   // nested beyond what we read
    kCutShort,  // the text ends inside an element; what came whole before is kept
};
// For the log: "it is UTF-16".
const char* KX_DescribeXmlProblem(KXXmlProblem problem);

class CKXXmlAttr : public CKXObject {
public:
    // One name=value or name="value" fragment; kFailed without a name or a value.
    int Parse(std::string_view fragment);

    std::string name;
    std::string value;
};

// An element. It has either text or children. Look-ups ignore letter case.
class CKXXmlNode : public CKXObject {
public:
    explicit CKXXmlNode(CKXXmlNode* parent = nullptr) : m_parent(parent) {}
    CKXXmlNode(const CKXXmlNode&) = delete;
    CKXXmlNode& operator=(const CKXXmlNode&) = delete;

    // The first element of a file or text. A failure leaves the tree partly filled. A text cut short keeps each
    // element whose start tag it holds, with the children and texts that it holds whole.
    int LoadFile(const std::string& path, KXXmlProblem* problem = nullptr);
    int LoadText(std::string_view text, KXXmlProblem* problem = nullptr);
    void Clear();
    int Serialize(CKXString& out) const;
    virtual void Dump() const;

    // Searches from `position` (0 to start) and leaves it behind the child found.
    CKXXmlNode* FindChild(size_t& position, std::string_view name) const;
    CKXXmlNode* FindDescendant(std::string_view name) const;
    // A dotted path, such as "a.b.c".
    CKXXmlNode* FindPath(std::string_view path) const;
    const CKXXmlAttr* FindLoadAttribute() const;
    int AddPathAttribute(const std::string& folder);

    const std::string& Name() const { return m_name; }
    const std::string& Prefix() const { return m_prefix; }
    const std::string& Text() const { return m_text; }
    CKXXmlNode* Parent() const { return m_parent; }
    const std::vector<CKXXmlAttr>& Attributes() const { return m_attributes; }

private:
    class TagReader;

    int ParseElement(TagReader& tags, int depth);
    void ParseStartTag(std::string_view inside);
    void ParseAttributes(std::string_view text);

    std::string m_name;
    std::string m_prefix;
    std::string m_text;
    CKXXmlNode* m_parent;
    std::vector<std::unique_ptr<CKXXmlNode>> m_children;
    std::vector<CKXXmlAttr> m_attributes;
};
