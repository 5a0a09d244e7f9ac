#pragma once

#include <QString>

#include <optional>

namespace tovan {

// The tips of the day: a text file whose lines are tips, except lines that begin with a tab, a blank or ";" and
// empty lines. Reading goes on from a byte position and wraps at the end of the file; a file without a single tip
// gives none after one pass instead of searching for ever.
class TipsFile
{
public:
    explicit TipsFile(QString path) : m_path(std::move(path)) {}

    struct Tip
    {
        QString text;
        qint64 nextPosition = 0; // where the tip after it begins
    };

    // The first tip at or after `position` (from the start once the end is reached); empty when there is none or
    // the file cannot be read.
    std::optional<Tip> next(qint64 position) const;
    bool exists() const;
    // The file's modification time as stored in the profile, to notice a new file.
    QString timeStamp() const;

    static constexpr int maxTipLength = 1000;

private:
    QString m_path;
};

} // namespace tovan
