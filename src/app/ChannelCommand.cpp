/*
 * Builds and reads the bracketed text commands a running IDE takes over its channel.
 * `channelCommandText` joins fields through `command` and `quoted`, which escape `"` and `\` with
 * a `\`. `parseChannelCommand` checks the prefix, lets `FieldReader` split the escaped fields as
 * raw bytes, decodes each field as UTF-8 and maps the fields onto a `CommandLineRequest`. Before
 * sending, `withAbsoluteNames` resolves names against the sender's folder, and `isHandedOver`
 * decides whether a request is sent at all.
 */
#include "ChannelCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace tovan {

namespace {

using ShellCommand = CommandLineRequest::ShellCommand;

constexpr QByteArrayView openPrefix = "[open(\"";
constexpr QByteArrayView execPrefix = "[exec(\"";

QByteArray quoted(const QString &field)
{
    QByteArray text = "\"";
    for (const char byte : field.toUtf8()) {
        if (byte == '"' || byte == '\\')
            text += '\\';
        text += byte;
    }
    return text + '"';
}

QByteArray command(const char *word, const QList<QString> &fields)
{
    QByteArray text = QByteArray("[") + word + "(";
    for (qsizetype i = 0; i < fields.size(); ++i)
        text += (i ? "," : "") + quoted(fields[i]);
    return text + ")]";
}

// Reads the fields after the prefix's opening quote: each ends at an unescaped quote and is followed by `,"` or
// by the closing `)]`, which must end the text.
class FieldReader
{
public:
    // Both prefixes are seven bytes long, so starting at `openPrefix.size()` lands just past the
    // opening quote for either word. The caller must already have checked that the text begins
    // with one of them.
    explicit FieldReader(QByteArrayView text) : m_text(text), m_at(openPrefix.size()) {}

    bool read(QList<QByteArray> &fields, QString &error)
    {
        for (;;) {
            QByteArray field;
            if (!readField(field, error))
                return false;
            fields.append(field);
            // The rest must equal `)]` exactly, so any trailing byte fails the command. For
            // example, `[open("a")]` yields the field `a` and then stops here, while
            // `[open("a")]x` falls through to the error.
            const QByteArrayView rest = m_text.sliced(m_at);
            if (rest == ")]")
                return true;
            if (!rest.startsWith(",\"")) {
                error = QStringLiteral("a field must be followed by ,\" or by )]");
                return false;
            }
            m_at += 2;
        }
    }

private:
    bool readField(QByteArray &field, QString &error)
    {
        while (m_at < m_text.size()) {
            const char byte = m_text[m_at++];
            if (byte == '"')
                return true;
            // The byte after a backslash is taken literally, whatever it is, so `\n` gives `n`. A
            // backslash as the last byte leaves the field unclosed.
            if (byte == '\\') {
                if (m_at == m_text.size())
                    break;
                field += m_text[m_at++];
            } else {
                field += byte;
            }
        }
        error = QStringLiteral("a field is not closed");
        return false;
    }

    QByteArrayView m_text;
    qsizetype m_at;
};

bool isNumber(const QString &text)
{
    static const QString digits = QStringLiteral("0123456789");
    // The number may have one leading `-` and then needs at least one ASCII digit. So `-` alone,
    // `+5` and `` are all rejected.
    const QStringView unsignedPart = QStringView(text).mid(text.startsWith(u'-') ? 1 : 0);
    return !unsignedPart.isEmpty()
        && std::all_of(unsignedPart.begin(), unsignedPart.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

ParsedChannelCommand failure(const QString &error)
{
    return {std::nullopt, error};
}

} // namespace

QByteArray channelCommandText(const CommandLineRequest &request)
{
    if (request.exec)
        return command("exec", {request.fileName, request.functionName, request.parameter,
                                request.activate ? QStringLiteral("1") : QStringLiteral("0")});
    // A negative column is sent as 0. For example, row 4 with column -1 becomes
    // `[open("f","4","0")]`.
    if (request.row >= 0)
        return command("open", {request.fileName, QString::number(request.row),
                                QString::number(std::max(request.column, 0))});
    return command("open", {request.fileName});
}

CommandLineRequest withAbsoluteNames(CommandLineRequest request, const QString &folder)
{
    if (request.fileName.isEmpty())
        return request;
    const QString inFolder = QDir::cleanPath(QDir(folder).absoluteFilePath(request.fileName));
    // A script that is not a file in the sender's folder keeps its name as given.
    if (!request.exec || QFileInfo(inFolder).isFile())
        request.fileName = inFolder;
    return request;
}

ParsedChannelCommand parseChannelCommand(QByteArrayView text)
{
    const bool open = text.startsWith(openPrefix);
    if (!open && !text.startsWith(execPrefix))
        return failure(QStringLiteral("not a command: it must begin with [open(\" or [exec(\""));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString error;
    QList<QByteArray> bytes;
    if (!FieldReader(text).read(bytes, error))
        return failure(error);
    QStringList fields;
    for (const QByteArray &field : bytes) {
        fields.append(utf8.decode(field));
        if (utf8.hasError())
            return failure(QStringLiteral("a field is not UTF-8 text"));
    }
    // `read` appends a field before it can succeed, so `fields` is never empty here.
    if (fields.first().isEmpty())
        return failure(QStringLiteral("the file name is empty"));

    CommandLineRequest request;
    request.fileName = fields.first();
    if (open) {
        if (fields.size() != 1 && fields.size() != 3)
            return failure(QStringLiteral("an open command takes a file name, or a file name, row and column"));
        request.shellCommand = ShellCommand::Open;
        if (fields.size() == 3) {
            if (!isNumber(fields[1]) || !isNumber(fields[2]))
                return failure(QStringLiteral("row and column must be numbers"));
            // A negative row asks for no line, as on the command line.
            request.row = std::max(leadingInteger(fields[1]), -1);
            request.column = request.row < 0 ? -1 : leadingInteger(fields[2]);
        }
        return {request, {}};
    }
    if (fields.size() > 4)
        return failure(QStringLiteral("an exec command takes at most four fields"));
    request.exec = true;
    request.shellCommand = ShellCommand::Nothing;
    // An empty or missing function field keeps the request's default function name.
    if (fields.size() > 1 && !fields[1].isEmpty())
        request.functionName = fields[1];
    if (fields.size() > 2)
        request.parameter = fields[2];
    if (fields.size() > 3)
        request.activate = leadingInteger(fields[3]) != 0;
    return {request, {}};
}

bool isHandedOver(const CommandLineRequest &request)
{
    if (request.fileName.isEmpty())
        return false;
    // The suffix is compared in any case, so `a.PXV` is also kept from being handed over.
    if (QFileInfo(request.fileName).suffix().compare(QLatin1StringView("pxv"), Qt::CaseInsensitive) == 0)
        return false;
    return request.exec || request.shellCommand == ShellCommand::Open;
}

} // namespace tovan
