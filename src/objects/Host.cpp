/*
 * The script-visible Host object: identity values, globals, string helpers, waiting, editors,
 * scripts, map and index files, projects and packages, programs, dialogs and the factories for
 * other script objects. Most members first ask liveOwner() and do nothing when the owning script
 * has ended or been interrupted. Work that touches windows, editors, the keyboard or projects is
 * sent to the user-interface thread with onUiThread or showDialog and waits for its result there.
 * Path arguments are given "/" separators first. scriptClass maps every script name to a method or
 * lambda with its parameter specs, using "Host.<name>()" as the call name in error messages.
 */
#include "Host.h"

#include "app/MapFileService.h"
#include "objects/Application.h"
#include "objects/CmdUI.h"
#include "objects/Command.h"
#include "objects/Editor.h"
#include "objects/FileUtilities.h"
#include "objects/Range.h"
#include "objects/File.h"
#include "objects/FindObjects.h"
#include "objects/HostServices.h"
#include "objects/HostUiObjects.h"
#include "objects/IndexFile.h"
#include "objects/JavaUtilities.h"
#include "objects/Lines.h"
#include "objects/HostUiCalls.h"
#include "objects/OpenIndexFiles.h"
#include "objects/Output.h"
#include "objects/Process.h"
#include "objects/Project.h"
#include "objects/Tool.h"
#include "objects/Array.h"
#include "objects/Association.h"
#include "objects/List.h"
#include "objects/Map.h"
#include "objects/ValueMap.h"
#include "platform/OutputSink.h"
#include "platform/UiThreadCall.h"
#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "search/RegexProgram.h"
#include "workspace/Package.h"
#include "workspace/ProjectPaths.h"
#include "workspace/ProjectSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace tovan {

namespace {

// Returned unchanged by the appName and appVersion properties.
const QString productName = QStringLiteral("Tovan");
const QString productVersion = QStringLiteral("280");
// The longest a wait goes without checking whether it should stop, so Stop or exit is noticed
// within this many milliseconds.
constexpr int waitSliceMs = 50;

// Scripts may write paths with "\"; every path in this file is normalised to "/" on a copy.
QString posix(const QString &path)
{
    return QString(path).replace(u'\\', u'/');
}

// Every script error raised here carries the object error code.
ScriptError objectError(const QString &message)
{
    return ScriptError{ScriptError::ObjectErrorCode, message};
}

// For example, position 3 and "Host.searchInString()" give "Invalid parameter 3 in call to
// Host.searchInString()".
ScriptError invalidParameter(int position, const QString &callName)
{
    return objectError(QStringLiteral("Invalid parameter ") + QString::number(position) + QStringLiteral(" in call to ")
                       + callName);
}

// A path argument given as a File object or as text.
QString pathOf(const ScriptValue &value)
{
    // A File object gives its path as stored; any other value is converted to text, which is empty
    // when it cannot be, and then normalised.
    if (auto file = std::dynamic_pointer_cast<CXFile>(value.object()))
        return file->path();
    return posix(ScriptArguments::toText(value).value_or(QString()));
}

// Accepts a name with no extension or with the "layout" extension and returns an empty value,
// since nothing is made; "plan.txt" gives an object error.
ScriptResult<ScriptValue> checkedLayoutName(const QString &name, const char *call)
{
    const QString suffix = QFileInfo(posix(name)).suffix();
    if (!suffix.isEmpty() && suffix != QLatin1StringView("layout"))
        return objectError(QStringLiteral("Parameter 1 \"\n") + name + QStringLiteral("\" in call to ")
                           + QLatin1StringView(call) + QStringLiteral("() is not a .layout file"));
    return ScriptValue();
}

// Wraps a path in a new File object for scripts.
ScriptValue fileObject(const QString &path)
{
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXFile>(path)));
}

// Builds a new script List holding the values in order.
ScriptValue listOf(const QList<ScriptValue> &values)
{
    auto list = std::make_shared<CXList>();
    for (const ScriptValue &value : values)
        list->append(value);
    return ScriptValue(ScriptObjectPtr(list));
}

// The byte offset in UTF-8 of a position counted in string units, and back.
qsizetype utf8Offset(const QString &text, qsizetype units)
{
    // Example: in "é1", 1 unit is 2 UTF-8 bytes, because "é" encodes as two bytes.
    return QStringView(text).left(units).toUtf8().size();
}

qsizetype unitsOf(const QByteArray &utf8, qsizetype bytes)
{
    // The inverse of utf8Offset: the first 2 bytes of "é1" decode to 1 unit.
    return QString::fromUtf8(utf8.left(bytes)).size();
}

} // namespace

// Only a weak reference is kept, so the Host does not keep its script alive; the script must
// already be owned by a shared_ptr for weak_from_this to give a usable reference.
CXHost::CXHost(CXScript &owner, const HostContext &context) : m_owner(owner.weak_from_this()), m_context(context) {}

std::shared_ptr<CXScript> CXHost::liveOwner() const
{
    // Null both when the script is gone and when it has been interrupted, so after Stop or
    // Host.exit the members that check this return empty results.
    std::shared_ptr<CXScript> owner = m_owner.lock();
    return owner && !owner->isInterrupted() ? owner : nullptr;
}

ScriptValue CXHost::editorObject(std::shared_ptr<EditorHandle> handle) const
{
    // A null handle gives an empty value; an Editor object gets the environment's output sink.
    if (!handle)
        return {};
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXEditor>(std::move(handle), &environment().output())));
}

// ---- identity and values

ScriptValue CXHost::getParameter(const QString &name) const
{
    // The name is looked up in the running script's parameter table; an unknown name gives an
    // empty value and, only while tracing, a line in the output.
    const std::shared_ptr<CXScript> owner = liveOwner();
    if (!owner)
        return {};
    const auto found = owner->tables().parameters.constFind(name);
    if (found != owner->tables().parameters.cend())
        return ScriptValue(found.value());
    if (environment().dispatcher().isTracing())
        environment().output().output(QStringLiteral("Trace: Host::getParameter(\"") + name
                                          + QStringLiteral("\") - Invalid parameter\r\n"),
                                      OutputKind::Text);
    return {};
}

ScriptValue CXHost::getData(const QString &name) const
{
    const std::shared_ptr<CXScript> owner = liveOwner();
    // Needs both a running script and host services, since the text is opened in a hidden editor.
    if (!owner || !m_context.services)
        return {};
    const auto found = owner->tables().data.constFind(name);
    if (found == owner->tables().data.cend()) {
        if (environment().dispatcher().isTracing())
            environment().output().output(QStringLiteral("Trace: Host::getData(\"") + name
                                              + QStringLiteral("\") - Invalid data\r\n"),
                                          OutputKind::Text);
        return {};
    }
    // The hidden editor's type comes from the data name: "notes.xml" gives ".xml", and "notes"
    // with no extension gives ".txt".
    const QString suffix = QFileInfo(name).suffix();
    const QString extension = suffix.isEmpty() ? QStringLiteral(".txt") : u'.' + suffix;
    const QByteArray text = found.value().toUtf8();
    HostServices *services = m_context.services;
    // onUiThread is non-const, hence the cast; the lambda captures locals by reference, which is
    // sound because onUiThread hands the lambda's result back to this call.
    return const_cast<CXHost *>(this)->onUiThread(
        [&] { return editorObject(services->hiddenEditor(extension, text)); });
}

bool CXHost::setGlobal(const QString &key, const ScriptValue &value)
{
    // Always reports success to the script.
    m_context.globals->set(key, value);
    return true;
}

ScriptValue CXHost::getGlobal(const QString &name, const ScriptValue &defaultValue) const
{
    // An empty name gives an empty value, not the given default; an unknown name gives the
    // default.
    if (name.isEmpty())
        return {};
    return m_context.globals->get(name).value_or(defaultValue);
}

bool CXHost::removeGlobal(const QString &key)
{
    return m_context.globals->remove(key);
}

bool CXHost::isKeyDown(const QString &keyName) const
{
    HostServices *services = m_context.services;
    if (!services)
        return false;
    // Only "Shift" and "Control" are recognised, in any letter case; any other name answers false
    // without asking the user-interface thread.
    HostServices::Key key;
    if (keyName.compare(u"Shift", Qt::CaseInsensitive) == 0)
        key = HostServices::Key::Shift;
    else if (keyName.compare(u"Control", Qt::CaseInsensitive) == 0)
        key = HostServices::Key::Control;
    else
        return false;
    return const_cast<CXHost *>(this)->onUiThread([&] { return services->isKeyDown(key); });
}

bool CXHost::pathExists(const QString &path)
{
    // Empty paths are false without touching the disk; "\" separators are accepted.
    return !path.isEmpty() && QFileInfo::exists(posix(path));
}

QString CXHost::getRelativePath(const QString &forPath, const QString &fromPath)
{
    // Both paths are cleaned after normalising; for example "/a/b/c.txt" from "/a/d" gives
    // "../b/c.txt".
    const QString target = QDir::cleanPath(posix(forPath));
    const QString base = QDir::cleanPath(posix(fromPath));
    // Both must be absolute for a relative path to mean anything.
    if (!QDir::isAbsolutePath(target) || !QDir::isAbsolutePath(base))
        return {};
    return QDir(base).relativeFilePath(target);
}

QString CXHost::encodeHex(int value, int length)
{
    // Any length other than 1 or 2 means 4. Each character carries one byte of the value, lowest
    // byte first: value 0x1234 with length 2 gives U+0034 followed by U+0012.
    const int bytes = length == 1 ? 1 : length == 2 ? 2 : 4;
    QString text;
    for (int index = 0; index < bytes; ++index)
        text += QChar(char16_t((quint32(value) >> (8 * index)) & 0xFF));
    return text;
}

ScriptResult<ScriptValue> CXHost::searchInString(const QString &string, const QString &expression, int start,
                                                 bool caseSensitive) const
{
    // A negative start is an error even when the script has stopped, since it is checked before
    // liveOwner.
    if (start < 0)
        return invalidParameter(3, QStringLiteral("Host.searchInString()"));
    // An empty expression or string gives an empty value without compiling anything.
    if (!liveOwner() || expression.isEmpty() || string.isEmpty())
        return ScriptValue();
    const RegexCompilation compiled =
        RegexProgram::compile(expression.toUtf8(), caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // The expression is compiled before the start is compared with the length, so an invalid
    // expression is reported even when the start is past the end.
    if (!compiled.program)
        return objectError(QStringLiteral("Invalid regular expression in searchInString()"));
    if (start >= string.size())
        return ScriptValue();
    // The start is counted in string units but the regex works on UTF-8 bytes, so it is converted
    // there and the match start back: searching "ééa" for "a" finds byte 4, which is returned as
    // unit 2.
    const QByteArray bytes = string.toUtf8();
    RegexMatch match;
    if (compiled.program->search(bytes, utf8Offset(string, start), match) != RegexStatus::Found)
        return ScriptValue();
    const QString matched = QString::fromUtf8(match.captured(bytes).toByteArray());
    // The result is an Association of the matched text and its start in units.
    return ScriptValue(ScriptObjectPtr(
        std::make_shared<CXAssociation>(ScriptValue(matched), ScriptValue(int(unitsOf(bytes, match.start()))))));
}

ScriptResult<ScriptValue> CXHost::replaceInString(const QString &string, int startIndex, int length,
                                                  const QString &value)
{
    static const QString callName = QStringLiteral("Host.replaceInString()");
    // Negative start or length is an error; a span past the end gives an empty value instead:
    // "hello" with start 1, length 3 and "X" gives "hXo", while start 4 and length 2 give empty.
    if (startIndex < 0)
        return invalidParameter(2, callName);
    if (length < 0)
        return invalidParameter(3, callName);
    if (qint64(startIndex) + length > string.size())
        return ScriptValue();
    return ScriptValue(QString(string).replace(startIndex, length, value));
}

void CXHost::wait(int milliseconds)
{
    HostServices *services = m_context.services;
    // A negative time counts as 0, so the wait ends at the first check.
    const QDeadlineTimer deadline(qMax(0, milliseconds));
    // Checked on every slice: the deadline, the script having ended or been interrupted, and the
    // application quitting all end the wait.
    auto stopped = [&] {
        return deadline.hasExpired() || !liveOwner() || (services && services->isQuitting());
    };
    UiThreadCall *ui = environment().uiThread();
    // On a worker thread the wait sleeps in slices of at most 50 ms and at least 1 ms: a 120 ms
    // wait sleeps 50, 50 and 20.
    if (ui && !ui->isUiThread()) {
        // A worker has no window to keep alive: it sleeps in short slices so that Stop and exit end the wait, and
        // runs the calls it scheduled that have come due.
        const auto application =
            std::dynamic_pointer_cast<CXApplication>(environment().sharedObject(SharedItem::Application));
        while (!stopped()) {
            // Calls this script scheduled through the shared Application object are run here when
            // due, so they are not held up for the whole wait.
            if (application)
                application->scheduledCalls().runDueHere();
            QThread::msleep(ulong(qMin<qint64>(waitSliceMs, qMax<qint64>(1, deadline.remainingTime()))));
        }
        return;
    }
    // On the user-interface thread, or with no thread helper, a nested event loop keeps windows
    // responsive while the timer polls the stop conditions.
    QEventLoop loop;
    QTimer slice;
    // The timer fires every 50 ms, or sooner for shorter waits, but never with a 0 interval.
    slice.setInterval(qMin(waitSliceMs, qMax(1, milliseconds)));
    QObject::connect(&slice, &QTimer::timeout, &loop, [&] {
        if (stopped())
            loop.quit();
    });
    // Quitting the application ends the loop at once instead of at the next slice.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    // Checked before the loop starts so a zero or negative wait, or a stopped script, returns
    // without entering it.
    if (stopped())
        return;
    slice.start();
    loop.exec();
}

void CXHost::exit(const QString &message)
{
    // Does nothing for a script that is already stopped; otherwise the message, if any, is shown
    // and answered before the script is interrupted.
    const std::shared_ptr<CXScript> owner = liveOwner();
    if (!owner)
        return;
    if (!message.isEmpty())
        environment().ask(message, PromptButtons::Ok);
    owner->interrupt();
}

void CXHost::beep()
{
    // Without host services nothing happens; the lambda's true result is not used.
    if (HostServices *services = m_context.services)
        onUiThread([&] {
            services->beep();
            return true;
        });
}

void CXHost::setWaitCursor(bool busy)
{
    if (HostServices *services = m_context.services)
        onUiThread([&] {
            services->setBusyCursor(busy);
            return true;
        });
}

void CXHost::updatePreferences()
{
    if (HostServices *services = m_context.services)
        onUiThread([&] {
            services->updatePreferences();
            return true;
        });
}

// ---- scripts and map files

namespace {

// The script file a name stands for: ".script" added when it has no extension, and below the Tools folder when it
// is relative and not found as given. None when it does not name an existing ".script" file.
std::optional<QString> resolveScript(const QString &name, const ToolsFolders &tools, QString &tried)
{
    // "fmt" becomes "fmt.script"; a relative path that does not exist as given is then looked up
    // through the Tools folders. tried keeps the last path checked so error messages can name it.
    // The result must be an existing file, not a folder, with the "script" extension in any letter
    // case.
    QString path = posix(name);
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".script");
    if (!QFileInfo::exists(path) && !QDir::isAbsolutePath(path))
        path = tools.locate(path);
    tried = path;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir() || info.suffix().compare(u"script", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return path;
}

} // namespace

std::optional<QString> CXHost::scriptPathFor(const QString &name, const ToolsFolders &tools)
{
    // Same resolution as the other script calls, without the path that was tried.
    QString tried;
    return resolveScript(name, tools, tried);
}

ScriptValue CXHost::newCommand(const QString &path, const QString &description, const QString &toolTip,
                               bool runAsync, const ScriptValue &cookie) const
{
    // An unresolvable path gives an empty value; the resolved path fills both of the command's
    // first two fields.
    const std::optional<QString> script = scriptPathFor(path, environment().tools());
    if (!script)
        return {};
    return ScriptValue(
        ScriptObjectPtr(std::make_shared<CXCommand>(*script, *script, description, toolTip, runAsync, cookie)));
}

ScriptResult<bool> CXHost::run(const QString &script, bool async)
{
    // A stopped script starts nothing and gets false.
    if (!liveOwner())
        return false;
    UiThreadCall *ui = environment().uiThread();
    // Pending events are processed first, but only where that is allowed: on the user-interface
    // thread or when there is no thread helper.
    if (!ui || ui->isUiThread())
        QCoreApplication::processEvents();
    if (script.isEmpty())
        return false;
    QString tried;
    const std::optional<QString> path = resolveScript(script, environment().tools(), tried);
    // The error names the path that was actually tried, after ".script" and the Tools lookup were
    // applied.
    if (!path)
        return objectError(QStringLiteral("Cannot open script \"") + tried + QStringLiteral("\" in call to Host.run()"));
    // The asynchronous result comes from CXScript::runAsynchronously; the synchronous path always
    // reports true once the script was found, whatever the command does.
    if (async)
        return CXScript::runAsynchronously(environment(), *path);
    // Handler scripts run on the user-interface thread, also when a worker asks for one.
    onUiThread([&] { return environment().handlers().doCommand(*path, 0, ScriptValue()); });
    return true;
}

// With warn set, an unresolvable path writes a line to the output instead of raising an error.
ScriptValue CXHost::getScriptObject(const QString &path, bool warn)
{
    if (!liveOwner())
        return {};
    QString tried;
    const std::optional<QString> resolved = resolveScript(path, environment().tools(), tried);
    if (!resolved) {
        if (warn)
            environment().output().output(QStringLiteral("Cannot open script \"") + tried
                                              + QStringLiteral("\" in call to Host.getScriptObject()\r\n"),
                                          OutputKind::Text);
        return {};
    }
    return environment().handlers().scriptObject(*resolved);
}

ScriptResult<ScriptValue> CXHost::getMapFile(const QString &name, bool create, bool empty)
{
    // A stopped script, an empty name or no map-file service gives an empty value; errors from the
    // service are passed on to the script.
    if (!liveOwner() || name.isEmpty() || !m_context.mapFiles)
        return ScriptValue();
    const auto mapFile = m_context.mapFiles->getMapFile(posix(name), create, empty);
    if (mapFile.isError())
        return mapFile.error();
    return mapFile.value() ? ScriptValue(ScriptObjectPtr(mapFile.value())) : ScriptValue();
}

ScriptResult<ScriptValue> CXHost::getMapFileValue(const QString &name, const QString &key,
                                                  const ScriptValue &defaultValue)
{
    if (!liveOwner() || !m_context.mapFiles)
        return ScriptValue();
    return m_context.mapFiles->getMapFileValue(posix(name), key, defaultValue);
}

// Unlike the other map-file calls this does not check whether the script is still running.
ScriptResult<bool> CXHost::deleteMapFile(const QString &name)
{
    if (!m_context.mapFiles)
        return false;
    return m_context.mapFiles->deleteMapFile(posix(name));
}

// ---- editors

ScriptValue CXHost::getActiveEditor()
{
    // Needs both a running script and host services; the active editor is read on the
    // user-interface thread.
    HostServices *services = m_context.services;
    if (!liveOwner() || !services)
        return {};
    return onUiThread([&] { return editorObject(services->activeEditor()); });
}

// The index counts visible editors in the order the services list them; an index out of range
// gives an empty value.
ScriptValue CXHost::getEditor(int windowIndex)
{
    HostServices *services = m_context.services;
    if (!liveOwner() || !services)
        return {};
    return onUiThread([&] {
        const auto editors = services->visibleEditors();
        return editorObject(windowIndex >= 0 && windowIndex < editors.size() ? editors[windowIndex] : nullptr);
    });
}

ScriptValue CXHost::openPath(const QString &path, bool show)
{
    // The Editor object is made where the document lives, since it reads the document's path.
    return onUiThread([&] { return editorObject(openDocument(path, show)); });
}

// Callers check that services exist before reaching here. An empty path opens an untitled
// document.
std::shared_ptr<EditorHandle> CXHost::openDocument(const QString &path, bool show)
{
    HostServices *services = m_context.services;
    if (path.isEmpty())
        return services->newEditor(QString(), show);
    // ".java" opens an untitled document of that type, while "src/.java" or ".a.b" are treated as
    // file paths.
    const QFileInfo info(path);
    // A bare extension makes an untitled document of that type.
    if (info.fileName() == path && path.startsWith(u'.') && !path.mid(1).contains(u'.'))
        return services->newEditor(path, show);
    // A missing file is created, with its folders, before it is opened; if that fails, an untitled
    // document with the path's extension is opened instead.
    if (!info.exists()) {
        QFile created(path);
        if (!QDir().mkpath(info.absolutePath()) || !created.open(QIODevice::WriteOnly))
            return services->newEditor(info.suffix().isEmpty() ? QString() : u'.' + info.suffix(), show);
    }
    return services->openEditor(info.absoluteFilePath(), show);
}

ScriptValue CXHost::newEditor(const QString &rawPath, bool show)
{
    if (!liveOwner() || !m_context.services)
        return {};
    // Unlike openEditor, the path need not exist: openDocument creates it.
    const QString path = posix(rawPath);
    if (environment().dispatcher().isTracing())
        environment().output().output(QStringLiteral("Trace: newEditor(\"") + path + QStringLiteral("\")\r\n"),
                                      OutputKind::Text);
    // Project files open as projects, never as text.
    if (QFileInfo(path).suffix() == QLatin1StringView("pxv"))
        return {};
    return openPath(path, show);
}

ScriptValue CXHost::openEditor(const QString &rawPath, bool show)
{
    if (!liveOwner() || !m_context.services)
        return {};
    const QString path = posix(rawPath);
    const bool tracing = environment().dispatcher().isTracing();
    if (tracing)
        environment().output().output(QStringLiteral("Trace: openEditor(\"") + path + QStringLiteral("\")\r\n"),
                                      OutputKind::Text);
    const QFileInfo info(path);
    // The file must already exist and not be a folder; nothing is created here.
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        if (tracing)
            environment().output().output(QStringLiteral("Trace: Host::openEditor(\"") + path
                                              + QStringLiteral("\") - invalid path\r\n"),
                                          OutputKind::Text);
        return {};
    }
    if (info.suffix() == QLatin1StringView("pxv"))
        return {};
    return openPath(path, show);
}

// With no path the Output object writes to the output panel; with a path it writes to that
// document, which is opened or created and shown.
ScriptValue CXHost::getOutput(const QString &outputPath, bool copy)
{
    if (!liveOwner())
        return {};
    OutputPanelControl *panel = m_context.outputPanel;
    const ToolsFolders &tools = environment().tools();
    const QString path = posix(outputPath);
    if (path.isEmpty())
        return ScriptValue(ScriptObjectPtr(std::make_shared<CXOutput>(environment().output(), panel, nullptr, copy,
                                                                      tools, environment().handlers())));
    std::shared_ptr<EditorHandle> editor;
    // Project files and missing services leave no editor, which the trace reports as an invalid
    // path.
    if (m_context.services && QFileInfo(path).suffix() != QLatin1StringView("pxv"))
        editor = onUiThread([&] { return openDocument(path, true); });
    if (!editor) {
        if (environment().dispatcher().isTracing())
            environment().output().output(QStringLiteral("Trace: Host::openEditor(\"") + path
                                              + QStringLiteral("\") - invalid path\r\n"),
                                          OutputKind::Text);
        return {};
    }
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXOutput>(environment().output(), panel, std::move(editor),
                                                                  copy, tools, environment().handlers())));
}

bool CXHost::saveAll(bool untitledFiles)
{
    // Always reports success, with or without services.
    if (HostServices *services = m_context.services)
        onUiThread([&] {
            services->saveAll(untitledFiles);
            return true;
        });
    return true;
}

void CXHost::openFileIn(const QString &initialDirectory)
{
    if (HostServices *services = m_context.services)
        onUiThread([&] {
            services->showOpenDialog(posix(initialDirectory));
            return true;
        });
}

// ---- files and programs

ScriptValue CXHost::newFile(const ScriptValue &path) const
{
    // Accepts either a File object or a path text.
    return fileObject(pathOf(path));
}

ScriptResult<ScriptValue> CXHost::newPackage(const QString &packageType, const QString &sourcePath,
                                             const QString &destinationPath, const QString &packageName,
                                             const QString &fileTypes)
{
    // A stopped script gets an empty value before the type is checked.
    if (!liveOwner())
        return ScriptValue();
    // The type is checked before anything is created on disk.
    static const QStringList types = {QStringLiteral("Custom"), QStringLiteral("Java"), QStringLiteral("HTML"),
                                      QStringLiteral("HTM"), QStringLiteral("VRML")};
    // Matched without regard to case, against exactly these five names.
    if (!types.contains(packageType, Qt::CaseInsensitive))
        return objectError(QStringLiteral("Package type, \"") + packageType
                           + QStringLiteral("\", is not a valid type in call to Host.newPackage()"));
    const QString source = projectpaths::normalised(sourcePath);
    // The destination defaults to the source, and the name to the source's last segment:
    // "/work/app" gives "app".
    const QString destination = destinationPath.isEmpty() ? source : projectpaths::normalised(destinationPath);
    const QString name = packageName.isEmpty() ? source.mid(source.lastIndexOf(u'/') + 1) : packageName;
    QDir().mkpath(source);
    QDir().mkpath(destination);
    // Both folders are created first; if either still is not a folder, nothing is returned.
    if (!QFileInfo(source).isDir() || !QFileInfo(destination).isDir())
        return ScriptValue();
    return ScriptValue(ScriptObjectPtr(CXPackage::create(packageType, source, destination, name, fileTypes)));
}

// ---- projects

ScriptValue CXHost::getCurrentProject() const
{
    // Each call wraps the session in a new Project object; with no open project the result is
    // empty.
    ProjectSession *projects = m_context.projects;
    if (!projects || !projects->current())
        return ScriptValue();
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXProject>(*projects)));
}

namespace {

// A project name as a file: ".pxv" added when it has no extension, relative names below the working folder.
QString projectFilePath(const QString &name)
{
    // "demo" becomes "<working folder>/demo.pxv".
    QString path = projectpaths::normalised(name);
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pxv");
    return QFileInfo(path).absoluteFilePath();
}

// The package the dialog's answer describes, with its folders made; none when a folder cannot be made.
std::shared_ptr<CXPackage> packageFromChoice(const PackageChoice &choice)
{
    const QString source = projectpaths::normalised(choice.sourcePath);
    QString destination = choice.destinationPath;
    // The "$(Source Path)" placeholder, matched in any case, becomes the normalised source; an
    // empty destination means the source itself.
    destination.replace(QStringLiteral("$(Source Path)"), source, Qt::CaseInsensitive);
    destination = projectpaths::normalised(destination.isEmpty() ? source : destination);
    QDir().mkpath(source);
    QDir().mkpath(destination);
    if (!QFileInfo(source).isDir() || !QFileInfo(destination).isDir())
        return nullptr;
    CXPackage::Fields fields;
    fields.packageType = choice.packageType;
    fields.sourcePath = source;
    fields.destinationPath = destination;
    fields.name = choice.name;
    // The source and destination file types are stored together as one string.
    fields.fileTypes = choice.sourceFileType + choice.destinationFileType;
    fields.autoInclude = choice.autoInclude;
    fields.includeSubdirectories = choice.includeSubdirectories;
    fields.incrementalParse = choice.incrementalParse ? 1 : 0;
    fields.includeInBuild = choice.includeInBuild;
    auto package = std::make_shared<CXPackage>();
    package->setFields(std::move(fields));
    return package;
}

} // namespace

ScriptValue CXHost::openProject(const QString &name)
{
    if (!m_context.projects || name.isEmpty())
        return ScriptValue();
    // The project is opened on the user-interface thread; on success the result is the current
    // project, which should be the one just opened.
    const bool opened = onUiThread([&] { return m_context.projects->openProject(projectFilePath(name)); });
    return opened ? getCurrentProject() : ScriptValue();
}

ScriptValue CXHost::newProject(const QString &name)
{
    if (!m_context.projects || name.isEmpty())
        return ScriptValue();
    // Same as openProject, but a new project file is made.
    const bool made = onUiThread([&] { return m_context.projects->newProject(projectFilePath(name)); });
    return made ? getCurrentProject() : ScriptValue();
}

bool CXHost::saveProject()
{
    // Always reports success to the script, whatever the save returns.
    if (m_context.projects)
        onUiThread([&] { return m_context.projects->save(); });
    return true;
}

ScriptValue CXHost::chooseNewPackage(const QString &title, const ScriptValue &fileInfo, const QString &reason)
{
    Q_UNUSED(reason)
    PackageRequest request;
    // The reason argument is accepted and not used. The dialog starts at the working folder when
    // no path is given, at a file's folder, or at the given folder.
    request.title = title.isEmpty() ? QStringLiteral("Create Package") : title;
    const QString start = pathOf(fileInfo);
    request.preset.sourcePath = start.isEmpty()            ? QDir::currentPath()
                                : QFileInfo(start).isFile() ? projectpaths::directoryOf(start)
                                                            : projectpaths::normalised(start);
    // The placeholder lets packageFromChoice put the chosen source folder into the destination.
    request.preset.destinationPath = QStringLiteral("$(Source Path)");
    const std::optional<PackageChoice> choice = showDialog<PackageChoice>(
        [&](HostDialogs &dialogs) { return dialogs.choosePackage(request); });
    if (!choice)
        return ScriptValue();
    const std::shared_ptr<CXPackage> package = packageFromChoice(*choice);
    return package ? ScriptValue(ScriptObjectPtr(package)) : ScriptValue();
}

bool CXHost::editPackage(const std::shared_ptr<CXPackage> &package)
{
    PackageRequest request;
    request.title = QStringLiteral("Edit Package");
    request.editing = true;
    // The dialog is filled from the package's current fields.
    const CXPackage::Fields &f = package->fields();
    request.preset = {f.packageType,     f.sourcePath,          f.destinationPath, package->sourceFileType(),
                      package->destinationType(), f.name,       f.autoInclude,     f.includeSubdirectories,
                      f.incrementalParse != 0,    f.includeInBuild};
    const std::optional<PackageChoice> choice = showDialog<PackageChoice>(
        [&](HostDialogs &dialogs) { return dialogs.choosePackage(request); });
    if (!choice)
        return false;
    const std::shared_ptr<CXPackage> edited = packageFromChoice(*choice);
    if (!edited)
        return false;
    // The owner is asked only after the dialog, so a refusal discards the choice and leaves the
    // package unchanged.
    if (PackageOwner *owner = package->owner(); owner && !owner->allowChange())
        return false;
    // The dialog's fields replace the old ones, except the two lists and the properties, which are
    // carried over from before.
    CXPackage::Fields fields = edited->fields();
    fields.firstList = f.firstList;
    fields.secondList = f.secondList;
    fields.properties = f.properties;
    package->setFields(std::move(fields));
    package->forceUpdate();
    return true;
}

bool CXHost::execute(const QString &command, const QString &parameters)
{
    // Started directly with an argument vector: no shell ever reads the file name or the parameters.
    return !command.isEmpty() && QProcess::startDetached(posix(command), QProcess::splitCommand(parameters));
}

bool CXHost::shellExecute(const QString &command, const QString &parameter, const QString &application)
{
    // Only an empty verb, "open" or "explore" are handled, in any case; any other verb returns
    // false.
    const bool open = command.isEmpty() || command.compare(u"open", Qt::CaseInsensitive) == 0
        || command.compare(u"explore", Qt::CaseInsensitive) == 0;
    if (!open)
        return false;
    // With an application, the parameter is passed to it as arguments through execute instead of
    // the desktop.
    if (!application.isEmpty())
        return execute(application, parameter);
    HostServices *services = m_context.services;
    const QString path = posix(parameter);
    if (!services || path.isEmpty())
        return false;
    return onUiThread([&] { return services->openWithDesktop(path); });
}

// ---- message boxes and dialogs

void CXHost::alert(const QString &message)
{
    if (liveOwner())
        environment().ask(message, PromptButtons::Ok);
}

bool CXHost::confirm(const QString &message)
{
    // A stopped script gets false without any question being shown.
    return liveOwner() && environment().ask(message, PromptButtons::YesNo) == PromptAnswer::Yes;
}

ScriptValue CXHost::prompt(const QString &message, const QString &initialValue)
{
    if (!liveOwner())
        return {};
    // A cancelled dialog gives an empty value.
    const auto answer =
        showDialog<QString>([&](HostDialogs &dialogs) { return dialogs.prompt(message, initialValue); });
    return answer ? ScriptValue(*answer) : ScriptValue();
}

ScriptValue CXHost::chooseNewFileName(const QString &message, const QString &filterName, const QString &filter)
{
    Q_UNUSED(message)
    if (!liveOwner())
        return {};
    // The message is not used; the dialog saves under the title "New" with one filter.
    const ScriptFileRequest request{ScriptFileRequest::Mode::Save, QStringLiteral("New"), {filterName, filter}, {}};
    const auto answer = showDialog<QStringList>([&](HostDialogs &dialogs) { return dialogs.chooseFiles(request); });
    // Only the first chosen path is used, as a File object.
    return answer && !answer->isEmpty() ? fileObject(answer->first()) : ScriptValue();
}

ScriptValue CXHost::chooseDirectory(const QString &message, const ScriptValue &fileInfo)
{
    if (!liveOwner())
        return {};
    const ScriptFileRequest request{ScriptFileRequest::Mode::Directory, message, {}, pathOf(fileInfo)};
    const auto answer = showDialog<QStringList>([&](HostDialogs &dialogs) { return dialogs.chooseFiles(request); });
    return answer && !answer->isEmpty() ? ScriptValue(answer->first()) : ScriptValue();
}

ScriptValue CXHost::chooseFile(const QString &message, const QString &filterName, const QString &filter,
                               const ScriptValue &fileInfo, bool multiple)
{
    if (!liveOwner())
        return {};
    // An empty text that is not an object means no starting folder; anything else goes through
    // pathOf.
    const QString start = ScriptArguments::toText(fileInfo).value_or(QString()).isEmpty() && !fileInfo.isObject()
        ? QString()
        : pathOf(fileInfo);
    const ScriptFileRequest request{multiple ? ScriptFileRequest::Mode::OpenMany : ScriptFileRequest::Mode::Open,
                                    message, {filterName, filter}, start};
    const auto answer = showDialog<QStringList>([&](HostDialogs &dialogs) { return dialogs.chooseFiles(request); });
    if (!answer || answer->isEmpty())
        return {};
    if (!multiple)
        return fileObject(answer->first());
    // With multiple set, the result is a List of File objects in the dialog's order.
    QList<ScriptValue> files;
    for (const QString &path : *answer)
        files << fileObject(path);
    return listOf(files);
}

ScriptValue CXHost::confirmFile(const QString &message, const QString &browseMessage, const ScriptValue &file,
                                const QString &fileFilter, const QString &title)
{
    if (!liveOwner())
        return {};
    // The one filter fills both filter fields of the request.
    const PathEditRequest request{title, message, pathOf(file), browseMessage, {fileFilter, fileFilter}, false};
    const auto answer = showDialog<QString>([&](HostDialogs &dialogs) { return dialogs.editPath(request); });
    return answer ? fileObject(*answer) : ScriptValue();
}

ScriptValue CXHost::editPath(const QString &title, const QString &message, const QString &path,
                             const QString &filePrompt, const QString &fileFilter, bool directoriesOnly)
{
    if (!liveOwner())
        return {};
    const PathEditRequest request{title, message, posix(path), filePrompt, {fileFilter, fileFilter}, directoriesOnly};
    const auto answer = showDialog<QString>([&](HostDialogs &dialogs) { return dialogs.editPath(request); });
    return answer ? ScriptValue(*answer) : ScriptValue();
}

ScriptResult<ScriptValue> CXHost::chooseFindParameters(const FindChoice &preset, bool replace)
{
    if (!liveOwner())
        return ScriptValue();
    const auto answer = showDialog<FindChoice>([&](HostDialogs &dialogs) { return dialogs.chooseFind(preset, replace); });
    if (!answer)
        return ScriptValue();
    // A replace dialog always searches down. The request has no whole-word field, so the dialog's
    // whole-word answer does not reach the search.
    const FindDataRequest request{answer->findWhat, replace || answer->down, answer->caseSensitive,
                                  answer->regularExpression, answer->replaceWith};
    // The search starts at the document's start and makes its ranges with CXRange::make.
    CXFindData::Creation created = CXFindData::create(request, TextPosition{}, &CXRange::make);
    if (!created.findData)
        return objectError(QStringLiteral("Invalid regular expression in ")
                           + (replace ? QStringLiteral("chooseReplaceParameters()") : QStringLiteral("chooseFindParameters()")));
    return ScriptValue(ScriptObjectPtr(created.findData));
}

ScriptValue CXHost::findFirstFile(const QString &directory, const QString &fileName, bool returnDirectories)
{
    if (!liveOwner())
        return {};
    // A trailing separator is dropped except for the root: "/tmp/" becomes "/tmp", and "/" stays
    // "/".
    QString folder = posix(directory);
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    // An empty or unreadable folder gives null, reported as "Not found" and returned as an empty
    // value.
    std::shared_ptr<CXFindFile> found = CXFindFile::findFirst(folder, fileName, returnDirectories);
    if (environment().dispatcher().isTracing())
        environment().output().output(QStringLiteral("Trace: findFirstFile(\"") + directory + QStringLiteral("\", \"")
                                          + fileName + QStringLiteral("\") - ")
                                          + (found ? QStringLiteral("Found: ") + found->name() : QStringLiteral("Not found"))
                                          + QStringLiteral("\r\n"),
                                      OutputKind::Text);
    return found ? ScriptValue(ScriptObjectPtr(found)) : ScriptValue();
}

ScriptValue CXHost::findNextFile(const std::shared_ptr<CXFindFile> &handle)
{
    if (!liveOwner())
        return {};
    // False leaves the handle on its last entry, so the traced name is the old one only when
    // found.
    const bool found = handle->findNext();
    if (environment().dispatcher().isTracing())
        environment().output().output(QStringLiteral("Trace: findNextFile(...) - ")
                                          + (found ? QStringLiteral("Found: ") + handle->name() : QStringLiteral("Not found"))
                                          + QStringLiteral("\r\n"),
                                      OutputKind::Text);
    return ScriptValue(found);
}

ScriptValue CXHost::showHTMLDialog(const QString &htmlSource, const QString &initialValues, const QString &features)
{
    if (!liveOwner())
        return {};
    // A relative page lives in the Tools folder, beside the scripts that show it.
    QString source = posix(htmlSource);
    // Schemes of fewer than two letters, such as a drive letter, count as paths; a relative page
    // is looked up through the Tools folders.
    if (QUrl(source).scheme().size() < 2 && !QDir::isAbsolutePath(source))
        source = environment().tools().locate(source);
    const auto answer = showDialog<QString>(
        [&](HostDialogs &dialogs) { return dialogs.showHtml(source, initialValues, features); });
    return answer ? ScriptValue(*answer) : ScriptValue();
}

} // namespace tovan

namespace tovan {

ScriptResult<ScriptValue> CXHost::getIndexFile(const QString &name, bool create)
{
    // Same pattern as the map files: empty when stopped or without an index-file service, errors
    // passed on.
    if (!liveOwner() || !m_context.indexFiles)
        return ScriptValue();
    const auto file = m_context.indexFiles->get(name, create);
    if (file.isError())
        return file.error();
    return file.value() ? ScriptValue(ScriptObjectPtr(file.value())) : ScriptValue();
}

void CXHost::registerClasses(ScriptEnvironment &environment)
{
    // Registers the Host table and the tables of the objects its members return.
    environment.classes().add<CXHost>(scriptClass());
    environment.classes().add<CXEditor>(CXEditor::scriptClass());
    environment.classes().add<CXLines>(CXLines::scriptClass());
    environment.classes().add<CXRange>(CXRange::scriptClass());
    environment.classes().add<CXFile>(CXFile::scriptClass());
    environment.classes().add<CXFileUtilities>(CXFileUtilities::scriptClass());
    environment.classes().add<CXTool>(CXTool::scriptClass());
    environment.classes().add<CXProcess>(CXProcess::scriptClass());
    environment.classes().add<CXOutput>(CXOutput::scriptClass());
    environment.classes().add<CXCommand>(CXCommand::scriptClass());
    environment.classes().add<CXCmdUI>(CXCmdUI::scriptClass());
}

const ScriptClass &CXHost::scriptClass()
{
    using namespace param;
    using H = CXHost;
    // For example "getData" gives "Host.getData()", the name used in error messages.
    auto call = [](const char *name) { return QStringLiteral("Host.") + QLatin1StringView(name) + QStringLiteral("()"); };
    // Declares a member whose call name is "Host.<name>()".
    auto member = [&](const char *name, auto fn, auto... params) {
        // Passes the call name and parameter specs through to method<H>.
        return method<H>(QLatin1StringView(name), call(name), fn, params...);
    };
    // One spec reused by every member that needs a List argument.
    const RequiredObject<CXList> list{QStringLiteral("List")};
    // Shared by chooseFile and chooseFiles, which differ only in the multiple flag.
    auto chooseFiles = [](H &host, const QString &message, const QString &filterName, const QString &filter,
                          const ScriptValue &fileInfo, bool multiple) {
        return host.chooseFile(message, filterName, filter, fileInfo, multiple);
    };

    // Built once and shared. Members not marked onUiThread run on the calling thread and do their
    // own dispatching where needed; some members only return fixed values, such as getOSVersion's
    // empty text.
    static const ScriptClass hostClass({
        // Identity, values and small services.
        readOnly<H>(QStringLiteral("appName"), [](H &) { return productName; }),
        readOnly<H>(QStringLiteral("appVersion"), [](H &) { return productVersion; }),
        member("getOSVersion", [](H &) { return QString(); }),
        member("getParameter", &H::getParameter, RequiredString{}),
        member("getData", &H::getData, RequiredString{}),
        member("setGlobal", &H::setGlobal, RequiredString{}, Value{}),
        member("getGlobal", &H::getGlobal, OptionalString{}, Value{}),
        member("removeGlobal", &H::removeGlobal, RequiredString{}),
        member("getGlobalMap", &H::getGlobalMap),
        member("isKeyDown", &H::isKeyDown, OptionalString{}),
        member("pathExists", [](H &, const QString &path) { return H::pathExists(path); }, OptionalString{}),
        member("getRelativePath", [](H &, const QString &forPath, const QString &fromPath) {
            // Static helpers are wrapped in lambdas because every table entry takes the Host as
            // its first argument.
            return H::getRelativePath(forPath, fromPath);
        }, OptionalString{}, OptionalString{}),
        member("encodeHex", [](H &, int value, int length) { return H::encodeHex(value, length); }, RequiredInt{},
               OptionalInt{4}),
        member("searchInString", &H::searchInString, OptionalString{}, OptionalString{}, OptionalInt{0},
               OptionalBool{true}),
        member("replaceInString", [](H &, const QString &string, int start, int length, const QString &value) {
            // The value defaults to empty text, so leaving it out deletes the span.
            return H::replaceInString(string, start, length, value);
        }, OptionalString{}, RequiredInt{}, RequiredInt{}, OptionalString{}),
        member("wait", &H::wait, RequiredInt{}),
        member("beep", &H::beep),
        member("playSound", [](H &host, const QString &, bool, bool) { host.beep(); }, OptionalString{},
               OptionalBool{false}, OptionalBool{false}),
        member("showWaitCursor", [](H &host) { host.setWaitCursor(true); }),
        member("hideWaitCursor", [](H &host) { host.setWaitCursor(false); }),
        member("exit", &H::exit, OptionalString{}),
        member("updatePreferences", &H::updatePreferences),
        member("winHelp", [](H &, const QString &, const QString &, const ScriptValue &) { return false; },
               OptionalString{}, OptionalString{}, Value{}),
        member("repeatCommand", [](H &) {}),
        member("getReport", [](H &, const ScriptValue &) { return ScriptValue(); }, Value{}),

        // Message boxes and dialogs.
        member("alert", &H::alert, OptionalString{}),
        member("confirm", &H::confirm, OptionalString{}),
        member("prompt", &H::prompt, OptionalString{}, OptionalString{QStringLiteral("<undefined>")}),
        member("chooseNewFileName", &H::chooseNewFileName, OptionalString{}, RequiredString{}, RequiredString{}),
        member("chooseDirectory", [](H &host, const QString &message, const ScriptValue &fileInfo, const QString &) {
            // The third argument is accepted and ignored.
            return host.chooseDirectory(message, fileInfo);
        }, OptionalString{}, Value{}, OptionalString{QStringLiteral("choose directory")}),
        // The sub-package dialog belongs to the shared Java object.
        member("chooseNewSubpackage", [](H &host) {
            // Empty when the environment has no Java object.
            const auto java = std::dynamic_pointer_cast<CXJavaUtilities>(
                host.environment().sharedObject(SharedItem::Java));
            return java ? java->createJavaPackage() : ScriptValue();
        }),
        member("chooseFile", [=](H &host, const QString &message, const QString &filterName, const QString &filter,
                                 const ScriptValue &fileInfo, const QString &) {
            // The fifth argument is accepted and ignored, as in chooseFiles.
            return chooseFiles(host, message, filterName, filter, fileInfo, false);
        }, OptionalString{}, OptionalString{}, OptionalString{}, Value{}, OptionalString{}),
        member("chooseFiles", [=](H &host, const QString &message, const QString &filterName, const QString &filter,
                                  const ScriptValue &fileInfo, const QString &) {
            return chooseFiles(host, message, filterName, filter, fileInfo, true);
        }, OptionalString{}, OptionalString{}, OptionalString{}, Value{}, OptionalString{}),
        member("confirmFile", &H::confirmFile, OptionalString{}, OptionalString{}, Value{}, OptionalString{},
               OptionalString{}),
        member("chooseApplication", &H::chooseApplication, OptionalString{}, OptionalString{}, Value{},
               OptionalString{}, OptionalString{}, OptionalString{}, OptionalString{}, OptionalString{}, Value{},
               Value{}, Value{}),
        member("editDirectoryPath", [](H &host, const QString &title, const QString &message, const QString &path) {
            // Folders only, with no file prompt or filter.
            return host.editPath(title, message, path, QString(), QString(), true);
        }, OptionalString{}, OptionalString{}, OptionalString{}),
        member("editDirectoryFilePath", [](H &host, const QString &title, const QString &message, const QString &path,
                                           const QString &filePrompt, const QString &fileFilter) {
            return host.editPath(title, message, path, filePrompt, fileFilter, false);
        }, OptionalString{}, OptionalString{}, OptionalString{}, OptionalString{}, OptionalString{}),
        member("editProperties", &H::editProperties, OptionalString{}, OptionalString{}, OptionalString{},
               OptionalString{}, list, list, list),
        method<H>(QStringLiteral("editList"), QStringLiteral("editList()"), &H::editList, OptionalString{},
                  OptionalString{}, list, Value{}, Value{}, Value{}, OptionalBool{true}),
        method<H>(QStringLiteral("reorderList"), QStringLiteral("reorderList()"), &H::reorderList, OptionalString{},
                  OptionalString{}, list, Value{}),
        member("chooseOptions", &H::chooseOptions, OptionalString{}, OptionalString{}, list, Value{}, Value{},
               OptionalBool{true}, OptionalString{}, Value{}),
        member("chooseFromList", &H::chooseFromList, OptionalString{}, list, Value{}, OptionalBool{true},
               OptionalBool{true}),
        member("chooseItem", &H::chooseItem, OptionalString{}, OptionalString{}, list, OptionalInt{-1}, Value{},
               OptionalBool{true}),
        member("chooseFindParameters", [](H &host, const QString &title, const QString &findWhat, bool caseSensitive,
                                          bool wholeWord, bool regularExpression, bool down) {
            // The options are passed in the dialog preset's field order, with no replacement text.
            return host.chooseFindParameters({title, findWhat, {}, caseSensitive, wholeWord, regularExpression, down},
                                             false);
        }, OptionalString{}, OptionalString{}, OptionalBool{true}, OptionalBool{false}, OptionalBool{false},
               OptionalBool{true}),
        member("chooseReplaceParameters", [](H &host, const QString &title, const QString &findWhat,
                                             const QString &replaceWith, bool caseSensitive, bool wholeWord,
                                             bool regularExpression) {
            // The preset always says down, and the dialog call is in replace mode.
            return host.chooseFindParameters(
                {title, findWhat, replaceWith, caseSensitive, wholeWord, regularExpression, true}, true);
        }, OptionalString{}, OptionalString{}, OptionalString{}, OptionalBool{true}, OptionalBool{false},
               OptionalBool{false}),
        member("showHTMLDialog", &H::showHTMLDialog, RequiredString{}, OptionalString{}, OptionalString{}),
        member("modifyMenus", &H::modifyMenus, list, OptionalString{QStringLiteral("Favorites")}),

        // Editors, scripts and the shared files.
        member("getActiveEditor", &H::getActiveEditor),
        member("getEditor", &H::getEditor, RequiredInt{}),
        member("newEditor", &H::newEditor, OptionalString{{}, true}, OptionalBool{false}),
        member("openEditor", [](H &host, const QString &path, bool show, const ScriptValue &) {
            // The third argument is accepted and ignored.
            return host.openEditor(path, show);
        }, OptionalString{{}, true}, OptionalBool{false}, Value{}),
        member("saveAll", &H::saveAll, OptionalBool{true}),
        member("newRange", [](H &, int fromLine, int fromChar, std::optional<int> toLine, std::optional<int> toChar) {
            // A missing end uses the start, so newRange(2, 5) gives the empty range (2,5)-(2,5).
            return CXRange::make({{fromLine, fromChar}, {toLine.value_or(fromLine), toChar.value_or(fromChar)}});
        }, RequiredInt{}, RequiredInt{}, MaybeInt{}, MaybeInt{}),
        member("openFileIn", &H::openFileIn, OptionalString{}),
        member("getScriptObject", &H::getScriptObject, OptionalString{}, OptionalBool{true}),
        member("run", &H::run, OptionalString{}, OptionalBool{false}),
        member("getMapFile", &H::getMapFile, OptionalString{}, OptionalBool{true}, OptionalBool{false}),
        member("getMapFileValue", &H::getMapFileValue, RequiredString{}, RequiredString{}, Value{}),
        member("deleteMapFile", &H::deleteMapFile, RequiredString{}),
        member("getIndexFile", &H::getIndexFile, OptionalString{}, OptionalBool{true}),

        // Layout documents are not part of this IDE: the names are checked, nothing is made.
        member("newLayout", [](H &, const QString &name) { return checkedLayoutName(name, "newLayout"); },
               OptionalString{}),
        member("getLayout", [](H &, const QString &name) { return checkedLayoutName(name, "getLayout"); },
               OptionalString{}),
        member("getActiveLayout", [](H &) { return ScriptValue(); }),
        member("newLayoutRect", [](H &) { return ScriptValue(); }),

        // Factories.
        member("newMap", [](H &) { return ScriptValue(ScriptObjectPtr(std::make_shared<CXMap>())); }),
        member("newList", [](H &) { return ScriptValue(ScriptObjectPtr(std::make_shared<CXList>())); }),
        member("newArray", [](H &, int) { return ScriptValue(ScriptObjectPtr(std::make_shared<CXArray>())); },
               OptionalInt{-1}),
        member("newAssociation", [](H &, const ScriptValue &key, const ScriptValue &value) {
            // Key and value are stored as given.
            return ScriptValue(ScriptObjectPtr(std::make_shared<CXAssociation>(key, value)));
        }, Value{}, Value{}),
        member("newFile", &H::newFile, Value{}),
        member("newTool", [](H &host, const QString &type) {
            // The external debugger's object belongs to the debugger front end.
            if (type.compare(u"MSJDebug", Qt::CaseInsensitive) == 0)
                return ScriptValue();
            // Any other type name gives a Tool bound to this environment.
            return ScriptValue(ScriptObjectPtr(std::make_shared<CXTool>(host.environment())));
        }, OptionalString{}),
        member("newProcess", [](H &host) {
            return ScriptValue(ScriptObjectPtr(std::make_shared<CXProcess>(host.environment())));
        }),
        member("getOutput", &H::getOutput, OptionalString{}, OptionalBool{true}),
        // A fifth argument, when given, is the value the command's DoCommand receives as its command data.
        member("newCommand", &H::newCommand, OptionalString{}, OptionalString{}, OptionalString{}, OptionalBool{false},
               Value{}),
        // Menus, toolbars and progress windows live on the user-interface thread, where the shell makes them.
        member("getMenu", [](H &host, const QString &name, const QString &type) {
            // Without the user-interface object, every menu and toolbar call gives an empty value.
            return host.m_context.ui ? host.m_context.ui->getMenu(name, type) : ScriptValue();
        }, OptionalString{}, OptionalString{}).onUiThread(),
        member("newMenu", [](H &host, const QString &name, const QString &fileType, const QString &insertAfter,
                             const ScriptValue &parent) {
            return host.m_context.ui ? host.m_context.ui->newMenu(name, fileType, insertAfter, parent) : ScriptValue();
        }, OptionalString{}, OptionalString{QStringLiteral(".main")}, OptionalString{}, Value{}).onUiThread(),
        member("newDynamicMenu", [](H &host, const QString &name, const QString &insertAfter,
                                    const ScriptValue &parent, const QString &handler, bool erase,
                                    bool once) -> ScriptResult<ScriptValue> {
            if (!host.m_context.ui)
                return ScriptValue();
            // Errors from making the dynamic menu are passed on to the script.
            return host.m_context.ui->newDynamicMenu({name, insertAfter, parent, handler, erase, once});
        }, OptionalString{}, OptionalString{}, Value{}, OptionalString{}, OptionalBool{false},
               OptionalBool{false}).onUiThread(),
        member("getToolBar", [](H &host, const QString &name) {
            return host.m_context.ui ? host.m_context.ui->getToolBar(name) : ScriptValue();
        }, OptionalString{}).onUiThread(),
        member("newToolBar", [](H &host, const QString &name, const QString &type) {
            return host.m_context.ui ? host.m_context.ui->newToolBar(name, type) : ScriptValue();
        }, OptionalString{}, OptionalString{}).onUiThread(),
        member("newToolBarButton", [](H &host, const QString &type) {
            return host.m_context.ui ? host.m_context.ui->newToolBarButton(type) : ScriptValue();
        }, OptionalString{}).onUiThread(),
        member("newProgressBar", [](H &host, const QString &title, const QString &message, int minValue,
                                    int maxValue, int stepSize) {
            if (!host.m_context.ui)
                return ScriptValue();
            // The live owner is passed along so the progress window knows the running script; it
            // is null when the script has stopped.
            return host.m_context.ui->newProgressBar({title, message, minValue, maxValue, stepSize},
                                                     host.liveOwner());
        }, OptionalString{}, OptionalString{}, OptionalInt{0}, OptionalInt{100}, OptionalInt{10}).onUiThread(),
        member("newPackage", &H::newPackage, RequiredString{}, RequiredString{}, OptionalString{}, OptionalString{},
               OptionalString{}),
        member("getCurrentProject", &H::getCurrentProject).onUiThread(),
        member("openProject", &H::openProject, OptionalString{}),
        member("newProject", &H::newProject, OptionalString{}),
        member("saveProject", &H::saveProject),
        member("chooseNewPackage", &H::chooseNewPackage, OptionalString{}, Value{},
               OptionalString{QStringLiteral("new package")}),
        member("editPackage", &H::editPackage, RequiredObject<CXPackage>{QStringLiteral("Package")}),
        member("createObject", [](H &, const ScriptValue &) { return ScriptValue(); }, Value{}),

        // Files and programs.
        member("getDirectoryFiles", &H::getDirectoryFiles, OptionalString{}, OptionalString{}, OptionalBool{false}),
        member("getDirectories", &H::getDirectories, OptionalString{}),
        member("findFirstFile", &H::findFirstFile, OptionalString{}, OptionalString{}, OptionalBool{false}),
        member("findNextFile", &H::findNextFile, RequiredObject<CXFindFile>{QStringLiteral("FindFile")}),
        member("execute", [](H &, const QString &command, const QString &parameters) {
            // Same as Host.execute, wrapped for the table.
            return H::execute(command, parameters);
        }, OptionalString{}, OptionalString{}),
        member("shellExecute", &H::shellExecute, OptionalString{}, OptionalString{}, OptionalString{}),
        member("sendDDEMessage", [](H &, const QString &, const QString &, const QString &) { return false; },
               OptionalString{}, OptionalString{}, OptionalString{}),
    });
    // The same table for every Host object, built on the first call.
    return hostClass;
}

} // namespace tovan
