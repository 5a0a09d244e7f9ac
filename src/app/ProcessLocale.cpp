/*
 * Sets every locale category from a name, then puts the numeric category back to "C" each time.
 */
#include "ProcessLocale.h"

#include <clocale>

namespace tovan {

void keepNumbersInCLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

bool applyProcessLocale(const QString &name)
{
    const bool known = std::setlocale(LC_ALL, name.toLocal8Bit().constData()) != nullptr;
    keepNumbersInCLocale();
    return known;
}

} // namespace tovan
