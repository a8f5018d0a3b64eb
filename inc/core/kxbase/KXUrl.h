#pragma once

#include "kxbase/KXObject.h"

#include <cstdint>
#include <string>
#include <string_view>

// Any URL text as it may be logged: its password and its "/authen=" part are masked.
std::string KX_MaskUrl(std::string_view url);

// scheme://[user[:password]@]host[:port][/path]. An absent part is an empty text. "@@" in a password stands for "@";
// the path is kept as written, since it may be that of a local file.
class CKXUrl : public CKXObject {
public:
    CKXUrl() = default;
    explicit CKXUrl(std::string_view text) { Parse(text); }
    explicit CKXUrl(const char* text) { Parse(text); }

    // kBadArgument, and an empty URL, without "://", with a line break, or with a port above 65535.
    int Parse(std::string_view text);
    int Parse(const char* text) { return Parse(std::string_view(text ? text : "")); }
    int Copy(const CKXUrl& other);
    int SetAuth(std::string_view user, std::string_view password);
    int SetHost(std::string_view host, uint16_t port);
    void Clear() { *this = CKXUrl(); }
    void Free() { Clear(); }

    bool IsEmpty() const { return m_plain.empty(); }
    const std::string& Full() const { return m_full; }
    // Without user and password. It still holds a cloud path's secrets, so logs take ForLog.
    const std::string& Plain() const { return m_plain; }
    std::string ForLog() const { return KX_MaskUrl(m_plain); }

    const std::string& Scheme() const { return m_scheme; }
    bool HasScheme(std::string_view scheme) const;
    const std::string& HostAndPort() const { return m_hostAndPort; }
    // An IPv6 host keeps its brackets.
    const std::string& Host() const { return m_host; }
    uint16_t Port() const { return m_port; }
    const std::string& Path() const { return m_path; }
    const std::string& User() const { return m_user; }
    const std::string& Password() const { return m_password; }
    const std::string& WrittenPassword() const { return m_writtenPassword; }

private:
    std::string_view TakeCredentials(std::string_view authority);
    bool SplitHostAndPort();
    void Rebuild();

    std::string m_full;
    std::string m_plain;
    std::string m_scheme;
    std::string m_hostAndPort;
    std::string m_host;
    std::string m_path;
    std::string m_user;
    std::string m_password;
    std::string m_writtenPassword;
    uint16_t m_port = 0;
};
