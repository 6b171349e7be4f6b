/*
 * Opens the built module with the system loader and reads the names it exports straight from the
 * file's bytes, with one implementation for Windows PE files and one for ELF files elsewhere.
 * ModuleLibrary holds the loader handle and an entered flag that enter() and exit() share. enter()
 * sets the flag from the module's own entry function, and exit() calls the matching exit function
 * only while the flag is set, then clears it. The destructor calls exit() before unloading the
 * library. exportedSymbols reads every header through at(), which returns nullptr instead of
 * reading past the end of the file.
 */
#include "ModuleBinary.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <dlfcn.h>
 #include <elf.h>
#endif

namespace hosttest
{
namespace
{
// A path that cannot be opened gives an empty string, and both parsers then return an empty set at
// their first header check.
std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::string ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
}

// A structure at an offset of the file, or nullptr when the file is too short for it.
template <typename T>
const T* at (const std::string& bytes, std::uint64_t offset)
{
    // For example, a 4-byte DWORD at offset 10 needs a file of at least 14 bytes.
    return offset + sizeof (T) <= bytes.size() ? reinterpret_cast<const T*> (bytes.data() + offset) : nullptr;
}
} // namespace

#if defined(_WIN32)

ModuleLibrary::ModuleLibrary (const std::string& path)
{
    const auto wide = std::wstring (path.begin(), path.end());
    // Each char of the path becomes one wide character.
    handle = (void*) LoadLibraryW (wide.c_str());
    if (handle == nullptr)
        error = "LoadLibrary failed with error " + std::to_string (GetLastError()) + " for " + path;
}

ModuleLibrary::~ModuleLibrary()
{
    // The exit function must run while the module's code is still mapped, so it comes before
    // FreeLibrary.
    exit();
    if (handle != nullptr)
        FreeLibrary ((HMODULE) handle);
}

void* ModuleLibrary::symbol (const char* name) const
{
    return handle != nullptr ? (void*) GetProcAddress ((HMODULE) handle, name) : nullptr;
}

std::set<std::string> exportedSymbols (const std::string& path)
{
    const auto bytes = readFile (path);
    std::set<std::string> names;
    const auto* dos = at<IMAGE_DOS_HEADER> (bytes, 0);
    if (dos == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE)
        return names;
    const auto* nt = at<IMAGE_NT_HEADERS64> (bytes, (std::uint64_t) dos->e_lfanew);
    if (nt == nullptr || nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        return names;

    // Addresses in the headers are relative to the loaded image; the section table maps them
    // back to file offsets.
    const auto sectionsOffset = (std::uint64_t) dos->e_lfanew + offsetof (IMAGE_NT_HEADERS64, OptionalHeader)
                              + nt->FileHeader.SizeOfOptionalHeader;
    // Finds the section whose virtual range holds the address and rebases it: an rva 0x100 past a
    // section's VirtualAddress maps to 0x100 past its PointerToRawData.
    auto fileOffset = [&] (std::uint32_t rva) -> std::uint64_t
    {
        for (int s = 0; s < nt->FileHeader.NumberOfSections; ++s)
        {
            const auto* section = at<IMAGE_SECTION_HEADER> (bytes, sectionsOffset + (std::uint64_t) s * sizeof (IMAGE_SECTION_HEADER));
            if (section != nullptr && rva >= section->VirtualAddress
                && rva < section->VirtualAddress + std::max (section->Misc.VirtualSize, section->SizeOfRawData))
                return (std::uint64_t) rva - section->VirtualAddress + section->PointerToRawData;
        }
        // An address that no section covers maps to the file size, which at() then rejects as out
        // of range.
        return bytes.size();
    };

    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A zero address means the image has no export directory, so the set stays empty.
    if (directory.VirtualAddress == 0)
        return names;
    const auto* exports = at<IMAGE_EXPORT_DIRECTORY> (bytes, fileOffset (directory.VirtualAddress));
    if (exports == nullptr)
        return names;
    // Exports by ordinal alone would have no name: count them so they cannot hide.
    if (exports->NumberOfFunctions != exports->NumberOfNames)
        names.insert ("<" + std::to_string (exports->NumberOfFunctions - exports->NumberOfNames) + " unnamed>");
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    {
        // AddressOfNames is an array of 32-bit rvas, one per named export, and each points to a
        // NUL-terminated name.
        const auto* nameRva = at<DWORD> (bytes, fileOffset (exports->AddressOfNames) + i * sizeof (DWORD));
        if (nameRva == nullptr)
            break;
        const auto offset = fileOffset (*nameRva);
        if (offset < bytes.size())
            names.insert (std::string (bytes.c_str() + offset));
    }
    return names;
}

std::set<std::string> platformEntryPoints()
{
    return { "GetPluginFactory", "InitDll", "ExitDll" };
}

#else

ModuleLibrary::ModuleLibrary (const std::string& path)
{
    // RTLD_NOW resolves every undefined symbol at load time, so a missing dependency fails here
    // with dlerror's text. RTLD_LOCAL keeps the module's symbols out of the global lookup scope.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        error = dlerror();
}

ModuleLibrary::~ModuleLibrary()
{
    exit();
    if (handle != nullptr)
        dlclose (handle);
}

void* ModuleLibrary::symbol (const char* name) const
{
    return handle != nullptr ? dlsym (handle, name) : nullptr;
}

std::set<std::string> exportedSymbols (const std::string& path)
{
    const auto bytes = readFile (path);
    std::set<std::string> names;
    const auto* header = at<Elf64_Ehdr> (bytes, 0);
    if (header == nullptr || std::memcmp (bytes.data(), ELFMAG, SELFMAG) != 0)
        return names;

    const auto* sections = reinterpret_cast<const Elf64_Shdr*> (bytes.data() + header->e_shoff);
    for (int s = 0; s < header->e_shnum; ++s)
    {
        // Only the dynamic symbol table is read, because dlsym resolves names against it.
        if (sections[s].sh_type != SHT_DYNSYM)
            continue;
        // For a SHT_DYNSYM section, sh_link is the index of the section that holds its name
        // strings.
        const char* strings = bytes.data() + sections[sections[s].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*> (bytes.data() + sections[s].sh_offset);
        const auto count = sections[s].sh_size / sizeof (Elf64_Sym);
        for (std::size_t i = 0; i < count; ++i)
        {
            const auto binding = ELF64_ST_BIND (symbols[i].st_info);
            const auto visibility = ELF64_ST_VISIBILITY (symbols[i].st_other);
            // Keeps only symbols defined in this file, leaving out SHN_UNDEF imports. Their
            // binding must be global or weak and their visibility default.
            if (symbols[i].st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK)
                && visibility == STV_DEFAULT)
                names.insert (strings + symbols[i].st_name);
        }
    }
    return names;
}

std::set<std::string> platformEntryPoints()
{
    return { "GetPluginFactory", "ModuleEntry", "ModuleExit" };
}

#endif

bool ModuleLibrary::enter()
{
#if defined(_WIN32)
    using EntryFn = bool (*)();
    auto entry = reinterpret_cast<EntryFn> (symbol ("InitDll"));
    // InitDll takes no argument, while ModuleEntry below receives the dlopen handle. The flag
    // records whether entry succeeded.
    entered = entry != nullptr && entry();
#else
    using EntryFn = bool (*) (void*);
    auto entry = reinterpret_cast<EntryFn> (symbol ("ModuleEntry"));
    entered = entry != nullptr && entry (handle);
#endif
    return entered;
}

void ModuleLibrary::exit()
{
#if defined(_WIN32)
    constexpr const char* exitName = "ExitDll";
#else
    constexpr const char* exitName = "ModuleExit";
#endif
    using ExitFn = bool (*)();
    // The exit function is called only after a successful enter(). Clearing the flag makes a
    // second exit(), such as the destructor's, do nothing.
    if (auto done = reinterpret_cast<ExitFn> (symbol (exitName)); done != nullptr && entered)
        done();
    entered = false;
}

} // namespace hosttest
