/*
 * Keeps an ordered list of extra packages with no duplicates. Packages are compared by
 * shared-pointer identity, and changed is emitted only when the list really grows or shrinks.
 */
#include "BrowserPackages.h"

#include <algorithm>

namespace tovan {

bool BrowserPackages::add(const std::shared_ptr<CXPackage> &package)
{
    if (!package)
        return false;
    // A package already in the list still gives true, but emits no signal.
    if (std::find(m_packages.begin(), m_packages.end(), package) == m_packages.end()) {
        m_packages.push_back(package);
        emit changed();
    }
    return true;
}

bool BrowserPackages::remove(const std::shared_ptr<CXPackage> &package)
{
    const auto found = std::find(m_packages.begin(), m_packages.end(), package);
    if (found == m_packages.end())
        return false;
    m_packages.erase(found);
    emit changed();
    return true;
}

} // namespace tovan
