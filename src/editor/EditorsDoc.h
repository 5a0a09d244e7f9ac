#pragma once

#include <QObject>
#include <QString>

namespace tovan {

// What a document knows of its document type, set by the document manager that makes it: the type's new-file name
// ("Java file"), the editor class that serves it ("CJavaSourceEdit"; the view picks its colouring by it) and the
// type's filter extension (".java"). All empty for a document made outside the manager.
struct DocumentTypeNames
{
    QString name;
    QString editorClass;
    QString extension;
};

// What every editor document has: a path, a title, the modified and read-only flags and the caption built from
// them. The caption is rebuilt whenever the modified flag changes or the path or title changes.
class CEditorsDoc : public QObject
{
    Q_OBJECT

public:
    // `maxCaptionLength` is the profile's `MaxCaptionAbbreviatedNameLength`.
    explicit CEditorsDoc(int maxCaptionLength, QObject *parent = nullptr);

    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);

    bool isModified() const { return m_modified; }
    // Ignored for a read-only document, which never takes the flag.
    void setModified(bool modified);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A read-only document is never offered for saving, even if it was changed before it became read-only.
    bool needsSaving() const { return m_modified && !m_readOnly; }

    const QString &caption() const { return m_caption; }

    const DocumentTypeNames &documentType() const { return m_documentType; }
    const QString &documentTypeName() const { return m_documentType.name; }
    const QString &editorClass() const { return m_documentType.editorClass; }
    void setDocumentType(const DocumentTypeNames &type);

    // The path shortened to at most `maxLength` characters: the root ("/" and the first directory), "/...", and as
    // many whole trailing directories plus the file name as fit; the file name alone when even that is too long.
    static QString abbreviatePath(const QString &path, int maxLength);

signals:
    void captionChanged(const QString &caption);
    void modifiedChanged(bool modified);
    void documentTypeChanged();

private:
    void rebuildCaption();

    QString m_path;
    QString m_title;
    QString m_caption;
    DocumentTypeNames m_documentType;
    int m_maxCaptionLength;
    bool m_modified = false;
    bool m_readOnly = false;
};

} // namespace tovan
