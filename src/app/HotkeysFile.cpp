/*
 * Converts the hot-key list to a version-tagged record stream and back, and reads and writes that
 * stream as a file. parse stops at the first record with an empty script path, so serialize ends
 * the stream with exactly such a record. Any read failure before that record marks the contents
 * damaged but keeps the records already read. read and write add the file handling and report
 * problems through the caller's optional text out-parameters.
 */
#include "HotkeysFile.h"

#include "app/StringRecord.h"

#include <QFile>
#include <QSaveFile>

namespace tovan {

namespace {

constexpr quint32 version = 1;

} // namespace

HotkeysFile::Contents HotkeysFile::parse(const QByteArray &bytes)
{
    Contents contents;
    RecordReader reader(bytes);
    // A wrong version number, or too few bytes to hold one, damages the whole file, so no record
    // is read.
    if (reader.readUInt32() != version || reader.failed()) {
        contents.damaged = true;
        return contents;
    }
    for (;;) {
        Record record;
        record.scriptPath = reader.readText();
        record.keyText = reader.readText();
        record.modifiers = int(reader.readUInt32());
        record.keyCode = int(reader.readUInt32());
        record.async = reader.readUInt32() != 0;
        // A record that is cut short is dropped along with everything after it; the records before
        // it stay in contents.records.
        if (reader.failed()) {
            contents.damaged = true;
            return contents;
        }
        if (record.scriptPath.isEmpty())
            return contents; // the end record
        contents.records.append(record);
    }
}

QByteArray HotkeysFile::serialize(const QList<Record> &records)
{
    RecordWriter writer;
    writer.writeUInt32(version);
    for (const Record &record : records) {
        writer.writeText(record.scriptPath);
        writer.writeText(record.keyText);
        writer.writeUInt32(quint32(record.modifiers));
        writer.writeUInt32(quint32(record.keyCode));
        writer.writeUInt32(record.async ? 1 : 0);
    }
    // The end record has an empty path and an empty key, then three zero integers, the same five
    // fields parse reads for every record.
    writer.writeText(QString());
    writer.writeText(QString());
    for (int zero = 0; zero < 3; ++zero)
        writer.writeUInt32(0);
    return writer.bytes();
}

HotkeysFile::Contents HotkeysFile::read(const QString &path, QString *warning)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (warning)
            *warning = QStringLiteral("Warning: cannot read the hot keys file \"%1\": %2").arg(path, file.errorString());
        // A file that exists but cannot be opened counts as damaged and has no records.
        return {{}, true};
    }
    Contents contents = parse(file.readAll());
    if (contents.damaged && warning)
        *warning = QStringLiteral("Warning: the hot keys file \"%1\" is damaged; the %2 hot keys before the damage "
                                  "are kept")
                       .arg(path)
                       .arg(contents.records.size());
    return contents;
}

bool HotkeysFile::write(const QString &path, const QList<Record> &records, bool keepDamagedCopy, QString *error)
{
    if (keepDamagedCopy && QFile::exists(path)) {
        const QString aside = path + QStringLiteral(".damaged");
        // Any earlier .damaged copy is removed first, because QFile::copy does not overwrite an
        // existing target.
        QFile::remove(aside);
        QFile::copy(path, aside);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(serialize(records)) < 0 || !file.commit()) {
        // error may be null, in which case the reason is dropped and only the false return
        // remains.
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tovan
