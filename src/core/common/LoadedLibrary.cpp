#include "common/LoadedLibrary.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace qx
{

LoadedLibrary::LoadedLibrary(const char* name) : m_name(name)
{
#ifdef _WIN32
    m_failure = m_name + " is not loaded at run time here";
#else
    m_handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        m_failure = why ? why : m_name + " cannot be loaded";
    }
#endif
}

void* LoadedLibrary::find(const char* symbol)
{
    if (!m_handle)
        return nullptr;
#ifdef _WIN32
    return nullptr;
#else
    void* function = dlsym(m_handle, symbol);
    if (!function && m_failure.empty())
        m_failure = m_name + " lacks " + symbol;
    return function;
#endif
}

} // namespace qx
