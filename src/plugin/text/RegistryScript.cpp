#include "plugin/text/RegistryScript.h"

#include <algorithm>
#include <utility>

namespace {

constexpr wchar_t kBlanks[] = L" \t\r\n";

class Parser {
public:
    Parser(std::wstring_view script, const RegistryReplacements& replacements)
        : m_rest(script), m_replacements(replacements)
    {
        Take();
    }

    std::optional<std::vector<RegistryKey>> Parse()
    {
        RegistryKey root;
        Expect(L"HKCR");
        Expect(L"{");
        ParseBody(root);
        return m_ok && m_word.empty() ? std::optional(std::move(root.children)) : std::nullopt;
    }

private:
    // Gives the current word, with any quotes, and moves to the next.
    std::wstring_view Take()
    {
        m_rest.remove_prefix(std::min(m_rest.find_first_not_of(kBlanks), m_rest.size()));
        const size_t closingQuote = m_rest.starts_with(L'\'') ? m_rest.find(L'\'', 1) : 0;
        const std::wstring_view next = m_rest.substr(0, m_rest.find_first_of(kBlanks, closingQuote));
        m_rest.remove_prefix(next.size());
        return std::exchange(m_word, next);
    }

    bool Accept(std::wstring_view word) { return m_word == word && !Take().empty(); }
    void Expect(std::wstring_view word) { m_ok &= Accept(word); }

    // Replacing comes after the quotes have been read, so that a path may hold any character.
    std::wstring TakeText()
    {
        std::wstring_view word = Take();
        m_ok &= !word.empty();
        if (word.size() >= 2 && word.starts_with(L'\'') && word.ends_with(L'\''))
            word = word.substr(1, word.size() - 2);

        std::wstring text;
        for (size_t open; m_ok && (open = word.find(L'%')) != word.npos;) {
            const size_t close = word.find(L'%', open + 1);
            const auto found = m_replacements.find(std::wstring(word.substr(open + 1, close - open - 1)));
            m_ok = close != word.npos && found != m_replacements.end();
            if (m_ok)
                text.append(word.substr(0, open)).append(found->second);
            word.remove_prefix(close + 1);
        }
        return text.append(word);
    }

    std::wstring TakeValue()
    {
        Expect(L"s");
        return TakeText();
    }

    void ParseBody(RegistryKey& key)
    {
        while (m_ok && !Accept(L"}")) {
            if (Accept(L"val")) {
                const std::wstring name = TakeText();
                Expect(L"=");
                key.values[name] = TakeValue();
            } else {
                key.children.push_back(ParseKey());
            }
        }
    }

    RegistryKey ParseKey()
    {
        RegistryKey key;
        if (Accept(L"NoRemove"))
            key.removal = RegistryKey::Removal::Never;
        else if (Accept(L"ForceRemove"))
            key.removal = RegistryKey::Removal::Forced;
        key.name = TakeText();
        // A key without a name would stand for its parent, and take that with it when it is removed.
        m_ok &= !key.name.empty();
        if (Accept(L"="))
            key.values[std::wstring()] = TakeValue();
        if (Accept(L"{"))
            ParseBody(key);
        return key;
    }

    std::wstring_view m_rest;
    std::wstring_view m_word;
    const RegistryReplacements& m_replacements;
    bool m_ok = true;
};

} // namespace

std::optional<std::vector<RegistryKey>> ParseRegistryScript(std::wstring_view script,
                                                            const RegistryReplacements& replacements)
{
    return Parser(script, replacements).Parse();
}
