/*
 * Finds the address below which the calling thread's stack counts as used up, assuming the stack
 * grows downward.
 */
#include "vbscript/StackLimit.h"

#include <pthread.h>

#include <algorithm>

namespace tovan::vbs {

namespace {
constexpr std::size_t safetyMargin = 256 * 1024;
constexpr std::size_t fallbackUse = 512 * 1024;
}

StackLimit::StackLimit()
{
    char here;
    pthread_attr_t attributes;
    void *low = nullptr;
    std::size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstack(&attributes, &low, &size);
        pthread_attr_destroy(&attributes);
    }
    const char *bottom = static_cast<const char *>(low);
    // The reserve is the smaller of 256 KiB and a quarter of the stack, so a 512 KiB stack keeps
    // 128 KiB.
    if (bottom && &here > bottom && &here < bottom + size)
        m_floor = bottom + std::min(safetyMargin, size / 4);
    else
        m_floor = &here - fallbackUse;
}

} // namespace tovan::vbs
