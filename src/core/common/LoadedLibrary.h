#pragma once

#include <string>

namespace qx
{

// A shared library the programs load when they first need it, rather than when they start: its
// functions are looked up by name. Outside Windows only (there the programs link the libraries).
class LoadedLibrary
{
public:
    // Loads the library of that name (its ABI's soname); it stays loaded for the rest of the run.
    explicit LoadedLibrary(const char* name);

    // Why the library could not be loaded, or which function it lacks; empty while all is well.
    const std::string& failure() const { return m_failure; }

    // Sets function to the library's function of that name; false (and the failure named) when the
    // library is not loaded or has no such function.
    template <typename Function> bool resolve(const char* symbol, Function& function)
    {
        function = reinterpret_cast<Function>(find(symbol));
        return function != nullptr;
    }

private:
    void* find(const char* symbol);

    void* m_handle = nullptr;
    std::string m_name;
    std::string m_failure;
};

} // namespace qx
