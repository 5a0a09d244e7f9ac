/*
 * Holds an editor document's path, title, flags and type. It rebuilds the window caption whenever
 * the path, the title or the modified flag changes, and emits captionChanged only when the text
 * really differs. The caption shortens long paths with the static abbreviatePath.
 */
#include "EditorsDoc.h"

#include <QFileInfo>

namespace tovan {

namespace {

// Captions shorter than this show the bare file name.
constexpr int kShortestAbbreviation = 9;
const QString kElision = QStringLiteral("/...");

} // namespace

CEditorsDoc::CEditorsDoc(int maxCaptionLength, QObject *parent)
    : QObject(parent), m_maxCaptionLength(maxCaptionLength)
{
}

void CEditorsDoc::setPath(const QString &path)
{
    m_path = path;
    rebuildCaption();
}

void CEditorsDoc::setTitle(const QString &title)
{
    m_title = title;
    rebuildCaption();
}

void CEditorsDoc::setModified(bool modified)
{
    // A read-only document, or a value that is already set, emits no signal and leaves the caption
    // as it is.
    if (m_readOnly || modified == m_modified)
        return;
    m_modified = modified;
    rebuildCaption();
    emit modifiedChanged(modified);
}

void CEditorsDoc::setDocumentType(const DocumentTypeNames &type)
{
    m_documentType = type;
    emit documentTypeChanged();
}

QString CEditorsDoc::abbreviatePath(const QString &path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    // With no "/" the index is -1, so nameStart is 0 and the whole path is the file name.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const QString fileName = path.mid(nameStart);
    // The root: a leading "/" with the first directory.
    const qsizetype rootEnd = path.indexOf(QLatin1Char('/'), path.startsWith(QLatin1Char('/')) ? 1 : 0);
    // There is no root when the path has no "/", and nothing to elide when the root ends at the
    // file's own directory; both cases give the bare file name.
    if (rootEnd <= 0 || rootEnd >= nameStart - 1)
        return fileName;
    const QString root = path.left(rootEnd);
    // Whole trailing parts, longest first, each starting with its "/".
    for (qsizetype cut = path.indexOf(QLatin1Char('/'), rootEnd + 1); cut >= 0 && cut < nameStart;
         cut = path.indexOf(QLatin1Char('/'), cut + 1)) {
        // For "/home/u/src/proj/a.txt" (22 chars) with a limit of 20: the root is "/home". Cutting
        // at "/u" gives "/home/.../src/proj/a.txt" (24), which is too long. Cutting at "/src"
        // gives "/home/.../proj/a.txt" (20), which is returned.
        const QString candidate = root + kElision + path.mid(cut);
        if (candidate.size() <= maxLength)
            return candidate;
    }
    return fileName;
}

void CEditorsDoc::rebuildCaption()
{
    // Below the limit the caption uses completeBaseName, which drops only the last suffix, so
    // "a.tar.gz" shows as "a.tar".
    QString caption = m_maxCaptionLength < kShortestAbbreviation ? QFileInfo(m_path).completeBaseName()
                                                                 : abbreviatePath(m_path, m_maxCaptionLength);
    // An empty path is an unsaved document, whose caption is its title. A title that already has a
    // "*" gets no second one.
    if (caption.isEmpty()) {
        caption = m_title;
        if (m_modified && !caption.contains(QLatin1Char('*')))
            caption += QLatin1Char('*');
    } else if (m_modified) {
        caption += QLatin1Char('*');
    }
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged(m_caption);
}

} // namespace tovan
