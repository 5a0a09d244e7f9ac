#pragma once

#include "workspace/Package.h"

#include <QObject>

#include <memory>
#include <vector>

namespace tovan {

// The packages scripts show in the package view besides the project's own (after them).
class BrowserPackages : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const std::vector<std::shared_ptr<CXPackage>> &packages() const { return m_packages; }
    // Adds it unless it is there already; true.
    bool add(const std::shared_ptr<CXPackage> &package);
    // True when it was there.
    bool remove(const std::shared_ptr<CXPackage> &package);

signals:
    void changed();

private:
    std::vector<std::shared_ptr<CXPackage>> m_packages;
};

} // namespace tovan
