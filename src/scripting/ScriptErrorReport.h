#pragma once

#include <QString>

namespace tovan {

// The text of a "Script Error" report: code and description, and, when the failing character is known, a caret line
// whose 'v' stands over that character of the source line with its leading tabs expanded.
struct ScriptErrorReport
{
    int code = 0;
    QString description;
    QString sourceLine;
    int characterPosition = 0; // 0-based within sourceLine; 0 also when unknown
    int tabWidth = 4;

    QString message() const;
};

} // namespace tovan
