/*
 * Keeps a named map from text keys to script values, held as a vector of entries plus a hash from
 * key to position, and stores it as one binary record stream. Each value is written as a 16-bit
 * type code followed by its payload. Objects of registered classes follow as class introductions
 * and back-references by index, so shared and self-containing objects survive a round trip. One
 * mutex guards the contents and the modified and damaged flags, and warnings reach the output sink
 * only after it is released. A damaged file keeps the entries read before the damage and is copied
 * aside as ".damaged" before the first write over it.
 */
#include "MapFile.h"

#include "platform/OutputSink.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <atomic>
#include <bit>

namespace tovan {

namespace {

// Value record type codes, those of the automation variant.
enum TypeCode : quint16 {
    EmptyCode = 0,
    NullCode = 1,
    Int16Code = 2,
    Int32Code = 3,
    FloatCode = 4,
    DoubleCode = 5,
    CurrencyCode = 6,
    DateCode = 7,
    StringCode = 8,
    ObjectCode = 9,
    ErrorCode = 10,
    BooleanCode = 11,
    UnknownObjectCode = 13,
    ByteCode = 17,
};

// An omitted optional argument travels as this error code.
constexpr quint32 ParameterNotFound = 0x80020004;

// This 32-bit flag follows ObjectCode: 0 means the value was stored without an object and reads
// back as a default ScriptValue, and 1 means an object record follows.
constexpr quint32 NoObjectFlag = 0;
constexpr quint32 ObjectFollowsFlag = 1;

// Object record tags: a class introduction, a further object of a known class (0x8000 plus the class's index), a
// reference to a stored object (its index), and the escape to a 32-bit index once indexes reach 0x7FFF.
constexpr quint16 NewClassTag = 0xFFFF;
// The reader numbers classes and objects together from 1, in the order it meets them. For example,
// the first object of a new class makes the class index 1 and the object index 2, so a later
// object of that class is tagged 0x8001 and a reference to the first object is tagged 2.
constexpr quint16 ClassTagBit = 0x8000;
constexpr quint16 BigIndexTag = 0x7FFF;
// In the 32-bit escape form the class flag moves to the top bit; for example, class index 0x9000
// is written as 0x7FFF and then 0x80009000.
constexpr quint32 BigClassBit = 0x80000000;
// Written after every class introduction; the reader reads it and ignores it.
constexpr quint16 SchemaNumber = 1;

// Objects nested deeper than this are not written, and a file that nests them deeper is damaged: reading recurses.
constexpr int MaximumNesting = 256;

// Each MapFile takes its own id from this counter, so a position taken from one map is refused by
// any other.
std::atomic<quint64> nextMapFileId{1};

// Writes two bytes per UTF-16 unit, low byte first, whatever the host byte order; "ab" becomes 61
// 00 62 00.
QByteArray utf16LittleEndian(const QString &text)
{
    if (text.isEmpty())
        return {};
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

QString fromUtf16LittleEndian(QByteArrayView bytes)
{
    // A trailing odd byte is dropped, so 5 bytes give 2 characters; fewer than 2 bytes give an
    // empty string.
    if (bytes.size() < 2)
        return {};
    QString text(bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.data(), text.size(), text.data());
    return text;
}

// Lists codes as zero-padded lowercase hex; for example, {12, 36} gives "0x000c, 0x0024".
QString typeCodeList(const std::vector<quint16> &codes)
{
    QStringList texts;
    for (quint16 code : codes)
        texts << QStringLiteral("0x%1").arg(code, 4, 16, QLatin1Char('0'));
    return texts.join(QStringLiteral(", "));
}

} // namespace

// --- ObjectRecordRegistry ---

void ObjectRecordRegistry::add(std::type_index type, ObjectClass objectClass)
{
    // The registry owns its classes through unique_ptr, so the pointers held in both hashes and by
    // readers and writers stay valid as more classes are added. A repeated type or name replaces
    // the earlier hash entry, while the earlier class stays owned.
    m_classes.push_back(std::make_unique<ObjectClass>(std::move(objectClass)));
    const ObjectClass *registered = m_classes.back().get();
    m_byType.insert(type, registered);
    m_byName.insert(registered->className, registered);
}

void ObjectRecordRegistry::addReadName(const QString &storedName, const QString &className)
{
    // This is a read-only alias: forClassName answers storedName with the registered class, and
    // writing still uses className. An unknown className is ignored.
    if (const ObjectClass *registered = forClassName(className))
        m_byName.insert(storedName, registered);
}

const ObjectRecordRegistry::ObjectClass *ObjectRecordRegistry::forObject(const ScriptObject &object) const
{
    // The lookup uses the object's dynamic type, so a subclass is found only if it is registered
    // itself.
    return m_byType.value(std::type_index(typeid(object)));
}

const ObjectRecordRegistry::ObjectClass *ObjectRecordRegistry::forClassName(const QString &className) const
{
    return m_byName.value(className);
}

// --- ValueRecordWriter ---

void ValueRecordWriter::writeValue(const ScriptValue &value)
{
    using Kind = ScriptValue::Kind;
    switch (value.kind()) {
    case Kind::Empty:
        m_records.writeUInt16(EmptyCode);
        break;
    // A missing argument is stored as an error carrying ParameterNotFound, and readValue turns
    // that code back into a missing value.
    case Kind::Missing:
        m_records.writeUInt16(ErrorCode);
        m_records.writeUInt32(ParameterNotFound);
        break;
    case Kind::Null:
        m_records.writeUInt16(NullCode);
        break;
    case Kind::Int16:
        m_records.writeUInt16(Int16Code);
        // Only the low 16 bits are kept; for example, -2 is written as 0xFFFE.
        m_records.writeUInt16(quint16(value.integerPayload()));
        break;
    case Kind::Int32:
        m_records.writeUInt16(Int32Code);
        m_records.writeUInt32(quint32(value.integerPayload()));
        break;
    case Kind::Float:
        m_records.writeUInt16(FloatCode);
        // The payload is narrowed to float and stored as its IEEE bit pattern; Double and Date
        // below keep all 64 bits.
        m_records.writeUInt32(std::bit_cast<quint32>(float(value.floatPayload())));
        break;
    case Kind::Double:
        m_records.writeUInt16(DoubleCode);
        m_records.writeUInt64(std::bit_cast<quint64>(value.floatPayload()));
        break;
    case Kind::Currency:
        m_records.writeUInt16(CurrencyCode);
        m_records.writeUInt64(quint64(value.integerPayload()));
        break;
    case Kind::Date:
        m_records.writeUInt16(DateCode);
        m_records.writeUInt64(std::bit_cast<quint64>(value.floatPayload()));
        break;
    case Kind::Error:
        m_records.writeUInt16(ErrorCode);
        m_records.writeUInt32(quint32(value.integerPayload()));
        break;
    case Kind::Boolean:
        m_records.writeUInt16(BooleanCode);
        // true is stored as 0xFFFF and false as 0; reading treats any nonzero value as true.
        m_records.writeUInt16(value.integerPayload() ? 0xFFFF : 0);
        break;
    case Kind::Byte:
        m_records.writeUInt16(ByteCode);
        // A byte payload takes one byte, while every other scalar takes at least two.
        m_records.writeUInt8(quint8(value.integerPayload()));
        break;
    case Kind::String: {
        // The length is the byte count, not the character count: "ab" is written as 4 followed by
        // 4 bytes.
        const QByteArray characters = utf16LittleEndian(value.stringPayload());
        m_records.writeUInt16(StringCode);
        m_records.writeUInt32(quint32(characters.size()));
        m_records.writeBytes(characters);
        break;
    }
    case Kind::Object: {
        m_records.writeUInt16(ObjectCode);
        const ScriptObjectPtr object = value.object();
        // A null object, an unregistered class, or nesting already at MaximumNesting writes the
        // no-object flag. The value then reads back empty and does not damage the file.
        const ObjectRecordRegistry::ObjectClass *objectClass = object ? m_registry.forObject(*object) : nullptr;
        if (!objectClass || m_depth >= MaximumNesting) {
            m_records.writeUInt32(NoObjectFlag);
            break;
        }
        m_records.writeUInt32(ObjectFollowsFlag);
        writeObject(*object, *objectClass);
        break;
    }
    }
}

// Writes an object record without the value's type code and flag; returns false, with nothing
// written, when the object's class is not registered.
bool ValueRecordWriter::writeObjectRecord(const ScriptObject &object)
{
    const ObjectRecordRegistry::ObjectClass *objectClass = m_registry.forObject(object);
    if (!objectClass)
        return false;
    writeObject(object, *objectClass);
    return true;
}

void ValueRecordWriter::writeObject(const ScriptObject &object, const ObjectRecordRegistry::ObjectClass &objectClass)
{
    // An object already written by this writer is written again only as a reference to its index,
    // so shared objects are stored once and read back as the same object.
    if (const auto stored = m_objectIndex.constFind(&object); stored != m_objectIndex.constEnd()) {
        writeIndexTag(*stored, false);
        return;
    }
    // The first object of a class introduces the class by name and gives it an index; later
    // objects of that class carry only that index.
    if (const auto introduced = m_classIndex.constFind(&objectClass); introduced != m_classIndex.constEnd()) {
        writeIndexTag(*introduced, true);
    } else {
        const QByteArray className = objectClass.className.toLatin1();
        m_records.writeUInt16(NewClassTag);
        m_records.writeUInt16(SchemaNumber);
        m_records.writeUInt16(quint16(className.size()));
        m_records.writeBytes(className);
        m_classIndex.insert(&objectClass, m_nextIndex++);
    }
    // Indexed before its fields, so that an object that contains itself is written as a reference.
    m_objectIndex.insert(&object, m_nextIndex++);
    // m_depth counts nesting for the MaximumNesting check in writeValue, which writeFields reaches
    // again for nested values.
    ++m_depth;
    objectClass.writeFields(object, *this);
    --m_depth;
}

void ValueRecordWriter::writeIndexTag(quint32 index, bool isClass)
{
    // Indexes below 0x7FFF fit in the 16-bit tag: object 5 is tag 5 and class 5 is tag 0x8005.
    // Larger indexes use the escape plus 32 bits.
    if (index < BigIndexTag) {
        m_records.writeUInt16(quint16(isClass ? ClassTagBit | index : index));
    } else {
        m_records.writeUInt16(BigIndexTag);
        m_records.writeUInt32(isClass ? BigClassBit | index : index);
    }
}

// --- ValueRecordReader ---

ScriptValue ValueRecordReader::readValue()
{
    // Reads one type code and its payload. A read past the end fails the reader, and then an empty
    // value is returned whatever was decoded.
    const quint16 typeCode = m_records.readUInt16();
    ScriptValue value;
    bool unreadable = false;
    switch (typeCode) {
    case EmptyCode:
    case UnknownObjectCode: // stored without its object, so it can only come back empty
        break;
    case NullCode:
        value = ScriptValue::null();
        break;
    case Int16Code:
        value = ScriptValue::fromInt16(qint16(m_records.readUInt16()));
        break;
    case Int32Code:
        // The 32-bit payload is reinterpreted as signed, so 0xFFFFFFFF reads back as -1.
        value = ScriptValue(int(qint32(m_records.readUInt32())));
        break;
    case FloatCode:
        value = ScriptValue::fromFloat(std::bit_cast<float>(m_records.readUInt32()));
        break;
    case DoubleCode:
        value = ScriptValue(std::bit_cast<double>(m_records.readUInt64()));
        break;
    case CurrencyCode:
        value = ScriptValue::fromCurrency(qint64(m_records.readUInt64()));
        break;
    case DateCode:
        value = ScriptValue::fromDate(std::bit_cast<double>(m_records.readUInt64()));
        break;
    case StringCode: {
        const quint32 byteCount = m_records.readUInt32();
        value = ScriptValue(fromUtf16LittleEndian(m_records.readBytes(qsizetype(byteCount))));
        break;
    }
    case ObjectCode: {
        const quint32 flag = m_records.readUInt32();
        if (flag == ObjectFollowsFlag)
            value = readObject();
        else if (flag != NoObjectFlag)
            m_records.fail();
        break;
    }
    case ErrorCode: {
        const quint32 code = m_records.readUInt32();
        value = code == ParameterNotFound ? ScriptValue::missing() : ScriptValue::fromError(qint32(code));
        break;
    }
    case BooleanCode:
        value = ScriptValue(m_records.readUInt16() != 0);
        break;
    case ByteCode:
        value = ScriptValue::fromByte(m_records.readUInt8());
        break;
    default:
        // Arrays and other kinds were written as the bare type code, their contents lost.
        unreadable = !m_records.failed();
        if (unreadable)
            m_unreadableTypeCodes.push_back(typeCode);
        break;
    }
    // Lets the caller skip storing the empty value that stands in place of an unreadable one.
    // Nested reads also set this flag, but the outer call sets it last.
    m_lastValueUnreadable = unreadable;
    return m_records.failed() ? ScriptValue() : value;
}

ScriptValue ValueRecordReader::readObject()
{
    // Nesting deeper than the writer ever produces fails the whole read, which keeps the recursion
    // bounded.
    if (m_depth >= MaximumNesting) {
        m_records.fail();
        return {};
    }
    const quint16 tag = m_records.readUInt16();
    if (m_records.failed())
        return {};
    if (tag == NewClassTag) {
        const ObjectRecordRegistry::ObjectClass *objectClass = readClassIntroduction();
        return objectClass ? ScriptValue(readNewObject(*objectClass)) : ScriptValue();
    }
    // Any other tag is an index. With the top bit set it names a class whose new object follows;
    // with the bit clear it names an object already read.
    quint32 index = tag & ~ClassTagBit;
    bool isClass = tag & ClassTagBit;
    if (tag == BigIndexTag) {
        const quint32 bigIndex = m_records.readUInt32();
        isClass = bigIndex & BigClassBit;
        index = bigIndex & ~BigClassBit;
    }
    // Index 0, or an index not yet read, is damage; for example, after two items only tags 1 and 2
    // (or 0x8001 and 0x8002) are valid.
    if (m_records.failed() || index == 0 || index > m_indexed.size()) {
        m_records.fail();
        return {};
    }
    // A class tag that names an object, or an object tag that names a class, is damage too.
    const IndexedItem &item = m_indexed[index - 1];
    if (isClass) {
        if (const auto *objectClass = std::get_if<const ObjectRecordRegistry::ObjectClass *>(&item))
            return ScriptValue(readNewObject(**objectClass));
    } else if (const auto *object = std::get_if<ScriptObjectPtr>(&item)) {
        return ScriptValue(*object);
    }
    m_records.fail();
    return {};
}

const ObjectRecordRegistry::ObjectClass *ValueRecordReader::readClassIntroduction()
{
    m_records.readUInt16(); // schema number, 1 for every class so far
    const quint16 nameLength = m_records.readUInt16();
    const QString className = QString::fromLatin1(m_records.readBytes(nameLength));
    const ObjectRecordRegistry::ObjectClass *objectClass = m_registry.forClassName(className);
    // Without the class's reader its fields cannot be stepped over, so nothing after them can be read either.
    if (m_records.failed() || !objectClass) {
        m_records.fail();
        return nullptr;
    }
    // Items are indexed in the same sequence in which the writer assigned indexes, so later tags
    // line up with them.
    m_indexed.emplace_back(objectClass);
    return objectClass;
}

void ValueRecordReader::releaseObjectsSince(std::size_t mark)
{
    // Each object read since the mark whose dynamic type is registered is handed to its class's
    // releaseFields; other objects are skipped.
    for (std::size_t index = mark; index < m_indexed.size(); ++index)
        if (const auto *object = std::get_if<ScriptObjectPtr>(&m_indexed[index]))
            if (const ObjectRecordRegistry::ObjectClass *objectClass = m_registry.forObject(**object))
                objectClass->releaseFields(**object);
}

ScriptObjectPtr ValueRecordReader::readNewObject(const ObjectRecordRegistry::ObjectClass &objectClass)
{
    // readFields gets this reader, so nested values go through readValue and readObject again;
    // that recursion is what m_depth bounds.
    ScriptObjectPtr object = objectClass.create();
    // Indexed before its fields, as it was written.
    m_indexed.emplace_back(object);
    ++m_depth;
    objectClass.readFields(*object, *this);
    --m_depth;
    return object;
}

// --- MapFile ---

void MapFile::Contents::store(const QString &key, const ScriptValue &value)
{
    // A known key has its value replaced in place and keeps its position; a new key is appended at
    // the end.
    if (const auto found = index.constFind(key); found != index.constEnd()) {
        entries[*found].value = value;
    } else {
        index.insert(key, qsizetype(entries.size()));
        entries.push_back({key, value});
    }
}

void MapFile::Contents::erase(qsizetype position)
{
    index.remove(entries[position].key);
    // The last entry fills the gap, so removal stays constant-time.
    if (position != qsizetype(entries.size()) - 1) {
        // For example, erasing position 1 of [a, b, c] moves c into it, giving [a, c] with c's
        // index set to 1, so erasing reorders the entries.
        entries[position] = std::move(entries.back());
        index[entries[position].key] = position;
    }
    entries.pop_back();
}

// The counter is atomic, so maps made on different threads still get distinct ids.
MapFile::MapFile(QString filePath, const ObjectRecordRegistry &registry, OutputSink &output)
    : m_filePath(std::move(filePath)), m_registry(registry), m_output(output), m_id(nextMapFileId++)
{
}

QString MapFile::name() const
{
    // Every member that touches the contents or flags takes m_mutex, so any of them can be called
    // from any thread.
    QMutexLocker lock(&m_mutex);
    return m_contents.name;
}

void MapFile::setName(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_contents.name = name;
    m_modified = true;
}

qsizetype MapFile::count() const
{
    QMutexLocker lock(&m_mutex);
    return qsizetype(m_contents.entries.size());
}

bool MapFile::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_contents.index.contains(key);
}

bool MapFile::isModified() const
{
    QMutexLocker lock(&m_mutex);
    return m_modified;
}

bool MapFile::isDamaged() const
{
    QMutexLocker lock(&m_mutex);
    return m_damaged;
}

bool MapFile::refusesValue(const ScriptValue &value) const
{
    // Only a MapFile value is refused, reported on the output as an error; a value whose object is
    // another type, or that has no object, passes.
    if (!dynamic_cast<const MapFile *>(value.object().get()))
        return false;
    m_output.output(QStringLiteral("Error: Cannot add a MapFile object to a MapFile\n"), OutputKind::Text);
    return true;
}

bool MapFile::add(const QString &key, const ScriptValue &value)
{
    if (refusesValue(value))
        return false;
    QMutexLocker lock(&m_mutex);
    // Unlike setValue, an existing key is erased and then appended, so it moves to the end of the
    // order, and erase moves the last entry into its old place.
    if (const auto found = m_contents.index.constFind(key); found != m_contents.index.constEnd())
        m_contents.erase(*found);
    m_contents.store(key, value);
    m_modified = true;
    return true;
}

bool MapFile::setValue(const QString &key, const ScriptValue &value)
{
    if (refusesValue(value))
        return false;
    QMutexLocker lock(&m_mutex);
    m_contents.store(key, value);
    m_modified = true;
    return true;
}

bool MapFile::define(const QString &key, const ScriptValue &value)
{
    // contains takes m_mutex itself, so this first check has to run before the lock below is
    // taken. A key that is already present returns false without any output.
    if (contains(key) || refusesValue(value))
        return false;
    QMutexLocker lock(&m_mutex);
    // Checked again under the lock: another thread may have defined it meanwhile.
    if (m_contents.index.contains(key))
        return false;
    m_contents.store(key, value);
    m_modified = true;
    return true;
}

bool MapFile::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_contents.index.constFind(key);
    if (found == m_contents.index.constEnd())
        return false;
    m_contents.erase(*found);
    m_modified = true;
    return true;
}

// Always returns true and marks the map modified, even when the map was already empty.
bool MapFile::removeAll()
{
    QMutexLocker lock(&m_mutex);
    m_contents.entries.clear();
    m_contents.index.clear();
    m_modified = true;
    return true;
}

ScriptValue MapFile::lookup(const QString &key, const ScriptValue &defaultValue) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_contents.index.constFind(key);
    // The default is returned only for an absent key; a present key returns its stored value, even
    // an empty one.
    return found != m_contents.index.constEnd() ? m_contents.entries[*found].value : defaultValue;
}

MapFilePosition MapFile::getHeadPosition() const
{
    // A position is this map's id plus an index into the entries; the head is index 0 even for an
    // empty map, which getNext then rejects.
    return {m_id, 0};
}

bool MapFile::designatesEntry(const MapFilePosition &position) const
{
    // count takes the lock, so this check can go stale before a later getNext, which checks again
    // under the lock.
    return position.ownerId == m_id && position.index >= 0 && position.index < count();
}

std::optional<MapFile::Entry> MapFile::getNext(MapFilePosition &position) const
{
    QMutexLocker lock(&m_mutex);
    if (position.ownerId != m_id || position.index < 0 || position.index >= qsizetype(m_contents.entries.size()))
        return std::nullopt;
    // Returns a copy of the entry and advances the position. Because erase moves the last entry
    // into the gap, an erase during iteration changes which entries follow.
    return m_contents.entries[position.index++];
}

void MapFile::forceUpdate()
{
    QMutexLocker lock(&m_mutex);
    // Marks the map modified without changing it, so isModified reports true.
    m_modified = true;
}

void MapFile::report(const QStringList &warnings) const
{
    // Each caller runs this after releasing m_mutex, so output sinks never run while the map is
    // locked.
    for (const QString &warning : warnings)
        m_output.output(warning, OutputKind::Line);
}

bool MapFile::load()
{
    QFile file(m_filePath);
    // A directory, or a file that cannot be opened or read, returns false and leaves the contents
    // untouched.
    if (QFileInfo(m_filePath).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QStringList warnings;
    {
        QMutexLocker lock(&m_mutex);
        // The entries read before any damage are kept, and m_damaged makes the next save copy the
        // file aside first.
        m_damaged = !readContents(bytes, warnings);
        // The contents just loaded match the file, even a damaged one, so they count as
        // unmodified.
        m_modified = false;
    }
    report(warnings);
    return true;
}

bool MapFile::createFile()
{
    QFile file(m_filePath);
    // NewOnly fails when the file already exists, so an existing map file is never truncated here.
    // The new file is empty, and readContents reads that as an empty map.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

QByteArray MapFile::serialise() const
{
    // Produces the same bytes that save writes, without touching the file or the modified and
    // damaged flags.
    QStringList warnings;
    QByteArray bytes;
    {
        QMutexLocker lock(&m_mutex);
        bytes = writeContents(warnings);
    }
    report(warnings);
    return bytes;
}

bool MapFile::deserialise(QByteArrayView bytes)
{
    QStringList warnings;
    bool whole;
    {
        QMutexLocker lock(&m_mutex);
        // Replaces the contents as load does but leaves m_modified and m_damaged unchanged;
        // returns false when the bytes were damaged.
        whole = readContents(bytes, warnings);
    }
    report(warnings);
    return whole;
}

QByteArray MapFile::writeContents(QStringList &warnings) const
{
    ValueRecordWriter writer(m_registry);
    // The layout is the map's name, then a key and a value for each entry in vector order, then an
    // empty key.
    writer.writeText(m_contents.name);
    for (const Entry &entry : m_contents.entries) {
        // An empty key is the terminator: written, it would hide every entry after it.
        if (entry.key.isEmpty()) {
            warnings << QStringLiteral("Warning: the map file \"%1\" cannot store an entry with an empty key; "
                                       "it is left out")
                            .arg(m_filePath);
            continue;
        }
        writer.writeText(entry.key);
        writer.writeValue(entry.value);
    }
    // This empty key is the terminator readContents stops at.
    writer.writeText(QString());
    return writer.bytes();
}

bool MapFile::readContents(QByteArrayView bytes, QStringList &warnings)
{
    // The caller holds m_mutex. The contents are cleared first, so a damaged read leaves only what
    // came before the damage.
    m_contents = Contents();
    // A file made but not yet written holds nothing; it is an empty map, not a damaged one.
    if (bytes.isEmpty())
        return true;
    ValueRecordReader reader(m_registry, bytes);
    m_contents.name = reader.readText();
    while (!reader.failed()) {
        const QString key = reader.readText();
        if (reader.failed() || key.isEmpty())
            break;
        // The mark is taken before each value, so objects from a value that fails partway can be
        // handed to releaseObjectsSince.
        const std::size_t objectMark = reader.objectMark();
        const ScriptValue value = reader.readValue();
        if (reader.failed()) {
            reader.releaseObjectsSince(objectMark);
            break;
        }
        // Codes are taken once per key, so each warning names only the codes under its own key.
        const std::vector<quint16> unreadable = reader.takeUnreadableTypeCodes();
        if (!unreadable.empty())
            warnings << QStringLiteral("Warning: the map file \"%1\" holds values of type %2 under the key \"%3\", "
                                       "which cannot be read back; they are left out")
                            .arg(m_filePath, typeCodeList(unreadable), key);
        // Only a value whose own type code was unreadable is left out; a value whose unreadable
        // codes were nested inside it is still stored.
        if (!reader.lastValueUnreadable())
            m_contents.store(key, value);
    }
    if (!reader.failed())
        return true;
    warnings << QStringLiteral("Warning: the map file \"%1\" is damaged at byte %2; the entries before it are kept, "
                               "and the file is not written over unless the map changes")
                    .arg(m_filePath)
                    .arg(reader.records().position());
    return false;
}

bool MapFile::keepDamagedOriginal(QStringList &warnings) const
{
    if (!QFile::exists(m_filePath))
        return true;
    // A file that no longer exists needs no copy. Otherwise any older .damaged copy is replaced,
    // and writing goes on only if this copy succeeds.
    const QString keptPath = m_filePath + QStringLiteral(".damaged");
    QFile::remove(keptPath);
    if (QFile::copy(m_filePath, keptPath)) {
        warnings << QStringLiteral("Warning: the damaged map file \"%1\" is kept as \"%2\"").arg(m_filePath, keptPath);
        return true;
    }
    warnings << QStringLiteral("Warning: the map file \"%1\" is damaged and cannot be copied aside; it is not written over")
                    .arg(m_filePath);
    return false;
}

bool MapFile::writeFile(QStringList &warnings)
{
    // A damaged map is written over only after its original is copied aside, so the damaged bytes
    // survive the overwrite.
    if (m_damaged && !keepDamagedOriginal(warnings))
        return false;
    const QByteArray bytes = writeContents(warnings);
    QSaveFile file(m_filePath);
    // A short write counts as failure just like a failed open or commit; QSaveFile replaces the
    // old file only when commit succeeds.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        warnings << QStringLiteral("Warning: cannot write the map file \"%1\": %2").arg(m_filePath, file.errorString());
        return false;
    }
    // Both flags clear only after a successful commit; a failed write keeps m_damaged, so the next
    // save tries the copy again.
    m_modified = false;
    m_damaged = false;
    return true;
}

bool MapFile::save()
{
    QStringList warnings;
    bool saved;
    {
        QMutexLocker lock(&m_mutex);
        // The whole write runs under m_mutex, so the saved bytes match one state of the map;
        // warnings are printed after the lock is released.
        saved = writeFile(warnings);
    }
    report(warnings);
    return saved;
}

void MapFile::adoptEmptiedFile()
{
    QMutexLocker lock(&m_mutex);
    // Clears the contents and both flags without reading or writing the file, so the map stands
    // unmodified and undamaged, as if an empty file had been loaded.
    m_contents = Contents();
    m_modified = false;
    m_damaged = false;
}

} // namespace tovan
