#include "../DetachedThread.h"

#include "WindowsApi.h"
#include <windows.h>

#include <memory>

namespace Platform
{
namespace
{
struct ThreadStart
{
    std::function<void()> body;
    HMODULE module; // the reference this thread holds on the module that contains this code
};

DWORD WINAPI RunDetached (void* parameter)
{
    HMODULE module = nullptr;
    {
        const std::unique_ptr<ThreadStart> start (static_cast<ThreadStart*> (parameter));
        module = start->module;
        start->body();
    }
    // Never returns into this module: when this was its last reference, the module is gone
    // once FreeLibrary is through.
    ::FreeLibraryAndExitThread (module, 0);
}
} // namespace

bool StartDetachedThread (std::function<void()> body)
{
    HMODULE module = nullptr;
    if (! ::GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR> (&RunDetached), &module))
        return false;

    auto start = std::make_unique<ThreadStart> (ThreadStart { std::move (body), module });
    const auto thread = ::CreateThread (nullptr, 0, &RunDetached, start.get(), 0, nullptr);
    if (thread == nullptr)
    {
        ::FreeLibrary (module);
        return false;
    }

    start.release(); // the thread owns it now
    ::CloseHandle (thread);
    return true;
}
} // namespace Platform
