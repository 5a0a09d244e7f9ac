/*
 * Backs the script's JavaUtilities object. It answers name queries about .class and .java files on
 * disk, searches folders for a class's source and opens it in an editor, and parses an editor's
 * document into a Token tree. It also runs dialogs that create a Java file or a package folder.
 * Work that touches editors, documents or dialogs goes through runOnUiThread with the context's
 * environment. The optional parts of the context (projects, services, dialogs and the new-file
 * directory) are each checked before use. The four methods that would need a Java virtual machine
 * always return an object error.
 */
#include "objects/JavaUtilities.h"

#include "editor/LineStore.h"
#include "editor/SourceDoc.h"
#include "java/ClassFileView.h"
#include "java/JavaClassPath.h"
#include "java/JavaLineSource.h"
#include "java/JavaPackageItems.h"
#include "java/JavaParser.h"
#include "objects/Editor.h"
#include "objects/File.h"
#include "objects/HostDialogs.h"
#include "objects/HostServices.h"
#include "objects/HostUiCalls.h"
#include "objects/JavaTokenTree.h"
#include "objects/List.h"
#include "objects/ScriptFunction.h"
#include "objects/Token.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovan {

namespace {

// The message of the object error returned by the four methods that need a virtual machine.
const QString kNoJre = QStringLiteral("JRE 1.2 not found. You need to install JRE 1.2 before using Java");

// A file argument: a File object's path or a text, "\" read as "/".
struct FilePath
{
    using Type = QString;
    std::optional<QString> convert(ScriptArguments &args, int position) const
    {
        // A File object's path is returned unchanged. Only text arguments have backslashes turned
        // into slashes, and a missing text passes through as no value.
        if (auto file = std::dynamic_pointer_cast<CXFile>(args.at(position).object()))
            return file->path();
        auto text = args.requiredString(position);
        if (text)
            text->replace(u'\\', u'/');
        return text;
    }
};

QString posix(QString path)
{
    return path.replace(u'\\', u'/');
}

QString baseName(const QString &path)
{
    // Example: "src/a/Foo.java" gives "Foo". A name without a dot stays whole, and a path without
    // a slash is taken whole as the name.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

enum class JavaFileKind { None, ClassFile, Source };

// Algorithm of the name queries: an existing path, its suffix compared exactly.
JavaFileKind kindOf(const QString &path)
{
    // The suffix check is case-sensitive here, so "Foo.CLASS" counts as None, while getClassPath
    // compares without case.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return JavaFileKind::None;
    if (path.endsWith(QLatin1StringView(".class")))
        return JavaFileKind::ClassFile;
    if (path.endsWith(QLatin1StringView(".java")))
        return JavaFileKind::Source;
    return JavaFileKind::None;
}

ScriptValue fileObject(const QString &path)
{
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXFile>(path)));
}

// The elements of a List argument as texts; anything else gives none.
QStringList customPaths(const ScriptValue &value)
{
    QStringList paths;
    // A value that is not a List gives no paths. Each element becomes its text with backslashes
    // made slashes, or an empty text when it has none.
    if (auto list = std::dynamic_pointer_cast<CXList>(value.object()))
        for (const ScriptValue &element : list->values())
            paths << posix(ScriptArguments::toText(element).value_or(QString()));
    return paths;
}

ScriptError objectError(const QString &message)
{
    return ScriptError{ScriptError::ObjectErrorCode, message};
}

bool isBlank(const LineStore &lines)
{
    // Blank means every byte of every line is a space or a tab. A document with no text at all
    // counts as blank.
    for (auto cursor = lines.cursorAt(0); !cursor.atEnd(); cursor.next())
        for (const char c : cursor.line()->text())
            if (c != ' ' && c != '\t')
                return false;
    return true;
}

// Without a project: the class-path root of the active Java file, when there is one.
std::vector<JavaPackageItem> activeSourceRoot(HostServices &services)
{
    // The root is given for both fields of the single item.
    const auto editor = services.activeEditor();
    CSourceDoc *document = editor ? editor->document() : nullptr;
    if (!document || !document->path().endsWith(QLatin1StringView(".java")))
        return {};
    const QFileInfo info(document->path());
    const QString root = classPathRootOfSource(info.absolutePath(), javaPackageOfFile(info.filePath()));
    return {{root, root}};
}

} // namespace

CXJavaUtilities::CXJavaUtilities(JavaUtilitiesContext context) : m_context(std::move(context)) {}

void CXJavaUtilities::registerClasses(ScriptEnvironment &environment)
{
    environment.classes().add<CXJavaUtilities>(scriptClass());
    environment.classes().add<CXToken>(CXToken::scriptClass());
}

const ScriptClass &CXJavaUtilities::scriptClass()
{
    using namespace param;
    using J = CXJavaUtilities;
    // Ignores its arguments and always fails with the no-JRE message.
    const auto noJre = [](J &) -> ScriptResult<ScriptValue> { return objectError(kNoJre); };
    // Built once, on the first call. The descriptors after each method pointer convert the script
    // arguments in order. Example: openClassSource takes a required string, an optional string,
    // any value, and a bool that defaults to true.
    static const ScriptClass javaClass({
        method<J>(QStringLiteral("getClassName"), QStringLiteral("Java.getClassName()"), &J::getClassName,
                  FilePath{}),
        method<J>(QStringLiteral("getPackageName"), QStringLiteral("JavaUtilities.getpackageName()"),
                  &J::getPackageName, FilePath{}),
        method<J>(QStringLiteral("getClassPath"), QStringLiteral("Java.getClassPath()"), &J::getClassPath,
                  FilePath{}),
        method<J>(QStringLiteral("getClassSourcePath"), QStringLiteral("Java.getClassSourcePath()"),
                  &J::getClassSourcePath, RequiredString{}, OptionalString{}, Value{}),
        method<J>(QStringLiteral("openClassSource"), QStringLiteral("Java.openClassSource()"), &J::openClassSource,
                  RequiredString{}, OptionalString{}, Value{}, OptionalBool{true}),
        method<J>(QStringLiteral("parse"), QStringLiteral("Java.parse()"), &J::parse, Value{}, OptionalBool{false}),
        method<J>(QStringLiteral("createJavaFile"), QStringLiteral("Java.createJavaFile()"), &J::createJavaFile,
                  Value{}),
        method<J>(QStringLiteral("createJavaPackage"), QStringLiteral("Java.createJavaPackage()"),
                  &J::createJavaPackage),
        // No Java virtual machine runs inside the IDE: these fail before they look at their arguments.
        method<J>(QStringLiteral("loadClass"), QStringLiteral("Java.loadClass()"), noJre),
        method<J>(QStringLiteral("unloadClass"), QStringLiteral("Java.unloadClass()"), noJre),
        method<J>(QStringLiteral("runJDKStaticMainMethod"), QStringLiteral("Java.runJDKStaticMainMethod()"), noJre),
        method<J>(QStringLiteral("runJDKStaticObjectMethod"), QStringLiteral("Java.runJDKStaticObjectMethod()"),
                  noJre),
    });
    return javaClass;
}

ScriptValue CXJavaUtilities::getClassName(const QString &path) const
{
    // A class file gives its own class name, or an empty value when it cannot be read. A source
    // file joins its package and base name: package "a.b" and "Foo.java" give "a.b.Foo", and a
    // file with no package gives just "Foo".
    switch (kindOf(path)) {
    case JavaFileKind::ClassFile: {
        const ClassFileView view = ClassFileView::ofFile(path);
        return view.isValid() ? ScriptValue(view.className()) : ScriptValue();
    }
    case JavaFileKind::Source: {
        const QString package = javaPackageOfFile(path);
        return ScriptValue(package.isEmpty() ? baseName(path) : package + u'.' + baseName(path));
    }
    case JavaFileKind::None:
        break;
    }
    return {};
}

QString CXJavaUtilities::getPackageName(const QString &path) const
{
    switch (kindOf(path)) {
    case JavaFileKind::ClassFile:
        return ClassFileView::ofFile(path).packageName();
    case JavaFileKind::Source:
        return javaPackageOfFile(path);
    case JavaFileKind::None:
        break;
    }
    return {};
}

QString CXJavaUtilities::getClassPath(const QString &path) const
{
    const QFileInfo info(path);
    // Only an existing regular file is looked at. Its suffix is taken from the last dot of the
    // file name and compared without case.
    if (path.isEmpty() || !info.isFile())
        return {};
    const QString absolute = info.absoluteFilePath();
    const QString suffix = info.fileName().mid(info.fileName().lastIndexOf(u'.'));
    if (suffix.compare(QLatin1StringView(".class"), Qt::CaseInsensitive) == 0) {
        const ClassFileView view = ClassFileView::ofFile(path);
        return view.isValid() ? classPathRootOfClassFile(absolute, view.internalName()) : QString();
    }
    if (suffix.compare(QLatin1StringView(".java"), Qt::CaseInsensitive) == 0)
        return classPathRootOfSource(info.absolutePath(), javaPackageOfFile(path));
    return {};
}

ScriptValue CXJavaUtilities::getClassSourcePath(const QString &className, const QString &sdkSourcePath,
                                                const ScriptValue &customSourcePaths) const
{
    // Folders are searched in this order: the current directory, the SDK sources, each project
    // package's source path, then the custom paths. The first hit wins, and later searches are
    // skipped once something is found.
    const QString relative = javaSourceRelativePath(className);
    QString found = findJavaSource(QDir::currentPath(), relative, false);
    if (found.isEmpty())
        found = findJavaSource(posix(sdkSourcePath), relative, true);
    if (found.isEmpty() && m_context.projects)
        for (const JavaProjectPackage &package : m_context.projects->packages())
            if (found.isEmpty())
                found = findJavaSource(package.sourcePath, relative, false);
    for (const QString &folder : customPaths(customSourcePaths))
        if (found.isEmpty())
            found = findJavaSource(folder, relative, false);
    return found.isEmpty() ? ScriptValue() : fileObject(found);
}

ScriptValue CXJavaUtilities::openClassSource(const QString &className, const QString &sdkSourcePath,
                                             const ScriptValue &customSourcePaths, bool show) const
{
    // An inner class lives in its outer class's file.
    const QString outer = className.left(className.lastIndexOf(u'$') < 0 ? className.size()
                                                                         : className.lastIndexOf(u'$'));
    // Example: "a.b.Outer$Inner" is cut to "a.b.Outer" and searched as Outer's file.
    const QString relative = javaSourceRelativePath(outer);
    const QString current = QDir::currentPath();
    // The second folder is the class-path root found from the current directory for the class's
    // package ("a.b" for "a.b.Outer"). A class name without a dot gives an empty package.
    QStringList folders{current, classPathRootOfSource(current, outer.left(std::max<qsizetype>(0, outer.lastIndexOf(u'.'))))};
    if (m_context.projects)
        for (const JavaProjectPackage &package : m_context.projects->packages())
            folders << package.sourceRoot << package.sourcePath;
    folders << customPaths(customSourcePaths);
    const QString sdk = posix(sdkSourcePath);
    return runOnUiThread(m_context.environment, [&]() -> ScriptValue {
        if (!m_context.services)
            return {};
        const auto tryPath = [&](const QString &path) -> ScriptValue {
            if (path.isEmpty())
                return {};
            // The path is made absolute before the editor is opened. An empty path returns at
            // once, so a failed search never reaches openEditor. The folders are tried in list
            // order and the SDK last; the first editor with a document wins.
            auto handle = m_context.services->openEditor(QFileInfo(path).absoluteFilePath(), show);
            if (!handle || !handle->document())
                return {};
            return ScriptValue(ScriptObjectPtr(std::make_shared<CXEditor>(std::move(handle))));
        };
        for (const QString &folder : folders)
            if (ScriptValue editor = tryPath(findJavaSource(folder, relative, false)); editor.isObject())
                return editor;
        return tryPath(findJavaSource(sdk, relative, true));
    });
}

ScriptValue CXJavaUtilities::parse(const ScriptValue &editorValue, bool outputProgress) const
{
    // Anything that is not an editor gives an empty value.
    const auto editor = std::dynamic_pointer_cast<CXEditor>(editorValue.object());
    if (!editor)
        return {};
    return runOnUiThread(m_context.environment, [&]() -> ScriptValue {
        CSourceDoc *document = editor->handle()->document();
        // A missing or blank document gives an empty value instead of a tree.
        if (!document || isBlank(document->lines()))
            return {};
        // The environment's output is passed only when outputProgress is set, so the syntax-error
        // line is written only then.
        JavaTokenTreeBuilder builder(document->lines(), document->path(),
                                     outputProgress ? &m_context.environment.output() : nullptr);
        JavaDocumentLines lines(document->lines());
        parseJava(lines, builder);
        // The root is returned even after a failed parse; its attributes are then -1.
        return ScriptValue(ScriptObjectPtr(builder.root()));
    });
}

ScriptResult<ScriptValue> CXJavaUtilities::createJavaFile(const ScriptValue &createFunction) const
{
    NewJavaFileRequest request;
    if (m_context.projects) {
        request.packages = javaPackageItems(m_context.projects->packages(), true);
        request.packagesEnabled = true;
    }
    // When there is no new-file directory, or it returns an empty text, the home folder is used.
    request.directory = m_context.newFileDirectory ? m_context.newFileDirectory() : QString();
    if (request.directory.isEmpty())
        request.directory = QDir::homePath();
    const std::optional<NewJavaFileChoice> choice = runOnUiThread(
        m_context.environment, [&]() -> std::optional<NewJavaFileChoice> {
            return m_context.dialogs ? m_context.dialogs->newJavaFile(request) : std::nullopt;
        });
    if (!choice)
        return ScriptValue();
    // An untitled choice gives a File named "Untitled" and creates nothing.
    if (choice->untitled)
        return fileObject(QStringLiteral("Untitled"));
    // The name becomes a path component: only a Java identifier may stand there.
    if (!isJavaIdentifier(choice->className))
        return ScriptValue();
    const QString path = choice->fullPath(request);
    // A package index below zero means no package; any other index selects from the packages
    // offered to the dialog.
    const QString package = choice->package >= 0 ? request.packages[size_t(choice->package)].text : QString();
    const ScriptValue file = fileObject(path);
    // An existing file is returned as it is; neither the script function nor the template runs.
    if (QFileInfo::exists(path))
        return file;
    const ScriptFunction function(createFunction);
    // A script function receives the file, the package and the class name and makes the file's
    // content itself. A failed call becomes an object error.
    if (function.isFunction()) {
        const ScriptValue arguments[] = {file, ScriptValue(package), ScriptValue(choice->className)};
        if (!function.call(arguments))
            return objectError(QStringLiteral("Call to create Java source function failed"));
        return file;
    }
    // Example: package "a.b" and class "Foo" give "package a.b;", two blank lines, then "class Foo
    // {" and three line breaks before "}". With no package the text starts with one blank line.
    QByteArray text;
    if (!package.isEmpty())
        text += "package " + package.toUtf8() + ";\n\n";
    text += "\nclass " + choice->className.toUtf8() + " {\n\n\n}";
    QFile created(path);
    // NewOnly refuses to replace a file that appeared after the existence check.
    if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly) || created.write(text) != text.size()
        || !created.flush()) {
        const QString reason = created.errorString();
        // The reason is read before remove, which could change the error text, and the partly
        // written file is then removed.
        created.remove();
        return objectError(QStringLiteral("Cannot create \"%1\": %2").arg(path, reason));
    }
    return file;
}

ScriptValue CXJavaUtilities::createJavaPackage() const
{
    NewSubpackageRequest request;
    if (m_context.projects)
        request.parents = javaPackageItems(m_context.projects->packages(), false);
    const std::optional<NewSubpackageChoice> choice = runOnUiThread(
        m_context.environment, [&]() -> std::optional<NewSubpackageChoice> {
            if (!m_context.dialogs)
                return std::nullopt;
            // Without project packages, the dialog is offered the active Java file's class-path
            // root. It is looked up on the UI thread because it reads the active editor.
            if (request.parents.empty() && m_context.services)
                request.parents = activeSourceRoot(*m_context.services);
            return m_context.dialogs->newSubpackage(request);
        });
    // Only a Java identifier may name the new folder, so it stays inside its parent.
    if (!choice || choice->parent < 0 || choice->parent >= int(request.parents.size())
        || !isJavaIdentifier(choice->name))
        return {};
    const QString folder = choice->folder(request);
    // mkpath also makes missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return {};
    return fileObject(folder);
}

} // namespace tovan
