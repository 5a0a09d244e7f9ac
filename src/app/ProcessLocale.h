#pragma once

#include <QString>

namespace tovan {

// Numbers in files (settings, map files, scripts) are read and written with "." whatever the user's locale, so the
// numeric category always stays "C". Call once at start-up, after the toolkit has taken the locale from the
// environment.
void keepNumbersInCLocale();

// Sets every locale category but the numeric one to `name`; false when the system knows no such locale.
bool applyProcessLocale(const QString &name);

} // namespace tovan
