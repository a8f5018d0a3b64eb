#pragma once

#include "kxbase/KXMutex.h"

#include <memory>

// A process-wide service, made by its first user and handed back by its last.
template <class Service>
class CKXCountedService {
public:
    // Never destroyed: a host may exit with the engine running, and no thread may be joined under the loader lock.
    static CKXCountedService& Instance()
    {
        static auto* instance = new CKXCountedService;
        return *instance;
    }

    // Returns the new number of users.
    int AddUser()
    {
        CKXGuard guard(m_mutex);
        if (m_users == 0)
            m_service = std::make_shared<Service>();
        return ++m_users;
    }

    // The last user gets the service, to end it outside the lock.
    int RemoveUser(std::shared_ptr<Service>& ended)
    {
        CKXGuard guard(m_mutex);
        if (m_users > 0 && --m_users == 0)
            ended = std::move(m_service);
        return m_users;
    }

    // Null while it has no user.
    std::shared_ptr<Service> Get()
    {
        CKXGuard guard(m_mutex);
        return m_service;
    }

private:
    CKXMutex m_mutex;
    std::shared_ptr<Service> m_service;
    int m_users = 0;
};
