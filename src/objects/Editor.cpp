/*
 * Implements the script `Editor` object on top of an EditorHandle for one document. Every member
 * looks up the document again through document(), which is null once the editor is detached or
 * when the handle has none. In that case members answer empty, false or -1, and open() can attach
 * again by the remembered path. Text edits convert script character positions to byte positions
 * through ScriptText and run as edit actions. The history groups them into one undo step per
 * editor, and each edit reports the changed span back as a Range. The script class registers every
 * member on the user-interface thread and reads span and data arguments through the Span and Data
 * converters.
 */
#include "Editor.h"

#include "editor/DocumentCaret.h"
#include "editor/DocumentFile.h"
#include "editor/EditHistory.h"
#include "editor/LineEncoding.h"
#include "editor/SourceDoc.h"
#include "objects/Lines.h"
#include "editor/SmartTyping.h"
#include "editor/IndentLevel.h"
#include "editor/EditController.h"
#include "editor/TextEditAction.h"
#include "editor/SyntaxScanner.h"
#include "editor/SyntaxStyleTable.h"
#include "objects/Association.h"
#include "objects/EditorStructure.h"
#include "objects/File.h"
#include "objects/List.h"
#include "objects/Map.h"
#include "objects/ValueMap.h"
#include "objects/Token.h"
#include "objects/FindObjects.h"
#include "objects/Host.h"
#include "objects/Range.h"
#include "objects/ScriptText.h"
#include "platform/OutputSink.h"
#include "scripting/ScriptClass.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <ctime>
#include <limits>
#include <variant>

namespace tovan {

namespace {

// A span argument: (fromLine, fromChar, toLine, toChar) with the later ones optional, a Range, or (where the member
// takes one) a FindData holding a match.
struct SpanRequest
{
    // When findData is set, the span is that FindData's current match and the line and character
    // fields are not used.
    int fromLine = 0;
    int fromChar = 0;
    std::optional<int> toLine;
    std::optional<int> toChar;
    std::shared_ptr<CXFindData> findData;
};

// Reads a span from its position on; it is always a member's last parameter.
struct Span
{
    using Type = SpanRequest;
    // Set only for replace and remove. In every other member a FindData argument falls through to
    // the number reading.
    bool takesFindData = false;
    std::optional<SpanRequest> convert(ScriptArguments &args, int position) const
    {
        const ScriptObjectPtr object = args.at(position).object();
        // A Range argument takes priority over numbers, and its four parts fill the whole span.
        if (auto range = std::dynamic_pointer_cast<CXRange>(object)) {
            const TextRange r = range->range();
            return SpanRequest{r.start.line, r.start.character, r.end.line, r.end.character, nullptr};
        }
        if (auto findData = std::dynamic_pointer_cast<CXFindData>(object); findData && takesFindData)
            return SpanRequest{0, 0, {}, {}, findData};
        const std::optional<int> fromLine = args.requiredInt(position);
        if (!fromLine)
            return std::nullopt;
        const auto maybe = [&](int at) {
            // A missing argument stays none, while a given one is read with 0 as its fallback.
            // This lets unitRangeOf tell "to the end of the line" apart from an explicit
            // character.
            return args.isMissing(at) ? std::optional<int>() : std::optional<int>(args.optionalInt(at, 0));
        };
        return SpanRequest{*fromLine, args.optionalInt(position + 1, 0), maybe(position + 2), maybe(position + 3), nullptr};
    }
};

// The data of insert, append and replace: text, or another Editor whose whole text is meant.
using TextData = std::variant<QString, std::shared_ptr<CXEditor>>;
struct Data
{
    using Type = TextData;
    std::optional<TextData> convert(ScriptArguments &args, int position) const
    {
        // Only an argument that gives empty text is checked for an Editor. Anything else,
        // including an object that is not an Editor, is taken as the text, even when that text is
        // empty.
        const QString text = args.optionalString(position, QString());
        if (text.isEmpty())
            if (auto editor = std::dynamic_pointer_cast<CXEditor>(args.at(position).object()))
                return TextData(editor);
        return TextData(text);
    }
};

ScriptResult<QString> textOf(const CXEditor &self, const TextData &data, const QString &callName)
{
    if (const auto *text = std::get_if<QString>(&data))
        return *text;
    const std::shared_ptr<CXEditor> &other = std::get<std::shared_ptr<CXEditor>>(data);
    // Passing the editor itself as its own data is refused with an error that names the call.
    if (other.get() == &self)
        return ScriptError{ScriptError::ObjectErrorCode,
                           QStringLiteral("Cannot use this Editor as data for this Editor in call to ") + callName};
    return other->wholeText();
}

// A missing end character is the end of the line: any index past the end means it.
TextRange unitRangeOf(const SpanRequest &span)
{
    return {{span.fromLine, span.fromChar},
            {span.toLine.value_or(span.fromLine), span.toChar.value_or(std::numeric_limits<int>::max())}};
}

ScriptValue replaceSpan(CXEditor &self, const QString &data, const SpanRequest &span)
{
    if (!span.findData)
        return self.replace(data, unitRangeOf(span));
    const std::optional<TextRange> match = span.findData->matchRange();
    // A FindData with no current match replaces nothing and answers an empty value.
    if (!match)
        return {};
    ScriptValue result = self.replace(data, *match);
    if (const auto range = std::dynamic_pointer_cast<CXRange>(result.object())) {
        // After a successful replacement the match is dropped, and the next search starts after
        // the inserted text, so the new text is not searched again.
        span.findData->forgetMatch();
        span.findData->setNextStart(range->range().end);
    }
    return result;
}

bool removeSpan(CXEditor &self, const SpanRequest &span)
{
    if (!span.findData)
        return self.remove(unitRangeOf(span));
    const std::optional<TextRange> match = span.findData->matchRange();
    if (!match || !self.remove(*match))
        return false;
    span.findData->forgetMatch();
    // After a removal, the next search starts where the match began, because the text that
    // followed it has moved there.
    span.findData->setNextStart(match->start);
    return true;
}

} // namespace

CXEditor::CXEditor(std::shared_ptr<EditorHandle> handle, OutputSink *output)
    : m_handle(std::move(handle)), m_output(output)
{
    // The path and visibility are captured now so open() can reopen the file after its document
    // has closed.
    if (const CSourceDoc *document = m_handle ? m_handle->document() : nullptr) {
        m_rememberedPath = document->path();
        m_visible = m_handle->isVisible();
    }
}

CXEditor::~CXEditor()
{
    CSourceDoc *current = document();
    if (!current)
        return;
    // On the document's own thread, the undo step this editor kept open is closed right away.
    if (QThread::currentThread() == current->thread()) {
        closeStep();
        return;
    }
    // The last holder let go on a worker thread: the step is pushed where the document lives. The owner is only
    // compared, never followed.
    const void *owner = this;
    // The queued call runs later on the document's thread, after this object is gone, and closes
    // the step by owner address alone.
    QMetaObject::invokeMethod(
        current, [current, owner] { EditHistory::of(*current).closeScriptStep(owner); }, Qt::QueuedConnection);
}

CSourceDoc *CXEditor::document() const
{
    // After close() the editor is detached, and the handle itself may also report no document.
    return m_detached || !m_handle ? nullptr : m_handle->document();
}

EditTarget &CXEditor::target()
{
    // The handle's own edit target is used when it has one. Otherwise a DocumentCaret made here is
    // used, and it is rebuilt whenever the current document is not the one it was made for.
    // Callers check document() before calling this.
    if (EditTarget *own = m_handle->editTarget())
        return *own;
    CSourceDoc *current = document();
    auto *caret = dynamic_cast<DocumentCaret *>(m_ownTarget.get());
    if (!caret || &caret->document() != current)
        m_ownTarget = std::make_unique<DocumentCaret>(*current);
    return *m_ownTarget;
}

std::optional<TextPosition> CXEditor::performEdit(std::unique_ptr<EditAction> action)
{
    EditTarget &editTarget = target();
    // With `this` as owner, every edit from this editor joins one undo step until closeStep ends
    // it. A null answer means the action did not take place, and then no text change is signalled.
    auto *edit = static_cast<TextEditAction *>(
        editTarget.history().performInScriptStep(this, editTarget, std::move(action)));
    if (!edit)
        return std::nullopt;
    m_handle->textChanged();
    // The end comes back in byte positions; callers convert it with toUnits.
    return edit->end();
}

void CXEditor::closeStep(const QString &name)
{
    if (CSourceDoc *current = document())
        EditHistory::of(*current).closeScriptStep(this, name);
}

QString CXEditor::path() const
{
    const CSourceDoc *current = document();
    return current ? current->path() : m_rememberedPath;
}

QString CXEditor::name() const
{
    const QString current = path();
    const qsizetype slash = current.lastIndexOf(u'/');
    // "/a/b.txt" gives "b.txt". A path with no '/' gives an empty name, and so does an empty path.
    return slash < 0 ? QString() : current.mid(slash + 1);
}

bool CXEditor::visible() const
{
    // A detached editor reports not visible, whatever its handle says.
    return document() && m_handle->isVisible();
}

bool CXEditor::isReadOnly() const
{
    const CSourceDoc *current = document();
    return current && current->isReadOnly();
}

bool CXEditor::isModified() const
{
    const CSourceDoc *current = document();
    return current && current->isModified();
}

void CXEditor::save()
{
    const CSourceDoc *current = document();
    // A read-only document is not saved, and the call gives no sign of this.
    if (current && !current->isReadOnly())
        m_handle->save();
}

QString CXEditor::lastModified() const
{
    const QFileInfo info(path());
    if (path().isEmpty() || !info.exists())
        return {};
    // The time is formatted in the local time zone as weekday, day, month, two-digit year and
    // time. If strftime writes nothing, its zero length yields empty text.
    const std::time_t seconds = std::time_t(info.lastModified().toSecsSinceEpoch());
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%a, %d %b %y %H:%M:%S", &local);
    return QString::fromLatin1(text, qsizetype(length));
}

QString CXEditor::osFileType() const
{
    DocumentFile *file = document() ? m_handle->file() : nullptr;
    // With no document or no file, the answer is "windows".
    switch (file ? file->lineEndFormat() : LineEndFormat::Windows) {
    case LineEndFormat::Unix:
        return QStringLiteral("unix");
    case LineEndFormat::Macintosh:
        return QStringLiteral("mac");
    case LineEndFormat::Windows:
        break;
    }
    return QStringLiteral("windows");
}

void CXEditor::setOsFileType(const QString &type)
{
    DocumentFile *file = document() ? m_handle->file() : nullptr;
    if (!file)
        return;
    // Any text other than "unix" or "mac", in any case, selects Windows line ends; empty text does
    // too.
    if (type.compare(QStringLiteral("unix"), Qt::CaseInsensitive) == 0)
        file->setLineEndFormat(LineEndFormat::Unix);
    else if (type.compare(QStringLiteral("mac"), Qt::CaseInsensitive) == 0)
        file->setLineEndFormat(LineEndFormat::Macintosh);
    else
        file->setLineEndFormat(LineEndFormat::Windows);
}

int CXEditor::getLineCount() const
{
    const CSourceDoc *current = document();
    // -1 marks a missing document, which sets it apart from any real line count.
    return current ? current->lines().lineCount() : -1;
}

ScriptValue CXEditor::getLineLength(int lineIndex) const
{
    const CSourceDoc *current = document();
    const std::optional<int> length = current ? ScriptText(current->lines()).lineLength(lineIndex) : std::nullopt;
    // When ScriptText gives no length for the index, the result is an empty value.
    return length ? ScriptValue(*length) : ScriptValue();
}

ScriptValue CXEditor::copy(int fromLine, int fromChar, std::optional<int> toLine, std::optional<int> toChar) const
{
    const CSourceDoc *current = document();
    if (!current)
        return {};
    const ScriptText text(current->lines());
    const std::optional<TextRange> span = text.span(fromLine, fromChar, toLine, toChar);
    return span ? ScriptValue(text.copy(*span)) : ScriptValue();
}

QString CXEditor::wholeText() const
{
    const CSourceDoc *current = document();
    if (!current)
        return {};
    const ScriptText text(current->lines());
    return text.copy(*text.span(0, 0, text.lineCount() - 1, std::nullopt));
}

ScriptValue CXEditor::insert(int line, int character, const QString &data)
{
    CSourceDoc *current = document();
    if (!current)
        return {};
    const ScriptText text(current->lines());
    const int lastLine = text.lineCount() - 1;
    TextPosition at;
    QByteArray bytes;
    TextPosition rangeStart;
    if (line > lastLine) {
        // A new line at the end, made by the same action, so the one undo step takes it back too.
        at = {lastLine, current->lines().lineAt(lastLine)->length()};
        bytes = "\n" + scriptTextToUtf8(data);
        rangeStart = {lastLine + 1, 0};
    } else {
        // A negative line is clamped to 0, and the script character is converted to a byte
        // position.
        at = text.toBytes({std::max(line, 0), character});
        bytes = text.encodeFor(at.line, data);
        // The start of the Range is taken from the converted byte position, so it shows where the
        // text actually went, even when the character was past the end of the line.
        rangeStart = text.toUnits(at);
    }
    const std::optional<TextPosition> end = performEdit(TextEditAction::inserting(EditKind::XReplace, at, bytes));
    if (!end)
        return {};
    // A fresh ScriptText is built because the lines have changed since the edit.
    return CXRange::make({rangeStart, ScriptText(current->lines()).toUnits(*end)});
}

ScriptValue CXEditor::append(const QString &data)
{
    const int lastLine = getLineCount() - 1;
    if (lastLine < 0)
        return {};
    // A character past the end places the data at the end of the last line. A document with no
    // lines answers empty.
    return insert(lastLine, std::numeric_limits<int>::max(), data);
}

ScriptValue CXEditor::replace(const QString &data, const TextRange &units)
{
    CSourceDoc *current = document();
    if (!current)
        return {};
    const ScriptText text(current->lines());
    const std::optional<TextRange> span = text.span(units);
    // A span that ScriptText cannot place gives an empty value and makes no edit.
    if (!span)
        return {};
    const QByteArray bytes = text.encodeFor(span->start.line, data);
    const TextPosition start = text.toUnits(span->start);
    const std::optional<TextPosition> end =
        performEdit(TextEditAction::replacing(EditKind::XReplace, *span, bytes));
    if (!end)
        return {};
    return CXRange::make({start, ScriptText(current->lines()).toUnits(*end)});
}

bool CXEditor::remove(const TextRange &units)
{
    CSourceDoc *current = document();
    if (!current)
        return false;
    const std::optional<TextRange> span = ScriptText(current->lines()).span(units);
    // An empty or reversed span removes nothing and answers false, so no empty undo entry is made.
    if (!span || !(span->start < span->end))
        return false;
    return performEdit(TextEditAction::replacing(EditKind::XDelete, *span, {})).has_value();
}

void CXEditor::removeAll()
{
    CSourceDoc *current = document();
    if (!current)
        return;
    const int lastLine = current->lines().lineCount() - 1;
    // The range runs from (0,0) to the end of the last line. In an already empty document start
    // equals end, so no edit is made.
    const TextRange all{{0, 0}, {lastLine, current->lines().lineAt(lastLine)->length()}};
    if (all.start < all.end)
        performEdit(TextEditAction::replacing(EditKind::XDelete, all, {}));
}

bool CXEditor::setIndentLevel(int lineIndex, int level)
{
    CSourceDoc *current = document();
    // Negative levels and missing lines are refused before any edit is made.
    if (!current || level < 0 || !current->lines().lineAt(lineIndex))
        return false;
    return performEdit(TextEditAction::indentingLine(EditKind::XIndentLine, lineIndex, level)).has_value();
}

void CXEditor::update(const QString &commandName)
{
    if (!document())
        return;
    // A named update closes the current script step under that name, so later edits start a new
    // undo entry. Without a name the step stays open.
    if (!commandName.isEmpty())
        closeStep(commandName);
    // The handle then processes pending events.
    m_handle->processEvents();
}

bool CXEditor::setActive(const QString &commandName)
{
    if (!document())
        return false;
    // Unlike update, setActive closes the step whether or not a name is given.
    closeStep(commandName);
    m_handle->activate();
    m_handle->processEvents();
    return true;
}

bool CXEditor::open()
{
    if (document())
        return true;
    const QFileInfo info(m_rememberedPath);
    // Only an existing file that is not a folder, at the remembered path, is reopened.
    if (m_rememberedPath.isEmpty() || !info.exists() || info.isDir())
        return false;
    // The reopen is asked of the old handle; an editor without a handle cannot reopen.
    std::shared_ptr<EditorHandle> reopened = m_handle ? m_handle->reopen(m_rememberedPath, m_visible) : nullptr;
    if (!reopened || !reopened->document())
        return false;
    reattach(std::move(reopened));
    return true;
}

void CXEditor::reattach(std::shared_ptr<EditorHandle> handle)
{
    closeStep();   // the step stays with the document its edits were made on
    m_handle = std::move(handle);
    m_ownTarget.reset();
    m_detached = false;
    m_visible = m_handle->isVisible();
    m_rememberedPath = m_handle->document()->path();
}

bool CXEditor::close(bool saveChanges, bool askUser)
{
    CSourceDoc *current = document();
    if (!current) {
        // Closing an editor that is already closed clears its path, so a later open() answers
        // false.
        m_rememberedPath.clear();
        m_detached = true;
        if (m_handle)
            m_handle->processEvents();
        return false;
    }
    m_rememberedPath = current->path();
    closeStep();   // should the document stay open, its edits keep their undo entry
    // Not saving discards the changes. Saving with askUser asks only when the window is visible; a
    // hidden window saves without asking.
    const EditorCloseMode mode = !saveChanges                       ? EditorCloseMode::Discard
                                 : askUser && m_handle->isVisible() ? EditorCloseMode::Ask
                                                                    : EditorCloseMode::Save;
    const bool closed = m_handle->close(mode);
    // When the handle does not close, the editor stays attached and answers false.
    if (closed) {
        m_detached = true;
        m_ownTarget.reset();
    }
    m_handle->processEvents();
    return closed;
}

ScriptResult<ScriptValue> CXEditor::findFirst(const FindDataRequest &request, TextPosition start)
{
    // The empty key is checked before the document, so even a closed editor reports this error.
    if (request.key.isEmpty())
        return ScriptError{ScriptError::ObjectErrorCode, QStringLiteral("Search key must not be empty in Editor.findFirst()")};
    const CSourceDoc *current = document();
    if (!current)
        return ScriptValue();
    CXFindData::Creation created = CXFindData::create(request, start, &CXRange::make);
    // Creation without a FindData is reported as an invalid regular expression.
    if (!created.findData)
        return ScriptError{ScriptError::ObjectErrorCode, QStringLiteral("Invalid regular expression in Editor.findFirst()")};
    // When nothing matches, the result is an empty value rather than a FindData, so a script can
    // test it directly.
    if (!created.findData->search(current->lines()))
        return ScriptValue();
    return ScriptValue(ScriptObjectPtr(std::move(created.findData)));
}

bool CXEditor::findNext(const ScriptValue &findData)
{
    const CSourceDoc *current = document();
    const auto data = std::dynamic_pointer_cast<CXFindData>(findData.object());
    // A value that is not a FindData, or a closed editor, gives false.
    return current && data && data->search(current->lines());
}

ScriptValue CXEditor::getNextWord(CXFindData &findData, const QString &startDelimiters, const QString &endDelimiters,
                                  bool multiLine)
{
    const CSourceDoc *current = document();
    // The old match is dropped first, so a call that finds no word leaves no match for a later
    // replace or remove.
    findData.forgetMatch();
    // Only a downward FindData is served; an upward one gives an empty value.
    if (!current || !findData.searchDown())
        return {};
    const QString blanks = QStringLiteral("\t ");
    const std::optional<TextRange> word =
        nextWord(current->lines(), findData.nextStart(), startDelimiters.isEmpty() ? blanks : startDelimiters,
                 endDelimiters.isEmpty() ? blanks : endDelimiters, multiLine);
    if (!word)
        return {};
    // The word becomes the FindData's match, so replace or remove with this FindData then acts on
    // it.
    findData.setMatch(*word);
    // The word is cut out of its start line using its start and end characters.
    return ScriptValue(ScriptText(current->lines()).lineText(word->start.line).sliced(
        word->start.character, word->end.character - word->start.character));
}

ScriptValue CXEditor::findNextDelimiters(const QString &open, const QString &close, TextPosition start)
{
    const CSourceDoc *current = document();
    const auto pairs = current ? tovan::findNextDelimiters(current->lines(), GenericSyntax{}, open, close, start)
                               : std::nullopt;
    if (!pairs)
        return {};
    auto list = std::make_shared<CXList>();
    for (const DelimiterPair &pair : *pairs)
        list->addTail(CXRange::make({pair.open, pair.closeEnd.value_or(pair.open)}));
    return ScriptValue(ScriptObjectPtr(list));
}

ScriptValue CXEditor::getHtmlTag(TextPosition at)
{
    const CSourceDoc *current = document();
    const auto parts = current ? readHtmlTag(current->lines(), at) : std::nullopt;
    if (!parts)
        return {};
    const auto token = [](const QString &text, TextPosition position) {
        return ScriptValue(ScriptObjectPtr(std::make_shared<CXToken>(text, position.line, position.character, QString())));
    };
    auto list = std::make_shared<CXList>();
    // The list is named after the first part's name. Each part then becomes an Association from a
    // name token to a value token, each token carrying its own position.
    list->setName(parts->front().name);
    for (const HtmlTagPart &part : *parts)
        list->addTail(ScriptValue(ScriptObjectPtr(std::make_shared<CXAssociation>(
            token(part.name, part.namePosition), token(part.value, part.valuePosition)))));
    return ScriptValue(ScriptObjectPtr(list));
}

ScriptValue CXEditor::getSyntaxColorStyle(TextPosition at, CXRange *range)
{
    const CSourceDoc *current = document();
    std::vector<ColorRun> runs;
    // Without a line, or when the handle cannot give colour runs for it, the call answers empty.
    if (!current || !current->lines().lineAt(at.line) || !m_handle->colourRuns(at.line, runs))
        return {};
    const ScriptText text(current->lines());
    // Colour runs are measured in bytes, so the script position is converted to bytes before the
    // search.
    const int byte = text.toBytes(at).character;
    const auto run = std::find_if(runs.begin(), runs.end(), [&](const ColorRun &r) {
        // The end is inclusive: a run starting at byte 4 with length 3 covers bytes 4 through 7,
        // so the position just after a run still counts as inside it.
        return byte >= r.start && byte <= r.start + r.length;
    });
    if (run == runs.end() || !run->style)
        return {};
    // When a Range is passed, it is set to the run's span in script units.
    if (range)
        range->setRange(text.toUnits(TextRange{{at.line, run->start}, {at.line, run->start + run->length}}));
    return ScriptValue(run->style->name);
}

ScriptValue CXEditor::getKeywordList(const CXMap &keywords)
{
    const CSourceDoc *current = document();
    if (!current || keywords.count() == 0)
        return {};
    const ScriptText text(current->lines());
    auto list = std::make_shared<CXList>();
    std::vector<ColorRun> runs;
    for (int line = 0; line < text.lineCount(); ++line) {
        // If the colour runs of any line cannot be had, the whole call answers empty rather than a
        // partial list.
        if (!m_handle->colourRuns(line, runs))
            return {};
        QString lineText;
        for (const ColorRun &run : runs) {
            // Only keyword runs shorter than 511 bytes are looked at.
            if (!(run.kind & ColorRun::Keyword) || run.length >= 511)
                continue;
            // The line's text is fetched only once the first keyword run on it appears.
            if (lineText.isEmpty())
                lineText = text.lineText(line);
            const TextRange span = text.toUnits(TextRange{{line, run.start}, {line, run.start + run.length}});
            const QString word = lineText.sliced(span.start.character, span.end.character - span.start.character);
            // A word is listed when it equals one of the map's values; the map's keys are not
            // looked at.
            if (keywords.values().contains(word))
                list->addTail(ScriptValue(ScriptObjectPtr(
                    std::make_shared<CXToken>(word, line, span.start.character, QString(), lineText))));
        }
    }
    return ScriptValue(ScriptObjectPtr(list));
}

ScriptValue CXEditor::getSelection() const
{
    CSourceDoc *current = document();
    if (!current)
        return {};
    // target() may create and store a caret, which is why const is cast away here.
    const TextRange selection = const_cast<CXEditor *>(this)->target().selection();
    return CXRange::make(ScriptText(current->lines()).toUnits(selection));
}

bool CXEditor::select(TextPosition from, TextPosition to)
{
    CSourceDoc *current = document();
    if (!current)
        return false;
    const ScriptText text(current->lines());
    const int lastLine = text.lineCount() - 1;
    const auto place = [&](TextPosition position) {
        // Lines are clamped to the document, while characters are left to toBytes.
        position.line = position.line < 0 ? 0 : position.line > lastLine ? lastLine : position.line;
        return text.toBytes(position);
    };
    EditTarget &editTarget = target();
    const TextPosition anchor = place(from);
    const TextPosition caret = place(to);
    // The selection is set only when its anchor or caret actually differs.
    if (editTarget.anchor() != anchor || editTarget.caret() != caret)
        editTarget.setSelection(anchor, caret);
    return true;
}

void CXEditor::scrollTo(int lineIndex)
{
    if (document())
        m_handle->scrollTo(lineIndex);
}

bool CXEditor::reload(bool force)
{
    return document() && m_handle->reload(force);
}

void CXEditor::report(const QString &line) const
{
    // Each report line is sent to the output as text ending in "\r\n". Without an output the line
    // is dropped.
    if (m_output)
        m_output->output(line + QStringLiteral("\r\n"), OutputKind::Text);
}

void CXEditor::backupTo(const QString &folder)
{
    CSourceDoc *current = document();
    DocumentFile *file = current ? m_handle->file() : nullptr;
    if (!file)
        return;
    // An invalid folder is reported to the output, and nothing is backed up.
    if (!QFileInfo(folder).isDir()) {
        report(QStringLiteral("Error: to Folder path \"") + folder + QStringLiteral("\" is not valid in call to Editor.backupTo"));
        return;
    }
    // A file on disk that cannot be written is skipped quietly. A document with no path is still
    // backed up.
    if (!current->path().isEmpty() && !QFileInfo(current->path()).isWritable())
        return;
    file->backupToFolder(folder, current->documentType().extension);
}

bool CXEditor::rename(const QString &newName)
{
    CSourceDoc *current = document();
    DocumentFile *file = current ? m_handle->file() : nullptr;
    if (!file || newName.isEmpty())
        return false;
    const QString oldPath = current->path();
    // Backslashes become separators, and the name is made absolute, so a relative name resolves
    // against the current directory.
    const QString target = QFileInfo(QString(newName).replace(u'\\', u'/')).absoluteFilePath();
    if (oldPath.isEmpty() || !QFileInfo::exists(oldPath)) {
        report(QStringLiteral("Error: Cannot rename a file that does not exist"));
        return false;
    }
    if (target == oldPath)
        return true;
    // Names differing only in case are two files here: an existing one is never replaced.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        report(QStringLiteral("Error: Cannot rename \"") + oldPath + QStringLiteral("\" to \"") + newName
               + QStringLiteral("\" because it already exists"));
        return false;
    }
    // The rename saves the document under the new name, then moves the old file to the trash. If
    // the trash move fails, the call only warns and still answers true.
    if (!file->saveAs(target))
        return false;
    if (!QFile::moveToTrash(oldPath))
        report(QStringLiteral("Warning: Cannot move \"") + oldPath + QStringLiteral("\" to the trash"));
    return true;
}

ScriptValue CXEditor::getFile() const
{
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXFile>(path())));
}

QString CXEditor::getRelativePath(const QString &fromPath) const
{
    // The editor's path is expressed relative to `fromPath`.
    return CXHost::getRelativePath(path(), fromPath);
}

const ScriptClass &CXEditor::scriptClass()
{
    using namespace param;
    using E = CXEditor;
    const auto call = [](const char *name) { return QStringLiteral("Editor.") + QLatin1StringView(name) + QStringLiteral("()"); };
    const auto member = [&](const char *name, auto fn, auto... params) {
        // Every member built through this helper gets the call name "Editor.<name>()" and runs on
        // the user-interface thread.
        return method<E>(QLatin1StringView(name), call(name), fn, params...).onUiThread();
    };
    static const ScriptClass editorClass({
        readOnly<E>(QStringLiteral("path"), &E::path).onUiThread(),
        readOnly<E>(QStringLiteral("name"), &E::name).onUiThread(),
        readOnly<E>(QStringLiteral("lastModified"), &E::lastModified).onUiThread(),
        readOnly<E>(QStringLiteral("visible"), &E::visible).onUiThread(),
        readOnly<E>(QStringLiteral("isReadOnly"), &E::isReadOnly).onUiThread(),
        readWrite<E>(QStringLiteral("OSFileType"), QStringLiteral("Editor.OSFileType"), &E::osFileType,
                     &E::setOsFileType, OptionalString{})
            .onUiThread(),
        member("isModified", &E::isModified),
        member("save", &E::save),
        member("getLineCount", &E::getLineCount),
        member("getLineLength", &E::getLineLength, RequiredInt{}),
        member("copy", [](E &self, const SpanRequest &span) {
            return self.copy(span.fromLine, span.fromChar, span.toLine, span.toChar);
        }, Span{}),
        member("insert", [](E &self, int line, int character, const TextData &data) -> ScriptResult<ScriptValue> {
            const ScriptResult<QString> text = textOf(self, data, QStringLiteral("Editor.insert()"));
            if (text.isError())
                return text.error();
            return self.insert(line, character, text.value());
        }, RequiredInt{}, RequiredInt{}, Data{}),
        member("append", [](E &self, const TextData &data) -> ScriptResult<ScriptValue> {
            const ScriptResult<QString> text = textOf(self, data, QStringLiteral("Editor.append()"));
            if (text.isError())
                return text.error();
            return self.append(text.value());
        }, Data{}),
        member("replace", [](E &self, const TextData &data, const SpanRequest &span) -> ScriptResult<ScriptValue> {
            const ScriptResult<QString> text = textOf(self, data, QStringLiteral("Editor.replace()"));
            if (text.isError())
                return text.error();
            return replaceSpan(self, text.value(), span);
        }, Data{}, Span{true}),
        member("remove", &removeSpan, Span{true}),
        member("removeAll", &E::removeAll),
        member("setIndentLevel", &E::setIndentLevel, RequiredInt{}, RequiredInt{}),
        member("update", &E::update, OptionalString{}),
        member("findFirst", [](E &self, const QString &key, int line, int character, bool down, bool caseSensitive,
                               bool regularExpression, const QString &replacement) {
            // By default the search runs downward, is case-sensitive and does not use a regular
            // expression.
            return self.findFirst({key, down, caseSensitive, regularExpression, replacement}, {line, character});
        }, OptionalString{}, RequiredInt{}, RequiredInt{}, OptionalBool{true}, OptionalBool{true}, OptionalBool{false},
               OptionalString{}),
        member("findNext", &E::findNext, Value{}),
        member("getNextWord", [](E &self, const std::shared_ptr<CXFindData> &findData, const QString &startDelimiters,
                                 const QString &endDelimiters, bool multiLine) {
            return self.getNextWord(*findData, startDelimiters, endDelimiters, multiLine);
        }, RequiredObject<CXFindData>{QStringLiteral("FindData")}, OptionalString{}, OptionalString{}, OptionalBool{}),
        member("findNextDelimiters", [](E &self, const QString &open, const QString &close, int line, int character,
                                        const ScriptValue &) {
            // The fifth argument is accepted and not used.
            return self.findNextDelimiters(open, close, {line, character});
        }, OptionalString{}, OptionalString{}, RequiredInt{}, RequiredInt{}, Value{}),
        member("getHtmlTag", [](E &self, int line, int character) { return self.getHtmlTag({line, character}); },
               RequiredInt{}, RequiredInt{}),
        member("getSyntaxColorStyle", [](E &self, int line, int character, const ScriptValue &range) {
            return self.getSyntaxColorStyle({line, character}, dynamic_cast<CXRange *>(range.object().get()));
        }, RequiredInt{}, RequiredInt{}, Value{}),
        member("getKeywordList", [](E &self, const std::shared_ptr<CXMap> &keywords) {
            return self.getKeywordList(*keywords);
        }, RequiredObject<CXMap>{QStringLiteral("Map")}),
        member("getSelection", &E::getSelection),
        member("select", [](E &self, const SpanRequest &span) {
            const TextPosition from{span.fromLine, span.fromChar};
            // A select with only a start gives an empty selection at that point.
            return self.select(from, {span.toLine.value_or(from.line), span.toChar.value_or(from.character)});
        }, Span{}),
        member("setActive", &E::setActive, OptionalString{}),
        member("scrollTo", &E::scrollTo, RequiredInt{}),
        member("getScrollPosition", [](E &) { return 0; }),
        member("showWindow", [](E &, bool) { return false; }, OptionalBool{}),
        member("hideWindow", [](E &) { return false; }),
        member("reload", &E::reload, OptionalBool{}),
        member("backupTo", &E::backupTo, OptionalString{}),
        member("rename", [](E &self, const ScriptValue &name) {
            // A name can be text or a File object: the text conversion is tried first, then the
            // File's path when the text is empty.
            QString text = ScriptArguments::toText(name).value_or(QString());
            if (text.isEmpty())
                if (const auto file = std::dynamic_pointer_cast<CXFile>(name.object()))
                    text = file->path();
            return self.rename(text);
        }, Value{}),
        member("getFile", &E::getFile),
        member("getRelativePath", &E::getRelativePath, OptionalString{}),
        member("open", &E::open),
        member("close", &E::close, OptionalBool{true}, OptionalBool{false}),
        // Only a closing window may detach an Editor; from a script it changes nothing.
        member("ReleaseEditor", [](E &, const ScriptValue &) { return 0; }, Value{}),
        // Outline and indentation.
        method<CXEditor>(QStringLiteral("getLines"), QStringLiteral("Editor.getLines()"), &CXEditor::getLines)
            .onUiThread(),
        readWrite<CXEditor>(QStringLiteral("tabWidth"), QStringLiteral("Editor.tabWidth"), &CXEditor::tabWidth,
                            &CXEditor::setTabWidth, RequiredInt{})
            .onUiThread(),
        method<CXEditor>(QStringLiteral("getIndentLevel"), QStringLiteral("Editor.getIndentLevel()"),
                         &CXEditor::getIndentLevel, RequiredInt{})
            .onUiThread(),
        method<CXEditor>(QStringLiteral("getSmartIndentLevel"), QStringLiteral("Editor.getSmartIndentLevel()"),
                         &CXEditor::getSmartIndentLevel, RequiredInt{})
            .onUiThread(),
        method<CXEditor>(QStringLiteral("reformatOnLoad"), QStringLiteral("Editor.reformatOnLoad()"),
                         &CXEditor::reformatOnLoad)
            .onUiThread(),
    }, ScriptClass::Options{true});
    return editorClass;
}

// --- outline and indentation

ScriptValue CXEditor::getLines() const
{
    if (!document())
        return {};
    // The Lines object shares this editor's handle, not the Editor itself.
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXLines>(m_handle)));
}

int CXEditor::tabWidth() const
{
    const EditController *editor = document() ? m_handle->editController() : nullptr;
    // -1 means there is no document or no edit controller.
    return editor ? editor->settings().tabWidth : -1;
}

void CXEditor::setTabWidth(int width)
{
    EditController *editor = document() ? m_handle->editController() : nullptr;
    if (!editor)
        return;
    // 0, -3 or 40 become 4, while 8 stays 8. A value equal to the current width changes nothing
    // and sends no notice.
    const int chosen = width <= 0 || width > 36 ? 4 : width;
    if (chosen == editor->settings().tabWidth)
        return;
    editor->settings().tabWidth = chosen;
    editor->history().noteOutsideChange();   // the window lays its lines out again
}

int CXEditor::getIndentLevel(int lineIndex) const
{
    const CSourceDoc *current = document();
    const LineRecord *line = current ? current->lines().lineAt(lineIndex) : nullptr;
    const int width = tabWidth();
    // The level is measured from the line's leading space at the current tab width. A missing line
    // or no controller gives -1.
    return line && width > 0 ? leadingSpace(line->text(), width).level(width) : -1;
}

int CXEditor::getSmartIndentLevel(int lineIndex) const
{
    CSourceDoc *current = document();
    EditController *editor = current ? m_handle->editController() : nullptr;
    if (!editor || !current->lines().lineAt(lineIndex))
        return -1;
    // The level comes from the indentation language of the controller, its settings and the
    // document's lines.
    return smartIndentLevel(indentLanguageOf(*editor), editor->settings(), current->lines(), lineIndex);
}

void CXEditor::reformatOnLoad()
{
    // This only sets the document's flag; nothing is reformatted now.
    if (CSourceDoc *current = document())
        current->setReformatOnLoad(true);
}

} // namespace tovan
