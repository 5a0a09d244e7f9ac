#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tovan {

class OutputSink;

// A sectioned text settings file ("[Section]" lines and "Key=Value" lines), the form of the profile `Tovan.ini`
// and of `master.ini`. Section and key names compare without regard to case; order and comment lines (";" or "#")
// are kept as read.
// A file that does not read as such text is marked damaged: it is reported once and never written over.
class Profile
{
public:
    explicit Profile(QString path = {});

    const QString &path() const { return m_path; }

    // Reads the file. A missing file is an empty profile, not an error. Returns false, after one "Warning: " line
    // naming the file, when the file exists but cannot be read or is not a settings file.
    bool load(OutputSink &output);
    bool isDamaged() const { return m_damaged; }

    bool contains(const QString &section, const QString &key) const;
    // A leading decimal integer, as "Key=12 tabs" gives 12; missing or unparsable values give the default.
    int readInt(const QString &section, const QString &key, int defaultValue) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;

    void writeInt(const QString &section, const QString &key, int value);
    void writeString(const QString &section, const QString &key, const QString &value);

    // Writes the whole file through a temporary file renamed over the old one. A damaged file is left as it is.
    // Failures are reported with a "Warning: " line; the old file stays whole.
    bool save(OutputSink &output) const;

private:
    struct Entry {
        QString key;   // empty for a comment line
        QString value; // the comment line itself for a comment
        bool isComment() const { return key.isEmpty(); }
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    const Entry *find(const QString &section, const QString &key) const;
    Section &sectionFor(const QString &name);
    bool parse(const QByteArray &bytes);

    QString m_path;
    QStringList m_preamble; // comment lines before the first section
    std::vector<Section> m_sections;
    bool m_damaged = false;
};

} // namespace tovan
