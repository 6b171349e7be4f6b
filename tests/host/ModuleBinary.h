#pragma once
// The built module as this platform's hosts open it, with no framework code in between: the
// library loaded by the system's loader (dlopen on Linux, LoadLibrary on Windows), the entry
// function hosts call before anything else and the exit function they call last, and the names
// the binary's export table offers a host.

#include <set>
#include <string>

namespace hosttest
{

class ModuleLibrary
{
public:
    explicit ModuleLibrary (const std::string& path);
    ~ModuleLibrary();
    ModuleLibrary (const ModuleLibrary&) = delete;
    ModuleLibrary& operator= (const ModuleLibrary&) = delete;

    bool isOpen() const { return handle != nullptr; }
    void* symbol (const char* name) const;

    // ModuleEntry (with the library handle) on Linux, InitDll on Windows: true when the module
    // exports it and it returns true. exit() calls ModuleExit or ExitDll, once, after a
    // successful enter().
    bool enter();
    void exit();

    std::string error;

private:
    void* handle = nullptr;
    bool entered = false;
};

// The names a host can look up in the binary: the ELF dynamic symbol table's defined, global,
// visible symbols on Linux; the names of the PE export directory on Windows. Read straight from
// the file, so nothing the binary offers is missed.
std::set<std::string> exportedSymbols (const std::string& path);

// Exactly these, and nothing else: ModuleEntry, ModuleExit and GetPluginFactory on Linux;
// InitDll, ExitDll and GetPluginFactory on Windows.
std::set<std::string> platformEntryPoints();

} // namespace hosttest
