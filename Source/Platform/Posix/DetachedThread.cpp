/*
 * Starts a detached thread, reporting false instead of throwing when the system cannot create one.
 */
#include "../DetachedThread.h"

#include <system_error>
#include <thread>

namespace Platform
{
bool StartDetachedThread (std::function<void()> body)
{
    try
    {
        std::thread (std::move (body)).detach();
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}
} // namespace Platform
