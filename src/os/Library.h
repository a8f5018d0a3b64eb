#pragma once

#include <string>

namespace os {

// A library loaded at run time.
class Library {
public:
    Library() = default;
    ~Library() { Close(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }

    // Sets the function pointer to the export; false, and null, when there is none.
    template <class Function>
    bool Find(const char* name, Function*& function) const
    {
        function = reinterpret_cast<Function*>(FindExport(name));
        return function != nullptr;
    }

private:
    void* FindExport(const char* name) const;

    void* m_handle = nullptr;
};

// The folder of the DLL or program that holds this code, with its closing separator.
std::string ModuleFolder();
// The same for the running program.
std::string ProgramFolder();
// For tests, while nothing else asks: what ProgramFolder answers from now on; an empty text for the truth.
void OverrideProgramFolder(std::string folder);

int CurrentProcessId();

} // namespace os
